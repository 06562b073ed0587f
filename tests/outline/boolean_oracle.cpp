// Overlap removal over every glyph of DejaVu Sans, each drawn together with a
// shifted copy of itself, checked against FreeType's rasteriser: the guarded
// union of paths and the layer operation with its cleaning and directions.
// Contour directions are checked against FreeType's orientation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/model/outline.h"
#include "core/outline/boolean.h"
#include "outline/ft_outlines.h"
#include "core/outline/overlap.h"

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

// The filled area of a merged outline against the raster area of its input,
// and no self-overlap: every point is covered once, so the even-odd and the
// non-zero fill agree, and both match the signed area.
void expect_overlap_free(const FreeTypeLibrary& lib, const Path& merged, double expected,
                         unsigned glyph_id, const char* what) {
  const double area = path_area(merged, true);
  EXPECT_NEAR(area, expected, 0.005 * expected) << what << " glyph " << glyph_id;
  const double nonzero = raster_area(lib, merged, false);
  const double evenodd = raster_area(lib, merged, true);
  EXPECT_NEAR(evenodd, nonzero, 0.001 * nonzero) << what << " glyph " << glyph_id;
  EXPECT_NEAR(nonzero, area, 0.005 * area) << what << " glyph " << glyph_id;
}

Layer layer_from(const Path& path) {
  Layer l;
  l.contours = contours_from_path(path);
  return l;
}

TEST(RemoveOverlapOracle, DejaVuSansWithShiftedCopies) {
  if (!std::filesystem::exists(kDejaVuSans))
    GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
  FreeTypeLibrary lib;
  const std::vector<GlyphOutline> glyphs = load_font_outlines(lib, kDejaVuSans);
  ASSERT_GT(glyphs.size(), 3000u);

  std::size_t tested = 0, failed = 0, layer_failed = 0, curves_in = 0, curves_out = 0;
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
    expect_overlap_free(lib, merged, expected, g.glyph_id, "union");

    // The layer operation: whole units, cleaned, outer contours counter-clockwise.
    Layer layer = layer_from(both);
    if (!remove_overlap(layer)) {
      ++layer_failed;
      ADD_FAILURE() << "glyph " << g.glyph_id << ": remove_overlap failed";
    } else {
      const Path cleaned = contours_path(layer);
      expect_overlap_free(lib, cleaned, expected, g.glyph_id, "remove_overlap");
      EXPECT_EQ(ft_orientation(cleaned), FT_ORIENTATION_POSTSCRIPT) << "glyph " << g.glyph_id;
      for (const Contour& c : layer.contours)
        for (const Node& n : c.nodes) ASSERT_EQ(n.x, std::round(n.x)) << "glyph " << g.glyph_id;
    }

    for (const PathElement& e : both.elements) curves_in += e.verb == PathVerb::Cubic;
    for (const PathElement& e : merged.elements) curves_out += e.verb == PathVerb::Cubic;
    // The result is made of the source curves, not of a polygon near them:
    // it strays from them by less than the flattening tolerance.
    if (i % 25 == 0) {
      EXPECT_LT(farthest_from(*result, both), kBooleanFlatness) << "glyph " << g.glyph_id;
    }
  }
  EXPECT_EQ(failed, 0u);
  EXPECT_EQ(layer_failed, 0u);
  // Crossings split curves and hidden parts vanish; the count of curves stays
  // of the same order as the source's, far from the hundreds of chords a
  // polygon would need.
  EXPECT_LT(curves_out, curves_in * 2);
  EXPECT_GT(curves_out, curves_in / 4);
  std::printf("glyphs tested: %zu, curves in %zu, out %zu\n", tested, curves_in, curves_out);
}

// Every contour of a TrueType glyph runs the way its nesting asks (outer
// clockwise): corrected, each one must be reversed, as FreeType tells.
// Glyphs whose contours overlap one another, even by a sliver (accents drawn
// across their base), have no nesting to follow and are left out: for them
// the even-odd and the non-zero fill differ.
TEST(ContourDirectionOracle, DejaVuSansAgreesWithFreeType) {
  if (!std::filesystem::exists(kDejaVuSans))
    GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
  FreeTypeLibrary lib;
  const std::vector<GlyphOutline> glyphs = load_font_outlines(lib, kDejaVuSans);
  ASSERT_GT(glyphs.size(), 3000u);
  std::size_t contours = 0, disagreements = 0, overlapping = 0;
  for (const GlyphOutline& g : glyphs) {
    const double nonzero = raster_area(lib, g.path, false);
    if (std::abs(raster_area(lib, g.path, true) - nonzero) > 0.5) {
      ++overlapping;
      continue;
    }
    const Layer drawn = layer_from(g.path);
    // The order correct_contour_direction gives: by decreasing absolute area, stable.
    std::vector<std::size_t> order(drawn.contours.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return std::abs(contour_area(drawn.contours[a])) > std::abs(contour_area(drawn.contours[b]));
    });
    Layer corrected = drawn;
    correct_contour_direction(corrected);
    ASSERT_EQ(corrected.contours.size(), drawn.contours.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
      const FT_Orientation before = ft_orientation(contour_path(drawn.contours[order[k]]));
      const FT_Orientation after = ft_orientation(contour_path(corrected.contours[k]));
      if (before == FT_ORIENTATION_NONE) continue;  // too small or flat to tell
      ++contours;
      const FT_Orientation expected = before == FT_ORIENTATION_TRUETYPE
                                          ? FT_ORIENTATION_POSTSCRIPT
                                          : FT_ORIENTATION_TRUETYPE;
      if (after != expected) {
        ++disagreements;
        ADD_FAILURE() << "glyph " << g.glyph_id << " contour " << order[k];
      }
    }
    // The glyph as a whole now runs the PostScript way.
    if (!corrected.contours.empty() && ft_orientation(contours_path(drawn)) != FT_ORIENTATION_NONE) {
      EXPECT_EQ(ft_orientation(contours_path(corrected)), FT_ORIENTATION_POSTSCRIPT)
          << "glyph " << g.glyph_id;
    }
  }
  EXPECT_EQ(disagreements, 0u);
  EXPECT_LT(overlapping, glyphs.size() / 20);
  std::printf("contours checked: %zu, glyphs with overlapping contours left out: %zu\n", contours,
              overlapping);
}

}  // namespace
}  // namespace quillora::geom
