#pragma once
// The readers behind decode_image for JPEG, TIFF and BMP files. Each checks
// the picture's size from its header against the memory limit before it
// allocates the pixels, and turns colour into grey by the weights of
// decode_image.
#include <cstdint>
#include <span>

#include "base/result.h"
#include "core/scan/scan_image.h"

namespace quillora {

bool looks_like_jpeg(std::span<const std::uint8_t> bytes);
bool looks_like_tiff(std::span<const std::uint8_t> bytes);
bool looks_like_bmp(std::span<const std::uint8_t> bytes);

Result<GreyImage> decode_jpeg(std::span<const std::uint8_t> bytes);
Result<GreyImage> decode_tiff(std::span<const std::uint8_t> bytes);
Result<GreyImage> decode_bmp(std::span<const std::uint8_t> bytes);

// Grey of a colour pixel, and of a pixel with coverage `alpha` (0..255) laid
// over white paper.
std::uint8_t grey_of_rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b);
std::uint8_t grey_over_white(double luminance, std::uint8_t alpha);

}  // namespace quillora
