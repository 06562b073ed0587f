/*
 * Checks how entry and exit anchors are placed, measured, refitted and cleared on lower-case
 * glyphs, how initial and final copies are made from those letters, and how the handwritten font
 * build brings these steps together. Several tests draw with ring, whose sides meet the connection
 * line at known x values, and read the outcome through connection_anchors. The functions that
 * place, refit, clear or copy change the Font in place and return a count, so the tests call them
 * twice to see what a repeated run does.
 */
#include <gtest/gtest.h>

#include "core/features/handwritten_font.h"
#include "core/glyphdata/cursive.h"
#include "core/model/glyph_set.h"
#include "repertoire_fixtures.h"

using namespace quillora;
using namespace quillora::testing;

namespace {

// A ring: outer box 40..460, counter 60..440, both crossing y = 215.
Glyph ring(std::string name, std::optional<uint32_t> cp) {
  // The inner contour joins the box in layer m01, so the line y = 215 meets four sides, at x = 40,
  // 60, 440 and 460. Only the outer two may become connection points.
  Glyph g = drawn_box(std::move(name), cp, 40, 0, 460, 430, 500);
  Contour inner;
  inner.closed = true;
  for (Point p : std::vector<Point>{{60, 20}, {60, 410}, {440, 410}, {440, 20}})
    inner.nodes.push_back({p.x, p.y, NodeKind::Line});
  g.layers["m01"].contours.push_back(inner);
  return g;
}

// Keeps the layer's own order, so comparing the result with a list also checks that entry comes
// before exit. Other anchors, such as top, are left out.
std::vector<Anchor> connection_anchors(const Font& font, std::string_view glyph) {
  std::vector<Anchor> out;
  for (const Anchor& a : layer_of(font, glyph).anchors)
    if (a.name == "entry" || a.name == "exit") out.push_back(a);
  return out;
}

TEST(ConnectionAnchors, HeightComesFromTheFirstHorizontalGuideElseHalfTheXHeight) {
  Font font = font_with({});
  font.masters[0].x_height = 430;
  // The vertical guide is passed over and the first one at angle 0 wins, so the height is 210 and
  // not 300.
  font.masters[0].guides = {{0, 0, 90, false}, {0, 210, 0, false}, {0, 300, 0, false}};
  EXPECT_EQ(connection_height(font, "m01"), 210);
  EXPECT_EQ(connection_height(font, "nowhere"), 210);  // falls back to the first master
  // A guide at 30 degrees does not count as horizontal, which leaves half the x-height: 430 / 2 =
  // 215.
  font.masters[0].guides = {{0, 0, 90, false}, {0, 100, 30, false}};
  EXPECT_EQ(connection_height(font, "m01"), 215);
}

TEST(ConnectionAnchors, PointsAreTheOuterCrossingsOrTheBoxEdgesRounded) {
  const Font font = font_with({ring("o", 'o'), drawn_box("dot", std::nullopt, 10, 500, 90.5, 580, 100),
                               drawn_box("half", std::nullopt, -0.5, 0, 39.5, 430, 50), new_glyph("empty")});
  EXPECT_EQ(connection_points(font, layer_of(font, "o"), "m01", 215), (std::pair{40.0, 460.0}));
  // Wholly above the line: the box edges, halves away from zero.
  EXPECT_EQ(connection_points(font, layer_of(font, "dot"), "m01", 215), (std::pair{10.0, 91.0}));
  // This box does cross the line, at -0.5 and 39.5, so crossings are rounded the same way as box
  // edges.
  EXPECT_EQ(connection_points(font, layer_of(font, "half"), "m01", 215), (std::pair{-1.0, 40.0}));
  // A layer without any outline has neither crossings nor a box, so the result is no value rather
  // than a pair of zeros.
  EXPECT_FALSE(connection_points(font, Layer{}, "m01", 215));
}

TEST(ConnectionAnchors, PlacedOnLowerCaseLettersAndTheirVariantsOnlyAndOnceEach) {
  Font font = font_with({ring("o", 'o'), ring("o.init", std::nullopt), ring("O", 'O'), ring(".notdef", std::nullopt)});
  // The old exit at (1, 1) must be replaced, while the unrelated top anchor must survive in its
  // place at the front.
  font.glyphs[0].edit().layers["m01"].anchors = {{"top", 250, 430}, {"exit", 1, 1}};
  EXPECT_EQ(place_connection_anchors(font, "m01", 215), 2u);
  // The second run counts o and o.init again, yet each must still end up with a single pair of
  // anchors.
  EXPECT_EQ(place_connection_anchors(font, "m01", 215), 2u);
  const std::vector<Anchor> expected = {{"entry", 40, 215}, {"exit", 460, 215}};
  EXPECT_EQ(connection_anchors(font, "o"), expected);
  EXPECT_EQ(layer_of(font, "o").anchors.front().name, "top");
  EXPECT_EQ(connection_anchors(font, "o.init"), expected);
  EXPECT_TRUE(connection_anchors(font, "O").empty());
  EXPECT_TRUE(connection_anchors(font, ".notdef").empty());
}

TEST(ConnectionAnchors, StaleBeyondFortyUnitsRefitAndClear) {
  Font font = font_with({ring("o", 'o'), ring("n", 'n'), ring("c", 'c'), ring("e", 'e')});
  auto set = [&](std::string_view name, std::vector<Anchor> anchors) {
    font.glyphs[*glyph_index(font, name)].edit().layers["m01"].anchors = std::move(anchors);
  };
  set("o", {{"entry", 40, 215}, {"exit", 501, 215}});  // 41 away: stale
  set("n", {{"entry", 0, 215}, {"exit", 420, 215}});   // exactly 40: not stale
  set("c", {{"exit", 460, 100}});                      // exit only, measured at its own height
  // Glyph e has no connection anchors and so is not reported. Glyph c is measured at y = 100,
  // where its exit agrees with the ring's side at 460.
  EXPECT_EQ(stale_connection_anchors(font), (std::vector<std::string>{"o"}));

  // Refitting is not limited to stale glyphs: n moves too, and c gains the entry it lacked at the
  // height of its exit. Only e is passed over.
  EXPECT_EQ(refit_connection_anchors(font), 3u);
  EXPECT_EQ(connection_anchors(font, "c"), (std::vector<Anchor>{{"entry", 40, 100}, {"exit", 460, 100}}));
  EXPECT_TRUE(stale_connection_anchors(font).empty());
  // With every anchor already in position nothing is counted, unlike place_connection_anchors,
  // which counts its glyphs again.
  EXPECT_EQ(refit_connection_anchors(font), 0u);

  EXPECT_EQ(clear_connection_anchors(font), 3u);
  EXPECT_EQ(clear_connection_anchors(font), 0u);
  EXPECT_TRUE(connection_anchors(font, "o").empty());
}

TEST(InitialFinalForms, CopiesExportedLowerCaseBasesOnceWithoutCodePoints) {
  Glyph hidden = ring("b", 'b');
  hidden.export_ = false;
  Glyph a = ring("a", 'a');
  a.note = "note";
  Font font = font_with({a, ring("A", 'A'), ring("a.alt", std::nullopt), hidden, ring("c.init", std::nullopt), ring("c", 'c')});
  // Only a and c qualify, since A is upper case, a.alt is a variant and b is not exported. As
  // c.init already exists, the three new glyphs are a.init, a.fina and c.fina.
  EXPECT_EQ(make_initial_final_forms(font, {"init", "fina"}), 3u);
  // New forms go to the end, base by base, so the indexes of the existing glyphs do not shift.
  EXPECT_EQ(names_of(font), (std::vector<std::string>{"a", "A", "a.alt", "b", "c.init", "c", "a.init", "a.fina",
                                                       "c.fina"}));
  const Glyph& copy = *glyph_by_name(font, "a.init");
  // If the copy kept the code point, two glyphs would claim the same character.
  EXPECT_TRUE(copy.unicodes.empty());
  EXPECT_TRUE(copy.note.empty());
  EXPECT_EQ(copy.layers.at("m01").contours, glyph_by_name(font, "a")->layers.at("m01").contours);
  EXPECT_EQ(make_initial_final_forms(font, {"init", "fina"}), 0u);
}

}  // namespace

