#pragma once
// The readers behind decode_image for JPEG, TIFF and BMP files. Each checks
// the picture's size from its header against the memory limit before it
// allocates the pixels, and turns colour into grey by the weights of
// decode_image. A file cut short is read as far as it goes, the rest left as
// paper, and the picture says so.
#include <cstdint>
#include <span>
#include <string>

#include "base/result.h"
#include "core/scan/scan_image.h"

namespace quillora {

bool looks_like_jpeg(std::span<const std::uint8_t> bytes);
bool looks_like_tiff(std::span<const std::uint8_t> bytes);
bool looks_like_bmp(std::span<const std::uint8_t> bytes);

// Messages in `lang`: the libraries' own texts are not passed on.
Result<GreyImage> decode_jpeg(std::span<const std::uint8_t> bytes, Lang lang);
Result<GreyImage> decode_tiff(std::span<const std::uint8_t> bytes, Lang lang);
Result<GreyImage> decode_bmp(std::span<const std::uint8_t> bytes, Lang lang);

// The texts of the image readers, French and English.
enum class ImageText {
  PngDamaged, PngCutShort, JpegDamaged, JpegCutShort, JpegPartDamaged, TiffDamaged, TiffPartial, TiffNoPixels,
  BmpCutShort, BmpNoPixels, BmpUnknownHeader, BmpUnsupported, OutOfMemory
};
std::string image_text(ImageText text, Lang lang);
// "Picture of W × H pixels over the memory limit".
std::string image_too_large_text(std::uint64_t width, std::uint64_t height, Lang lang);

// Grey of a colour pixel, and of a pixel with coverage `alpha` (0..255) laid
// over white paper.
std::uint8_t grey_of_rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b);
std::uint8_t grey_over_white(double luminance, std::uint8_t alpha);

}  // namespace quillora
