/*
 * Applies effects to small hand-built fonts and checks what the glyph's layer holds afterwards.
 * Glyphs are drawn under master m01, put in a font and handed by index to apply_effect or
 * apply_effect_to_own_drawing, whose last argument asks to start from the background. A successful
 * call replaces the contours and leaves the outline it worked on in the background, which is what
 * makes a second run from there repeatable. Refusals are checked against a copy of the font taken
 * beforehand, since a refused call must leave the glyph as it was.
 */
#include "core/effects/apply.h"

#include <gtest/gtest.h>

#include "effect_shapes.h"
#include "core/model/outline.h"

namespace quillora {
namespace {

using testing::font_with;
using testing::rect_contour;

// A thin line, 10 thick, which keeps the result close to the source outline; the tolerances in the
// bounds checks below are chosen for it.
EffectParams wire() {
  EffectParams p = effect_defaults(EffectKind::Wire);
  p.p2 = 10;
  return p;
}

// Puts the contours under m01, the master that the tests name when they apply an effect.
Glyph drawn(std::string name, std::vector<Contour> contours) {
  Glyph g = new_glyph(std::move(name));
  g.layers["m01"].contours = std::move(contours);
  g.layers["m01"].width = 500;
  return g;
}

// An open vertical line from (0, 0) to (0, 300). It has no area, so without a brush there is no
// outline for an effect to work on.
Contour stroke() {
  Contour c;
  c.nodes = {{0, 0, NodeKind::Move}, {0, 300, NodeKind::Line}};
  return c;
}

// A stand-in inking: each stroke becomes the closed box round its nodes, 40 wide.
Layer box_inker(const Layer& layer) {
  // Starts from a copy, so that whatever else the layer holds is carried over; the contours and
  // the ink are then replaced.
  Layer out = layer;
  // The result is already an outline, so it must not carry a brush that asks for inking again.
  out.ink.reset();
  out.contours.clear();
  for (const Contour& c : layer.contours) {
    // Closed contours are outlines already and pass through unchanged.
    if (c.closed) {
      out.contours.push_back(c);
      continue;
    }
    // The vertical stroke at x = 0 has bounds without width; 20 on either side gives a box from
    // -20 to 20, with the height kept at 0 to 300.
    const Rect b = path_bounds(contour_path(c)).value_or(Rect{});
    out.contours.push_back(rect_contour(b.x_min - 20, b.y_min, b.x_max + 20, b.y_max));
  }
  return out;
}

struct InkerScope {
  InkerScope() : former(set_layer_inker(box_inker)) {}
  ~InkerScope() { set_layer_inker(former); }
  LayerInker former;
};

TEST(ApplyEffect, OpenStrokesWithoutBrushAreNotApplied) {
  Font font = font_with({drawn("l", {stroke()})});
  // Glyphs are held through pointers, so the comparisons below dereference them to compare
  // contents.
  const Font before = font;
  EXPECT_FALSE(apply_effect(font, 0, "m01", wire(), false));
  EXPECT_EQ(*font.glyphs[0], *before.glyphs[0]);
  // Unknown glyph and unknown master change nothing either.
  EXPECT_FALSE(apply_effect(font, 7, "m01", wire(), false));
  EXPECT_FALSE(apply_effect(font, 0, "m02", wire(), false));
}

TEST(ApplyEffect, ComponentsAreDecomposedIntoTheBackground) {
  Glyph base = drawn("base", {rect_contour(0, 0, 100, 100)});
  // The font has no glyph called missing, so that component adds nothing and one contour is
  // expected in the background.
  Glyph comp = testing::composite("comp", {"base", "missing"});
  // Moves the base's box by 50, from 0..100 to 50..150, which shows that decomposing applies the
  // component's transform.
  comp.layers["m01"].components[0].xform = translation(50, 0);
  // Differs from the 500 that drawn gives the base, so a width taken over from the base would
  // show.
  comp.layers["m01"].width = 321;
  comp.layers["m01"].anchors.push_back({"top", 1, 2});
  Font font = font_with({base, comp});
  ASSERT_TRUE(apply_effect(font, 1, "m01", wire(), false));
  const Layer& l = font.glyphs[1]->layers.at("m01");
  EXPECT_TRUE(l.components.empty());
  ASSERT_EQ(l.background.size(), 1u);
  EXPECT_EQ(testing::bounds_of(l.background), (Rect{50, 0, 150, 100}));
  // The wire round one box is a ring, with an outer and an inner edge.
  EXPECT_EQ(l.contours.size(), 2u);
  EXPECT_EQ(l.width, 321);
  EXPECT_EQ(l.anchors.size(), 1u);
}

TEST(ApplyEffect, OwnDrawingKeepsTheComponents) {
  // A tail drawn beside a component of the base: only the tail is reshaped.
  Glyph base = drawn("base", {rect_contour(0, 0, 100, 100)});
  Glyph mixed = drawn("mixed", {rect_contour(200, 0, 240, 40)});
  mixed.layers["m01"].components.push_back(new_component_at("base", 10, 0));
  Font font = font_with({base, mixed});
  // Copied by value before the call, as the glyph's layer is rewritten by it.
  const std::vector<Component> components = font.glyphs[1]->layers.at("m01").components;
  ASSERT_TRUE(apply_effect_to_own_drawing(font, 1, "m01", wire(), false));
  const Layer& l = font.glyphs[1]->layers.at("m01");
  EXPECT_EQ(l.components, components);
  ASSERT_EQ(l.background.size(), 1u);
  // Had the component been decomposed too, its box from 10 to 110 would pull the left edge down to
  // 10.
  EXPECT_EQ(testing::bounds_of(l.background), (Rect{200, 0, 240, 40}));
  // The tail starts at 200 and the wire is 10 thick, so nothing may lie left of 190.
  EXPECT_GE(testing::bounds_of(l.contours).x_min, 190);
  // The whole application decomposes the same glyph.
  Font whole = font_with({base, mixed});
  ASSERT_TRUE(apply_effect(whole, 1, "m01", wire(), false));
  EXPECT_TRUE(whole.glyphs[1]->layers.at("m01").components.empty());
  // The tail and the base's decomposed box.
  EXPECT_EQ(whole.glyphs[1]->layers.at("m01").background.size(), 2u);
}

TEST(ApplyEffect, WhatHasADrawingOfItsOwn) {
  const Component comp = new_component_at("base", 0, 0);
  // One layer to build, the flag to ask with, and the expected answer in own; what names the row
  // when a check fails.
  struct Case {
    const char* what;
    std::vector<Contour> contours;
    std::vector<Component> components;
    std::vector<Contour> background;
    bool inked, from_background, own;
  };
  // In these rows an open contour counts once it is inked, components never count by themselves,
  // and a background counts when it is asked for and no components stand in the layer.
  const Case cases[] = {
      {"closed contour", {rect_contour(0, 0, 10, 10)}, {}, {}, false, false, true},
      {"open contour only", {stroke()}, {}, {}, false, false, false},
      {"inked stroke", {stroke()}, {}, {}, true, false, true},
      {"components alone", {}, {comp}, {}, false, false, false},
      {"components and a contour", {rect_contour(0, 0, 10, 10)}, {comp}, {}, false, false, true},
      {"components alone, a background asked for", {}, {comp}, {rect_contour(0, 0, 10, 10)}, false, true, false},
      {"a background alone, asked for", {}, {}, {rect_contour(0, 0, 10, 10)}, false, true, true},
      {"a background alone, not asked for", {}, {}, {rect_contour(0, 0, 10, 10)}, false, false, false},
  };
  for (const Case& c : cases) {
    Layer l;
    l.contours = c.contours;
    l.components = c.components;
    l.background = c.background;
    // A default brush will do: the presence of ink is what turns the open stroke into a drawing.
    if (c.inked) l.ink = Brush{};
    EXPECT_EQ(has_own_drawing(l, c.from_background), c.own) << c.what;
  }
  // Nothing of its own: the own application writes nothing.
  Font font = font_with({drawn("base", {rect_contour(0, 0, 100, 100)}), testing::composite("comp", {"base"})});
  const Font before = font;
  EXPECT_FALSE(apply_effect_to_own_drawing(font, 1, "m01", wire(), false));
  EXPECT_EQ(*font.glyphs[1], *before.glyphs[1]);
}

TEST(ApplyEffect, InkedSkeletonLeavesItsInkedOutlineInTheBackground) {
  // Has to be in place before apply_effect runs and stay alive until it returns.
  InkerScope inker;
  Glyph g = drawn("l", {stroke()});
  g.layers["m01"].ink = Brush{};
  Font font = font_with({g});
  ASSERT_TRUE(apply_effect(font, 0, "m01", wire(), false));
  const Layer& l = font.glyphs[0]->layers.at("m01");
  EXPECT_FALSE(l.ink);
  ASSERT_EQ(l.background.size(), 1u);
  EXPECT_TRUE(l.background[0].closed);
  // Exactly the box that box_inker makes of the stroke, so the background holds the inked outline
  // and not the skeleton.
  EXPECT_EQ(testing::bounds_of(l.background), (Rect{-20, 0, 20, 300}));
}

TEST(ApplyEffect, InkedSkeletonWithTheProgramsInker) {
  // The stroke tools' own inking: the skeleton's inked outline is what the effect works on.
  Glyph g = drawn("l", {stroke()});
  g.layers["m01"].ink = Brush{};
  Font font = font_with({g});
  // The expected outline, taken straight from the inker. The font was given a copy of g, so g
  // still holds the skeleton and its brush.
  const Layer inked = inked_layer_as_drawn(g.layers["m01"]);
  ASSERT_FALSE(inked.contours.empty());
  ASSERT_TRUE(apply_effect(font, 0, "m01", wire(), false));
  const Layer& l = font.glyphs[0]->layers.at("m01");
  EXPECT_FALSE(l.ink);
  ASSERT_FALSE(l.background.empty());
  for (const Contour& c : l.background) EXPECT_TRUE(c.closed);
  const Rect want = testing::bounds_of(inked.contours), got = testing::bounds_of(l.background);
  EXPECT_GT(got.x_max - got.x_min, 1);  // an outline with a width, not the bare skeleton
  // One unit of slack on each side, as the two outlines need not agree to the last fraction.
  EXPECT_NEAR(got.x_min, want.x_min, 1);
  EXPECT_NEAR(got.x_max, want.x_max, 1);
  EXPECT_NEAR(got.y_min, want.y_min, 1);
  EXPECT_NEAR(got.y_max, want.y_max, 1);
  // The wire follows that outline.
  EXPECT_NEAR(testing::bounds_of(l.contours).x_min, want.x_min, 6);
}

TEST(ApplyEffect, FromBackgroundCases) {
  const EffectParams p = wire();
  // Empty background: like starting from the drawing.
  {
    Font font = font_with({drawn("o", testing::letter_o())});
    // Copied before either call, so both start from the same drawing.
    Font other = font;
    ASSERT_TRUE(apply_effect(font, 0, "m01", p, true));
    ASSERT_TRUE(apply_effect(other, 0, "m01", p, false));
    EXPECT_EQ(*font.glyphs[0], *other.glyphs[0]);
  }
  // Background of open contours only: nothing to start from.
  {
    Glyph g = drawn("o", testing::letter_o());
    // The closed letter is still in the contours, yet the call refuses: an empty background falls
    // back to the drawing, one that holds only open contours does not.
    g.layers["m01"].background = {stroke()};
    Font font = font_with({g});
    const Font before = font;
    EXPECT_FALSE(apply_effect(font, 0, "m01", p, true));
    EXPECT_EQ(*font.glyphs[0], *before.glyphs[0]);
  }
  // Twice from the background with the same settings: the same layer, no stacking.
  {
    Font font = font_with({drawn("o", testing::letter_o())});
    // The background is empty here, so this run starts from the letter and stores it there; the
    // second run then starts from that stored letter and not from the wire.
    ASSERT_TRUE(apply_effect(font, 0, "m01", p, true));
    // A copy of the glyph itself, not of the pointer, so the second run cannot change what it is
    // compared with.
    const Glyph once = *font.glyphs[0];
    ASSERT_TRUE(apply_effect(font, 0, "m01", p, true));
    EXPECT_EQ(*font.glyphs[0], once);
    // Without the flag the effect stacks on the wire.
    ASSERT_TRUE(apply_effect(font, 0, "m01", p, false));
    EXPECT_NE(*font.glyphs[0], once);
  }
}

TEST(ApplyEffect, AnEmptyResultIsNotWritten) {
  // Halftone with a fill too small for any dot gives nothing: the drawing stays.
  Font font = font_with({drawn("o", testing::letter_o())});
  const Font before = font;
  EffectParams p = effect_defaults(EffectKind::Halftone);
  p.p4 = 0.01;
  EXPECT_FALSE(apply_effect(font, 0, "m01", p, false));
  EXPECT_EQ(*font.glyphs[0], *before.glyphs[0]);
  // One empty list is enough to refuse the write, whichever of the two it is.
  EXPECT_FALSE(write_effect_result(font, 0, "m01", testing::letter_o(), {}));
  EXPECT_FALSE(write_effect_result(font, 0, "m01", {}, testing::letter_o()));
  EXPECT_EQ(*font.glyphs[0], *before.glyphs[0]);
}

TEST(ApplyEffect, DriftFollowsTheGlyphName) {
  // Two glyphs with the same drawing and different names drift apart; the same name does not.
  EffectParams p = effect_defaults(EffectKind::Slices);
  // The default variation is 0, which means no drift, and then both glyphs would come out alike.
  p.variation = 1;
  Font font = font_with({drawn("a", testing::letter_o()), drawn("b", testing::letter_o())});
  // Gives glyph a a second run from the same start, to show that the drift is fixed by its inputs
  // and not drawn anew on each call.
  Font again = font;
  ASSERT_TRUE(apply_effect(font, 0, "m01", p, false));
  ASSERT_TRUE(apply_effect(font, 1, "m01", p, false));
  ASSERT_TRUE(apply_effect(again, 0, "m01", p, false));
  EXPECT_EQ(font.glyphs[0]->layers.at("m01").contours, again.glyphs[0]->layers.at("m01").contours);
  EXPECT_NE(font.glyphs[0]->layers.at("m01").contours, font.glyphs[1]->layers.at("m01").contours);
}

}  // namespace
}  // namespace quillora
