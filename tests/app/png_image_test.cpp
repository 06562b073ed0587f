/*
 * Takes PNG data through encoding and decoding in memory, and checks the window options and the
 * display failure message. Encoded pixels are decoded again and must match byte for byte. Refusals
 * are provoked with a wrong buffer size, empty or truncated data, and files that libpng writes in
 * other pixel formats.
 */
#include <cstring>

#include <gtest/gtest.h>
#include <png.h>

#include "app/shell/png_image.h"
#include "app/resources/embedded.h"
#include "app/shell/window_layer.h"

using namespace quillora;
using namespace quillora::ui;

namespace {

// A 2 × 2 PNG in another format than 8-bit RGBA.
std::string png_in_format(png_uint_32 format) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = png.height = 2;
  png.format = format;
  // Sixteen 16-bit values cover the largest format used, linear RGBA: 2 × 2 pixels × 4 channels.
  // The 8-bit formats read only the start of the buffer.
  std::vector<uint16_t> pixels(16, 0x7fff);
  std::string out(4096, '\0');
  // Holds the buffer's capacity going in and the number of bytes written coming out, hence the
  // resize below.
  png_alloc_size_t size = out.size();
  EXPECT_TRUE(png_image_write_to_memory(&png, out.data(), &size, 0, pixels.data(), 0, nullptr));
  out.resize(size);
  return out;
}

}  // namespace

TEST(PngImage, EmbeddedIconIs512SquareRgba) {
  auto icon = decode_png_rgba8(resources::window_icon_png.bytes());
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->width, 512);
  EXPECT_EQ(icon->height, 512);
  EXPECT_EQ(icon->rgba[3], 0);                                // transparent corner
  // The offset is (row × width + column) × 4 + 3, the alpha byte of pixel (256, 256).
  EXPECT_EQ(icon->rgba[(256 * 512 + 256) * 4 + 3], 255);      // opaque middle
  auto options = window_options(Settings{}, false);
  ASSERT_TRUE(options.icon);
  EXPECT_EQ(options.title, "Quillora");
  EXPECT_EQ(options.inner_w, 1360);
  EXPECT_EQ(options.inner_h, 860);
  EXPECT_EQ(options.min_w, 1100);
  EXPECT_EQ(options.min_h, 680);
  EXPECT_EQ(options.samples, 4);
  EXPECT_TRUE(options.vsync);
}

TEST(PngImage, RoundTripAndRefusals) {
  CapturedImage img{3, 2, {}};
  // Gives 24 different bytes, 0 to 230. The alpha values are not all 255, so a loss or
  // premultiplication of alpha would show.
  for (int i = 0; i < 3 * 2 * 4; ++i) img.rgba.push_back(uint8_t(i * 10));
  auto png = encode_png_rgba(img, Lang::Fr);
  ASSERT_TRUE(png);
  auto back = decode_png_rgba8(*png);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 3);
  EXPECT_EQ(back->height, 2);
  EXPECT_EQ(back->rgba, img.rgba);

  // A size that does not match, refused in the language.
  EXPECT_EQ(encode_png_rgba(CapturedImage{3, 2, {1, 2, 3}}, Lang::Fr).error(), "image vide ou de taille incohérente");
  // A 3 × 2 image needs 24 bytes and gets 3.
  EXPECT_EQ(encode_png_rgba(CapturedImage{3, 2, {1, 2, 3}}, Lang::En).error(), "empty image or inconsistent size");
  EXPECT_FALSE(decode_png_rgba8(""));
  EXPECT_FALSE(decode_png_rgba8(png->substr(0, png->size() / 2)));  // cut short
  // Accepting RGBA shows that the helper writes readable files, so the refusals below come from
  // the format alone.
  EXPECT_TRUE(decode_png_rgba8(png_in_format(PNG_FORMAT_RGBA)));
  for (png_uint_32 other : {png_uint_32(PNG_FORMAT_GRAY), png_uint_32(PNG_FORMAT_RGB), png_uint_32(PNG_FORMAT_LINEAR_RGB_ALPHA)})
    EXPECT_FALSE(decode_png_rgba8(png_in_format(other))) << other;
}

TEST(DisplayFailure, MessageInBothLanguages) {
  EXPECT_EQ(display_failure_message(Lang::Fr),
            "Impossible d’initialiser l’affichage (ce programme a besoin d’OpenGL 3.3 par SDL2).");
  EXPECT_EQ(display_failure_message(Lang::En),
            "Could not initialise the display (this program needs OpenGL 3.3 through SDL2).");
}
