// Crossing the Latin letters of installed families: every crossed glyph is
// compatible, finite and on whole units, and every glyph without a listed
// reason keeps the filled area of both designs at its two ends.
#include <gtest/gtest.h>

#include <cmath>

#include "installed_font.h"
#include "core/interpolation/compatibility.h"
#include "core/interpolation/crossing.h"
#include "core/model/outline.h"
#include "core/outline/overlap.h"

namespace quillora {
namespace {

// Crosses two installed fonts and compares each result with its sources by filled area. One helper
// does the crossing and all the checks, and each test only names a pair of font files. Area is
// taken after overlap removal, because sources may build a letter from overlapping parts that
// would otherwise count twice. Both sides of a comparison take this same route.
double united_area(Layer layer) {
  remove_overlap(layer);
  return std::abs(path_area(layer_outline_path(layer)));
}

void expect_faithful_crossing(const char* path_a, const char* path_b) {
  const std::optional<Font> full_a = test::installed_font(path_a);
  const std::optional<Font> full_b = test::installed_font(path_b);
  if (!full_a || !full_b) GTEST_SKIP() << path_a << " or " << path_b << " is not installed";
  const Font a = test::latin_letters(*full_a);
  const Font b = test::latin_letters(*full_b);
  const CrossResult result = cross_fonts(a, b);
  // 26 capitals and 26 small letters; a letter without a counterpart would lower the count.
  ASSERT_EQ(result.crossed, 52u);
  const CrossContext context = crossing_context(a, b);
  std::set<std::string> listed;
  for (const CrossReason& r : result.reasons) listed.insert(r.glyph);
  for (const GlyphHandle& g : result.font.glyphs) {
    const Layer& m01 = g->layers.at("m01");
    const Layer& m02 = g->layers.at("m02");
    EXPECT_EQ(compare_layers(m01, m02, Lang::En), std::nullopt) << g->name;
    for (const Layer* layer : {&m01, &m02})
      for (const Contour& c : layer->contours)
        for (const Node& n : c.nodes) {
          ASSERT_TRUE(std::isfinite(n.x) && std::isfinite(n.y)) << g->name;
          if (is_on_curve(n.kind)) {
            EXPECT_EQ(n.x, std::round(n.x)) << g->name;
            EXPECT_EQ(n.y, std::round(n.y)) << g->name;
          }
        }
    // A listed glyph has already passed the compatibility, finiteness and whole-unit checks; only
    // the area comparison is waived.
    if (listed.count(g->name)) continue;
    const Glyph& ga = *glyph_by_name(a, g->name);
    const Glyph& gb = *glyph_by_name(b, *counterpart_name(context, g->name));
    const double area_a = united_area(morph_source_layer(a, ga, context.master_a->id));
    Layer lb = morph_source_layer(b, gb, context.master_b->id);
    // The crossing brings B to A's cap height, so B's source needs the same scale before areas are
    // compared. Area follows the square of the scale: at 0.5 an unscaled source would measure four
    // times too large.
    transform_layer_outline(lb, Affine{context.scale, 0, 0, context.scale, 0, 0});
    const double area_b = united_area(lb);
    EXPECT_NEAR(united_area(m01), area_a, 0.01 * area_a) << g->name;
    EXPECT_NEAR(united_area(m02), area_b, 0.01 * area_b) << g->name;
  }
}

TEST(CrossLatin, DejaVuSansWithDejaVuSerif) {
  expect_faithful_crossing(test::kDejaVuSansPath, test::kDejaVuSerifPath);
}

TEST(CrossLatin, NotoSansWithNotoSerif) {
  expect_faithful_crossing(test::kNotoSansPath, test::kNotoSerifPath);
}

}  // namespace
}  // namespace quillora
