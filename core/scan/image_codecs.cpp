/*
 * Decodes JPEG, TIFF and BMP files held in memory into one grey byte per pixel, rows from the top.
 * The looks_like functions test the leading bytes, and each decoder then checks the picture's size
 * against the memory limit before it allocates the pixels. JPEG and TIFF go through libjpeg and
 * libtiff, whose callbacks reach the decoder's state through a pointer; BMP is parsed here by
 * hand. A picture read in part is still returned, with white where data is missing and a note in
 * `partial`, while other failures return a text in the caller's language.
 */
#include "core/scan/image_codecs.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <jpeglib.h>
// After jpeglib.h: the codes of its messages.
#include <jerror.h>
#include <tiffio.h>

namespace quillora {

// The Rec. 709 weights add up to 1, so white stays 255 and pure green gives 182 (182.376 rounded).
// The cast alone would truncate, hence the rounding first.
std::uint8_t grey_of_rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return std::uint8_t(std::clamp(std::round(0.2126 * r + 0.7152 * g + 0.0722 * b), 0.0, 255.0));
}

// Takes the luminance unrounded so that rounding happens once. Alpha 0 gives 255 whatever the
// colour, and black at alpha 128 gives 127.
std::uint8_t grey_over_white(double luminance, std::uint8_t alpha) {
  const double a = alpha / 255.0;
  return std::uint8_t(std::clamp(std::round((1 - a) * 255 + a * luminance), 0.0, 255.0));
}

namespace {

// By ImageText, in its order.
constexpr TextPair kImageTexts[] = {
    {"fichier PNG endommagé : image illisible", "damaged PNG file: the picture cannot be read"},
    {"fichier PNG tronqué : image illisible", "PNG file cut short: the picture cannot be read"},
    {"fichier JPEG endommagé : image illisible", "damaged JPEG file: the picture cannot be read"},
    {"fichier JPEG tronqué : seule une partie de l’image est lue, le reste est laissé blanc",
     "JPEG file cut short: only part of the picture is read, the rest is left white"},
    {"fichier JPEG endommagé : des parties de l’image peuvent manquer",
     "damaged JPEG file: parts of the picture may be missing"},
    {"fichier TIFF endommagé ou non pris en charge : image illisible",
     "damaged or unsupported TIFF file: the picture cannot be read"},
    {"fichier TIFF tronqué ou endommagé : une partie de l’image n’a pas pu être lue",
     "TIFF file cut short or damaged: part of the picture could not be read"},
    {"image TIFF sans pixels", "TIFF picture without pixels"},
    {"fichier BMP tronqué", "BMP file cut short"},
    {"image BMP sans pixels", "BMP picture without pixels"},
    {"fichier BMP à l’en-tête inconnu", "BMP file with an unknown header"},
    {"fichier BMP d’une profondeur ou d’une compression non prise en charge",
     "BMP file of an unsupported bit depth or compression"},
    {"mémoire insuffisante pour lire l’image", "not enough memory to read the picture"},
};
// Catches a missing or extra text, not a swapped one. OutOfMemory has to stay the last enumerator
// for the count to hold.
static_assert(std::size(kImageTexts) == std::size_t(ImageText::OutOfMemory) + 1);

}  // namespace

std::string image_text(ImageText text, Lang lang) { return std::string(kImageTexts[std::size_t(text)].in(lang)); }

std::string image_too_large_text(std::uint64_t width, std::uint64_t height, Lang lang) {
  // The format is chosen at run time, so fmt cannot check it while compiling: both languages must
  // keep exactly two placeholders.
  return fmt::format(fmt::runtime(tr(lang, "image de {} × {} pixels : au-delà de la limite de mémoire",
                                     "picture of {} × {} pixels: over the memory limit")),
                     width, height);
}

namespace {

// Whether w × h pixels of `bytes_per_pixel` bytes each stay under the limit.
bool fits_limit(std::uint64_t width, std::uint64_t height, std::uint64_t bytes_per_pixel) {
  // Keeps the division below from dividing by zero. An empty picture passes here, so callers have
  // to deal with it themselves.
  if (width == 0 || height == 0) return true;
  // Divides the limit rather than multiplying the sizes, which could overflow for dimensions taken
  // from a damaged header. With a limit of 100, height 7 and 2 bytes a pixel, the widest that
  // passes is 7 (98 bytes).
  return width <= kImageMemoryLimit / height / bytes_per_pixel;
}

std::uint16_t le16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }
// Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more would be
// shifted into the sign bit.
std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// ---- JPEG --------------------------------------------------------------

