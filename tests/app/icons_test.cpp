/*
 * Checks the icons as geometry first and as paint last. icon_grid_shapes gives the strokes and
 * circles of a kind on a 20 × 20 grid, icon_shapes fits them into a rectangle, and draw_icon
 * paints them into an ImGui draw list. Only the drawing test needs an ImGui context, which it
 * makes and destroys itself.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>
#include <imgui.h>

#include "app/ui/icons.h"

using namespace quillora;
using namespace quillora::ui;
using Kind = IconShape::Kind;

namespace {

void expect_points(const IconShape& s, std::initializer_list<Point2> expected) {
  // A wrong count returns from this helper before any point is read, so the loop cannot run past
  // the end. The calling test still goes on.
  ASSERT_EQ(s.points.size(), expected.size());
  size_t i = 0;
  for (const auto& p : expected) {
    EXPECT_FLOAT_EQ(s.points[i].x, p.x) << "point " << i;
    EXPECT_FLOAT_EQ(s.points[i].y, p.y) << "point " << i;
    ++i;
  }
}

}  // namespace

TEST(Icons, EveryKindHasItsShapes) {
  // Number of shapes per kind, in table order: a dropped or doubled stroke shows here.
  const int counts[kIconKindCount] = {1, 2, 2, 3, 6, 4, 3, 1, 3, 3, 3, 3, 1, 1, 3, 4, 6, 2, 2, 1, 3,
                                      2, 2, 3, 1, 1, 2, 3, 3, 3, 3, 3, 3, 3, 3, 1, 1, 3, 4, 3, 1, 2, 2, 2};
  // The table is read by the number of the kind, so a kind inserted in the middle needs its count
  // at the same place. One added at the end without a count is compared with 0.
  for (int k = 0; k < kIconKindCount; ++k) {
    auto shapes = icon_grid_shapes(IconKind(k));
    EXPECT_EQ(int(shapes.size()), counts[k]) << "kind " << k;
    for (const auto& s : shapes) {
      if (s.kind == Kind::Circle) EXPECT_GT(s.radius, 0);
      else EXPECT_GE(s.points.size(), 2u) << "kind " << k;
      for (const auto& p : s.points) {  // the grid is 20 × 20
        EXPECT_GE(p.x, 0.0f);
        EXPECT_LE(p.x, 20.0f);
      }
    }
  }
}

TEST(Icons, GridScaledToTheRectangle) {
  // 15 × 15 at (0, 0): u = 0.75.
  auto rect = icon_shapes({{0, 0}, {15, 15}}, IconKind::Rect);
  ASSERT_EQ(rect.size(), 1u);
  EXPECT_EQ(rect[0].kind, Kind::Closed);
  // The grid corner (4.5, 5) becomes (4.5 × 0.75, 5 × 0.75) = (3.375, 3.75).
  expect_points(rect[0], {{3.375f, 3.75f}, {11.625f, 3.75f}, {11.625f, 11.25f}, {3.375f, 11.25f}});
  // 40 × 20: u = 1, the grid in the middle 20 × 20 square.
  auto minus = icon_shapes({{100, 50}, {140, 70}}, IconKind::Minus);
  ASSERT_EQ(minus.size(), 1u);
  // The middle square starts at x = 100 + (40 - 20) / 2 = 110, so the grid point (4, 10) lands on
  // (114, 60).
  expect_points(minus[0], {{114, 60}, {126, 60}});
  auto zoom = icon_shapes({{100, 50}, {140, 70}}, IconKind::Zoom);
  EXPECT_EQ(zoom[0].kind, Kind::Circle);
  EXPECT_FLOAT_EQ(zoom[0].centre.x, 119);
  EXPECT_FLOAT_EQ(zoom[0].centre.y, 59);
  EXPECT_FLOAT_EQ(zoom[0].radius, 5);
  // A 12-point chevron (u = 0.6) keeps its three points.
  auto chevron = icon_shapes({{0, 0}, {12, 12}}, IconKind::ChevronDown);
  expect_points(chevron[0], {{3.6f, 4.8f}, {6, 7.2f}, {8.4f, 4.8f}});
}

TEST(Icons, ArcsEyesAndTheSpiroMarker) {
  constexpr double pi = std::numbers::pi;
  auto rotate = icon_grid_shapes(IconKind::Rotate);
  auto left = icon_grid_shapes(IconKind::RotateLeft);
  // Fifteen points make 14 equal steps from -0.35π to 1.35π. Point 7 is then at 0.5π, where y is
  // 10.5 + 6 = 16.5; y grows downwards, so that is the bottom of the arc.
  ASSERT_EQ(rotate[0].points.size(), 15u);
  EXPECT_FLOAT_EQ(rotate[0].points.front().x, float(10 + 6 * std::cos(-0.35 * pi)));
  EXPECT_FLOAT_EQ(rotate[0].points.front().y, float(10.5 + 6 * std::sin(-0.35 * pi)));
  EXPECT_FLOAT_EQ(rotate[0].points.back().x, float(10 + 6 * std::cos(1.35 * pi)));
  EXPECT_FLOAT_EQ(rotate[0].points[7].y, 16.5f);  // halfway, straight below the centre
  // Rotate and RotateLeft share the arc and the pivot, and differ by the arrowhead.
  for (size_t i = 0; i < 15; ++i) EXPECT_EQ(rotate[0].points[i], left[0].points[i]);
  EXPECT_EQ(rotate[2].centre, left[2].centre);
  EXPECT_EQ(rotate[2].radius, 1.2f);
  expect_points(left[1], {{8, 3}, {4.5f, 4}, {5.5f, 7.5f}});

  auto ghost = icon_grid_shapes(IconKind::Ghost);
  EXPECT_NEAR(ghost[1].points.front().x, 4, 1e-5);  // from π …
  EXPECT_NEAR(ghost[1].points[7].y, 2, 1e-5);       // … over the top …
  EXPECT_NEAR(ghost[1].points.back().x, 16, 1e-5);  // … to 2π

  auto eye = icon_grid_shapes(IconKind::Eye);
  auto eye_off = icon_grid_shapes(IconKind::EyeOff);
  // Each lid has 13 points and keeps both its corners, so the corners appear twice: points 12 and
  // 13 on the right, 25 and 0 on the left. The middles of the lids are therefore points 6 and 13 +
  // 6 = 19.
  ASSERT_EQ(eye[0].points.size(), 26u);
  EXPECT_EQ(eye[0].kind, Kind::Closed);
  EXPECT_EQ(eye[0].points[0], (Point2{2, 10}));
  EXPECT_EQ(eye[0].points[12], (Point2{18, 10}));
  EXPECT_EQ(eye[0].points[13], (Point2{18, 10}));
  EXPECT_EQ(eye[0].points[25], (Point2{2, 10}));
  EXPECT_FLOAT_EQ(eye[0].points[6].y, 5);   // top of the upper lid
  EXPECT_FLOAT_EQ(eye[0].points[19].y, 15);  // bottom of the lower lid
  ASSERT_EQ(eye_off.size(), eye.size() + 1);
  EXPECT_EQ(eye_off[0].points.size(), 26u);
  expect_points(eye_off[2], {{4, 16}, {16, 4}});

  float right = 0;
  for (const auto& s : icon_grid_shapes(IconKind::Spiro))
    for (const auto& p : s.points) right = std::max(right, p.x);
  EXPECT_EQ(right, 19.3f);
  auto seam = icon_grid_shapes(IconKind::Seam);
  expect_points(seam[2], {{8, 10.6f}, {9.2f, 9.8f}});
}

TEST(Icons, DrawsStrokesOnlyInAVisibleColour) {
  ImGuiContext* ctx = ImGui::CreateContext();
  ImGui::GetIO().Fonts->Build();
  ImDrawList list(ImGui::GetDrawListSharedData());
  // No ImGui frame is run here, so the list is reset and given a clip rectangle by hand before
  // anything is drawn into it.
  list._ResetForNewFrame();
  list.PushClipRectFullScreen();
  draw_icon(&list, {{0, 0}, {17, 17}}, IconKind::Hand, Rgba{255, 255, 255, 0});
  EXPECT_EQ(list.VtxBuffer.Size, 0);
  draw_icon(&list, {{0, 0}, {17, 17}}, IconKind::Hand, Rgba{255, 255, 255, 128});
  EXPECT_GT(list.VtxBuffer.Size, 0);
  // The top byte of a vertex colour is its alpha. Smoothed edges fade to transparent, so vertices
  // may be below 128, and the check is a limit, not an equality.
  for (const auto& v : list.VtxBuffer) EXPECT_LE(v.col >> 24, 128u);  // never more opaque than asked
  ImGui::DestroyContext(ctx);
}
