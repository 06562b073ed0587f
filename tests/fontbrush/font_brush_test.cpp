// The font brush: its width rules, the brush it proposes, the live rewrite of
// a master from the snapshot, Apply across masters, Cancel, the console
// command and the sample line of its window.
#include <array>
#include <cmath>

#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "app/fontbrush/font_brush.h"
#include "app/shell/touch.h"
#include "app/shell/undo.h"
#include "app/ui/fontbrush_window.h"

namespace quillora {
namespace {

Brush widths(double min, double max, std::string name = "Essai") {
  Brush b;
  b.name = std::move(name);
  b.min = min;
  b.max = max;
  return b;
}

// A stroke: an open contour of two nodes.
Contour stroke(double x, std::optional<Brush> own = std::nullopt) {
  Contour c;
  c.nodes = {Node{x, 0}, Node{x, 500}};
  c.ink = std::move(own);
  return c;
}

class FontBrush : public AppFixture {
 protected:
  // Glyphs a, b, c, … (one per brush given, characters from 'a'), each inked
  // in the master "m01" with its brush and holding one stroke; a second
  // master "bold" when asked, inked with twice the widths.
  void inked_font(const std::vector<Brush>& brushes, bool bold = false) {
    auto f = std::make_shared<Font>();
    if (bold) f->masters.push_back(Master{.id = "bold", .name = "Bold"});
    for (std::size_t i = 0; i < brushes.size(); ++i) {
      Glyph g = new_glyph(std::string(1, char('a' + i)), uint32_t('a' + i));
      Layer layer;
      layer.width = 400;
      layer.contours = {stroke(100)};
      layer.ink = brushes[i];
      g.layers["m01"] = layer;
      if (bold) {
        layer.ink = widths(brushes[i].min * 2, brushes[i].max * 2);
        g.layers["bold"] = layer;
      }
      f->glyphs.push_back(std::move(g));
    }
    reindex_glyphs(*f);
    make_active_document(s(), f, std::nullopt);
    doc(s()).current_master = "m01";
  }
  Layer& layer(std::string_view glyph, const std::string& key = "m01") {
    return edit_glyph(*doc(s()).font, *glyph_index(*doc(s()).font, glyph)).layers.at(key);
  }
  FontBrushState& fb() { return s().font_brush; }
};

TEST(FontBrushRules, ScaledAndProportionalWidths) {
  struct Scaled {
    Brush brush;
    double scale, min, max;
  };
  for (const Scaled& c : {Scaled{widths(8, 130), 0.3, 2, 39}, Scaled{widths(0.4, 0.6), 1, 1, 2},
                          Scaled{widths(8, 130), 1, 8, 130}, Scaled{widths(10, NAN), 2, 20, 21},
                          Scaled{widths(50, 40), 1, 50, 51}}) {
    SCOPED_TRACE(c.scale);
    const Brush b = scaled_brush(c.brush, c.scale);
    EXPECT_EQ(b.min, c.min);
    EXPECT_EQ(b.max, c.max);
  }
  struct Carried {
    Brush x, reference, target;
    double min, max;
  };
  for (const Carried& c : {Carried{widths(20, 60), widths(10, 40), widths(12, 50), 24, 75},
                           Carried{widths(16, 80), widths(8, 40), widths(10, 50), 20, 100},
                           Carried{widths(5, 10), widths(0, 0), widths(3, 4), 15, 40}}) {
    Brush draft = brush_presets()[0];
    const Brush b = proportional_brush(c.x, c.reference, c.target, draft);
    EXPECT_EQ(b.min, c.min);
    EXPECT_EQ(b.max, c.max);
    EXPECT_EQ(b.name, draft.name);  // every other field from the draft
    EXPECT_EQ(b.taper, draft.taper);
  }
}

TEST(FontBrushRules, WithoutInkedLayersTheDefaultBrushFollowsTheEm) {
  const Brush at_1000 = proposed_brush({}), at_2000 = proposed_brush({}, 2);
  EXPECT_EQ(at_1000, default_brush());
  EXPECT_EQ((std::array{at_2000.min, at_2000.max, at_2000.taper}), (std::array{16.0, 260.0, 180.0}));
  EXPECT_EQ(at_2000.gamma, at_1000.gamma);
  const Brush broad = brush_presets(2)[4];  // "Plume biseautée": its edge is a length too
  EXPECT_EQ((std::array{broad.min, broad.max, broad.edge, broad.angle}), (std::array{180.0, 240.0, 28.0, 30.0}));
}

TEST(FontBrushRules, TheProposalIsTheMostUsedProfileTiesToTheFirstMet) {
  const Brush a = widths(8, 130, "A"), b = widths(20, 60, "B");
  Brush a_smoother = a;
  a_smoother.name = "A2";
  a_smoother.smoothing = 0.1;  // the same profile
  std::vector<InkedLayer> ten_and_two;
  for (int i = 0; i < 12; ++i) ten_and_two.push_back({i == 3 || i == 7 ? b : (i == 5 ? a_smoother : a), "g", {}});
  EXPECT_EQ(proposed_brush(ten_and_two).name, "A");
  const std::vector<InkedLayer> tie = {{b, "x", {}}, {a, "y", {}}, {a, "z", {}}, {b, "w", {}}};
  EXPECT_EQ(proposed_brush(tie).name, "B");
}

TEST_F(FontBrush, OpeningWritesTheProposalEverywhereAndCancelBringsBothBack) {
  std::vector<Brush> brushes(12, widths(8, 130, "A"));
  brushes[2] = brushes[9] = widths(20, 60, "B");
  inked_font(brushes);
  ASSERT_TRUE(open_font_brush(s()));
  EXPECT_EQ(fb().inked.size(), 12u);
  EXPECT_EQ(fb().brush.name, "A");
  EXPECT_EQ(doc(s()).undo.size(), 1u);
  // The window's first frame: the draft differs from nothing applied.
  EXPECT_TRUE(follow_font_brush_draft(s()));
  EXPECT_FALSE(follow_font_brush_draft(s()));
  EXPECT_EQ(layer("c").ink->name, "A");
  // A Size drag: many rewrites, each from the snapshot, still one step.
  for (double scale : {1.5, 2.0, 0.5}) {
    fb().scale = scale;
    follow_font_brush_draft(s());
  }
  EXPECT_EQ(layer("c").ink->min, 4);
  EXPECT_EQ(layer("c").ink->max, 65);
  EXPECT_EQ(doc(s()).undo.size(), 1u);
  cancel_font_brush(s());
  EXPECT_FALSE(fb().open);
  EXPECT_EQ(layer("c").ink->name, "B");
  EXPECT_EQ(layer("a").ink->name, "A");
  EXPECT_TRUE(doc(s()).undo.empty());
  EXPECT_TRUE(doc(s()).redo.empty());
}

TEST_F(FontBrush, NoInkedLayerGivesTheMessageAndNoStep) {
  make_active_document(s(), drawn_font(3), std::nullopt);
  EXPECT_FALSE(open_font_brush(s()));
  EXPECT_FALSE(fb().open);
  EXPECT_TRUE(doc(s()).undo.empty());
  EXPECT_EQ(s().status_text,
            "Aucun calque encré dans ce master : encrez des tracés ouverts ou squelettisez le dessin d'abord.");
}

TEST_F(FontBrush, StrokesWithTheirOwnBrushKeepTheirDifferenceOrFollow) {
  inked_font({widths(10, 40)});
  Brush smoother = widths(10, 40);
  smoother.smoothing = 0.1;
  smoother.melt = 0.5;
  layer("a").contours = {stroke(0, widths(20, 60)), stroke(100, smoother), stroke(200), stroke(300, widths(1, 2))};
  ASSERT_TRUE(open_font_brush(s()));
  // The snapshot covers three strokes; a fourth added later keeps its own.
  fb().inked[0].stroke_brushes.resize(3);
  fb().brush = widths(12, 50, "Neuf");
  follow_font_brush_draft(s());
  const Layer& l = layer("a");
  ASSERT_TRUE(l.contours[0].ink);
  EXPECT_EQ(l.contours[0].ink->min, 24);
  EXPECT_EQ(l.contours[0].ink->max, 75);
  EXPECT_FALSE(l.contours[1].ink);  // same profile: follows the layer
  EXPECT_FALSE(l.contours[2].ink);
  EXPECT_EQ(l.contours[3].ink->max, 2);
  fb().keep_stroke_brushes = false;
  EXPECT_TRUE(follow_font_brush_draft(s()));
  EXPECT_FALSE(layer("a").contours[0].ink);
}

TEST_F(FontBrush, ApplyCarriesTheChangeToTheOtherMastersInProportion) {
  inked_font({widths(8, 40), widths(8, 40), widths(8, 40)}, true);
  layer("b", "bold").ink.reset();  // a bold layer without ink stays as it is
  const Layer plain_b = layer("b", "bold");
  layer("c", "bold").contours = {stroke(0, widths(32, 160)), stroke(50, widths(30, 90))};
  ASSERT_TRUE(open_font_brush(s()));
  fb().brush = widths(10, 50, "Neuf");
  follow_font_brush_draft(s());
  commit_font_brush(s());
  EXPECT_FALSE(fb().open);
  EXPECT_EQ(layer("a", "bold").ink->min, 20);
  EXPECT_EQ(layer("a", "bold").ink->max, 100);
  EXPECT_EQ(layer("b", "bold"), plain_b);
  // Strokes measured against the bold layer's own 16–80 and carried onto its
  // new 20–100: 32–160 becomes 40–200, 30–90 becomes 38–113 (halves away from 0).
  const Layer& c = layer("c", "bold");
  EXPECT_EQ(c.contours[0].ink->min, 40);
  EXPECT_EQ(c.contours[0].ink->max, 200);
  EXPECT_EQ(c.contours[1].ink->min, 38);
  EXPECT_EQ(c.contours[1].ink->max, 113);
  EXPECT_EQ(s().status_text, "Pinceau de la fonte : Neuf 10\u201350 \u00b7 3 calques encrés");
  EXPECT_EQ(doc(s()).undo.size(), 1u);
  undo_command(s());
  EXPECT_EQ(layer("a", "bold").ink->max, 80);
  EXPECT_EQ(layer("a").ink->max, 40);
}

TEST_F(FontBrush, AllMastersOffLeavesTheOtherMastersAndOnlyTheDraftRewrites) {
  inked_font({widths(8, 40)}, true);
  ASSERT_TRUE(open_font_brush(s()));
  follow_font_brush_draft(s());
  fb().all_masters = false;
  EXPECT_FALSE(follow_font_brush_draft(s()));  // the flag alone rewrites nothing
  fb().brush = widths(10, 50);
  commit_font_brush(s());
  EXPECT_EQ(layer("a", "bold").ink->max, 80);
  EXPECT_EQ(layer("a").ink->max, 50);
}

TEST_F(FontBrush, CancelUndoesNoOtherEditAndSkipsGlyphsThatAreGone) {
  inked_font({widths(8, 40, "A"), widths(8, 40, "A"), widths(8, 40, "A")});
  ASSERT_TRUE(open_font_brush(s()));
  fb().brush = widths(30, 90, "Neuf");
  follow_font_brush_draft(s());
  // Another edit while the window is open: its own step, and a glyph removed
  // (the snapshot knows glyphs by name: "c" is skipped, "b" found again).
  record_glyph_undo(s(), 0);
  layer("a").width = 999;
  doc(s()).font->glyphs.erase(doc(s()).font->glyphs.begin() + 2);
  doc(s()).font->glyphs.erase(doc(s()).font->glyphs.begin() + 1);
  doc(s()).font->glyphs.push_back(new_glyph("b", 'b'));
  edit_glyph(*doc(s()).font, 1).layers["m01"] = Layer{.contours = {stroke(0)}, .ink = widths(30, 90)};
  reindex_glyphs(*doc(s()).font);
  fb().scale = 2;
  follow_font_brush_draft(s());
  EXPECT_EQ(layer("b").ink->max, 180);
  cancel_font_brush(s());
  EXPECT_EQ(layer("a").width, 999);  // the other edit stands
  EXPECT_EQ(layer("a").ink->name, "A");
  EXPECT_EQ(layer("b").ink->name, "A");
  EXPECT_EQ(doc(s()).undo.size(), 3u);  // opening, the edit, the restoration
}

TEST_F(FontBrush, AnotherDocumentMadeActiveEndsTheSessionUntouched) {
  inked_font({widths(8, 40, "A")});
  ASSERT_TRUE(open_font_brush(s()));
  inked_font({widths(8, 40, "Autre")});  // a new active document
  fb().brush = widths(30, 90, "Neuf");
  EXPECT_FALSE(follow_font_brush_draft(s()));
  EXPECT_FALSE(fb().open);
  cancel_font_brush(s());
  EXPECT_EQ(layer("a").ink->name, "Autre");
  EXPECT_TRUE(doc(s()).undo.empty());
}

TEST_F(FontBrush, TheConsoleCommand) {
  inked_font({widths(8, 40), widths(8, 40)});
  font_brush_command(s(), {"plume", "biseautée", "1.2", "apply"});
  EXPECT_FALSE(fb().open);
  const Brush expected = scaled_brush(*find_brush_preset(brush_presets(), "Plume biseautée"), 1.2);
  EXPECT_EQ(*layer("a").ink, expected);
  EXPECT_EQ(doc(s()).undo.size(), 1u);
  // The accented letter must be typed the same; an unknown name is silent and
  // the draft stays the proposal; the scale is held to the slider's range and a
  // word that is not a finite number is a name word.
  s().status_text.clear();
  font_brush_command(s(), {"PLUME", "BISEAUTÉE", "40", "nan"});
  EXPECT_TRUE(fb().open);
  EXPECT_EQ(fb().brush.name, expected.name);
  EXPECT_EQ(fb().scale, 3);
  EXPECT_TRUE(s().status_text.empty());
  cancel_font_brush(s());
  font_brush_command(s(), {"feutre", "0.1"});
  EXPECT_EQ(fb().brush.name, "Feutre");
  EXPECT_EQ(fb().scale, 0.3);
}

TEST_F(FontBrush, TheSampleLineTakesInkedGlyphsOnlyAndAtMostFourteen) {
  std::vector<Brush> brushes(4, widths(8, 40));
  inked_font(brushes);
  layer("d").ink.reset();  // drawn but not inked
  const Brush p = widths(3, 9, "P");
  const auto line = sample_layers(*doc(s()).font, "m01", "abxdcé", p);
  ASSERT_EQ(line.size(), 3u);  // a, b, c: x and é have no glyph, d no ink
  for (const Layer& l : line) EXPECT_EQ(*l.ink, p);
  EXPECT_EQ(sample_layers(*doc(s()).font, "m01", "abcabcabcabcabcabcab", p).size(), 14u);
  EXPECT_TRUE(sample_layers(*doc(s()).font, "other", "abc", p).empty());
  EXPECT_FALSE(ink_sample_layer(line[0]).ink);
}

// The window gathers and inks the sample line again whenever what it shows
// may have changed (an edit of the font, the text, the brush), and only then.
TEST_F(FontBrush, TheWindowsSampleLineFollowsEveryChangeOfWhatItShows) {
  inked_font(std::vector<Brush>(3, widths(8, 40)));
  ASSERT_TRUE(open_font_brush(s()));
  fb().sample_job.runner = synchronous_runner();
  fb().sample = "abc";
  const auto frame = [&] {
    ImGui::NewFrame();
    ui::font_brush_window(s());
    ImGui::Render();
  };
  const auto fills = [&] { return fb().picture ? fb().picture->fills.size() : std::size_t(99); };
  frame();  // the window writes the draft into the font: a new generation
  frame();
  EXPECT_EQ(fills(), 3u);
  const uint64_t asked = fb().sample_job.last_submitted();
  frame();
  EXPECT_EQ(fb().sample_job.last_submitted(), asked);  // nothing changed: nothing asked
  layer("b").contours.clear();
  touch(s());
  frame();
  EXPECT_EQ(fills(), 2u);
  fb().sample = "ab";
  frame();
  EXPECT_EQ(fills(), 1u);
  EXPECT_FALSE(fb().sample_empty);
  layer("a").ink.reset();
  touch(s());
  frame();
  EXPECT_TRUE(fb().sample_empty);
  fb().sample = "ca";
  frame();
  EXPECT_FALSE(fb().sample_empty);
  EXPECT_EQ(fills(), 1u);
  fb().scale = 2;  // a new brush: the same glyph inked anew
  const uint64_t before = fb().sample_job.last_submitted();
  frame();
  EXPECT_GT(fb().sample_job.last_submitted(), before);
}

TEST(FontBrushSample, TheLineFitsItsBox) {
  struct Case {
    double advances, ascender, descender, scale;
  };
  // A box of 420 × 120: the width gives 400 / W, the height 104 / (asc − desc).
  for (const Case& c : {Case{4000, 800, -200, 0.1}, Case{100, 800, -200, 0.104}, Case{0, 800, -200, 0.104},
                        Case{100, 500, 500, 4}, Case{100, 300, 700, 4}}) {
    const SampleFit fit = fit_sample_line(0, 0, 420, 120, c.advances, c.ascender, c.descender);
    EXPECT_NEAR(fit.scale, c.scale, 1e-9);
    EXPECT_EQ(fit.x, 10);
    EXPECT_NEAR(fit.baseline, 8 + c.scale * c.ascender, 1e-9);
  }
  Font font;
  EXPECT_EQ(sample_metrics(font, "none"), (std::pair{800.0, -200.0}));
  font.masters[0].ascender = 750;
  EXPECT_EQ(sample_metrics(font, "m01").first, 750);
}

}  // namespace
}  // namespace quillora