// What libjpeg's callbacks and the jump target share; it lives in the
// caller's frame, set up before the jump target, so a long jump back skips
// no destructor.
struct JpegRead {
  // Must stay the first member: the callbacks get only a pointer to this error manager and cast it
  // back to the whole JpegRead.
  jpeg_error_mgr error{};
  std::jmp_buf jump{};
  // Set when the header's size is over the limit; image.width and image.height then hold that size
  // for the message, with no pixels behind them.
  bool too_large = false;
  bool out_of_memory = false;
  // The first output row not read whole when the data ran out, and whether
  // the data was found damaged on the way.
  std::optional<std::uint32_t> cut_at;
  bool damaged = false;
  bool reading_rows = false;  // past jpeg_start_decompress, rows coming one by one
  GreyImage image;
  std::vector<std::uint8_t> row;
};

// libjpeg requires error_exit not to return, so this jumps back to the setjmp in read_jpeg. The
// message code is kept first, to tell lack of memory from a damaged file.
void on_jpeg_error(j_common_ptr cinfo) {
  auto* state = reinterpret_cast<JpegRead*>(cinfo->err);
  state->out_of_memory = cinfo->err->msg_code == JERR_OUT_OF_MEMORY;
  std::longjmp(state->jump, 1);
}

// Warnings are libjpeg's word for data it could not read: it pads a scan cut
// short and goes on. Rows of a sequential picture from the cut on are not
// the file's; a progressive one is read coarser, nothing cut.
void on_jpeg_message(j_common_ptr cinfo, int level) {
  // Negative levels are warnings; zero and above are trace messages.
  if (level >= 0) return;
  auto* state = reinterpret_cast<JpegRead*>(cinfo->err);
  auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (cinfo->err->msg_code == JWRN_JPEG_EOF && !state->cut_at) {
    if (state->reading_rows && !decompress->progressive_mode && !decompress->buffered_image) {
      // output_scanline counts the rows already handed out, so it is the index of the row being
      // read. Only the first cut is kept; a later end-of-data warning just sets `damaged`, which
      // decode_jpeg ignores once cut_at is set.
      state->cut_at = decompress->output_scanline;
    } else {
      state->damaged = true;
    }
  } else {
    state->damaged = true;
  }
}

