#include "core/scan/scan_image.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include <png.h>
#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "core/scan/grey_rows.h"
#include "core/scan/image_codecs.h"

namespace quillora {

namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Everything the libpng callbacks and the jump target share. It lives in the
// caller's frame so that a long jump out of libpng skips no destructor.
struct PngRead {
  std::span<const std::uint8_t> bytes;
  std::size_t offset = 0;
  // Why the read stopped: the data ran out, the picture is over the memory
  // limit, or (neither) libpng found it damaged; its own text is not kept.
  bool cut_short = false;
  bool too_large = false;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int channels = 0;  // after expansion to 8 bits: 1 grey, 2 grey+alpha, 3 RGB, 4 RGBA
  std::vector<std::uint8_t> rows;  // the decoded rows when they are not grey already
  GreyImage image;
};

// Room for `size` bytes in `buffer`, asked of the system in large pages
// where it has them: a page's pixels then fault in some hundred times
// fewer pieces as they are first written.
void reserve_page_buffer(std::vector<std::uint8_t>& buffer, std::size_t size) {
  buffer.reserve(size);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kLarge = std::uintptr_t(2) << 20;
  const auto begin = (reinterpret_cast<std::uintptr_t>(buffer.data()) + kLarge - 1) & ~(kLarge - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(buffer.data()) + size) & ~(kLarge - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

void on_png_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void on_png_warning(png_structp, png_const_charp) {}

void on_png_read(png_structp png, png_bytep out, png_size_t length) {
  auto* state = static_cast<PngRead*>(png_get_io_ptr(png));
  if (length > state->bytes.size() - state->offset) {
    state->cut_short = true;
    png_error(png, "cut short");
  }
  std::memcpy(out, state->bytes.data() + state->offset, length);
  state->offset += length;
}

// One decoded row of 2, 3 or 4 channels as grey.
void grey_from_row(const std::uint8_t* p, int channels, std::uint32_t width, std::uint8_t* out) {
  for (std::uint32_t i = 0; i < width; ++i, p += channels) {
    if (channels == 3) {
      out[i] = grey_of_rgb(p[0], p[1], p[2]);
    } else {
      const double l = channels == 2 ? p[0] : 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
      out[i] = grey_over_white(l, p[channels - 1]);
    }
  }
}

// Reads the whole file into grey. Holds no object with a destructor, since
// libpng reports errors by a long jump back to this frame.
bool read_png_rows(PngRead& state) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, on_png_error, on_png_warning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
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
  if (row_bytes * height > kImageMemoryLimit) {
    state.too_large = true;
    state.width = width;
    state.height = height;
    png_error(png, "too large");
  }
  state.width = width;
  state.height = height;
  state.channels = channels;
  state.image.width = width;
  state.image.height = height;
  std::vector<std::uint8_t>& pixels = state.image.pixels;
  reserve_page_buffer(pixels, std::size_t(width) * height);
  if (passes == 1) {
    // One row at a time, the picture grown by each as it comes (within the
    // room reserved), so that its bytes are written once, while in the cache:
    // grey rows are decoded straight into the picture, colour ones turned
    // into grey.
    if (channels != 1) state.rows.resize(std::size_t(row_bytes));
    for (png_uint_32 y = 0; y < height; ++y) {
      pixels.resize(pixels.size() + width);
      std::uint8_t* out = pixels.data() + std::size_t(y) * width;
      if (channels == 1) {
        png_read_row(png, out, nullptr);
      } else {
        png_read_row(png, state.rows.data(), nullptr);
        grey_from_row(state.rows.data(), channels, width, out);
      }
    }
  } else if (channels == 1) {
    // Interlaced grey: every pass refines the whole picture.
    pixels.resize(std::size_t(width) * height);
    for (int pass = 0; pass < passes; ++pass)
      for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, pixels.data() + std::size_t(y) * width, nullptr);
  } else {
    // Interlaced colour: every pass refines the whole picture first.
    pixels.resize(std::size_t(width) * height);
    state.rows.resize(std::size_t(row_bytes * height));
    for (int pass = 0; pass < passes; ++pass)
      for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, state.rows.data() + y * row_bytes, nullptr);
    for (png_uint_32 y = 0; y < height; ++y)
      grey_from_row(state.rows.data() + y * row_bytes, channels, width, pixels.data() + std::size_t(y) * width);
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

Result<GreyImage> decode_image(std::span<const std::uint8_t> bytes, Lang lang) {
  if (looks_like_jpeg(bytes)) return decode_jpeg(bytes, lang);
  if (looks_like_tiff(bytes)) return decode_tiff(bytes, lang);
  if (looks_like_bmp(bytes)) return decode_bmp(bytes, lang);
  if (bytes.size() < sizeof kPngSignature || std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) != 0)
    return fail(std::string(tr(lang, "format d'image non pris en charge", "Unsupported image format")));
  PngRead state;
  state.bytes = bytes;
  if (!read_png_rows(state)) {
    if (state.too_large) return fail(image_too_large_text(state.width, state.height, lang));
    return fail(image_text(state.cut_short ? ImageText::PngCutShort : ImageText::PngDamaged, lang));
  }
  return std::move(state.image);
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
  // Compressed once into a buffer of libpng's bound for the picture; only
  // should the bound be short is the file written a second time, into the
  // size libpng then asks for.
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(out);
  std::vector<std::uint8_t> bytes(size);
  if (!png_image_write_to_memory(&out, bytes.data(), &size, 0, pixels.data(), 0, nullptr)) {
    if (out.warning_or_error & PNG_IMAGE_ERROR || size <= bytes.size()) return fail(out.message);
    png_image retry{};
    retry.version = PNG_IMAGE_VERSION;
    retry.width = width;
    retry.height = height;
    retry.format = format;
    bytes.assign(size, 0);
    if (!png_image_write_to_memory(&retry, bytes.data(), &size, 0, pixels.data(), 0, nullptr))
      return fail(retry.message);
  }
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
  const std::uint64_t sum = grey_sum(pixels.data(), pixels.size());
  const std::uint64_t mean = sum / std::max<std::uint64_t>(pixels.size(), 1);
  return GreyScan{std::move(pixels), width, height, mean < kLightInkMean, {}};
}

Result<GreyScan> load_scan_image(std::span<const std::uint8_t> bytes, Lang lang) {
  auto decoded = decode_image(bytes, lang);
  if (!decoded) return fail(decoded.error());
  if (decoded->width < kMinScanSide || decoded->height < kMinScanSide) 
    return fail(std::string(tr(lang, "image trop petite", "image too small")));
  GreyScan scan = grey_scan_from_pixels(std::move(decoded->pixels), decoded->width, decoded->height);
  scan.partial = std::move(decoded->partial);
  return scan;
}

std::optional<GreyImage> decode_scan_image(const ScanImage& image) {
  auto decoded = decode_image(image.png, Lang::Fr);  // the message is not kept
  if (!decoded || decoded->width != image.w || decoded->height != image.h) return std::nullopt;
  return std::move(decoded).value();
}

}  // namespace quillora
