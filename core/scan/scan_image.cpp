#include "core/scan/scan_image.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include <png.h>
#include <zlib.h>
#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "core/scan/grey_rows.h"
#include "core/scan/image_codecs.h"
#include "platform/thread_pool.h"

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
  // Whether a plain grey file may be decoded by read_plain_grey_rows, and
  // whether it was: a file it finds damaged is read again through libpng,
  // which tells what is wrong with it.
  bool plain_allowed = true;
  bool plain = false;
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

// A plain grey file, the common scan (8 bits a pixel, one channel, not
// interlaced, no transparency), is decoded here rather than row by row
// through libpng once libpng has read and checked every chunk before its
// image data: the rows' deflate stream is inflated whole on one thread while
// another undoes the rows' filters and sums their Adler-32 behind it, in the
// picture's own buffer. The file is taken only when every IDAT chunk matches
// its CRC-32, IEND follows them, the stream holds exactly the rows and ends
// with the Adler-32 of their bytes; anything else is left to libpng.

// Output inflated between two reports to the unfiltering thread.
constexpr std::size_t kInflateStep = std::size_t(512) << 10;
// Pictures of fewer bytes are decoded on the calling thread alone.
constexpr std::size_t kThreadedInflateBytes = std::size_t(1) << 20;

// What the inflating thread has done, for the thread that unfilters behind it.
struct InflateProgress {
  std::mutex mutex;
  std::condition_variable moved;
  std::size_t ready = 0;      // bytes inflated that zlib no longer reads back
  bool over = false;          // the inflating has stopped
  bool sound = false;         // ... at the end of the stream, after exactly the rows
  std::uint32_t checksum = 0; // the Adler-32 that follows the stream

  void report(std::size_t bytes) {
    {
      std::lock_guard lock(mutex);
      ready = bytes;
    }
    moved.notify_all();
  }
};

// Inflates the raw deflate data `stream` (the zlib header and checksum left
// out of it) into `out`, grown within its reserved room to `total` bytes a
// step at a time. zlib reads back only what the call under way wrote and its
// own window, so every step's bytes are the other thread's once reported.
void inflate_plain_rows(std::span<const std::uint8_t> stream, std::vector<std::uint8_t>& out, std::size_t total,
                        InflateProgress& progress) {
  bool sound = false;
  std::uint32_t checksum = 0;
  z_stream z{};
  if (inflateInit2(&z, -15) == Z_OK) {
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = uInt(stream.size());
    int result = Z_OK;
    std::size_t done = 0;
    try {
      while (result == Z_OK && done < total) {
        const std::size_t step = std::min(kInflateStep, total - done);
        out.resize(done + step);
        z.next_out = out.data() + done;
        z.avail_out = uInt(step);
        result = inflate(&z, Z_NO_FLUSH);
        done += step - z.avail_out;
        progress.report(done);
      }
      // The last row ends the stream: inflating on finds its end and not a
      // byte more.
      if (result == Z_OK && done == total) {
        std::uint8_t spare = 0;
        z.next_out = &spare;
        z.avail_out = 1;
        result = inflate(&z, Z_NO_FLUSH);
        if (z.avail_out == 0) result = Z_DATA_ERROR;
      }
    } catch (...) {
      result = Z_MEM_ERROR;
    }
    sound = result == Z_STREAM_END && done == total && z.avail_in == 4;
    if (sound) checksum = png_get_uint_32(z.next_in);
    inflateEnd(&z);
  }
  {
    std::lock_guard lock(progress.mutex);
    progress.over = true;
    progress.sound = sound;
    progress.checksum = checksum;
  }
  progress.moved.notify_all();
}

// Undoes row y's filter: its filter byte and width bytes, at y × (width + 1)
// in `data`, become the picture's row y at y × width, over bytes already
// taken. False for a filter type PNG does not have.
bool unfilter_plain_row(std::uint8_t* data, std::size_t width, std::size_t y) {
  const std::uint8_t filter = data[y * (width + 1)];
  if (filter > 4) return false;
  std::uint8_t* row = data + y * width;
  const std::uint8_t* stored = data + y * (width + 1) + 1;
  const std::uint8_t* above = y ? row - width : nullptr;
  if (filter == 2 && above) {  // Up, the filter of most rows of a scanned page
    add_row_above(row, stored, above, width);
    return true;
  }
  std::memmove(row, stored, width);
  switch (filter) {
    case 1:  // Sub
      for (std::size_t x = 1; x < width; ++x) row[x] = std::uint8_t(row[x] + row[x - 1]);
      break;
    case 3:  // Average
      if (above) {
        row[0] = std::uint8_t(row[0] + (above[0] >> 1));
        for (std::size_t x = 1; x < width; ++x) row[x] = std::uint8_t(row[x] + ((row[x - 1] + above[x]) >> 1));
      } else {
        for (std::size_t x = 1; x < width; ++x) row[x] = std::uint8_t(row[x] + (row[x - 1] >> 1));
      }
      break;
    case 4:  // Paeth: of left, above and above left, the nearest to left + above - above left
      if (above) {
        row[0] = std::uint8_t(row[0] + above[0]);
        for (std::size_t x = 1; x < width; ++x) {
          const int a = row[x - 1], b = above[x], c = above[x - 1];
          const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
          row[x] = std::uint8_t(row[x] + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c));
        }
      } else {
        for (std::size_t x = 1; x < width; ++x) row[x] = std::uint8_t(row[x] + row[x - 1]);
      }
      break;
    default:  // None, and Up on the first row
      break;
  }
  return true;
}

