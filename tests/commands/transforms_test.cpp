// Scaling, rotating and flipping the selection through the command frame.
#include <cmath>
#include <numbers>

#include "app/services/crash_reports.h"
#include "command_fixture.h"

namespace quillora {
namespace {

class Transforms : public CommandTest {};

TEST_F(Transforms, ScalingTwoNodesMovesOnlyThemAndKeepsTheirSelection) {
  // The second contour is not selected; its 12.25 is there to show what happens to nodes the
  // scaling itself does not touch.
  add("a", layer_of({box_contour(0, 0, 100, 100), closed_contour({{12.25, 300}, {40, 300}, {40, 340}})}));
  open(View::Edit, "a");
  select({{0, 0}, {0, 1}});
  // An index left over in the component selection, in a layer without components: the command
  // clears it and keeps the nodes.
  doc(s()).editor.component_selection = {0};
  expect_one_undoable_step([&] { scale_selection(s(), 1.5); }, [&] {
    EXPECT_EQ(doc(s()).editor.node_selection, (NodeSelection{{0, 0}, {0, 1}}));
    EXPECT_TRUE(doc(s()).editor.component_selection.empty());
  });
  const Layer& l = layer("a");
  // The centre comes from the two selected nodes, x = 50: 0 lies 50 to the left and goes to 50 -
  // 75 = -25, and 100 goes to 125.
  EXPECT_EQ(l.contours[0].nodes[0].x, -25);
  EXPECT_EQ(l.contours[0].nodes[1].x, 125);
  EXPECT_EQ(l.contours[0].nodes[2].x, 100);
  EXPECT_EQ(l.contours[0].nodes[2].y, 100);
  EXPECT_EQ(l.contours[1].nodes[0].x, 12);  // whole units: every node is rounded
  EXPECT_EQ(doc(s()).undo.back().label, "Modification \xC2\xB7 a");
}

TEST_F(Transforms, RotatingNothingSelectedTurnsTheLayerWithItsComponents) {
  Layer l = layer_of({box_contour(0, 0, 100, 50)});
  // The base glyph does not exist, so the component adds nothing to the bounding box and the
  // centre stays that of the box contour.
  l.components.push_back(new_component_at("absent", 10, 0));
  add("a", l);
  open(View::Edit, "a");
  rotate_selection(s(), std::numbers::pi / 2);
  const Layer& r = layer("a");
  // A quarter turn counter-clockwise about (50, 25).
  EXPECT_EQ(r.contours[0].nodes[0].x, 75);
  EXPECT_EQ(r.contours[0].nodes[0].y, -25);
  EXPECT_EQ(r.contours[0].nodes[1].x, 75);
  EXPECT_EQ(r.contours[0].nodes[1].y, 75);
  const Affine& t = r.components[0].xform;
  // The component turns as a whole: its offset (10, 0) lies at (-40, -25) from the centre, becomes
  // (25, -40) and lands on (75, -15). Its matrix carries the rotation, compared with a tolerance
  // because sine and cosine are inexact.
  EXPECT_NEAR(t.xx, 0, 1e-9);
  EXPECT_NEAR(t.xy, 1, 1e-9);
  EXPECT_NEAR(t.yx, -1, 1e-9);
  EXPECT_NEAR(t.dx, 75, 1e-9);
  EXPECT_NEAR(t.dy, -15, 1e-9);
}

TEST_F(Transforms, FontViewGlyphsEachScaleAboutTheirOwnCentreUnderOneStep) {
  add("a", layer_of({box_contour(0, 0, 100, 100)}));
  add("b", layer_of({box_contour(200, 0, 300, 10)}));
  const std::size_t c = add("c", layer_of({box_contour(0, 0, 10, 10)}));
  // Replaces the glyph's layers with a single one under another name, leaving it no layer for the
  // current master.
  font_->glyphs[c].edit().layers = {{"autre", layer_of({box_contour(0, 0, 10, 10)})}};
  open(View::Font);
  doc(s()).font_view.selection = {0, 1, 2};
  expect_one_undoable_step([&] { scale_selection(s(), 2); });
  // The label counts the three selected glyphs, including c, whose drawing is left alone.
  EXPECT_EQ(doc(s()).undo.back().label, "Modification \xC2\xB7 3" + kNbsp + "glyphes");
  // Each glyph keeps its own centre: a doubles about (50, 50), sending 0 to -50, and b about (250,
  // 5), sending 200 to 150 and 0 to -5. A shared centre would push them apart.
  EXPECT_EQ(layer("a").contours[0].nodes[0].x, -50);
  EXPECT_EQ(layer("b").contours[0].nodes[0].x, 150);
  EXPECT_EQ(layer("b").contours[0].nodes[0].y, -5);
  EXPECT_EQ(doc(s()).font->glyphs[c]->layers.at("autre").contours[0].nodes[2].x, 10);
}

TEST_F(Transforms, RoundingGoesToTenthsOrWholeUnitsHalvesAwayFromZero) {
  struct Case {
    double v;
    bool whole;
    double rounded;
  };
  // In tenths 12.25 is 122.5, a half, so it goes to 12.3 and its negative to -12.3. To whole units
  // 12.25 is below the half and gives 12, while 2.5 gives 3.
  for (const Case& k : {Case{12.25, false, 12.3}, Case{12.25, true, 12}, Case{-12.25, false, -12.3},
                        Case{-12.25, true, -12}, Case{0.05, false, 0.1}, Case{2.5, true, 3}})
    EXPECT_DOUBLE_EQ(round_coordinate(k.v, k.whole), k.rounded) << k.v << (k.whole ? " whole" : " tenths");
}

TEST_F(Transforms, RotatingByZeroRecordsOnlyWhenRoundingChangesANode) {
  add("a", layer_of({closed_contour({{12.25, 0}, {100, 0}, {100, 100}})}));
  open(View::Edit, "a");
  // Switches to tenths, so 12.25 is rounded to 12.3 rather than 12.
  s().settings.int_coords = false;
  // The rotation moves nothing, but the rounding that goes with every transform does, and that is
  // change enough for a step.
  expect_one_undoable_step([&] { rotate_selection(s(), 0); });
  EXPECT_EQ(layer("a").contours[0].nodes[0].x, 12.3);
  // The nodes are already in tenths, so the same command now leaves the font as it was and must
  // not record anything.
  expect_no_trace([&] { rotate_selection(s(), 0); });
}

TEST_F(Transforms, ThePosterViewHasNoTargetAndKeepsTheSelection) {
  add("a", layer_of({box_contour(0, 0, 100, 100)}));
  open(View::Poster, "a");
  // Left over from editing: when there is no glyph to transform, the command has to return before
  // it touches the node or anchor selection.
  select({{0, 0}});
  doc(s()).editor.anchor_selection = {0};
  expect_no_trace([&] { flip_selection(s(), true); });
  EXPECT_EQ(doc(s()).editor.node_selection, (NodeSelection{{0, 0}}));
  EXPECT_EQ(doc(s()).editor.anchor_selection, (std::set<std::size_t>{0}));
}

TEST_F(Transforms, TheFlipSubmenuMirrorsAndTwoFlipsGiveTheDrawingBack) {
  add("a", layer_of({closed_contour({{0, 0}, {100, 0}, {30, 80}})}));
  open(View::Edit, "a");
  // A copy, so the flips that follow cannot alter the drawing used for comparison.
  const Layer original = layer("a");
  const std::vector<std::string> fr{"Miroir horizontal", "Miroir vertical"};
  std::vector<std::string> labels;
  for (const auto& e : collect_entries(s(), flip_submenu)) labels.push_back(e.label);
  EXPECT_EQ(labels, fr);
  english();
  EXPECT_EQ(collect_entries(s(), flip_submenu).back().label, "Flip vertical");
  s().lang = Lang::Fr;
  ASSERT_TRUE(invoke_entry(s(), flip_submenu, "Miroir horizontal"));
  EXPECT_EQ(layer("a").contours[0].nodes[2].x, 70);  // mirrored about x = 50, the box unmoved
  english();
  ASSERT_TRUE(invoke_entry(s(), flip_submenu, "Flip horizontal"));
  // Compares the whole layer, not just positions: node order and contour direction must come back
  // too.
  EXPECT_EQ(layer("a"), original);
  // Two nodes at heights 0 and 80 mirror about y = 40, so they exchange heights; the third, not
  // selected, stays at 0.
  select({{0, 0}, {0, 2}});
  ASSERT_TRUE(invoke_entry(s(), flip_submenu, "Flip vertical"));
  EXPECT_EQ(layer("a").contours[0].nodes[0].y, 80);  // the two selected nodes swap heights
  EXPECT_EQ(layer("a").contours[0].nodes[2].y, 0);
  EXPECT_EQ(layer("a").contours[0].nodes[1].y, 0);
}

// The step takes the name of the action chosen in this frame: the menu entry
// (without its ellipsis), the scenario command, the panel button; an entry
// that is only an ellipsis or nothing chosen gives "Modification" / "Edit".
TEST_F(Transforms, UndoLabelsNameTheActionChosenInTheFrame) {
  add("a", layer_of({box_contour(0, 0, 100, 100)}));
  add("b", layer_of({box_contour(0, 0, 10, 10)}));
  add("c", layer_of({box_contour(0, 0, 10, 10)}));
  open(View::Edit, "a");
  // In the edit view a label ends with the glyph's name, in the font view with the number of
  // selected glyphs.
  struct Case {
    Lang lang;
    ActionKind kind;
    const char* action;  // recorded in this frame
    const char* name;
    bool font_view;
    std::string label;
  };
  // The rows vary one thing at a time. A menu entry gives its name without the ellipsis, a script
  // gets a prefix, and the scenario row falls back on the default name like the bare ellipses.
  const Case cases[] = {
      {Lang::Fr, ActionKind::Menu, "Tracé › Mettre à l’échelle…", "Mettre à l’échelle…", false, "Mettre à l’échelle · a"},
      {Lang::En, ActionKind::Menu, "Path › Scale…", "Scale…", false, "Scale · a"},
      {Lang::Fr, ActionKind::Menu, "Tracé › Mettre à l’échelle…", "Mettre à l’échelle…", true,
       "Mettre à l’échelle · 3" + kNbsp + "glyphes"},
      {Lang::En, ActionKind::Menu, "Path › Scale…", "Scale…", true, "Scale · 3" + kNbsp + "glyphs"},
      {Lang::Fr, ActionKind::Scenario, "scénario : scale 2", "scale 2", false, "Modification · a"},
      {Lang::En, ActionKind::ScriptMenu, "Scripts › Tidy", "Tidy", false, "Script" + kNbsp + ": Tidy · a"},
      {Lang::Fr, ActionKind::Menu, "Fichier › …", "…", false, "Modification · a"},
      {Lang::En, ActionKind::Menu, "File › …", "…", true, "Edit · 3" + kNbsp + "glyphs"},
  };
  for (const Case& c : cases) {
    s().lang = c.lang;
    doc(s()).view = c.font_view ? View::Font : View::Edit;
    doc(s()).font_view.selection = {0, 1, 2};
    // Comes before the command, which looks up the last action when it records its step.
    set_last_action(c.kind, c.action, c.name);
    scale_selection(s(), 1.5);
    // Stops before back() is called on an empty history, which would be undefined.
    ASSERT_FALSE(doc(s()).undo.empty());
    EXPECT_EQ(doc(s()).undo.back().label, c.label) << c.action;
  }
  // Through the menu machinery and a panel button, in both languages.
  doc(s()).view = View::Edit;
  s().lang = Lang::Fr;
  ASSERT_TRUE(invoke_entry(s(), flip_submenu, "Miroir horizontal"));
  EXPECT_EQ(doc(s()).undo.back().label, "Miroir horizontal · a");
  english();
  // The button passes its own label, so the step can be named without going through a menu.
  panel_transform(s(), PanelTransform::RotateLeft, {}, "Rotate left");
  EXPECT_EQ(doc(s()).undo.back().label, "Rotate left · a");
  // An action chosen before this frame started names nothing.
  s().frame_started = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
  flip_selection(s(), true);
  EXPECT_EQ(doc(s()).undo.back().label, "Edit · a");
}

TEST_F(Transforms, LabelledGlyphStepsNeedTheEditedLayer) {
  add("a", layer_of({box_contour(0, 0, 100, 100)}));
  const std::size_t b = add("b", layer_of({}));
  // Unequal widths, 600 here and 321 below, keep the master's layer distinct from the extra one.
  font_->glyphs[b].edit().layers.at(font_->masters[0].id).width = 600;
  font_->glyphs[b].edit().layers["m01{300}"] = layer_of({}, 321);
  open(View::Edit, "b");
  // The edited layer is now the extra one, which b has and a lacks.
  doc(s()).selected_layer = "m01{300}";
  // Recording is refused when the glyph has no layer under the selected key: there would be no
  // earlier state to go back to.
  record_glyph_undo_labelled(s(), 0, "Déplacer");  // a has no such layer
  EXPECT_TRUE(doc(s()).undo.empty());
  record_glyph_undo_labelled(s(), b, "Déplacer");
  ASSERT_EQ(doc(s()).undo.size(), 1u);
  EXPECT_EQ(doc(s()).undo.back().label, "Déplacer \xC2\xB7 b");
  // The step must hold the selected layer's key and not the master's, or undo would restore the
  // wrong drawing. std::get throws if the step is of another kind.
  EXPECT_EQ(std::get<LayerChange>(doc(s()).undo.back().change).key, "m01{300}");
}

}  // namespace
}  // namespace quillora
