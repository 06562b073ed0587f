/*
 * Checks that components flagged as aligned are placed by their anchors and that a composite takes
 * its base's width under certain conditions. Most tests build a small font with accent_font, then
 * run either realign_components over the whole font or align_components_of_glyph on a copy of one
 * layer, and read back the transforms and the width. The call for one layer says whether it
 * changed something, while the call for the font returns a count that is zero once the font has
 * settled. The last tests cover setting the flags and the variant that leaves its input font
 * alone.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/model/align.h"
#include "model_fixtures.h"

using namespace quillora;
using namespace quillora::testing;

namespace {

// Flags the components of layer "m01" only; a test that needs aligned components in another layer
// has to set them itself.
Glyph aligned_composite(std::string name, const std::vector<std::string>& bases) {
  Glyph g = composite(std::move(name), bases);
  for (Component& c : g.layers["m01"].components) c.aligned = true;
  return g;
}

// "a" with top at (250, 500), "acutecomb" whose _top is at (100, 0) and which
// exposes its own top at (100, 200).
Font accent_font(std::vector<Glyph> extra) {
  // These two glyphs take indices 0 and 1, so the first extra glyph is at index 2, which a test
  // that addresses glyphs by number relies on.
  std::vector<Glyph> glyphs = {with_anchors("a", 500, {{"top", 250, 500}, {"bottom", 250, 0}}),
                               with_anchors("acutecomb", 0, {{"_top", 100, 0}, {"top", 100, 200}})};
  for (Glyph& g : extra) glyphs.push_back(std::move(g));
  return font_with(glyphs);
}

// The reference points into the font, so the font must outlive it. The name must exist, because
// the looked-up pointer is dereferenced directly, and a missing "m01" layer throws from at().
const Layer& layer_of(const Font& font, std::string_view name) {
  return glyph_by_name(font, name)->layers.at("m01");
}

}  // namespace

TEST(Align, MarkLandsOnTheBaseAnchorAndMarksStack) {
  Font font = accent_font({aligned_composite("aacute", {"a", "acutecomb", "acutecomb"})});
  EXPECT_GT(realign_components(font), 0u);
  const Layer& l = layer_of(font, "aacute");
  // The mark's offset is the base anchor minus the mark's own anchor: 250 - 100 = 150 across and
  // 500 - 0 = 500 up.
  EXPECT_EQ(l.components[1].xform.dx, 150);
  EXPECT_EQ(l.components[1].xform.dy, 500);
  // The second mark sits on the first mark's top (100, 200) + (150, 500).
  EXPECT_EQ(l.components[2].xform.dx, 150);
  EXPECT_EQ(l.components[2].xform.dy, 700);
  EXPECT_EQ(l.width, 500);
  // A second run over a settled font must count no change.
  EXPECT_EQ(realign_components(font), 0u);
}

TEST(Align, NothingAlignedMeansNothingMoves) {
  Glyph g = composite("aacute", {"a", "acutecomb"});
  // An offset that alignment would reset to zero, so a wrongly touched layer would show up in the
  // comparison below.
  g.layers["m01"].components[0].xform.dx = 30;
  Font font = accent_font({g});
  // align_components_of_glyph writes to the layer it is given, so it gets a copy and the font's
  // own layer stays as the reference value.
  Layer copy = layer_of(font, "aacute");
  EXPECT_FALSE(align_components_of_glyph(font, copy, "m01"));
  EXPECT_EQ(copy, layer_of(font, "aacute"));
  EXPECT_FALSE(has_aligned_components(font));
  EXPECT_EQ(realign_components(font), 0u);
}

TEST(Align, FirstComponentIsPinnedAtTheOrigin) {
  Glyph g = aligned_composite("aacute", {"a", "acutecomb"});
  g.layers["m01"].components[0].xform = {1, 0, 0, 1, 30, 0};
  Font font = accent_font({g});
  Layer copy = layer_of(font, "aacute");
  EXPECT_TRUE(align_components_of_glyph(font, copy, "m01"));
  EXPECT_EQ(copy.components[0].xform, Affine{});
  // Had the base's old offset of 30 still counted, the mark would have landed at 280.
  EXPECT_EQ(copy.components[1].xform.dx, 150);  // seeded from the moved position

  Glyph nan_first = aligned_composite("x", {"missing", "acutecomb"});
  // NaN compares unequal to everything and makes every ordered comparison false, so a plain
  // "differs by more than" check would leave it in place.
  nan_first.layers["m01"].components[0].xform.dy = std::nan("");
  nan_first.layers["m01"].components[1].xform.dx = 7;
  Font other = accent_font({nan_first});
  Layer l = layer_of(other, "x");
  EXPECT_TRUE(align_components_of_glyph(other, l, "m01"));  // pinned, then stopped
  EXPECT_EQ(l.components[0].xform.dy, 0);
  // The base glyph does not exist and so offers no anchor; the mark keeps the offset it had.
  EXPECT_EQ(l.components[1].xform.dx, 7);
}

TEST(Align, FirstMatchingMarkAnchorInTheMarksOrder) {
  Glyph both = with_anchors("dotcomb", 0, {{"_bottom", 0, 10}, {"_top", 0, 0}});
  Font font = accent_font({both, aligned_composite("adot", {"a", "dotcomb"})});
  realign_components(font);
  // The base's bottom (250, 0) minus (0, 10) gives -10; going by _top would have given 500.
  EXPECT_EQ(layer_of(font, "adot").components[1].xform.dy, -10);  // _bottom comes first
  // The base has no "ring" anchor, so _ring is passed over and _top decides: 250 - 5 = 245.
  Glyph unmatched = with_anchors("ringcomb", 0, {{"_ring", 0, 0}, {"_top", 5, 0}});
  Font f2 = accent_font({unmatched, aligned_composite("aring", {"a", "ringcomb"})});
  realign_components(f2);
  EXPECT_EQ(layer_of(f2, "aring").components[1].xform.dx, 245);
}

TEST(Align, TinyDifferencesAreNotRewritten) {
  Glyph g = aligned_composite("aacute", {"a", "acutecomb"});
  // A double near 150 can hold this difference, so an exact comparison would see a change and
  // rewrite the offset.
  g.layers["m01"].components[1].xform = {1, 0, 0, 1, 150 + 1e-10, 500};
  // Already the base's width, so that the width rule cannot be what reports a change.
  g.layers["m01"].width = 500;
  Font font = accent_font({g});
  Layer copy = layer_of(font, "aacute");
  EXPECT_FALSE(align_components_of_glyph(font, copy, "m01"));
  EXPECT_EQ(copy.components[1].xform.dx, 150 + 1e-10);
}

TEST(Align, WidthRule) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; whatever they alter
    // comes in as an argument.
    void (*change)(Font&, Layer&);
    bool follows;
  };
  const Case cases[] = {
      {"plain composite", [](Font&, Layer&) {}, true},
      {"a contour", [](Font&, Layer& l) { l.contours.push_back(square(0, 0, 5)); }, false},
      {"a width key", [](Font&, Layer& l) { l.width_key = "a"; }, false},
      {"an lsb key", [](Font&, Layer& l) { l.lsb_key = "a"; }, false},
      {"a scaled mark", [](Font&, Layer& l) { l.components[1].xform.xx = 1.5; }, false},
      {"an unaligned mark", [](Font&, Layer& l) { l.components[1].aligned = false; }, false},
      {"a spacing glyph after the base",
       [](Font& f, Layer& l) {
         // With a second component that has an advance of its own, the base alone no longer
         // decides the width.
         insert_glyph(f, with_anchors("b", 600, {{"top", 0, 0}}));
         l.components.push_back(new_component_at("b", 0, 0));
         l.components.back().aligned = true;
       },
       false},
      {"a zero-width mark without anchors",
       [](Font& f, Layer& l) {
         // An advance of zero is enough for the width to keep following the base, even though
         // there is no anchor to attach by.
         insert_glyph(f, with_anchors("zwmark", 0, {}));
         l.components.push_back(new_component_at("zwmark", 0, 0));
         l.components.back().aligned = true;
       },
       true},
      {"a missing mark glyph",
       [](Font&, Layer& l) {
         l.components.push_back(new_component_at("nothing", 0, 0));
         l.components.back().aligned = true;
       },
       false},
  };
  for (const Case& c : cases) {
    Font font = accent_font({});
    Layer layer = aligned_composite("x", {"a", "acutecomb"}).layers["m01"];
    // A value that no glyph here has, so 123 afterwards means that the width was left alone.
    layer.width = 123;
    c.change(font, layer);
    align_components_of_glyph(font, layer, "m01");
    EXPECT_EQ(layer.width, c.follows ? 500 : 123) << c.what;
  }
}

TEST(Align, CompositesOfCompositesConverge) {
  // "aacute.ss01" uses "aacute", which comes later in glyph order: the width
  // "aacute" takes reaches the first glyph in the next pass.
  Glyph outer = aligned_composite("aacute.ss01", {"aacute", "acutecomb"});
  Glyph inner = aligned_composite("aacute", {"a", "acutecomb"});
  // The outer mark attaches to this anchor of the inner composite, hence its dy of 700.
  inner.layers["m01"].anchors = {{"top", 250, 700}};
  Font font = accent_font({outer, inner});
  // The inner glyph's mark and width change in the same pass and count once together.
  EXPECT_EQ(realign_components(font), 3u);  // outer's mark, inner, then outer's width
  const Layer& l = layer_of(font, "aacute.ss01");
  EXPECT_EQ(l.components[1].xform.dy, 700);
  EXPECT_EQ(l.width, 500);
}

TEST(Align, PassesStopAfterEight) {
  // Widths that chase each other round a ring of composites never settle.
  std::vector<Glyph> ring = {aligned_composite("X", {"Y"}), aligned_composite("Y", {"Z"}),
                             aligned_composite("Z", {"X"})};
  // The widths must differ, or the ring would settle at once. As they stand, each glyph finds
  // another width at its base in every pass (X starts at 1 and Y at 2), so all three count each
  // time.
  for (int i = 0; i < 3; ++i) ring[i].layers["m01"].width = i + 1;
  Font font = font_with(ring);
  EXPECT_EQ(realign_components(font), 3u * kMaxAlignPasses);
}

TEST(Align, SetAndMarkComponentsAligned) {
  Glyph g = composite("aacute", {"a", "acutecomb"});
  Font font = accent_font({g});
  // The count is of components whose flag changes, so an unknown name adds nothing.
  EXPECT_EQ(set_components_aligned(font, {"nothing"}, true), 0u);
  EXPECT_EQ(set_components_aligned(font, {"aacute"}, true), 2u);
  // Setting the flag also aligns the glyph at once, without a separate call.
  EXPECT_EQ(layer_of(font, "aacute").components[1].xform.dy, 500);
  EXPECT_EQ(set_components_aligned(font, {"aacute"}, true), 0u);
  // "a" has no components, so both changes come from "aacute".
  EXPECT_EQ(set_components_aligned(font, {"aacute", "a"}, false), 2u);

  Glyph built = composite("abuilt", {"a", "acutecomb"});
  built.layers["m02"].components = {new_component_at("a", 10, 0), new_component_at("acutecomb", 3, 3)};
  Font f2 = accent_font({built});
  mark_components_aligned(f2, 2);
  // An index past the last glyph is ignored.
  mark_components_aligned(f2, 99);
  const Glyph& b = *f2.glyphs[2];
  EXPECT_TRUE(b.layers.at("m01").components[0].aligned);
  EXPECT_TRUE(b.layers.at("m01").components[1].aligned);
  // The base sits at x = 10, away from the origin where alignment would pin it, so it stays
  // unflagged.
  EXPECT_FALSE(b.layers.at("m02").components[0].aligned);
  EXPECT_TRUE(b.layers.at("m02").components[1].aligned);
  EXPECT_EQ(b.layers.at("m02").components[1].xform.dx, 3);  // moves nothing
}

TEST(Align, FontWithAlignedComponents) {
  Font settled = accent_font({aligned_composite("aacute", {"a", "acutecomb"})});
  realign_components(settled);
  // An empty result means that there was nothing to change, either because all is in place or
  // because no component is aligned.
  EXPECT_FALSE(font_with_aligned_components(settled));
  EXPECT_FALSE(font_with_aligned_components(accent_font({})));
  Font fresh = accent_font({aligned_composite("aacute", {"a", "acutecomb"})});
  auto aligned = font_with_aligned_components(fresh);
  ASSERT_TRUE(aligned);
  EXPECT_EQ(layer_of(*aligned, "aacute").components[1].xform.dy, 500);
  // The aligned font is a separate value; the one passed in still has its mark at the old offset.
  EXPECT_EQ(layer_of(fresh, "aacute").components[1].xform.dy, 0);
}
