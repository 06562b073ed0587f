#include <gtest/gtest.h>

#include <cmath>

#include "model/model_fixtures.h"
#include "core/scan/realign.h"
#include "core/scan/scan_image.h"

using namespace quillora;
using namespace quillora::testing;

namespace {

// A layer of two squares of different sizes, so that no scale or slant can
// stand in for a shift: x 100 … 650, y 0 … 400.
Layer two_squares() {
  Layer layer;
  layer.width = 750;
  layer.contours.push_back(square(100, 0, 400));
  layer.contours.push_back(square(500, 250, 150));
  return layer;
}

bool inside_two_squares(double x, double y) {
  return (x >= 100 && x <= 500 && y >= 0 && y <= 400) || (x >= 500 && x <= 650 && y >= 250 && y <= 400);
}

// A picture of 2 units per pixel over x 0 … 800, y −100 … 500 whose ink is
// the two squares moved by (dx, dy).
ScanImage picture_of_squares(double dx, double dy, bool blank = false) {
  GreyImage grey{400, 300, {}};
  grey.pixels.resize(std::size_t(grey.width) * grey.height, 255);
  ScanImage image;
  image.w = grey.width;
  image.h = grey.height;
  image.x = 0;
  image.y = 500;
  image.scale = 2;
  for (std::uint32_t row = 0; row < grey.height; ++row)
    for (std::uint32_t col = 0; col < grey.width; ++col) {
      const double x = image.x + (col + 0.5) * image.scale, y = image.y - (row + 0.5) * image.scale;
      if (!blank && inside_two_squares(x - dx, y - dy)) grey.pixels[row * grey.width + col] = 20;
    }
  image.png = encode_grey_png(grey).value();
  return image;
}

// The centre of the filled outline of two_squares.
Point outline_centre() {
  const double a1 = 400.0 * 400, a2 = 150.0 * 150;
  return {(a1 * 300 + a2 * 575) / (a1 + a2), (a1 * 200 + a2 * 325) / (a1 + a2)};
}

// Where the picture's point p lands once its transform is applied.
Point placed(const std::optional<Affine>& xform, Point p) { return xform ? apply(*xform, p) : p; }

TEST(Realign, AShiftedPictureIsBroughtBackOverTheOutline) {
  for (const Point shift : {Point{30, 0}, Point{0, -30}, Point{-21.2, 21.2}}) {
    SCOPED_TRACE(::testing::Message() << "shift " << shift.x << "," << shift.y);
    Layer layer = two_squares();
    layer.image = picture_of_squares(shift.x, shift.y);
    const auto result = realign_layer_background(layer, nullptr);
    ASSERT_TRUE(result);
    EXPECT_GT(result->after, result->before + 0.02);
    EXPECT_GT(result->after, 0.95);
    ASSERT_TRUE(layer.image->xform);
    // The ink's centre lands on the outline's centre, and the picture keeps
    // its size and slant within the search's last steps.
    const Point centre = outline_centre();
    const Point p = placed(layer.image->xform, {centre.x + shift.x, centre.y + shift.y});
    EXPECT_NEAR(p.x, centre.x, 2);
    EXPECT_NEAR(p.y, centre.y, 2);
    const Affine& xf = *layer.image->xform;
    EXPECT_NEAR(xf.xx, 1, 0.03);
    EXPECT_NEAR(xf.yy, 1, 0.03);
    EXPECT_NEAR(xf.yx, 0, 0.03);
    EXPECT_EQ(xf.xy, 0);
    EXPECT_EQ(layer.contours, two_squares().contours);
    // Done again, the picture is in place: nothing more moves.
    const Layer after = layer;
    EXPECT_FALSE(realign_layer_background(layer, nullptr));
    EXPECT_EQ(layer, after);
  }
}

TEST(Realign, AnAlignedPictureIsLeftUntouched) {
  Layer layer = two_squares();
  layer.image = picture_of_squares(0, 0);
  const Layer before = layer;
  EXPECT_FALSE(realign_layer_background(layer, nullptr));
  EXPECT_EQ(layer, before);
}

TEST(Realign, TheSpecimenPieceMovesThroughTheLayerScanTransform) {
  Layer layer = two_squares();
  layer.scan_xform = translation(0, 10);  // already placed 10 units up
  const ScanImage piece = picture_of_squares(-20, -10);
  ASSERT_TRUE(realign_layer_background(layer, &piece));
  EXPECT_FALSE(layer.image);
  ASSERT_TRUE(layer.scan_xform);
  const Point centre = outline_centre();
  const Point p = apply(*layer.scan_xform, {centre.x - 20, centre.y - 10});
  EXPECT_NEAR(p.x, centre.x, 2);
  EXPECT_NEAR(p.y, centre.y, 2);
  // Without a picture or a piece there is nothing to do.
  Layer bare = two_squares();
  EXPECT_FALSE(realign_layer_background(bare, nullptr));
}

TEST(Realign, BlankPicturesEmptyOutlinesAndBrokenImagesGiveNothing) {
  const Path outline = [] {
    Path p;
    for (const Contour& c : two_squares().contours) {
      p.move_to({c.nodes[0].x, c.nodes[0].y});
      for (std::size_t i = 1; i < c.nodes.size(); ++i) p.line_to({c.nodes[i].x, c.nodes[i].y});
      p.close();
    }
    return p;
  }();
  EXPECT_FALSE(find_background_correction(picture_of_squares(0, 0, true), Affine{}, outline));
  EXPECT_FALSE(find_background_correction(picture_of_squares(30, 0), Affine{}, Path{}));
  Path flat;
  flat.move_to({0, 0});
  flat.line_to({100, 0});
  flat.close();
  EXPECT_FALSE(find_background_correction(picture_of_squares(30, 0), Affine{}, flat));
  ScanImage wrong_size = picture_of_squares(30, 0);
  wrong_size.w += 1;
  EXPECT_FALSE(find_background_correction(wrong_size, Affine{}, outline));
}

TEST(Realign, ScalesAndShearStayWithinTheirBounds) {
  // A picture twice too large: the search may not follow it past 1.4.
  Layer layer;
  layer.contours.push_back(square(200, 100, 100));
  ScanImage image = picture_of_squares(0, 0);
  layer.image = image;
  const auto result = realign_layer_background(layer, nullptr);
  if (result) {
    const Affine& c = result->correction;
    EXPECT_GE(c.xx, 0.7 - 1e-12);
    EXPECT_LE(c.xx, 1.4 + 1e-12);
    EXPECT_GE(c.yy, 0.7 - 1e-12);
    EXPECT_LE(c.yy, 1.4 + 1e-12);
    EXPECT_LE(std::abs(c.yx / c.yy), 0.6 + 1e-12);
  }
}

}  // namespace
