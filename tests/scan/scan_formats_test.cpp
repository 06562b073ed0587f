// Pictures read for their ink: one picture in every format gives the same
// grey, small pictures are refused, the ink side follows the mean grey, and
// headers that claim more than the memory limit fail before any allocation.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <zlib.h>

#include "../support/jpeg_file.h"
#include "base/lang_text.h"
#include "core/scan/scan_image.h"
#include "test_support.h"

namespace quillora {
namespace {

using Bytes8 = std::vector<std::uint8_t>;
using testing_pages::jpeg_of;

// A smooth picture with a dark bar, 20 × 12.
GreyImage test_picture() {
  GreyImage g{20, 12, {}};
  for (std::uint32_t y = 0; y < g.height; ++y)
    for (std::uint32_t x = 0; x < g.width; ++x)
      g.pixels.push_back(std::uint8_t(x >= 8 && x < 11 ? 30 : 120 + 5 * x + 3 * y));
  return g;
}

Bytes8 png_of(const GreyImage& g, std::uint32_t format) {
  std::vector<std::uint8_t> samples;
  const int channels = PNG_IMAGE_PIXEL_CHANNELS(format);
  for (std::uint8_t v : g.pixels)
    for (int c = 0; c < channels; ++c) samples.push_back(c == 3 || (channels == 2 && c == 1) ? 0 : v);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = g.width;
  image.height = g.height;
  image.format = format;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, samples.data(), 0, nullptr);
  Bytes8 bytes(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, samples.data(), 0, nullptr));
  bytes.resize(size);
  return bytes;
}

Bytes8 read_all(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes8(std::istreambuf_iterator<char>(in), {});
}

Bytes8 tiff_of(const GreyImage& g, bool rgb, std::uint16_t compression) {
  TempDir dir;
  const auto path = dir.path() / "picture.tif";
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  EXPECT_NE(tif, nullptr);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, g.width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, g.height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, rgb ? 3 : 1);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, rgb ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 4);
  std::vector<std::uint8_t> row;
  for (std::uint32_t y = 0; y < g.height; ++y) {
    row.clear();
    for (std::uint32_t x = 0; x < g.width; ++x)
      for (int c = 0; c < (rgb ? 3 : 1); ++c) row.push_back(g.pixels[y * g.width + x]);
    TIFFWriteScanline(tif, row.data(), y, 0);
  }
  TIFFClose(tif);
  return read_all(path);
}

void put16(Bytes8& b, std::uint32_t v) {
  b.push_back(std::uint8_t(v));
  b.push_back(std::uint8_t(v >> 8));
}
void put32(Bytes8& b, std::uint32_t v) {
  put16(b, v & 0xffff);
  put16(b, v >> 16);
}

// A BMP of the picture at `bits` (8: a grey palette), bottom-up or top-down.
Bytes8 bmp_of(const GreyImage& g, int bits, bool top_down) {
  const std::uint32_t bpp = std::uint32_t(bits) / 8;
  const std::uint32_t stride = (g.width * bpp + 3) / 4 * 4;
  const std::uint32_t palette = bits == 8 ? 256 * 4 : 0;
  const std::uint32_t offset = 14 + 40 + palette;
  Bytes8 b = {'B', 'M'};
  put32(b, offset + stride * g.height);
  put32(b, 0);
  put32(b, offset);
  put32(b, 40);
  put32(b, g.width);
  put32(b, top_down ? std::uint32_t(-std::int32_t(g.height)) : g.height);
  put16(b, 1);
  put16(b, std::uint32_t(bits));
  put32(b, 0);
  put32(b, stride * g.height);
  put32(b, 2835);
  put32(b, 2835);
  put32(b, 0);
  put32(b, 0);
  // A palette in reverse order, so that an index is not its own grey.
  for (std::uint32_t i = 0; i < palette / 4; ++i) b.insert(b.end(), {std::uint8_t(255 - i), std::uint8_t(255 - i), std::uint8_t(255 - i), 0});
  for (std::uint32_t r = 0; r < g.height; ++r) {
    const std::uint32_t y = top_down ? r : g.height - 1 - r;
    for (std::uint32_t x = 0; x < g.width; ++x) {
      const std::uint8_t v = g.pixels[y * g.width + x];
      if (bits == 8) b.push_back(std::uint8_t(255 - v));
      else for (std::uint32_t c = 0; c < bpp; ++c) b.push_back(c == 3 ? 0 : v);
    }
    for (std::uint32_t pad = g.width * bpp; pad < stride; ++pad) b.push_back(0);
  }
  return b;
}