// Holds no object with a destructor of its own: libjpeg reports errors by a
// long jump back here.
bool read_jpeg(std::span<const std::uint8_t> bytes, JpegRead& state) {
  jpeg_decompress_struct cinfo{};
  // The error manager has to be in place before jpeg_create_decompress, which can itself report an
  // error. jpeg_std_error fills in every handler, so the two replacements come after it.
  cinfo.err = jpeg_std_error(&state.error);
  state.error.error_exit = on_jpeg_error;
  state.error.emit_message = on_jpeg_message;
  // setjmp returns 0 when first called and 1 after a jump from on_jpeg_error. Because cinfo starts
  // zeroed, destroying it works even if its creation failed.
  if (setjmp(state.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  // Can only be set after creation, which makes the memory manager.
  cinfo.mem->max_memory_to_use = long(kImageMemoryLimit);
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  const bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
  // libjpeg turns YCCK into CMYK but not CMYK into RGB, so four-channel pictures are asked for as
  // CMYK and converted row by row below.
  cinfo.out_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
  const int channels = grey ? 1 : cmyk ? 4 : 3;
  // Counts the decoded channels plus the grey byte: 4 bytes a pixel for RGB, 5 for CMYK. It comes
  // before jpeg_start_decompress, where libjpeg allocates its large buffers.
  if (!fits_limit(cinfo.image_width, cinfo.image_height, std::uint64_t(channels) + 1)) {
    state.too_large = true;
    state.image.width = cinfo.image_width;
    state.image.height = cinfo.image_height;
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_start_decompress(&cinfo);
  // Set only now because jpeg_start_decompress reads a progressive file to its end: a cut met
  // there has no output row to blame and counts as damage.
  state.reading_rows = true;
  const std::uint32_t w = cinfo.output_width, h = cinfo.output_height;
  const bool inverted = cmyk && cinfo.saw_Adobe_marker;
  state.image.width = w;
  state.image.height = h;
  state.image.pixels.resize(std::size_t(w) * h);
  state.row.resize(std::size_t(w) * std::size_t(cinfo.output_components));
  while (cinfo.output_scanline < h) {
    // Taken before the call, which advances output_scanline and so drives the loop. A memory
    // source never suspends, so each call yields a row.
    const std::uint32_t y = cinfo.output_scanline;
    JSAMPROW row = state.row.data();
    jpeg_read_scanlines(&cinfo, &row, 1);
    std::uint8_t* out = state.image.pixels.data() + std::size_t(y) * w;
    const std::uint8_t* p = state.row.data();
    for (std::uint32_t x = 0; x < w; ++x, p += channels) {
      if (channels == 1) {
        out[x] = p[0];
      } else if (channels == 3) {
        out[x] = grey_of_rgb(p[0], p[1], p[2]);
      } else {
        // Adobe writes CMYK inverted (255 = no ink); others the plain way.
        auto channel = [&](std::uint8_t c) {
          // Both k and v are made to mean light left over, 255 for no ink. Stored plainly, cyan
          // 100 and black 55 give 155 * 200 / 255 = 121; stored inverted as 155 and 200 they give
          // the same.
          const int k = inverted ? p[3] : 255 - p[3];
          const int v = inverted ? c : 255 - c;
          return std::uint8_t(v * k / 255);
        };
        out[x] = grey_of_rgb(channel(p[0]), channel(p[1]), channel(p[2]));
      }
    }
  }
  // Reads on to the end marker and may still warn. A cut found here puts cut_at at h, past the
  // last row, so the fill in decode_jpeg covers nothing.
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

// ---- TIFF --------------------------------------------------------------

struct TiffSource {
  // Borrowed from the caller, so it has to outlive the TIFF handle.
  std::span<const std::uint8_t> bytes;
  std::uint64_t offset = 0;
};

tmsize_t tiff_read(thandle_t handle, void* out, tmsize_t size) {
  auto* src = static_cast<TiffSource*>(handle);
  // The offset may lie past the end after a seek; reading there gives 0 bytes, and a read across
  // the end gives a short count, which libtiff takes as a failure.
  if (size <= 0 || src->offset >= src->bytes.size()) return 0;
  const std::uint64_t n = std::min<std::uint64_t>(std::uint64_t(size), src->bytes.size() - src->offset);
  std::memcpy(out, src->bytes.data() + src->offset, n);
  src->offset += n;
  return tmsize_t(n);
}
tmsize_t tiff_write(thandle_t, void*, tmsize_t) { return 0; }
toff_t tiff_seek(thandle_t handle, toff_t offset, int whence) {
  auto* src = static_cast<TiffSource*>(handle);
  std::uint64_t base = 0;
  if (whence == SEEK_CUR) base = src->offset;
  if (whence == SEEK_END) base = src->bytes.size();
  // A sum that would wrap round is refused and leaves the offset as it was.
  if (offset > std::numeric_limits<std::uint64_t>::max() - base) return toff_t(-1);
  src->offset = base + offset;
  return src->offset;
}
int tiff_close(thandle_t) { return 0; }
toff_t tiff_size(thandle_t handle) { return static_cast<TiffSource*>(handle)->bytes.size(); }
// Returning 0 says that the file cannot be mapped, so the data comes through tiff_read.
int tiff_map(thandle_t, void**, toff_t*) { return 0; }
void tiff_unmap(thandle_t, void*, toff_t) {}

// libtiff's texts are neither printed nor passed on: a read that fails says so.
int on_tiff_error(TIFF*, void*, const char*, const char*, va_list) { return 1; }
// Returning 1 tells libtiff that the message has been handled, so it does not go on to its global
// handlers.
int on_tiff_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

bool looks_like_jpeg(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff;
}

bool looks_like_tiff(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 4) return false;
  // Byte order mark, then the version in that order: 42 for classic TIFF, 43 for BigTIFF.
  const bool little = bytes[0] == 'I' && bytes[1] == 'I' && (bytes[2] == 42 || bytes[2] == 43) && bytes[3] == 0;
  const bool big = bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && (bytes[3] == 42 || bytes[3] == 43);
  return little || big;
}

bool looks_like_bmp(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

Result<GreyImage> decode_jpeg(std::span<const std::uint8_t> bytes, Lang lang) {
  JpegRead state;
  // The state lives in this frame, so its vectors are destroyed normally after a long jump inside
  // read_jpeg.
  if (!read_jpeg(bytes, state)) {
    if (state.too_large) return fail(image_too_large_text(state.image.width, state.image.height, lang));
    return fail(image_text(state.out_of_memory ? ImageText::OutOfMemory : ImageText::JpegDamaged, lang));
  }
  GreyImage& image = state.image;
  // A cut takes precedence over other damage. If it fell at row 400 of 1000, rows 400 to 999 turn
  // white.
  if (state.cut_at) {
    // Paper from the cut on: libjpeg's padding would read as a grey smear.
    std::fill(image.pixels.begin() + std::ptrdiff_t(std::size_t(*state.cut_at) * image.width), image.pixels.end(),
              std::uint8_t(255));
    image.partial = image_text(ImageText::JpegCutShort, lang);
  } else if (state.damaged) {
    image.partial = image_text(ImageText::JpegPartDamaged, lang);
  }
  // `image` is a reference into `state`, so without the explicit move the pixels would be copied.
  return std::move(image);
}

Result<GreyImage> decode_tiff(std::span<const std::uint8_t> bytes, Lang lang) {
  TiffSource src{bytes, 0};
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return fail(image_text(ImageText::OutOfMemory, lang));
  TIFFOpenOptionsSetErrorHandlerExtR(options, on_tiff_error, &src);
  TIFFOpenOptionsSetWarningHandlerExtR(options, on_tiff_warning, &src);
  // Stops a damaged tag from making libtiff request one huge block.
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(kImageMemoryLimit));
  // In the mode, "r" is for reading and "m" turns memory mapping off.
  TIFF* tif = TIFFClientOpenExt("image", "rm", &src, tiff_read, tiff_write, tiff_seek, tiff_close, tiff_size,
                                tiff_map, tiff_unmap, options);
  // The options are needed only during the open, so they are freed before its result is tested and
  // neither path leaks them.
  TIFFOpenOptionsFree(options);
  if (!tif) return fail(image_text(ImageText::TiffDamaged, lang));
  std::uint32_t w = 0, h = 0;
  std::uint16_t extra = 0;
  std::uint16_t* extra_kinds = nullptr;
  // A missing tag leaves its 0 in place and so ends as a picture without pixels.
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  const bool alpha = TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extra, &extra_kinds) == 1 && extra > 0;
  // The RGBA raster of four bytes a pixel plus the grey picture.
  if (w == 0 || h == 0 || !fits_limit(w, h, 5)) {
    TIFFClose(tif);
    return fail(w == 0 || h == 0 ? image_text(ImageText::TiffNoPixels, lang) : image_too_large_text(w, h, lang));
  }
  // Read up to the first strip or tile that cannot be read (libtiff would
  // fill it with another's bytes), the rest left opaque white: paper, not ink.
  constexpr std::uint32_t kPaper = 0xFFFFFFFFu;
  std::vector<std::uint32_t> raster(std::size_t(w) * h, kPaper);
  // The top-left orientation puts the raster's rows in the order of the grey picture, so one index
  // serves both. The last argument makes libtiff stop at the first error.
  const int ok = TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 1);
  TIFFClose(tif);
  // After a failed read, a pixel that is no longer the fill value shows that something was
  // decoded. A raster still wholly white counts as unreadable.
  const bool partial = !ok && std::any_of(raster.begin(), raster.end(), [](std::uint32_t p) { return p != kPaper; });
  if (!ok && !partial) return fail(image_text(ImageText::TiffDamaged, lang));
  GreyImage out{w, h, std::vector<std::uint8_t>(raster.size()), {}};
  for (std::size_t i = 0; i < raster.size(); ++i) {
    const std::uint32_t p = raster[i];
    const std::uint8_t r = TIFFGetR(p), g = TIFFGetG(p), b = TIFFGetB(p), a = TIFFGetA(p);
    out.pixels[i] = alpha ? grey_over_white(0.2126 * r + 0.7152 * g + 0.0722 * b, a) : grey_of_rgb(r, g, b);
  }
  if (partial) out.partial = image_text(ImageText::TiffPartial, lang);
  return out;
}

namespace {

// The shift and width of a contiguous channel mask, for reading bit fields.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  // Scales the field to 0..255 with rounding: for 5 bits, 31 gives 255 and 16 gives (16 * 255 +
  // 15) / 31 = 132. The 64-bit values matter for wide masks, as a 32-bit field needs 1 << 32. An
  // absent mask reads as 0.
  std::uint8_t of(std::uint32_t v) const {
    if (!mask) return 0;
    const std::uint64_t raw = (v & mask) >> shift;
    const std::uint64_t top = (std::uint64_t(1) << bits) - 1;
    return std::uint8_t((raw * 255 + top / 2) / top);
  }
};

Channel channel_of(std::uint32_t mask) {
  Channel c{mask, 0, 0};
  // A zero mask would keep the first loop below running for ever.
  if (!mask) return c;
  while (!(mask & 1)) mask >>= 1, ++c.shift;
  while (mask & 1) mask >>= 1, ++c.bits;
  // 0xF800 gives shift 11 and 5 bits with nothing left over, while 0x0F0F leaves 0xF0 after its
  // low run and is dropped.
  if (mask) c.mask = 0;  // not contiguous: unusable
  return c;
}

}  // namespace

