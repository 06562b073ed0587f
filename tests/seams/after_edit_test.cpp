// The pass after every edit over a whole font: star nodes, then the live
// seams of every layer.
#include <gtest/gtest.h>

#include "app/shell/app_state.h"
#include "app/shell/touch.h"
#include "core/model/font.h"
#include "core/seam/seams.h"
#include "seam_fixtures.h"

namespace quillora {
namespace {

using namespace seam_test;

// A glyph with a live bridge in "m01" and a bridge that is not live in "m02".
Glyph bridged_glyph() {
  Glyph g = new_glyph("a");
  for (const char* key : {"m01", "m02"}) {
    Layer layer;
    Contour c = contour({on(-200, 0, NodeKind::Move), on(0, 0), off(10, 10), off(20, 20), curve(300, 100),
                         on(500, 100)},
                        false);
    c.nodes[1].set_seam(1);
    layer.contours.push_back(c);
    Seam s;
    s.id = 1;
    s.params = {Continuity::Tangent, 0.2, 0, std::string_view(key) == "m01"};
    layer.seams.push_back(s);
    g.layers[key] = layer;
  }
  return g;
}

TEST(AfterEdit, SolvesLiveSeamsOnlyAndLeavesSolvedGlyphsShared) {
  Font font;
  font.glyphs.push_back(bridged_glyph());
  refresh_font_after_edit(font);
  const auto& layers = font.glyphs[0]->layers;
  EXPECT_NEAR(layers.at("m01").contours[0].nodes[2].y, 0, 1e-9) << "the live bridge leaves along the line";
  EXPECT_EQ(layers.at("m02").contours[0].nodes[2].y, 10) << "not live: left as drawn";

  // Nothing changed since: a copy of the font keeps sharing the glyph.
  const Font copy = font;
  refresh_font_after_edit(font);
  EXPECT_EQ(&*font.glyphs[0], &*copy.glyphs[0]);
  // A moved end is solved again, in the font's own copy of the glyph only.
  edit_glyph(font, 0).layers["m01"].contours[0].nodes[4].y = 140;
  const Font before = font;
  refresh_font_after_edit(font);
  EXPECT_NE(&*font.glyphs[0], &*before.glyphs[0]);
  EXPECT_NE(font.glyphs[0]->layers.at("m01").contours[0].nodes[3], before.glyphs[0]->layers.at("m01").contours[0].nodes[3]);
  EXPECT_EQ(before.glyphs[0]->layers.at("m01").contours[0].nodes[4].y, 140);
}

// Passes over a font nothing has moved in since write no glyph, so an undo
// step holding the font keeps sharing every glyph: a tangent seam whose node
// lies on a curve lands within a rounding of where it is. A real move is
// still solved.
TEST(AfterEdit, AnUnchangedFontIsNeverRewritten) {
  Font font;
  for (int g = 0; g < 70; ++g) {
    Glyph glyph = new_glyph("g" + std::to_string(g));
    for (int m = 0; m < 3; ++m) glyph.layers["m0" + std::to_string(m + 1)] = four_seam_layer(double(g % 7) + m);
    font.glyphs.push_back(glyph);
  }
  refresh_font_after_edit(font);
  for (int pass = 0; pass < 3; ++pass) {
    const Font step = font;
    refresh_font_after_edit(font);
    std::size_t rewritten = 0;
    for (std::size_t g = 0; g < font.glyphs.size(); ++g) rewritten += &*font.glyphs[g] != &*step.glyphs[g];
    EXPECT_EQ(rewritten, 0u) << "pass " << pass;
  }
  // Solving the seam alone leaves the layer as it is too.
  Layer alone = font.glyphs[3]->layers.at("m02");
  ASSERT_TRUE(apply_seams(alone, 4, false));
  EXPECT_EQ(alone.contours, font.glyphs[3]->layers.at("m02").contours);

  // The tangent seam's node pulled 1 unit off its target is put back on it.
  const Font step = font;
  edit_glyph(font, 5).layers["m01"].contours[3].nodes[0].y += 1;
  Layer pulled = font.glyphs[5]->layers.at("m01");
  ASSERT_TRUE(apply_seams(pulled, 4, false));
  refresh_font_after_edit(font);
  EXPECT_NE(&*font.glyphs[5], &*step.glyphs[5]);
  EXPECT_EQ(font.glyphs[5]->layers.at("m01").contours, pulled.contours);
  EXPECT_NE(pulled.contours[3].nodes[0], step.glyphs[5]->layers.at("m01").contours[3].nodes[0]);
  for (std::size_t g = 0; g < font.glyphs.size(); ++g)
    if (g != 5) EXPECT_EQ(&*font.glyphs[g], &*step.glyphs[g]) << g;
}

TEST(AfterEdit, StarNodesAreBalancedBeforeTheSeamsAreSolved) {
  Glyph g = new_glyph("b");
  Layer layer;
  // Star node 3 between two cubics, with unequal handles.
  Contour c = contour({on(0, 0, NodeKind::Move), off(0, 50), off(40, 100), curve(100, 100), off(110, 100),
                       off(200, 50), curve(200, 0)},
                      false);
  c.nodes[3].star = true;
  layer.contours.push_back(c);
  g.layers["m01"] = layer;
  Font font;
  font.glyphs.push_back(g);
  Layer expected = layer;
  refresh_layer_after_edit(expected);
  EXPECT_NE(expected.contours, layer.contours);
  refresh_glyph_after_edit(font, 0);
  EXPECT_EQ(font.glyphs[0]->layers.at("m01"), expected);
}

// The pass remembers what it found of each seam; whatever it meets, each
// pass must leave every layer as solving that layer on its own does: passes
// over two fonts of the same shape taken in turn, an edit of the contour a
// tangent seam lands on, and glyphs that change places.
TEST(AfterEdit, RepeatedPassesLeaveEachLayerAsSolvingItAlone) {
  struct Case {
    Font font;
    std::vector<std::vector<Layer>> alone;  // by glyph, layers in key order
  };
  const auto make = [](double offset) {
    Case c;
    for (int g = 0; g < 3; ++g) {
      Glyph glyph = new_glyph("g" + std::to_string(g));
      glyph.layers["m01"] = four_seam_layer(g + offset);
      glyph.layers["m02"] = four_seam_layer(g + offset + 1.5);
      c.font.glyphs.push_back(glyph);
      c.alone.push_back({glyph.layers.at("m01"), glyph.layers.at("m02")});
    }
    return c;
  };
  Case a = make(0), b = make(0.25);
  const auto pass = [](Case& c) {
    refresh_font_after_edit(c.font);
    for (std::size_t g = 0; g < c.alone.size(); ++g) {
      refresh_layer_after_edit(c.alone[g][0]);
      refresh_layer_after_edit(c.alone[g][1]);
      EXPECT_EQ(c.font.glyphs[g]->layers.at("m01"), c.alone[g][0]) << "glyph " << g;
      EXPECT_EQ(c.font.glyphs[g]->layers.at("m02"), c.alone[g][1]) << "glyph " << g;
    }
  };
  for (int i = 0; i < 6; ++i) {
    pass(a);
    pass(b);
  }
  // The smooth-spline contour that the tangent seam lands on is moved.
  for (Contour* loop : {&edit_glyph(a.font, 1).layers["m01"].contours[2], &a.alone[1][0].contours[2]})
    for (Node& n : loop->nodes) n.x += 7;
  pass(a);
  pass(a);
  std::swap(a.font.glyphs[0], a.font.glyphs[2]);
  std::swap(a.alone[0], a.alone[2]);
  pass(a);
  pass(a);
  EXPECT_EQ(a.font.glyphs[1]->layers.at("m01").seams.size(), 4u);
}

TEST(AfterEdit, TouchSolvesTheEditedGlyphsSeams) {
  AppState s;
  doc(s).font = std::make_shared<Font>();
  doc(s).font->glyphs.push_back(bridged_glyph());
  touch(s);
  EXPECT_NEAR(doc(s).font->glyphs[0]->layers.at("m01").contours[0].nodes[2].y, 0, 1e-9);
  edit_glyph(*doc(s).font, 0).layers["m01"].contours[0].nodes[4].y = 140;
  mark_glyph_edited(s, 0);
  touch(s);
  // The bridge arrives along the line that leaves its moved end.
  const auto& n = doc(s).font->glyphs[0]->layers.at("m01").contours[0].nodes;
  const Point h{n[3].x - n[4].x, n[3].y - n[4].y}, line{n[5].x - n[4].x, n[5].y - n[4].y};
  EXPECT_NEAR(h.x * line.y - h.y * line.x, 0, 1e-6);
  EXPECT_LT(h.x * line.x + h.y * line.y, 0);
}

}  // namespace
}  // namespace quillora
