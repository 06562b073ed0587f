/*
 * Covers the table of spacing values under a proof: which glyphs it lists, how typed numbers are
 * read, which cells can be edited and what an edit does to the layer and the undo list. The edit
 * tests share a fixture whose five glyphs each stand for one reason a cell is open or held, and
 * they address those glyphs by index. Edits go through the active document, and a flag kept by the
 * caller ties successive edits to a single undo step.
 */
#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "app/proofs/spacing_cells.h"
#include "app/shell/documents.h"
#include "app/shell/undo.h"

namespace quillora {
namespace {

// The first node lies on the left edge, which lets a test read the outline's shift from
// nodes[0].x.
Contour box(double x0, double x1) {
  Contour c;
  c.closed = true;
  for (auto [x, y] : {std::pair{x0, 0.0}, {x1, 0.0}, {x1, 500.0}, {x0, 500.0}}) c.nodes.push_back(Node{x, y});
  return c;
}

Layer drawn(double x0, double x1, double width) {
  Layer l;
  l.width = width;
  l.contours.push_back(box(x0, x1));
  return l;
}

TEST(SpacingCells, GlyphListEditedFirstEachOnceWithoutSpaces) {
  Font f;
  // A name longer than one letter gets the code point of the space; "space" is the only one here.
  for (const char* n : {"H", "n", "o", "space"}) f.glyphs.push_back(new_glyph(n, n[1] ? 0x20 : uint32_t(n[0])));
  reindex_glyphs(f);
  // "l" is missing from the font: the built-in lowercase text gives n, o, H.
  const auto rows = proof_rows(f, {builtin_proof_texts[1], "H/?"}, 1);
  // Indices follow the order of creation: H 0, n 1, o 2, space 3. After the edited glyph the
  // others come in order of first appearance.
  EXPECT_EQ(spacing_glyph_list(f, rows, 1), (std::vector<size_t>{1, 2, 0}));
  // The edited glyph stays first even when it is the space.
  EXPECT_EQ(spacing_glyph_list(f, rows, 3), (std::vector<size_t>{3, 1, 2, 0}));
  EXPECT_EQ(spacing_glyph_list(f, {}, 1), (std::vector<size_t>{1}));
}

// The whole text must be a number, with a comma or a point, and halves round away from zero: 12,5
// gives 13 and -12.5 gives -13. 20000 is still accepted, 20001 is not. The literal with the
// typographic minus is split before 40 because a hex escape would swallow the digits.
TEST(SpacingCells, TypedValues) {
  struct Case {
    const char* text;
    std::optional<long long> value;
  } cases[] = {
      {"12,5", 13},  {" 12.5 ", 13}, {"\xE2\x88\x92" "40", -40}, {"-12.5", -13}, {"20000", 20000},
      {"20001", {}}, {"abc", {}},    {"", {}},                  {"1e2", 100},   {"1e", {}},
      {".5", 1},     {"5.", 5},      {"+7", 7},                 {"1 2", {}},    {"inf", {}},
      {"-0", 0},     {"0x10", {}},   {"-", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_metric_value(c.text), c.value) << c.text;
}

class SpacingEdit : public AppFixture {
 protected:
  void SetUp() override {
    // The base fixture comes first, as the end of this method already uses s().
    AppFixture::SetUp();
    auto f = std::make_shared<Font>();
    f->info.family = "Essai";
    m = f->masters[0].id;
    auto add = [&](const char* name, Layer layer) {
      Glyph g = new_glyph(name);
      g.layers[m] = std::move(layer);
      f->glyphs.push_back(std::move(g));
    };
    // The order of these calls fixes the indices used by the tests: n 0, keyed 1, aligned 2, loose
    // 3, empty 4.
    add("n", drawn(50, 450, 500));
    Layer keyed = drawn(40, 460, 520);
    keyed.lsb_key = "=H";
    keyed.rsb_key = "   ";
    add("keyed", keyed);
    Layer aligned;
    aligned.width = 500;
    aligned.components.push_back(new_component_at("n", 0, 0));
    aligned.components.back().aligned = true;
    add("aligned", aligned);
    // One component that is not aligned is enough to release the metrics, so this glyph can be
    // edited where "aligned" cannot.
    Layer loose = aligned;
    loose.components.push_back(new_component_at("n", 10, 0));
    add("loose", loose);
    add("empty", Layer{});
    reindex_glyphs(*f);
    make_active_document(s(), f, std::nullopt);
  }
  // Looks the layer up again on each call, so a test sees it as the last edit left it.
  const Layer& layer(size_t g) { return doc(s()).font->glyphs[g]->layers.at(m); }
  std::string m;
};

TEST_F(SpacingEdit, HeldAndEditableCells) {
  const Font& f = *doc(s()).font;
  using R = MetricRow;
  // The holder is reported as text: the key itself, or for an aligned composite the name of its
  // base glyph.
  EXPECT_EQ(metric_holder(layer(1), R::LeftSide), "=H");
  EXPECT_FALSE(metric_holder(layer(1), R::RightSide));  // blanks hold nothing
  EXPECT_EQ(metric_holder(layer(2), R::AdvanceWidth), "n");
  EXPECT_FALSE(metric_holder(layer(3), R::LeftSide));
  struct Case {
    size_t glyph;
    bool left, right, width;
  } cases[] = {{0, true, true, true}, {1, false, true, true}, {2, false, false, false},
               {3, true, true, true}, {4, false, false, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(spacing_cell_editable(f, c.glyph, m, R::LeftSide), c.left) << c.glyph;
    EXPECT_EQ(spacing_cell_editable(f, c.glyph, m, R::RightSide), c.right) << c.glyph;
    EXPECT_EQ(spacing_cell_editable(f, c.glyph, m, R::AdvanceWidth), c.width) << c.glyph;
  }
  EXPECT_FALSE(spacing_cell_editable(f, 0, "no-such-layer", R::AdvanceWidth));
  // Without an outline there is no edge to measure a sidebearing from, so only the width of
  // "empty" is editable.
  EXPECT_FALSE(metric_value(f, layer(4), m, R::LeftSide));
  EXPECT_EQ(shown_metric(-0.3), 0);
  // Enter walks every glyph's left cell, then the right cells, then the widths.
  const std::vector<size_t> glyphs{0, 1, 4};
  // Takes one layer id per glyph, in step with the glyph list.
  const auto order = editable_spacing_cells(f, glyphs, {m, m, m});
  const std::vector<SpacingCell> want{{0, R::LeftSide}, {0, R::RightSide}, {1, R::RightSide},
                                      {0, R::AdvanceWidth}, {1, R::AdvanceWidth}, {4, R::AdvanceWidth}};
  EXPECT_EQ(order, want);
}

TEST_F(SpacingEdit, LeftSidebearingMovesTheOutlineAndKeepsTheRight) {
  // Passed by reference and kept for one stay of the focus: the first real change records a step
  // and sets it, and later edits that find it set record none.
  bool undo_done = false;
  // The left side grows from 50 to 60, so the outline moves by 10 and the width follows from 500
  // to 510; otherwise the right side would shrink.
  set_glyph_metric(s(), 0, m, MetricRow::LeftSide, 60, undo_done);
  EXPECT_TRUE(undo_done);
  EXPECT_DOUBLE_EQ(layer(0).contours[0].nodes[0].x, 60);
  EXPECT_DOUBLE_EQ(layer(0).width, 510);
  EXPECT_DOUBLE_EQ(*metric_value(*doc(s()).font, layer(0), m, MetricRow::RightSide), 50);
  ASSERT_EQ(doc(s()).undo.size(), 1u);
  EXPECT_EQ(doc(s()).undo.back().label, "Approche gauche \xC2\xB7 n");
  // More edits in the same stay of the focus add no step.
  set_glyph_metric(s(), 0, m, MetricRow::LeftSide, 70, undo_done);
  set_glyph_metric(s(), 0, m, MetricRow::RightSide, 30, undo_done);
  EXPECT_EQ(doc(s()).undo.size(), 1u);
  EXPECT_DOUBLE_EQ(layer(0).width, 70 + 400 + 30);
  // A new stay records a new step.
  undo_done = false;
  set_glyph_metric(s(), 0, m, MetricRow::AdvanceWidth, 600, undo_done);
  EXPECT_EQ(doc(s()).undo.size(), 2u);
  EXPECT_EQ(doc(s()).undo.back().label, "Chasse \xC2\xB7 n");
}

TEST_F(SpacingEdit, WidthNeverNegativeAndNoStepWithoutChange) {
  bool undo_done = false;
  set_glyph_metric(s(), 4, m, MetricRow::AdvanceWidth, -5, undo_done);
  EXPECT_DOUBLE_EQ(layer(4).width, 0);
  EXPECT_EQ(doc(s()).undo.size(), 0u);  // the width was 0 already
  // The flag stays clear after an edit that changed nothing, so the next real change still gets
  // its undo step.
  EXPECT_FALSE(undo_done);
  // Clamped to 0 as well, but from a width of 500, which is a change and earns a step.
  set_glyph_metric(s(), 0, m, MetricRow::AdvanceWidth, -5, undo_done);
  EXPECT_DOUBLE_EQ(layer(0).width, 0);
  EXPECT_EQ(doc(s()).undo.size(), 1u);
  // No outline, no sidebearing to set; a missing layer is left alone.
  undo_done = false;
  set_glyph_metric(s(), 4, m, MetricRow::LeftSide, 10, undo_done);
  set_glyph_metric(s(), 0, "no-such-layer", MetricRow::AdvanceWidth, 10, undo_done);
  EXPECT_FALSE(undo_done);
  EXPECT_EQ(doc(s()).undo.size(), 1u);
}

}  // namespace
}  // namespace quillora
