// Overlap removal over every glyph of DejaVu Sans, each drawn together with a
// shifted copy of itself, checked against FreeType's rasteriser.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "outline/boolean.h"
#include "outline/ft_outlines.h"

namespace quillora::geom {
namespace {

using namespace testing_outlines;

const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

double farthest_from(const std::vector<Path>& result, const Path& source) {
  double worst = 0;
  for (const Path& p : result)
    for (const PathSegment& s : path_segments(p, true))
      for (double t : {0.1, 0.5, 0.9}) {
        const auto near = nearest_point(source, segment_point(s, t));
        worst = std::max(worst, near ? near->distance : 1e9);
      }
  return worst;
}

TEST(RemoveOverlapOracle, DejaVuSansWithShiftedCopies) {
  if (!std::filesystem::exists(kDejaVuSans))
    GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
  FreeTypeLibrary lib;
  const std::vector<GlyphOutline> glyphs = load_font_outlines(lib, kDejaVuSans);
  ASSERT_GT(glyphs.size(), 3000u);

  std::size_t tested = 0, failed = 0, curves_in = 0, curves_out = 0;
  const std::uint64_t failures_before = boolean_failures();
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const GlyphOutline& g = glyphs[i];
    const auto box = path_bounds(g.path);
    if (!box) continue;
    // Shifted along both axes by an uneven fraction of the glyph's size, so
    // edges cross at arbitrary angles and places.
    const double dx = (box->x_max - box->x_min) * 0.21 + 5;
    const double dy = (box->y_max - box->y_min) * 0.13 + 3;
    Path both = g.path;
    append_path(both, transformed_path(g.path, {1, 0, 0, 1, dx, dy}));
    const double expected = raster_area(lib, both, false);
    if (expected <= 0) continue;
    ++tested;

    const auto result = boolean_with_retry(both, Path{}, kFillNonZero, kBooleanUnion);
    if (!result) {
      ++failed;
      ADD_FAILURE() << "glyph " << g.glyph_id << ": union failed";
      continue;
    }
    Path merged;
    for (const Path& p : *result) append_path(merged, p);
    const double area = path_area(merged, true);
    EXPECT_NEAR(area, expected, 0.005 * expected) << "glyph " << g.glyph_id;

    // No self-overlap: every point is covered once, so the even-odd and the
    // non-zero fill of the result agree, and both match its signed area.
    const double nonzero = raster_area(lib, merged, false);
    const double evenodd = raster_area(lib, merged, true);
    EXPECT_NEAR(evenodd, nonzero, 0.001 * nonzero) << "glyph " << g.glyph_id;
    EXPECT_NEAR(nonzero, area, 0.005 * area) << "glyph " << g.glyph_id;

    for (const PathElement& e : both.elements) curves_in += e.verb == PathVerb::Cubic;
    for (const PathElement& e : merged.elements) curves_out += e.verb == PathVerb::Cubic;
    // The result is made of the source curves, not of a polygon near them:
    // it strays from them by less than the flattening tolerance.
    if (i % 25 == 0) {
      EXPECT_LT(farthest_from(*result, both), kBooleanFlatness) << "glyph " << g.glyph_id;
    }
  }
  EXPECT_EQ(failed, 0u);
  EXPECT_EQ(boolean_failures() - failures_before, failed);
  // Crossings split curves and hidden parts vanish; the count of curves stays
  // of the same order as the source's, far from the hundreds of chords a
  // polygon would need.
  EXPECT_LT(curves_out, curves_in * 2);
  EXPECT_GT(curves_out, curves_in / 4);
  std::printf("glyphs tested: %zu, curves in %zu, out %zu\n", tested, curves_in, curves_out);
}

}  // namespace
}  // namespace quillora::geom
