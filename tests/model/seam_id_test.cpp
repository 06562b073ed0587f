#include <gtest/gtest.h>

#include "core/model/seam_id.h"

namespace quillora {
namespace {

// The next identifier counts the seam lists and the node marks of every layer.
TEST(SeamId, NextIdentifierIsOneAboveTheLargestInAnyLayer) {
  Glyph g = new_glyph("a");
  EXPECT_EQ(next_seam_id(g), 1u);
  g.layers["m01"].seams.push_back(Seam{.id = 3});
  EXPECT_EQ(next_seam_id(g), 4u);
  Contour c;
  c.nodes.push_back(Node{});
  c.nodes.back().set_seam(7);
  g.layers["{wght=700}"].contours.push_back(c);
  EXPECT_EQ(next_seam_id(g), 8u);
  // The largest identifier taken: no wrap to 0, the smallest free one.
  g.layers["m01"].seams.push_back(Seam{.id = 4294967295u});
  g.layers["m01"].seams.push_back(Seam{.id = 1});
  EXPECT_EQ(next_seam_id(g), 2u);
}

}  // namespace
}  // namespace quillora
