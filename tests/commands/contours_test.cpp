// Aligning, distributing and duplicating whole contours.
#include "command_fixture.h"

namespace quillora {
namespace {

// Measures contours of glyph "a" in the open document, so the tests see what a command stored
// there.
class ContourCommands : public CommandTest {
 protected:
  // Starts from an inverted box, so the first node sets all four sides. It goes through layer(),
  // which follows the current master, and so also works for a layer stored under another id.
  Rect box(std::size_t contour) {
    Rect r{1e9, 1e9, -1e9, -1e9};
    for (const Node& n : layer("a").contours[contour].nodes) {
      r.x_min = std::min(r.x_min, n.x), r.x_max = std::max(r.x_max, n.x);
      r.y_min = std::min(r.y_min, n.y), r.y_max = std::max(r.y_max, n.y);
    }
    return r;
  }
};

TEST_F(ContourCommands, ASingleContourAlignsOnTheGlyphFrame) {
  struct Case {
    AlignMode mode;
    bool master_known;
    Rect after;
  };
  // The box is 100 × 50 on an advance of 500. Centred it starts at (500 - 100) / 2 = 200. The top
  // goes to the cap height 650, or to 700 when the master is unknown, and the bottom to the
  // baseline.
  for (const Case& k : {Case{AlignMode::CenterX, true, {200, 40, 300, 90}}, Case{AlignMode::Top, true, {10, 600, 110, 650}},
                        Case{AlignMode::Top, false, {10, 650, 110, 700}}, Case{AlignMode::Bottom, true, {10, 0, 110, 50}}}) {
    // Each case needs its own font, since the previous command moved the contour.
    fresh_font();
    font_->masters[0].cap_height = 650;
    const std::size_t g = add("a", layer_of({box_contour(10, 40, 110, 90)}, 500));
    // The only layer now sits under an id no master has. The current master must be set to it
    // after open(), or layer() would not find the layer.
    if (!k.master_known) font_->glyphs[g].edit().layers = {{"zz", layer_of({box_contour(10, 40, 110, 90)}, 500)}};
    open(View::Edit, "a");
    if (!k.master_known) doc(s()).current_master = "zz";
    // One selected node is enough to stand for its whole contour.
    select({{0, 2}});
    english();
    expect_one_undoable_step([&] { align_selected_contours(s(), k.mode); });
    // The step check ends with a redo, so the box read here is the aligned one.
    EXPECT_EQ(box(0), k.after) << int(k.mode) << k.master_known;
    EXPECT_EQ(s().status_text, "1" + kNbsp + "contour aligned");
  }
}

TEST_F(ContourCommands, SeveralContoursAlignOnTheirCommonBoxOrSpreadEvenly) {
  add("a", layer_of({box_contour(0, 0, 10, 10), box_contour(30, 0, 40, 10), box_contour(90, 0, 100, 10)}));
  open(View::Edit, "a");
  select({{0, 0}, {1, 0}, {2, 1}});
  english();
  expect_one_undoable_step([&] { distribute_selected_contours(s(), true); });
  // The outer contours stay and the middle one moves from 30 to 45, which leaves 35 free on both
  // sides. Only moved contours are counted, hence 1.
  EXPECT_EQ(box(1), (Rect{45, 0, 55, 10}));
  EXPECT_EQ(s().status_text, "1" + kNbsp + "contour distributed");
  select({{0, 0}, {2, 1}});
  align_selected_contours(s(), AlignMode::Left);
  // The common box of contours 0 and 2 begins at 0, so only contour 2 moves, from 90.
  EXPECT_EQ(box(2).x_min, 0);
  EXPECT_EQ(s().status_text, "1" + kNbsp + "contour aligned");
  EXPECT_EQ(doc(s()).editor.node_selection, (NodeSelection{{0, 0}, {2, 1}}));
}

TEST_F(ContourCommands, RefusalsRecordNothing) {
  add("a", layer_of({box_contour(0, 0, 10, 10), box_contour(30, 0, 40, 10)}));
  open(View::Edit, "a");
  // Nothing has been selected yet, so there is no contour to align.
  expect_no_trace([&] { align_selected_contours(s(), AlignMode::Left); });
  EXPECT_EQ(s().status_text, "Sélectionnez des nœuds des contours à aligner.");
  select({{0, 0}, {1, 0}});
  // With two contours there is none between the ends to move.
  expect_no_trace([&] { distribute_selected_contours(s(), false); });
  EXPECT_EQ(s().status_text, "Sélectionnez des nœuds d\xE2\x80\x99" "au moins trois contours.");
  // Aligned already: a count of 0 and no step.
  add("b", layer_of({box_contour(0, 0, 10, 10), box_contour(0, 30, 10, 40)}));
  open(View::Edit, "b");
  select({{0, 0}, {1, 0}});
  // Both contours already begin at x = 0. Unlike the refusals above, the command reports a count,
  // but it still records no step.
  expect_no_trace([&] { align_selected_contours(s(), AlignMode::Left); });
  EXPECT_EQ(s().status_text, "0" + kNbsp + "contour aligné");
}

TEST_F(ContourCommands, TheSubmenuListsAndRunsEveryEntryInBothLanguages) {
  add("a", layer_of({box_contour(0, 0, 10, 10), box_contour(30, 5, 40, 20), box_contour(90, 0, 100, 10)}));
  open(View::Edit, "a");
  const std::vector<std::vector<std::string>> labels{
      {"À gauche", "Centrés en largeur", "À droite", "En haut", "Centrés en hauteur", "En bas", "Répartir en largeur",
       "Répartir en hauteur"},
      {"Left", "Centred horizontally", "Right", "Top", "Centred vertically", "Bottom", "Distribute horizontally",
       "Distribute vertically"}};
  for (Lang lang : {Lang::Fr, Lang::En}) {
    s().lang = lang;
    std::vector<std::string> got;
    for (const auto& e : collect_entries(s(), align_contours_submenu)) got.push_back(e.label);
    // The comparison is an index: false picks the French list, true the English one.
    ASSERT_EQ(got, labels[lang == Lang::En]);
    for (const std::string& label : got) {
      // Selection and status are reset for each entry, so a text afterwards comes from this entry.
      // The contours keep the positions earlier entries gave them, which is why no box is
      // compared.
      select({{0, 0}, {1, 0}, {2, 0}});
      s().status_text.clear();
      EXPECT_TRUE(invoke_entry(s(), align_contours_submenu, label)) << label;
      EXPECT_FALSE(s().status_text.empty()) << label;
    }
  }
}

TEST_F(ContourCommands, DuplicatesAreOffsetAndBecomeTheSelection) {
  add("a", layer_of({box_contour(0, 0, 10, 10), box_contour(30, 0, 40, 10), box_contour(90, 0, 100, 10)}));
  open(View::Edit, "a");
  // Two nodes of the same contour must give one copy, not two.
  select({{1, 0}, {1, 2}});
  english();
  // The selection is checked before the undo. The copy is appended as contour 3, and all four of
  // its nodes are selected.
  expect_one_undoable_step([&] { duplicate_contours(s()); }, [&] {
    EXPECT_EQ(doc(s()).editor.node_selection, (NodeSelection{{3, 0}, {3, 1}, {3, 2}, {3, 3}}));
  });
  ASSERT_EQ(layer("a").contours.size(), 4u);
  // The copy of 30 … 40 by 0 … 10 is shifted by 20 in both directions.
  EXPECT_EQ(box(3), (Rect{50, 20, 60, 30}));
  EXPECT_EQ(doc(s()).undo.back().label, "Duplicate contours \xC2\xB7 a");
  s().lang = Lang::Fr;
  duplicate_contours(s());  // nothing selected: every contour
  EXPECT_EQ(layer("a").contours.size(), 8u);
  EXPECT_EQ(s().status_text, "Contours dupliqués (décalés de 20" + kNbsp + "unités)" + kNbsp + "; glissez-les.");
  doc(s()).view = View::Font;
  s().status_text = "avant";
  // Outside the Edit view the command does nothing, and even the status text stays.
  expect_no_trace([&] { duplicate_contours(s()); });
  EXPECT_EQ(s().status_text, "avant");
}

}  // namespace
}  // namespace quillora
