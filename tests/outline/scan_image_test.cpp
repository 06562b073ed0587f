/*
 * Checks that grey pictures survive encoding to PNG and decoding, and that colour or alpha input
 * comes out as one grey byte per pixel. Grey input comes from the encoder under test, while colour
 * and alpha input is written directly with libpng, so those decoding checks don't depend on that
 * encoder. Damaged bytes and a stored size that disagrees with the PNG must give no picture.
 */
#include <gtest/gtest.h>

#include <png.h>

#include <vector>

#include "core/scan/scan_image.h"

using namespace quillora;

namespace {

// A PNG of the given libpng simplified format from raw samples.
std::vector<std::uint8_t> png_of(std::uint32_t w, std::uint32_t h, std::uint32_t format,
                                 const std::vector<std::uint8_t>& samples) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = format;
  png_alloc_size_t size = 0;
  // With no buffer, this call only reports the size needed. Row stride 0 means tightly packed
  // rows, so samples must hold w × h × channels bytes.
  png_image_write_to_memory(&image, nullptr, &size, 0, samples.data(), 0, nullptr);
  std::vector<std::uint8_t> bytes(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, samples.data(), 0, nullptr));
  // The second call sets size to the bytes actually written, which may be fewer than were
  // reserved.
  bytes.resize(size);
  return bytes;
}

TEST(ScanImage, GreyRoundTripsThroughPng) {
  GreyImage grey{5, 3, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 150, 200, 250, 255}};
  for (const PngPacking packing : {PngPacking::Default, PngPacking::Quick}) {
    SCOPED_TRACE(int(packing));
    const auto png = encode_grey_png(grey, packing);
    ASSERT_TRUE(png);
    const auto back = decode_image(*png, Lang::Fr);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, grey);
  }
  // A picture whose pixels do not fill it is refused either way.
  EXPECT_FALSE(encode_grey_png(GreyImage{5, 4, grey.pixels}, PngPacking::Quick));
}

TEST(ScanImage, ColourWeighsChannelsAndAlphaLiesOverWhite) {
  const auto rgb = decode_image(png_of(3, 1, PNG_FORMAT_RGB, {255, 0, 0, 0, 255, 0, 0, 0, 255}), Lang::Fr);
  ASSERT_TRUE(rgb) << rgb.error();
  // Each pixel has one full channel, so the results show the weights: about 0.21, 0.72 and 0.07 of
  // 255.
  EXPECT_EQ(rgb->pixels, (std::vector<std::uint8_t>{54, 182, 18}));
  // Transparent black is paper; half-covered black is mid grey.
  const auto rgba = decode_image(png_of(3, 1, PNG_FORMAT_RGBA, {0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 128}), Lang::Fr);
  ASSERT_TRUE(rgba) << rgba.error();
  // Black at alpha 128 leaves 255 − 128 = 127 of the white showing.
  EXPECT_EQ(rgba->pixels, (std::vector<std::uint8_t>{255, 0, 127}));
  const auto grey_alpha = decode_image(png_of(2, 1, PNG_FORMAT_GA, {100, 0, 100, 255}), Lang::Fr);
  ASSERT_TRUE(grey_alpha) << grey_alpha.error();
  EXPECT_EQ(grey_alpha->pixels, (std::vector<std::uint8_t>{255, 100}));
}

TEST(ScanImage, BrokenBytesFailWithAMessage) {
  const std::vector<std::uint8_t> text = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
  EXPECT_FALSE(decode_image(text, Lang::Fr));
  auto png = *encode_grey_png(GreyImage{16, 16, std::vector<std::uint8_t>(256, 7)});
  // The cuts leave just the PNG signature, end inside the header chunk, and remove the 12-byte end
  // chunk plus two bytes before it.
  for (std::size_t cut : {std::size_t(8), std::size_t(20), png.size() - 14}) {
    const std::vector<std::uint8_t> truncated(png.begin(), png.begin() + std::ptrdiff_t(cut));
    const auto result = decode_image(truncated, Lang::Fr);
    ASSERT_FALSE(result) << cut;
    EXPECT_FALSE(result.error().empty());
  }
  png[40] ^= 0xff;  // inside the compressed data: the checksum no longer holds
  EXPECT_FALSE(decode_image(png, Lang::Fr));
}

TEST(ScanImage, AStoredPictureDecodesOnlyAtItsOwnSize) {
  ScanImage image;
  image.w = 100;
  image.h = 50;
  image.png = *encode_grey_png(GreyImage{100, 50, std::vector<std::uint8_t>(5000, 200)});
  ASSERT_TRUE(decode_scan_image(image));
  EXPECT_EQ(decode_scan_image(image)->pixels.size(), 5000u);
  image.w = 101;
  EXPECT_FALSE(decode_scan_image(image));
  // The true width is restored so that only the halved data can cause the next failure.
  image.w = 100;
  image.png.edit().resize(image.png.size() / 2);
  EXPECT_FALSE(decode_scan_image(image));
}

}  // namespace