TEST(HandwrittenFont, BuildsTheMasterGlyphsBrushAndForms) {
  HandwrittenSettings h = handwritten_preset(Lang::En);
  EXPECT_EQ(h.family, "Handwritten");
  EXPECT_EQ(handwritten_preset(Lang::Fr).family, "Manuscrite");
  // The ink comparison below needs a real brush: with an empty one, layers without ink would
  // compare equal and the check would prove nothing.
  ASSERT_TRUE(h.brush);
  h.charset = "ascii";
  h.initial_final = true;
  h.joined = true;
  const Font font = build_handwritten_font(h);
  EXPECT_EQ(font.info.family, "Handwritten");
  const Master& m = font.masters.front();
  EXPECT_EQ(m.ascender, 780);
  EXPECT_EQ(m.descender, -240);
  EXPECT_EQ(m.italic_angle, 8);
  EXPECT_EQ(connection_height(font, m.id), 215);
  for (const char* name : {"a", "b", "c", "A", "a.init", "a.fina"}) EXPECT_TRUE(glyph_index(font, name)) << name;
  EXPECT_FALSE(glyph_index(font, "A.init"));
  for (const auto& g : font.glyphs)
    for (const auto& [key, layer] : g->layers) EXPECT_EQ(layer.ink, h.brush) << g->name;
  EXPECT_TRUE(font.auto_features);

  h.brush.reset();
  // The same settings are reused with brush and forms switched off, so any ink or a.init in the
  // second font could only come from ignoring those two settings.
  h.initial_final = false;
  const Font plain = build_handwritten_font(h);
  EXPECT_FALSE(glyph_index(plain, "a.init"));
  for (const auto& g : plain.glyphs)
    for (const auto& [key, layer] : g->layers) EXPECT_FALSE(layer.ink) << g->name;
}
