// The selected-glyphs section and its commands over every master, curvature
// refinement and ghost adoption.
#include <filesystem>

#include "command_fixture.h"
#include "core/formats/ufo/ufo_sources.h"

namespace quillora {
namespace {

// Adds a mouse click to the command fixture, so a test can run a section's buttons by their labels
// as well as calling the commands directly.
class SelectedGlyphs : public CommandTest {
 protected:
  // Presses and releases the left button over the button labelled `label`.
  void click_button(const std::string& label, const std::function<void()>& body) {
    // The first frame fills the widget record that the search below reads; without it there would
    // be no rectangle to aim at. If a label occurs twice, the last one drawn is clicked.
    frame(body);
    std::optional<ui::Rect> at;
    for (const auto& w : ui::widget_record())
      if (w.label == label) at = w.rect;
    // ASSERT_TRUE leaves this helper, not the test that called it, so the caller's next checks
    // still run after a missing button.
    ASSERT_TRUE(at) << label;
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(at->centre().x, at->centre().y);
    // Three frames: the pointer arrives with the button up, presses, then releases. An ImGui
    // button normally fires on release, and needs to have seen the press over itself first.
    for (bool down : {false, true, false}) {
      io.MouseDown[0] = down;
      frame(body);
    }
  }
};

TEST_F(SelectedGlyphs, RoundingTakesNodesAnchorsAndWidthToWholeUnitsInEveryMaster) {
  font_->masters.push_back(Master{"m02", "Bold"});
  font_->masters.push_back(Master{"m03", "Black"});
  // The values sit on or near halves to show the rounding: 10.5 becomes 11 and -10.5 becomes -11,
  // away from zero, while 3.49 falls to 3 and 7.5 rises to 8.
  Contour c = closed_contour({{10.5, -10.5}, {3.49, 7.5}, {100, 0}});
  // An off-curve node is rounded like the others; the checks on nodes[1] rely on this.
  c.nodes[1].kind = NodeKind::Off;
  Layer l = layer_of({c}, 600.5);
  l.anchors.push_back(Anchor{"top", 250.5, 700.2});
  // A component's offset is not a node, an anchor or a width, so its 12.5 has to come through
  // unchanged.
  l.components.push_back(new_component_at("absent", 12.5, 0));
  for (const char* name : {"a", "b"}) {
    const std::size_t g = add(name, l);
    for (const char* m : {"m02", "m03"}) font_->glyphs[g].edit().layers[m] = l;
  }
  open(View::Font);
  doc(s()).font_view.selection = {0, 1};
  // The command writes no message: a text put here beforehand must still be there afterwards.
  s().status_text = "avant";
  expect_one_undoable_step([&] { round_coordinates_in_all_masters(s()); });
  EXPECT_EQ(s().status_text, "avant");
  for (std::size_t g : {0, 1})
    for (const char* m : {"m01", "m02", "m03"}) {
      const Layer& r = doc(s()).font->glyphs[g]->layers.at(m);
      EXPECT_EQ(r.contours[0].nodes[0].x, 11);
      EXPECT_EQ(r.contours[0].nodes[0].y, -11);
      EXPECT_EQ(r.contours[0].nodes[1].x, 3);
      EXPECT_EQ(r.contours[0].nodes[1].y, 8);
      EXPECT_EQ(r.anchors[0].x, 251);
      EXPECT_EQ(r.anchors[0].y, 700);
      EXPECT_EQ(r.width, 601);
      EXPECT_EQ(r.components[0].xform.dx, 12.5);
    }
  // Rounding whole numbers changes nothing, so a second run must not add an empty step to the
  // history.
  expect_no_trace([&] { round_coordinates_in_all_masters(s()); });
}

TEST_F(SelectedGlyphs, ACounterDrawnLikeItsOuterContourIsReversedInEveryMaster) {
  font_->masters.push_back(Master{"m02", "Bold"});
  // Both boxes come from the same helper and so turn the same way, although the second lies wholly
  // inside the first. The inner one has to turn the other way to read as a hole.
  const Layer l = layer_of({box_contour(0, 0, 100, 100), box_contour(25, 25, 75, 75)});
  const std::size_t g = add("o", l);
  font_->glyphs[g].edit().layers["m02"] = l;
  open(View::Edit, "o");  // one glyph, yet a whole-font step: every master changes
  expect_one_undoable_step([&] { correct_direction_in_all_masters(s()); });
  // The kind of change matters as well as the count: a step holding a single layer could not undo
  // the reversal in m02.
  EXPECT_TRUE(std::holds_alternative<WholeFontChange>(doc(s()).undo.back().change));
  for (const char* m : {"m01", "m02"}) EXPECT_NE(doc(s()).font->glyphs[g]->layers.at(m).contours[1], l.contours[1]) << m;
  expect_no_trace([&] { correct_direction_in_all_masters(s()); });
}

// MutatorSans's bars cross their stems: correcting every glyph twice leaves
// one step in the history, the second run finding nothing to change.
TEST_F(SelectedGlyphs, CorrectingTheDirectionTwiceRecordsOneStep) {
  // Reads a real designspace from the third-party data folder, so this test needs those files on
  // disk.
  auto mutator = read_ufo_or_designspace(std::filesystem::path(QUILLORA_THIRD_PARTY_DATA) / "mutatorsans" /
                                         "MutatorSans.designspace", Lang::Fr);
  ASSERT_TRUE(mutator) << mutator.error();
  *font_ = std::move(*mutator);
  open(View::Font);
  // The selection holds glyph indices, so inserting each index selects the whole font.
  for (std::size_t g = 0; g < font_->glyphs.size(); ++g) doc(s()).font_view.selection.insert(g);
  correct_direction_in_all_masters(s());
  correct_direction_in_all_masters(s());
  EXPECT_EQ(doc(s()).undo.size(), 1u);
}

TEST_F(SelectedGlyphs, TheSectionNamesTheCountAndRunsItsButtons) {
  // The first node at x = 0.4 gives the rounding button something to change; with whole
  // coordinates the click would leave no step.
  add("a", layer_of({closed_contour({{0.4, 0}, {100, 0}, {100, 100}})}));
  open(View::Font);
  doc(s()).font_view.selection = {0};
  english();
  // Kept as one function because the click replays the same section over several frames.
  const auto section = [&] { selected_glyphs_section(s(), {Lang::En, 1}); };
  frame(section);
  std::vector<std::string> labels;
  for (const auto& w : ui::widget_record()) labels.push_back(w.label);
  // The record follows drawing order and includes the heading with the count, so moving, adding or
  // renaming a widget breaks this comparison.
  EXPECT_EQ(labels, (std::vector<std::string>{"1 glyphs selected", "Build composites", "Adopt the ghosts",
                                              "Correct contour direction", "Round coordinates"}));
  click_button("Round coordinates", section);
  EXPECT_EQ(layer("a").contours[0].nodes[0].x, 0);
  // The section is drawn four times during the click, yet the command must run once.
  EXPECT_EQ(doc(s()).undo.size(), 1u);
}

class Curvature : public CommandTest {
 protected:
  // One cubic with unequal handle tensions, closed by a line.
  void unbalanced() {
    // The tangents meet at (100, 0). The first handle covers 10 of the 100 units towards that
    // corner and the second 40 of 100, so balancing has a real difference to even out.
    Contour c = closed_contour({{0, 0}, {10, 0}, {100, 60}, {100, 100}});
    c.nodes[1].kind = c.nodes[2].kind = NodeKind::Off;
    c.nodes[3].kind = NodeKind::Curve;
    add("a", layer_of({c}));
  }
};

// A box has straight sides alone, so none of the three refinements finds a curve to work on.
TEST_F(Curvature, NothingToDoSaysSoAndLeavesNoTrace) {
  add("a", layer_of({box_contour(0, 0, 100, 100)}));
  open(View::Edit, "a");
  struct Case {
    // The mode picks the refinement, as the messages show: 0 harmonises smooth nodes, 1 balances
    // handles, 2 smooths joins from a line to a curve.
    uint8_t mode;
    Lang lang;
    std::string text;
  };
  for (const Case& k : {Case{0, Lang::En, "Nothing to harmonize: aim at smooth nodes between two curves."},
                        Case{1, Lang::En, "Handles already balanced."},
                        Case{2, Lang::En, "No line \xE2\x86\x92 curve join to smooth."},
                        Case{0, Lang::Fr, "Rien à harmoniser" + kNbsp + ": visez des nœuds lisses entre deux courbes."},
                        Case{1, Lang::Fr, "Poignées déjà équilibrées."}}) {
    s().lang = k.lang;
    // One glyph serves all the cases, which works because none of them may change it.
    expect_no_trace([&] { refine_curvature(s(), k.mode); });
    EXPECT_EQ(s().status_text, k.text);
  }
}

TEST_F(Curvature, BalancingKeepsTheSelectionAndCountsSegments) {
  unbalanced();
  open(View::Edit, "a");
  english();
  // The selected node starts the curve. Balancing moves handles without adding or removing nodes,
  // so this index still names the same node afterwards.
  select({{0, 0}});
  expect_one_undoable_step([&] { balance_handles_command(s()); },
                           [&] { EXPECT_EQ(doc(s()).editor.node_selection, (NodeSelection{{0, 0}})); });
  EXPECT_EQ(s().status_text, "1" + kNbsp + "segment balanced");
  // In the poster view mode 1 records nothing and answers with the same message as a drawing that
  // has nothing left to balance.
  open(View::Poster, "a");
  expect_no_trace([&] { refine_curvature(s(), 1); });
  EXPECT_EQ(s().status_text, "Handles already balanced.");
}

class Ghosts : public CommandTest {};

TEST_F(Ghosts, AMirroredGhostIsAdoptedInEveryMasterWithoutANote) {
  font_->masters.push_back(Master{"m02", "Bold"});
  // A stem on the right, 300 to 400, with a lower bowl on its left: mirrored, the d gives the
  // shape of a b.
  Layer d = layer_of({box_contour(300, 0, 400, 700), box_contour(50, 0, 300, 400)});
  const std::size_t gd = add("d", d);
  font_->glyphs[gd].edit().unicodes = {'d'};
  font_->glyphs[gd].edit().layers["m02"] = d;
  // The b has a layer in both masters but no contours, so a ghost can be proposed for each of
  // them.
  const std::size_t gb = add("b", layer_of({}));
  font_->glyphs[gb].edit().unicodes = {'b'};
  font_->glyphs[gb].edit().layers["m02"] = layer_of({});
  open(View::Font);
  english();
  doc(s()).font_view.selection = {gb};
  expect_one_undoable_step([&] { adopt_ghosts(s()); });
  // The count goes by layer, not by glyph: one b filled in two masters makes 2.
  EXPECT_EQ(s().status_text, "2" + kNbsp + "ghosts adopted");
  EXPECT_FALSE(layer("b").contours.empty());
  EXPECT_FALSE(doc(s()).font->glyphs[gb]->layers.at("m02").contours.empty());
  // The shape comes from the font's own d, so there is no outside source to credit in the note.
  EXPECT_EQ(doc(s()).font->glyphs[gb]->note, "");
  s().lang = Lang::Fr;
  expect_no_trace([&] { adopt_ghosts(s()); });  // drawn now: nothing proposed
  // French puts zero in the singular, hence no plural endings here.
  EXPECT_EQ(s().status_text, "0" + kNbsp + "fantôme adopté");
}

TEST_F(Ghosts, TheNoteNamesTheSourceAndItsLicence) {
  // With no licence given, an unknown name is reported as undeclared, whereas Inter below gets OFL
  // from its name alone.
  EXPECT_EQ(ghost_source_note("Sample Serif", "", Lang::En), "After Sample Serif (licence not declared), to be redrawn");
  // The literal is cut after \x99 because the next letter, a, is a hexadecimal digit and would be
  // read as part of the escape.
  EXPECT_EQ(ghost_source_note("Inter", "", Lang::Fr), "D\xE2\x80\x99" "après Inter (OFL), à redessiner");
  EXPECT_EQ(ghost_source_note("Inter", "", Lang::En), "After Inter (OFL), to be redrawn");
  // A long licence text is cut to its first 60 characters: 70 go in, 60 come out.
  EXPECT_EQ(ghost_source_note("X", std::string(70, 'a'), Lang::En), "After X (" + std::string(60, 'a') + "), to be redrawn");
}

}  // namespace
}  // namespace quillora