// Decodes the plain grey file whose first IDAT chunk header libpng has just
// read, into state.image; false when the file is not as described above.
bool read_plain_grey_rows(PngRead& state) {
  const std::span<const std::uint8_t> bytes = state.bytes;
  const std::size_t width = state.width, height = state.height;
  const std::size_t total = (width + 1) * height;  // a filter byte before each row
  // The data of the run of IDAT chunks, each whole and matching its CRC-32.
  std::vector<std::uint8_t> stream;
  for (std::size_t at = state.offset - 8;;) {
    if (bytes.size() - at < 12) return false;
    const std::uint32_t length = png_get_uint_32(bytes.data() + at);
    if (length > bytes.size() - at - 12 || length > total) return false;
    const std::uint8_t* chunk = bytes.data() + at + 4;  // its type, then its data
    if (crc32(0, chunk, uInt(length) + 4) != png_get_uint_32(chunk + 4 + length)) return false;
    if (std::memcmp(chunk, "IEND", 4) == 0 && length == 0) break;
    if (std::memcmp(chunk, "IDAT", 4) != 0 || stream.size() + length > total) return false;
    stream.insert(stream.end(), chunk + 4, chunk + 4 + length);
    at += 12 + std::size_t(length);
  }
  // The zlib header: deflate in a 32 KiB window, with no preset dictionary.
  if (stream.size() < 6 || stream[0] != 0x78 || (stream[0] * 256u + stream[1]) % 31 != 0 || (stream[1] & 0x20))
    return false;
  std::vector<std::uint8_t>& pixels = state.image.pixels;
  pixels.clear();
  reserve_page_buffer(pixels, total);
  std::uint8_t* data = pixels.data();
  const std::span<const std::uint8_t> deflated(stream.data() + 2, stream.size() - 2);
  InflateProgress progress;
  std::optional<BackgroundWork> inflating;
  if (total >= kThreadedInflateBytes && usable_core_count() >= 2)
    inflating.emplace(BackgroundWork::start([&] { inflate_plain_rows(deflated, pixels, total, progress); }));
  else
    inflate_plain_rows(deflated, pixels, total, progress);
  // Behind the inflating: the Adler-32 of the bytes as they come, then the
  // rows they complete, unfiltered.
  uLong adler = adler32(0, nullptr, 0);
  std::size_t summed = 0, row = 0;
  bool rows_sound = true;
  while (rows_sound) {
    std::unique_lock lock(progress.mutex);
    progress.moved.wait(lock, [&] { return progress.over || progress.ready > summed; });
    const std::size_t ready = progress.ready;
    const bool over = progress.over;
    lock.unlock();
    adler = adler32_z(adler, data + summed, ready - summed);
    summed = ready;
    for (; row < height && (width + 1) * (row + 1) <= ready; ++row)
      if (!unfilter_plain_row(data, width, row)) {
        rows_sound = false;
        break;
      }
    if (over) break;
  }
  if (inflating) inflating->wait();
  if (!progress.sound || !rows_sound || row != height || adler != progress.checksum) return false;
  pixels.resize(width * height);
  state.image.width = state.width;
  state.image.height = state.height;
  return true;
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
  if (state.plain_allowed && png_get_bit_depth(png, info) == 8 && color == PNG_COLOR_TYPE_GRAY &&
      png_get_interlace_type(png, info) == PNG_INTERLACE_NONE && !png_get_valid(png, info, PNG_INFO_tRNS) &&
      std::uint64_t(width) * height <= kImageMemoryLimit && state.offset >= 16 &&
      std::memcmp(state.bytes.data() + state.offset - 4, "IDAT", 4) == 0) {
    png_destroy_read_struct(&png, &info, nullptr);
    state.plain = true;
    state.width = width;
    state.height = height;
    state.channels = 1;
    return read_plain_grey_rows(state);
  }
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
    return fail(std::string(tr(lang, "format d'image non pris en charge", "unsupported image format")));
  PngRead state;
  state.bytes = bytes;
  bool read = read_png_rows(state);
  if (!read && state.plain) {
    state = PngRead{};
    state.bytes = bytes;
    state.plain_allowed = false;
    read = read_png_rows(state);
  }
  if (!read) {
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

void on_png_write(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  bool stored = true;
  try {
    out->insert(out->end(), data, data + length);
  } catch (...) {
    stored = false;
  }
  if (!stored) png_error(png, "out of memory");
}

void on_png_flush(png_structp) {}

// Writes the grey picture with its rows unfiltered at zlib's level 3 through
// libpng's row writer. Holds no object with a destructor, since libpng
// reports errors by a long jump back to this frame.
bool write_quick_grey_png(const GreyImage& image, std::vector<std::uint8_t>& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_png_error, on_png_warning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, on_png_write, on_png_flush);
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 3);
  png_write_info(png, info);
  for (std::uint32_t y = 0; y < image.height; ++y)
    png_write_row(png, image.pixels.data() + std::size_t(y) * image.width);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

Result<std::vector<std::uint8_t>> encode_grey_png(const GreyImage& image, PngPacking packing) {
  // A picture the quick writer cannot write gets the default writer's answer.
  std::vector<std::uint8_t> bytes;
  if (packing == PngPacking::Quick && image.width > 0 && image.height > 0 &&
      image.pixels.size() == std::size_t(image.width) * image.height && write_quick_grey_png(image, bytes))
    return bytes;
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
