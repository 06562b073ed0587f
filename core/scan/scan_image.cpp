#include "scan/scan_image.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include <png.h>

#include "scan/image_codecs.h"

namespace quillora {

namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Everything the libpng callbacks and the jump target share. It lives in the
// caller's frame so that a long jump out of libpng skips no destructor.
struct PngRead {
  std::span<const std::uint8_t> bytes;
  std::size_t offset = 0;
  char message[256] = {};
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int channels = 0;  // after expansion to 8 bits: 1 grey, 2 grey+alpha, 3 RGB, 4 RGBA
  std::vector<std::uint8_t> rows;
};

void on_png_error(png_structp png, png_const_charp text) {
  auto* state = static_cast<PngRead*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", text ? text : "PNG error");
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

void on_png_read(png_structp png, png_bytep out, png_size_t length) {
  auto* state = static_cast<PngRead*>(png_get_io_ptr(png));
  if (length > state->bytes.size() - state->offset) png_error(png, "Read beyond end of data");
  std::memcpy(out, state->bytes.data() + state->offset, length);
  state->offset += length;
}

// Reads the whole file into 8-bit rows. Holds no object with a destructor, since
// libpng reports errors by a long jump back to this frame.
bool read_png_rows(PngRead& state) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, on_png_error, on_png_warning);
  if (!png) {
    std::snprintf(state.message, sizeof state.message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    std::snprintf(state.message, sizeof state.message, "out of memory");
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &state, on_png_read);
  png_set_user_limits(png, 1u << 24, 1u << 24);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const int color = png_get_color_type(png, info);
  png_set_scale_16(png);
  png_set_packing(png);
  if (color == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (color == PNG_COLOR_TYPE_GRAY) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const int channels = png_get_channels(png, info);
  const std::uint64_t row_bytes = png_get_rowbytes(png, info);
  if (channels < 1 || channels > 4 || row_bytes != std::uint64_t(width) * std::uint64_t(channels))
    png_error(png, "Unsupported PNG pixel layout");
  if (row_bytes * height > kImageMemoryLimit) png_error(png, "Image exceeds the memory limit");
  state.rows.resize(std::size_t(row_bytes * height));
  for (int pass = 0; pass < passes; ++pass)
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, state.rows.data() + y * row_bytes, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  state.width = width;
  state.height = height;
  state.channels = channels;
  return true;
}

GreyImage grey_from_rows(const PngRead& state) {
  GreyImage out{state.width, state.height, {}};
  const std::size_t count = std::size_t(state.width) * state.height;
  out.pixels.resize(count);
  const std::uint8_t* p = state.rows.data();
  for (std::size_t i = 0; i < count; ++i, p += state.channels) {
    switch (state.channels) {
      case 1: out.pixels[i] = p[0]; break;
      case 3: out.pixels[i] = grey_of_rgb(p[0], p[1], p[2]); break;
      default: {
        const double l = state.channels == 2 ? p[0] : 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
        out.pixels[i] = grey_over_white(l, p[state.channels - 1]);
      }
    }
  }
  return out;
}

}  // namespace

Result<GreyImage> decode_image(std::span<const std::uint8_t> bytes) {
  if (looks_like_jpeg(bytes)) return decode_jpeg(bytes);
  if (looks_like_tiff(bytes)) return decode_tiff(bytes);
  if (looks_like_bmp(bytes)) return decode_bmp(bytes);
  if (bytes.size() < sizeof kPngSignature || std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) != 0)
    return fail("Unsupported image format");
  PngRead state;
  state.bytes = bytes;
  if (!read_png_rows(state)) return fail(state.message);
  return grey_from_rows(state);
}

namespace {

Result<std::vector<std::uint8_t>> encode_png_format(std::uint32_t width, std::uint32_t height, std::uint32_t format,
                                             std::size_t channels, const std::vector<std::uint8_t>& pixels) {
  if (width == 0 || height == 0 || pixels.size() != std::size_t(width) * height * channels)
    return fail("Invalid image size");
  png_image out{};
  out.version = PNG_IMAGE_VERSION;
  out.width = width;
  out.height = height;
  out.format = format;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&out, nullptr, &size, 0, pixels.data(), 0, nullptr)) return fail(out.message);
  std::vector<std::uint8_t> bytes(size);
  if (!png_image_write_to_memory(&out, bytes.data(), &size, 0, pixels.data(), 0, nullptr)) return fail(out.message);
  bytes.resize(size);
  return bytes;
}

}  // namespace

Result<std::vector<std::uint8_t>> encode_grey_png(const GreyImage& image) {
  return encode_png_format(image.width, image.height, PNG_FORMAT_GRAY, 1, image.pixels);
}

Result<std::vector<std::uint8_t>> encode_rgb_png(std::uint32_t width, std::uint32_t height,
                                                 const std::vector<std::uint8_t>& pixels) {
  return encode_png_format(width, height, PNG_FORMAT_RGB, 3, pixels);
}

Result<std::vector<std::uint8_t>> encode_rgba_png(std::uint32_t width, std::uint32_t height,
                                                  const std::vector<std::uint8_t>& pixels) {
  return encode_png_format(width, height, PNG_FORMAT_RGBA, 4, pixels);
}

GreyScan grey_scan_from_pixels(std::vector<std::uint8_t> pixels, std::uint32_t width, std::uint32_t height) {
  std::uint64_t sum = 0;
  for (std::uint8_t v : pixels) sum += v;
  const std::uint64_t mean = sum / std::max<std::uint64_t>(pixels.size(), 1);
  return GreyScan{std::move(pixels), width, height, mean < kLightInkMean};
}

Result<GreyScan> load_scan_image(std::span<const std::uint8_t> bytes) {
  auto decoded = decode_image(bytes);
  if (!decoded) return fail(decoded.error());
  if (decoded->width < kMinScanSide || decoded->height < kMinScanSide) return fail("image trop petite");
  return grey_scan_from_pixels(std::move(decoded->pixels), decoded->width, decoded->height);
}

std::optional<GreyImage> decode_scan_image(const ScanImage& image) {
  auto decoded = decode_image(image.png);
  if (!decoded || decoded->width != image.w || decoded->height != image.h) return std::nullopt;
  return std::move(decoded).value();
}

}  // namespace quillora