TEST(ScanFormats, OnePictureInEveryFormatGivesTheSameGrey) {
  const GreyImage picture = test_picture();
  struct Case {
    const char* what;
    Bytes8 bytes;
    int tolerance;
  };
  const std::vector<Case> cases = {
      {"PNG grey", png_of(picture, PNG_FORMAT_GRAY), 0},
      {"PNG RGB", png_of(picture, PNG_FORMAT_RGB), 0},
      {"JPEG grey", jpeg_of(picture, false), 2},
      {"JPEG RGB", jpeg_of(picture, true), 2},
      {"TIFF grey", tiff_of(picture, false, COMPRESSION_NONE), 0},
      {"TIFF RGB", tiff_of(picture, true, COMPRESSION_NONE), 0},
      {"TIFF LZW", tiff_of(picture, false, COMPRESSION_LZW), 0},
      {"BMP 8-bit palette", bmp_of(picture, 8, false), 0},
      {"BMP 24-bit", bmp_of(picture, 24, false), 0},
      {"BMP 32-bit", bmp_of(picture, 32, false), 0},
      {"BMP 24-bit top-down", bmp_of(picture, 24, true), 0},
      {"BMP 8-bit top-down", bmp_of(picture, 8, true), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto image = decode_image(c.bytes, Lang::Fr);
    ASSERT_TRUE(image) << image.error();
    ASSERT_EQ(image->width, picture.width);
    ASSERT_EQ(image->height, picture.height);
    int worst = 0;
    for (std::size_t i = 0; i < picture.pixels.size(); ++i)
      worst = std::max(worst, std::abs(int(image->pixels[i]) - int(picture.pixels[i])));
    EXPECT_LE(worst, c.tolerance);
  }
}

GreyImage uniform(std::uint32_t w, std::uint32_t h, std::uint8_t v) {
  return {w, h, std::vector<std::uint8_t>(std::size_t(w) * h, v)};
}

TEST(ScanFormats, LoadingForInk) {
  struct Case {
    const char* what;
    Bytes8 bytes;
    bool loads;
    bool light_ink;
  };
  const std::vector<Case> cases = {
      {"8 × 8 loads", png_of(uniform(8, 8, 200), PNG_FORMAT_GRAY), true, false},
      {"7 × 100 is too small", png_of(uniform(7, 100, 200), PNG_FORMAT_GRAY), false, false},
      {"100 × 7 is too small", bmp_of(uniform(100, 7, 200), 24, false), false, false},
      {"mean 110 is a light page", png_of(uniform(10, 10, 110), PNG_FORMAT_GRAY), true, false},
      {"mean 109 is light ink", jpeg_of(uniform(16, 16, 109), false), true, true},
      {"fully transparent is white paper", png_of(uniform(9, 9, 0), PNG_FORMAT_RGBA), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto scan = load_scan_image(c.bytes, Lang::Fr);
    ASSERT_EQ(scan.ok(), c.loads);
    if (!c.loads) {
      EXPECT_EQ(scan.error(), "image trop petite");
      // An English window gets the refusal in its own language.
      EXPECT_EQ(load_scan_image(c.bytes, Lang::En).error(), "image too small");
      continue;
    }
    EXPECT_EQ(scan->light_ink, c.light_ink);
  }
  const auto clear = load_scan_image(png_of(uniform(9, 9, 0), PNG_FORMAT_RGBA), Lang::Fr);
  ASSERT_TRUE(clear);
  EXPECT_EQ(clear->pixels, std::vector<std::uint8_t>(81, 255));
  // Already grey pixels: the same mean rule and no size check.
  EXPECT_TRUE(grey_scan_from_pixels({109, 110}, 2, 1).light_ink);  // integer mean 109
  EXPECT_FALSE(grey_scan_from_pixels({110, 111}, 2, 1).light_ink);
  EXPECT_TRUE(grey_scan_from_pixels({}, 0, 0).light_ink);  // mean 0 over at least one pixel
  EXPECT_FALSE(load_scan_image(Bytes8{'G', 'I', 'F', '8'}, Lang::Fr));
}

// Appends a PNG chunk with its checksum.
void png_chunk(Bytes8& b, const char* type, const Bytes8& data) {
  auto be32 = [&](std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(std::uint8_t(v >> s));
  };
  be32(std::uint32_t(data.size()));
  const std::size_t start = b.size();
  b.insert(b.end(), type, type + 4);
  b.insert(b.end(), data.begin(), data.end());
  be32(std::uint32_t(crc32(0, b.data() + start, uInt(b.size() - start))));
}

TEST(ScanFormats, HeadersClaimingMoreThanTheLimitFailBeforeAllocating) {
  // Each file is about a hundred bytes and claims 40 000 × 40 000 pixels.
  Bytes8 png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  png_chunk(png, "IHDR", {0, 0, 0x9c, 0x40, 0, 0, 0x9c, 0x40, 8, 0, 0, 0, 0});
  png_chunk(png, "IDAT", {0x78, 0x9c, 0x03, 0, 0, 0, 0, 1});

  Bytes8 jpeg = jpeg_of(uniform(8, 8, 100), false);
  for (std::size_t i = 0; i + 8 < jpeg.size(); ++i)
    if (jpeg[i] == 0xff && jpeg[i + 1] == 0xc0) {
      jpeg[i + 5] = 0x9c, jpeg[i + 6] = 0x40, jpeg[i + 7] = 0x9c, jpeg[i + 8] = 0x40;
      break;
    }

  // A little-endian TIFF with one strip of one byte.
  Bytes8 tiff = {'I', 'I', 42, 0};
  put32(tiff, 8);
  const std::vector<std::pair<std::uint16_t, std::uint32_t>> tags = {
      {256, 40000}, {257, 40000}, {258, 8}, {259, 1}, {262, 1}, {273, 8 + 2 + 9 * 12 + 4}, {277, 1}, {278, 40000}, {279, 1}};
  put16(tiff, std::uint32_t(tags.size()));
  for (const auto& [tag, value] : tags) {
    put16(tiff, tag);
    put16(tiff, tag == 256 || tag == 257 || tag == 273 || tag == 278 || tag == 279 ? 4 : 3);
    put32(tiff, 1);
    put32(tiff, value);
  }
  put32(tiff, 0);
  tiff.push_back(0);

  Bytes8 bmp = bmp_of(uniform(4, 4, 10), 24, false);
  bmp[18] = 0x40, bmp[19] = 0x9c, bmp[20] = 0, bmp[21] = 0;
  bmp[22] = 0x40, bmp[23] = 0x9c, bmp[24] = 0, bmp[25] = 0;

  for (const auto& [what, bytes] : {std::pair{"PNG", png}, std::pair{"JPEG", jpeg}, std::pair{"TIFF", tiff},
                                   std::pair{"BMP", bmp}}) {
    SCOPED_TRACE(what);
    EXPECT_LT(bytes.size(), 700u);
    const auto image = decode_image(bytes, Lang::Fr);
    ASSERT_FALSE(image);
    EXPECT_FALSE(image.error().empty());
  }
}

TEST(ScanFormats, BrokenFilesOfEveryFormatFailWithAMessage) {
  const GreyImage picture = test_picture();
  for (Bytes8 bytes : {jpeg_of(picture, true), tiff_of(picture, false, COMPRESSION_LZW), bmp_of(picture, 8, false)}) {
    for (std::size_t cut : {std::size_t(3), std::size_t(30), bytes.size() / 2}) {
      const Bytes8 part(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut));
      const auto image = decode_image(part, Lang::Fr);
      // A truncated JPEG may still decode (libjpeg pads a cut scan); never a crash, never a wrong size.
      if (image) {
        EXPECT_EQ(image->pixels.size(), std::size_t(image->width) * image->height);
      } else {
        EXPECT_FALSE(image.error().empty());
      }
    }
  }
}

// A picture of 64 × 64 whose rows differ, so that every row has its own data.
GreyImage striped_picture() {
  GreyImage g{64, 64, {}};
  for (std::uint32_t y = 0; y < g.height; ++y)
    for (std::uint32_t x = 0; x < g.width; ++x) g.pixels.push_back(std::uint8_t((x * 37 + y * 91) % 200));
  return g;
}

// A file and what its reading says in French and in English.
struct TextCase {
  const char* what;
  Bytes8 bytes;
  const char* fr;
  const char* en;
};

// An uncompressed grey TIFF as scanners write it: the directory first, then
// strips of four rows, so that a file cut short keeps its directory.
Bytes8 front_directory_tiff(const GreyImage& g) {
  const std::uint32_t strips = (g.height + 3) / 4;
  const std::vector<std::uint16_t> tags = {256, 257, 258, 259, 262, 273, 277, 278, 279};
  const std::uint32_t directory_end = 8 + 2 + std::uint32_t(tags.size()) * 12 + 4;
  const std::uint32_t offsets_at = directory_end, counts_at = offsets_at + 4 * strips;
  const std::uint32_t pixels_at = counts_at + 4 * strips;
  Bytes8 t = {'I', 'I', 42, 0};
  put32(t, 8);
  put16(t, std::uint32_t(tags.size()));
  for (std::uint16_t tag : tags) {
    const bool list = tag == 273 || tag == 279;
    const std::uint32_t value = tag == 256 ? g.width : tag == 257 ? g.height : tag == 258 ? 8 : tag == 259 ? 1
                                : tag == 262 ? 1 : tag == 273 ? offsets_at : tag == 277 ? 1 : tag == 278 ? 4 : counts_at;
    put16(t, tag);
    put16(t, list || tag == 256 || tag == 257 || tag == 278 ? 4 : 3);
    put32(t, list ? strips : 1);
    put32(t, value);
  }
  put32(t, 0);
  for (std::uint32_t s = 0; s < strips; ++s) put32(t, pixels_at + s * 4 * g.width);
  for (std::uint32_t s = 0; s < strips; ++s) put32(t, std::min(4u, g.height - 4 * s) * g.width);
  t.insert(t.end(), g.pixels.begin(), g.pixels.end());
  return t;
}

// The libraries' own texts stay out: a broken file is named in the run's language.
TEST(ScanFormats, BrokenFilesAreNamedInTheRunsLanguage) {
  Bytes8 bad_ihdr = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  png_chunk(bad_ihdr, "IHDR", {0, 0, 0, 0, 0, 0, 0, 4, 8, 0, 0, 0, 0});  // no pixels across: "Invalid IHDR data"
  Bytes8 png = png_of(test_picture(), PNG_FORMAT_GRAY);
  const Bytes8 cut_png(png.begin(), png.begin() + std::ptrdiff_t(png.size() / 2));
  const Bytes8 jpeg_head = {0xff, 0xd8, 0xff, 0xe0, 0, 2};
  Bytes8 tiff = {'I', 'I', 42, 0};
  put32(tiff, 4000);  // the first directory lies outside the file
  Bytes8 bmp = bmp_of(test_picture(), 24, false);
  bmp[14] = 13;  // a header size no BMP has
  const TextCase cases[] = {
      {"PNG IHDR", bad_ihdr, "fichier PNG endommagé : image illisible", "damaged PNG file: the picture cannot be read"},
      {"PNG cut", cut_png, "fichier PNG tronqué : image illisible", "PNG file cut short: the picture cannot be read"},
      {"JPEG", jpeg_head, "fichier JPEG endommagé : image illisible", "damaged JPEG file: the picture cannot be read"},
      {"TIFF", tiff, "fichier TIFF endommagé ou non pris en charge : image illisible",
       "damaged or unsupported TIFF file: the picture cannot be read"},
      {"BMP", bmp, "fichier BMP à l’en-tête inconnu", "BMP file with an unknown header"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto fr = decode_image(c.bytes, Lang::Fr);
    const auto en = decode_image(c.bytes, Lang::En);
    ASSERT_FALSE(fr);
    ASSERT_FALSE(en);
    EXPECT_EQ(fr.error(), c.fr);
    EXPECT_EQ(en.error(), c.en);
  }
}

// A picture of `width` × `height` with bands of flat paper, smooth ramps,
// noise and faint noise (where Paeth's predictor often meets ties), so that
// every one of PNG's row filters has work to do.
GreyImage page_picture(std::uint32_t width, std::uint32_t height) {
  GreyImage g{width, height, {}};
  std::uint32_t noise = 12345;
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      noise = noise * 1103515245u + 12345u;
      const std::uint32_t band = (y / 7) % 4;
      g.pixels.push_back(std::uint8_t(band == 0   ? 255
                                      : band == 1 ? (x * 3 + y) % 256
                                      : band == 2 ? (noise >> 16) % 256
                                                  : 200 + (noise >> 16) % 4));
    }
  return g;
}

// A grey PNG from libpng's row writer, every row taking one of `filters`
// (PNG_FILTER_* flags), its image data cut into IDAT chunks of `chunk` bytes.
Bytes8 png_with_filters(const GreyImage& g, int filters, std::size_t chunk) {
  Bytes8 out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t n) {
        auto* bytes = static_cast<Bytes8*>(png_get_io_ptr(p));
        bytes->insert(bytes->end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, g.width, g.height, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
  png_set_compression_buffer_size(png, chunk);
  png_write_info(png, info);
  for (std::uint32_t y = 0; y < g.height; ++y) png_write_row(png, g.pixels.data() + std::size_t(y) * g.width);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// A grey PNG of width × height whose image data is the zlib stream given.
Bytes8 png_of_stream(std::uint32_t width, std::uint32_t height, const Bytes8& stream) {
  Bytes8 png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  Bytes8 header;
  for (std::uint32_t v : {width, height})
    for (int s = 24; s >= 0; s -= 8) header.push_back(std::uint8_t(v >> s));
  header.insert(header.end(), {8, 0, 0, 0, 0});
  png_chunk(png, "IHDR", header);
  png_chunk(png, "IDAT", stream);
  png_chunk(png, "IEND", {});
  return png;
}

// The rows of a grey picture as PNG stores them: each row a filter byte (0,
// none) and its pixels.
Bytes8 unfiltered_rows(const GreyImage& g) {
  Bytes8 rows;
  for (std::uint32_t y = 0; y < g.height; ++y) {
    rows.push_back(0);
    rows.insert(rows.end(), g.pixels.begin() + std::ptrdiff_t(y) * g.width,
                g.pixels.begin() + std::ptrdiff_t(y + 1) * g.width);
  }
  return rows;
}

Bytes8 zlib_of(const Bytes8& bytes) {
  uLongf size = compressBound(uLong(bytes.size()));
  Bytes8 out(size);
  EXPECT_EQ(compress2(out.data(), &size, bytes.data(), uLong(bytes.size()), 6), Z_OK);
  out.resize(size);
  return out;
}

// Grey files read whatever filters their rows take and however their image
// data is cut into chunks, small pictures and a page large enough to be
// inflated beside its unfiltering; a chunk between the image data and the
// end is read too, and data past the last row is left.
TEST(ScanFormats, GreyPngRowsComeBackWhateverTheirFilters) {
  const GreyImage small = page_picture(37, 23), thin = page_picture(1, 9), page = page_picture(1500, 1200);
  Bytes8 with_text = png_with_filters(small, PNG_ALL_FILTERS, 8192);
  with_text.resize(with_text.size() - 12);  // IEND
  png_chunk(with_text, "tEXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'x'});
  png_chunk(with_text, "IEND", {});
  const GreyImage shorter{small.width, small.height - 1, {small.pixels.begin(), small.pixels.end() - small.width}, {}};
  const struct {
    const char* what;
    const GreyImage& picture;
    Bytes8 png;
  } cases[] = {
      {"none", small, png_with_filters(small, PNG_FILTER_NONE, 8192)},
      {"sub", small, png_with_filters(small, PNG_FILTER_SUB, 8192)},
      {"up", small, png_with_filters(small, PNG_FILTER_UP, 8192)},
      {"average", small, png_with_filters(small, PNG_FILTER_AVG, 8192)},
      {"paeth", small, png_with_filters(small, PNG_FILTER_PAETH, 8192)},
      {"one pixel across", thin, png_with_filters(thin, PNG_ALL_FILTERS, 8192)},
      {"chunks of 7 bytes", small, png_with_filters(small, PNG_ALL_FILTERS, 7)},
      {"a text chunk after the image data", small, with_text},
      {"a row more than the header says", shorter, png_of_stream(small.width, small.height - 1, zlib_of(unfiltered_rows(small)))},
      {"a page", page, png_with_filters(page, PNG_ALL_FILTERS, 8192)},
      {"a page in chunks of 100 bytes", page, png_with_filters(page, PNG_ALL_FILTERS, 100)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto image = decode_image(c.png, Lang::Fr);
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ(image->width, c.picture.width);
    EXPECT_EQ(image->height, c.picture.height);
    EXPECT_TRUE(image->pixels == c.picture.pixels);
  }
}

// Image data damaged under sound chunk checksums is refused, on a small
// picture and on a page: the stream's Adler-32, a row filter PNG does not
// have, a row too few, a byte of the deflate data changed; and so is sound
// data under a wrong chunk checksum.
TEST(ScanFormats, GreyPngDataDamagedUnderSoundChunksIsRefused) {
  for (const GreyImage& picture : {page_picture(30, 20), page_picture(1500, 1200)}) {
    const Bytes8 rows = unfiltered_rows(picture);
    Bytes8 checksum = zlib_of(rows);
    checksum.back() ^= 1;
    Bytes8 bad_filter = rows;
    bad_filter[(picture.width + 1) * (picture.height * 2 / 3)] = 5;
    Bytes8 changed = zlib_of(rows);
    changed[changed.size() / 2] ^= 0x10;
    Bytes8 chunk_crc = png_of_stream(picture.width, picture.height, zlib_of(rows));
    chunk_crc[chunk_crc.size() - 13] ^= 1;  // the last byte of the IDAT chunk's CRC-32, before IEND
    const struct {
      const char* what;
      Bytes8 png;
    } cases[] = {
        {"Adler-32", png_of_stream(picture.width, picture.height, checksum)},
        {"filter 5", png_of_stream(picture.width, picture.height, zlib_of(bad_filter))},
        {"a row too few", png_of_stream(picture.width, picture.height + 1, zlib_of(rows))},
        {"a deflate byte", png_of_stream(picture.width, picture.height, changed)},
        {"the IDAT chunk's CRC-32", chunk_crc},
    };
    ASSERT_TRUE(decode_image(png_of_stream(picture.width, picture.height, zlib_of(rows)), Lang::Fr));
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(picture.width));
      const auto image = decode_image(c.png, Lang::En);
      ASSERT_FALSE(image);
      EXPECT_EQ(image.error(), "damaged PNG file: the picture cannot be read");
    }
  }
}

// A JPEG or TIFF cut short is read as far as it goes, the rest left as
// paper, and the picture says so; a whole file says nothing.
TEST(ScanFormats, PicturesCutShortSaySo) {
  const GreyImage picture = striped_picture();
  const TextCase cases[] = {
      {"JPEG", jpeg_of(picture, false), "fichier JPEG tronqué : seule une partie de l’image est lue, le reste est laissé blanc",
       "JPEG file cut short: only part of the picture is read, the rest is left white"},
      {"TIFF", front_directory_tiff(picture),
       "fichier TIFF tronqué ou endommagé : une partie de l’image n’a pas pu être lue",
       "TIFF file cut short or damaged: part of the picture could not be read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto whole = decode_image(c.bytes, Lang::Fr);
    ASSERT_TRUE(whole) << whole.error();
    EXPECT_EQ(whole->partial, "");
    const Bytes8 cut(c.bytes.begin(), c.bytes.begin() + std::ptrdiff_t(c.bytes.size() * 6 / 10));
    const auto fr = decode_image(cut, Lang::Fr);
    ASSERT_TRUE(fr) << fr.error();
    EXPECT_EQ(fr->partial, c.fr);
    EXPECT_EQ(decode_image(cut, Lang::En)->partial, c.en);
    ASSERT_EQ(fr->pixels.size(), picture.pixels.size());
    // The top rows are the picture's, the last is paper.
    EXPECT_EQ(int(fr->pixels[0]) / 8, int(whole->pixels[0]) / 8);
    const std::vector<std::uint8_t> last(fr->pixels.end() - 64, fr->pixels.end());
    EXPECT_EQ(last, std::vector<std::uint8_t>(64, 255));
    // The note reaches a scan read for its ink.
    EXPECT_EQ(load_scan_image(cut, Lang::En)->partial, c.en);
  }
}

}  // namespace
}  // namespace quillora
