#pragma once
// Pictures as 8-bit grey rasters: decoding image files into grey, encoding
// grey as PNG, and turning a picture kept in the font back into pixels.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/lang_text.h"
#include "base/result.h"
#include "core/model/layer.h"

namespace quillora {

// width × height bytes, row-major, top row first; 0 black, 255 white.
struct GreyImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
  // Set, in the reader's language, when the file was cut short or damaged and
  // only part of the picture could be read (the rest is paper).
  std::string partial;
  bool operator==(const GreyImage&) const = default;
};

// A picture read for its ink: grey pixels as in GreyImage, and whether the
// ink is light on a dark ground. A pixel is ink at or below the ink threshold,
// or above it when `light_ink` is set.
struct GreyScan {
  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool light_ink = false;
  std::string partial;  // as in GreyImage: the picture was read only in part
};

// Decoded pictures may take at most this many bytes.
inline constexpr std::uint64_t kImageMemoryLimit = 512ull << 20;

// Pictures whose integer mean grey is under this are light ink on a dark ground.
inline constexpr std::uint64_t kLightInkMean = 110;
// Pictures read for their ink have at least this many pixels on each side.
inline constexpr std::uint32_t kMinScanSide = 8;

// Decodes a PNG, JPEG, TIFF or BMP file, recognised from its bytes, into
// grey: colour weighs R, G, B by 0.2126, 0.7152, 0.0722; a picture with alpha
// is laid over white, so a transparent pixel is paper. A header that claims
// more pixels than the memory limit fails before anything is allocated; every
// failure comes back as our own message in `lang`, never the library's.
Result<GreyImage> decode_image(std::span<const std::uint8_t> bytes, Lang lang);

// A picture for reading ink: decoded, refused with "image trop petite" under
// 8 pixels on a side, its ink side told by the mean grey; a picture read only
// in part says so in `partial`.
Result<GreyScan> load_scan_image(std::span<const std::uint8_t> bytes, Lang lang);

// Pixels that are already grey as a scan, with the ink side told by the
// integer mean (no size check).
GreyScan grey_scan_from_pixels(std::vector<std::uint8_t> pixels, std::uint32_t width, std::uint32_t height);

// How a PNG file is compressed: as libpng does by default (each row's filter
// chosen, zlib's level 6), or quickly (rows unfiltered, level 3), for
// pictures that are many and small: on pieces of a scanned page, three
// times as fast for a few per cent more bytes.
enum class PngPacking { Default, Quick };

// An 8-bit greyscale PNG file of the picture.
Result<std::vector<std::uint8_t>> encode_grey_png(const GreyImage& image, PngPacking packing = PngPacking::Default);

// An 8-bit RGB (3 bytes a pixel) or RGBA (4 bytes, not premultiplied) PNG
// file of width × height pixels, rows top first; fails with libpng's message.
Result<std::vector<std::uint8_t>> encode_rgb_png(std::uint32_t width, std::uint32_t height,
                                                 const std::vector<std::uint8_t>& pixels);
Result<std::vector<std::uint8_t>> encode_rgba_png(std::uint32_t width, std::uint32_t height,
                                                  const std::vector<std::uint8_t>& pixels);

// The picture's pixels when its PNG decodes to exactly w × h; none otherwise.
std::optional<GreyImage> decode_scan_image(const ScanImage& image);

}  // namespace quillora