Result<GreyImage> decode_bmp(std::span<const std::uint8_t> bytes, Lang lang) {
  const std::uint64_t size = bytes.size();
  // 26 bytes are the 14-byte file header and the smallest information header, 12 bytes, so the
  // reads up to offset 25 need no further check.
  if (size < 26 || !looks_like_bmp(bytes)) return fail(image_text(ImageText::BmpCutShort, lang));
  const std::uint8_t* d = bytes.data();
  const std::uint32_t data_offset = le32(d + 10);
  const std::uint32_t header = le32(d + 14);
  std::int64_t width = 0, height = 0;
  std::uint32_t bits = 0, compression = 0, colours = 0;
  std::uint32_t masks[4] = {0, 0, 0, 0};
  if (header == 12) {
    width = le16(d + 18);
    height = std::int16_t(le16(d + 20));
    bits = le16(d + 24);
  } else if (header >= 40 && header <= 124) {
    // Covers every header read below: the colour count ends at byte 50, and the masks at 66 and 70
    // are read only for headers of at least 52 and 56 bytes.
    if (size < 14 + std::uint64_t(header)) return fail(image_text(ImageText::BmpCutShort, lang));
    width = std::int32_t(le32(d + 18));
    height = std::int32_t(le32(d + 22));
    bits = le16(d + 28);
    compression = le32(d + 30);
    colours = le32(d + 46);
    if (header >= 52) masks[0] = le32(d + 54), masks[1] = le32(d + 58), masks[2] = le32(d + 62);
    if (header >= 56) masks[3] = le32(d + 66);
  } else {
    return fail(image_text(ImageText::BmpUnknownHeader, lang));
  }
  const bool top_down = height < 0;
  const std::uint64_t w = width < 0 ? 0 : std::uint64_t(width);
  // Negated in 64 bits, so even the lowest 32-bit height has a positive counterpart. A negative
  // width has become 0 and is refused below.
  const std::uint64_t h = height < 0 ? std::uint64_t(-height) : std::uint64_t(height);
  if (w == 0 || h == 0) return fail(image_text(ImageText::BmpNoPixels, lang));
  if (!fits_limit(w, h, 1) || w > std::numeric_limits<std::uint32_t>::max() ||
      h > std::numeric_limits<std::uint32_t>::max())
    return fail(image_too_large_text(w, h, lang));
  // Bit fields after a 40-byte header follow it as three masks.
  if (compression == 3 && header == 40) {
    if (size < 66) return fail(image_text(ImageText::BmpCutShort, lang));
    masks[0] = le32(d + 54), masks[1] = le32(d + 58), masks[2] = le32(d + 62);
  }
  const bool palette = bits == 1 || bits == 4 || bits == 8;
  const bool fields = compression == 3 || compression == 6;
  if (!(palette || bits == 16 || bits == 24 || bits == 32)) return fail(image_text(ImageText::BmpUnsupported, lang));
  // Run-length and embedded compressions end here; bit fields are accepted only at 16 or 32 bits.
  if (!(compression == 0 || (fields && (bits == 16 || bits == 32))))
    return fail(image_text(ImageText::BmpUnsupported, lang));

  std::uint8_t palette_grey[256] = {};
  if (palette) {
    const std::uint64_t entry = header == 12 ? 3 : 4;
    const std::uint64_t max_entries = 1u << bits;
    // A count of 0 means a full palette, and a larger one than the depth can index is cut down,
    // which keeps palette_grey within its 256 entries.
    const std::uint64_t entries = colours == 0 || colours > max_entries ? max_entries : colours;
    const std::uint64_t start = 14 + std::uint64_t(header);
    for (std::uint64_t i = 0; i < entries; ++i) {
      const std::uint64_t at = start + i * entry;
      if (at + 3 > size) return fail(image_text(ImageText::BmpCutShort, lang));
      // Entries are stored blue, green, red. Indices past a short palette keep the initial 0 and
      // come out black.
      palette_grey[i] = grey_of_rgb(d[at + 2], d[at + 1], d[at]);
    }
  }
  // Without masks, 16-bit pixels hold five bits per colour, the top bit unused.
  if (!fields && bits == 16) masks[0] = 0x7c00, masks[1] = 0x03e0, masks[2] = 0x001f;
  const Channel red = channel_of(masks[0]), green = channel_of(masks[1]), blue = channel_of(masks[2]);
  const Channel alpha = channel_of(fields ? masks[3] : 0);

  // Rows are padded to whole groups of 4 bytes: 3 pixels of 24 bits are 72 bits, so (72 + 31) / 32
  // * 4 = 12 bytes for 9 used.
  const std::uint64_t stride = (bits * w + 31) / 32 * 4;
  // Dividing avoids overflow in stride * h, and the offset is tested first so that the subtraction
  // cannot wrap. The row loop relies on this for its bounds, and a short file fails before the
  // pixels are allocated.
  if (data_offset > size || stride > (size - data_offset) / h) return fail(image_text(ImageText::BmpCutShort, lang));
  GreyImage out{std::uint32_t(w), std::uint32_t(h), std::vector<std::uint8_t>(std::size_t(w * h)), {}};
  for (std::uint64_t row = 0; row < h; ++row) {
    const std::uint8_t* src = d + data_offset + row * stride;
    // Rows are stored from the bottom unless the height was negative: with h = 3, the first stored
    // row is y = 2.
    const std::uint64_t y = top_down ? row : h - 1 - row;
    std::uint8_t* dst = out.pixels.data() + y * w;
    for (std::uint64_t x = 0; x < w; ++x) {
      switch (bits) {
        // The leftmost pixel is in the highest bit, and at 4 bits in the high half of the byte.
        case 1: dst[x] = palette_grey[(src[x / 8] >> (7 - x % 8)) & 1]; break;
        case 4: dst[x] = palette_grey[(src[x / 2] >> (x % 2 ? 0 : 4)) & 15]; break;
        case 8: dst[x] = palette_grey[src[x]]; break;
        case 24: dst[x] = grey_of_rgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]); break;
        default: {
          // The fourth byte of a plain 32-bit pixel is ignored, so it never acts as alpha.
          if (bits == 32 && !fields) {
            dst[x] = grey_of_rgb(src[4 * x + 2], src[4 * x + 1], src[4 * x]);
            break;
          }
          const std::uint32_t v = bits == 16 ? le16(src + 2 * x) : le32(src + 4 * x);
          const std::uint8_t r = red.of(v), g = green.of(v), b = blue.of(v);
          dst[x] = alpha.mask ? grey_over_white(0.2126 * r + 0.7152 * g + 0.0722 * b, alpha.of(v))
                              : grey_of_rgb(r, g, b);
        }
      }
    }
  }
  return out;
}

}  // namespace quillora
