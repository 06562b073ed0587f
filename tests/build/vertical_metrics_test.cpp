/*
 * Builds small fonts of plain rectangles whose tops and bottoms are known, then checks what the
 * vertical metrics analysis makes of them. Letters are counted per script, the counts decide which
 * glyphs are measured, the highest and lowest measured glyphs give the extremes, and these give
 * the recommendation and the report text. The fixtures append glyphs first and reindex afterwards,
 * so a test that adds glyphs has to reindex before it analyses. Glyphs get layers only for the
 * masters present when they are added.
 */
#include "core/fontbuild/vertical_metrics.h"

#include <gtest/gtest.h>

#include "build_fixtures.h"
#include "core/model/glyph_set.h"

namespace quillora {
namespace {

using test::rect_layer;

// A glyph whose drawing spans [bottom, top] under every master.
void add(Font& f, std::string name, std::optional<std::uint32_t> cp, double bottom, double top) {
  Glyph g = new_glyph(std::move(name), cp);
  for (const auto& m : f.masters) g.layers[m.id] = rect_layer(500, 50, bottom, 450, top);
  f.glyphs.push_back(std::move(g));
}

// The span from g at -231 to Aacute at 912 is 1143 units, more than the 1000 of a default line, so
// this font overlaps by 143.
Font example_font() {
  Font f = new_font();
  add(f, "A", 'A', 0, 700);
  add(f, "Aacute", 0xC1, 0, 912);
  add(f, "g", 'g', -231, 500);
  add(f, "x", 'x', 0, 500);
  reindex_glyphs(f);
  return f;
}

TEST(VerticalMetrics, ExampleReport) {
  const auto a = analyze_vertical_metrics(example_font(), {}, 1.25);
  EXPECT_EQ(a.top_glyph, "Aacute");
  EXPECT_EQ(a.bottom, -231);
  // The recommendation rounds outwards to tens, 912 to 920 and -231 to -240. The line gap fills
  // what is left of 1.25 em: 1250 - (920 + 240) = 90.
  EXPECT_EQ(format_vertical_metrics_report(a, Lang::Fr),
            "  master Regular : ascendante 800 descendante -200 interligne 0 (1.00 em) ; sommet 912 (Aacute), bas -231 (g) "
            "; chevauchement de 143 unités entre deux lignes\n"
            "  recommandé pour tous les masters : ascendante 920 descendante -240 interligne 90 (1.25 em)\n");
  EXPECT_TRUE(analysis_warns(a));
}

TEST(VerticalMetrics, ScriptsDecideWhatIsMeasured) {
  Font f = new_font();
  for (int i = 0; i < 40; ++i) add(f, "lat" + std::to_string(i), 0x100 + i, 0, 600);
  for (int i = 0; i < 3; ++i) add(f, "greek" + std::to_string(i), 0x391 + i, -400, 900);
  reindex_glyphs(f);
  EXPECT_EQ(master_vertical_extremes(f, "m01").top, 600);  // 3 Greek capitals: not measured
  // Starts at 3 so that names and code points carry on from the first batch, which makes ten Greek
  // letters without a duplicate.
  for (int i = 3; i < 10; ++i) add(f, "greek" + std::to_string(i), 0x391 + i, -400, 900);
  reindex_glyphs(f);
  EXPECT_EQ(master_vertical_extremes(f, "m01").top, 900);  // 10 are more than 9

  // Hebrew letters only: digits have no script and count; unencoded Latin names do not.
  Font hebrew = new_font();
  for (int i = 0; i < 5; ++i) add(hebrew, "he" + std::to_string(i), 0x5D0 + i, 0, 500);
  add(hebrew, "one", '1', 0, 720);
  // At 800 this would beat the digit's 720 if it were measured, so the top glyph shows whether it
  // was left out.
  add(hebrew, "a", std::nullopt, 0, 800);
  reindex_glyphs(hebrew);
  const auto e = master_vertical_extremes(hebrew, "m01");
  EXPECT_EQ(e.top_glyph, "one");
  // Letters without case count as the letters of their script.
  EXPECT_TRUE(script_qualifies(script_letter_counts(hebrew), 0x5D0));
}

TEST(VerticalMetrics, GlyphChoices) {
  const ScriptCounts counts = script_letter_counts(example_font());
  Glyph hidden = new_glyph("A", 'A');
  hidden.export_ = false;
  EXPECT_FALSE(should_measure_glyph(counts, hidden));
  // Without a code point the name decides, and only the counts and the glyph are passed in: the
  // parts A and g are recognised once the suffix is set aside, while one unknown part is enough to
  // refuse the whole name.
  EXPECT_TRUE(should_measure_glyph(counts, new_glyph("A_g.liga")));
  EXPECT_FALSE(should_measure_glyph(counts, new_glyph("A_nothingatall")));
  EXPECT_FALSE(should_measure_glyph(counts, new_glyph("")));
  // Two combining marks: neither a base letter nor measured.
  EXPECT_FALSE(is_base_letter(0x1EA4));
  // One accent still leaves a base letter. U+0301 is a mark by itself and U+D800 a surrogate,
  // which is no character at all.
  EXPECT_TRUE(is_base_letter(0xC1));
  EXPECT_FALSE(is_base_letter(0x301));
  EXPECT_FALSE(is_base_letter(0xD800));
}

TEST(VerticalMetrics, CompositesAndInk) {
  Font f = example_font();
  Glyph comp = new_glyph("Agrave", 0xC0);
  comp.layers["m01"].components.push_back(new_component("A", Affine{1, 0, 0, 1.5, 0, 20}));  // 700 × 1.5 + 20
  f.glyphs.push_back(comp);
  reindex_glyphs(f);
  auto e = master_vertical_extremes(f, "m01");
  EXPECT_EQ(e.top_glyph, "Agrave");
  EXPECT_EQ(e.top, 1070);

  // Inked strokes count as exported: a round nib 60 wide reaches 30 above a
  // stroke drawn along the top of the glyph.
  Font inked = example_font();
  Layer& l = edit_glyph(inked, *glyph_index(inked, "Aacute")).layers["m01"];
  l.ink = Brush{"Feutre", Nib::Round, 60, 60, 1, 0, 0, 0, 0, 0, false};
  Contour stroke;
  stroke.nodes = {Node{.x = 100, .y = 912, .kind = NodeKind::Move}, Node{.x = 300, .y = 912, .kind = NodeKind::Line}};
  l.contours.push_back(stroke);
  e = master_vertical_extremes(inked, "m01");
  // The rectangle and the stroke's nodes both stop at 912, so the extra 30 can come only from the
  // brush.
  EXPECT_EQ(e.top, 942);
}

TEST(VerticalMetrics, OverallExtremesAndRecommendation) {
  Font f = example_font();
  Master second = f.masters[0];
  second.id = "m02";
  second.name = "Bold";
  f.masters.push_back(second);
  // The glyphs were drawn before the second master existed, so each needs a layer for it.
  for (std::size_t i = 0; i < f.glyphs.size(); ++i) {
    Glyph& g = edit_glyph(f, i);
    g.layers["m02"] = g.layers["m01"];
  }
  edit_glyph(f, *glyph_index(f, "A")).layers["m02"] = rect_layer(500, 0, 0, 400, 912);
  auto a = analyze_vertical_metrics(f, {}, 1.25);
  EXPECT_EQ(a.top_glyph, "Aacute");  // both masters reach 912: the first keeps it
  Font other = example_font();
  edit_glyph(other, *glyph_index(other, "g")).layers["m01"] = rect_layer(500, 0, -300, 400, 500);
  // The other font's g goes down to -300, below this font's -231, and is reported with its
  // master's name to tell it apart.
  a = analyze_vertical_metrics(f, {&other}, 1.25);
  EXPECT_EQ(a.bottom_glyph, "g (Regular)");
  EXPECT_EQ(a.other_masters, std::vector<std::string>{"Regular"});

  Font plain = new_font();
  add(plain, "A", 'A', -205, 905);
  reindex_glyphs(plain);
  a = analyze_vertical_metrics(plain, {}, 1.25);
  EXPECT_EQ(a.recommended_ascender, 910);
  EXPECT_EQ(a.recommended_descender, -210);
  EXPECT_EQ(a.recommended_line_gap, 130);
  // A height of 1300 already exceeds the 1250 asked for, so the gap stops at 0 instead of going
  // negative.
  edit_glyph(plain, 0).layers["m01"] = rect_layer(500, 0, 0, 400, 1300);
  EXPECT_EQ(analyze_vertical_metrics(plain, {}, 1.25).recommended_line_gap, 0);
}

TEST(VerticalMetrics, EdgeReports) {
  Font none = new_font();
  none.masters.clear();
  auto a = analyze_vertical_metrics(none, {}, 1.25);
  // With nothing measured both recommended values are 0 and the gap takes the whole 1250; no
  // master line is printed.
  EXPECT_EQ(format_vertical_metrics_report(a, Lang::Fr),
            "  recommandé pour tous les masters : ascendante 0 descendante 0 interligne 1250 (1.25 em) — déjà appliqué\n");
  EXPECT_EQ(analysis_overlap(a), 0);
  EXPECT_TRUE(analysis_uniform(a));

  Font fit = new_font();
  // The span is exactly the 1000 units of the line, the boundary case: it reads as air of 0, not
  // as an overlap.
  add(fit, "A", 'A', -200, 800);
  reindex_glyphs(fit);
  EXPECT_NE(format_vertical_metrics_report(analyze_vertical_metrics(fit, {}, 1), Lang::Fr).find("; air de 0 unités entre deux lignes\n"),
            std::string::npos);
  const std::string empty = format_vertical_metrics_report(analyze_vertical_metrics(new_font(), {}, 1), Lang::Fr);
  EXPECT_NE(empty.find("sommet 0 (), bas 0 () ; air de 0 unités entre deux lignes"), std::string::npos) << empty;
  // Units per em of 0 never divides by zero.
  Font zero = fit;
  zero.info.upm = 0;
  // The 1000 units of line height are divided by 1 in place of 0, hence 1000.00 em.
  EXPECT_NE(format_vertical_metrics_report(analyze_vertical_metrics(zero, {}, 1), Lang::Fr).find("(1000.00 em)"), std::string::npos);
}

}  // namespace
}  // namespace quillora
