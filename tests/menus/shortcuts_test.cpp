// The keyboard shortcuts on synthetic presses, and the Path menu's own
// per-layer operations.
#include <gtest/gtest.h>

#include <cmath>

#include "app/shell/app_state.h"
#include "app/ui/frame/shortcuts.h"
#include "app/ui/menu_bodies.h"
#include "commands/command_fixture.h"
#include "core/model/outline.h"
#include "core/outline/combine.h"

namespace quillora {
namespace {

InputEvent press(int key, bool shift = false, bool alt = false, bool repeat = false) {
  InputEvent e;
  e.kind = InputEvent::Kind::Key;
  e.pressed = true;
  e.keycode = key;
  e.repeat = repeat;
  e.modifiers.ctrl = e.modifiers.command = true;
  e.modifiers.shift = shift;
  e.modifiers.alt = alt;
  return e;
}

class ShortcutTest : public CommandTest {
 protected:
  std::vector<uint8_t> take(std::vector<InputEvent> events) { return take_shortcut_presses(s(), events); }
  // The presses go through the input hook and one frame, as the window gives them.
  void frame_with(std::vector<InputEvent> events) {
    ImGui::GetIO().DisplaySize = ImVec2(1360, 860);
    RawInput in;
    in.events = std::move(events);
    input_hook(s(), ctx, in);
    ImGui::NewFrame();
    frame_update(s(), ctx);
    ImGui::Render();
  }
};

TEST_F(ShortcutTest, EachCombinationMatchesItsOwnEntryAndNoPlainerOne) {
  open(View::Font);
  // Two documents and two masters, so that every condition holds.
  install_document(s(), drawn_font(1), std::nullopt);
  install_document(s(), drawn_font(1), std::nullopt);
  doc(s()).font->masters.push_back(doc(s()).font->masters[0]);
  doc(s()).font->masters.back().id = "m2";
  for (std::size_t i = 0; i < kShortcuts.size(); ++i) {
    const Shortcut& sc = kShortcuts[i];
    const uint8_t n = uint8_t(i + 1);
    if (n >= 30 && n <= 36) continue;  // three masters or more
    EXPECT_EQ(take({press(sc.key, sc.shift, sc.alt)}), std::vector<uint8_t>{n}) << sc.text;
  }
  const struct {
    InputEvent e;
    uint8_t expected;
  } lenient[] = {
      {press('d', true, true), 10},          // Ctrl+Alt+Shift+D duplicates contours
      {press('o', true, true), 3},           // Ctrl+Alt+Shift+O removes overlaps
      {press('Z', true), 1},                 // a capital from a layout still reads as z
      {press((1 << 30) | 90, false), 29},    // the numeric pad's 2
  };
  for (const auto& c : lenient) EXPECT_EQ(take({c.e}), std::vector<uint8_t>{c.expected});
  // Without Ctrl nothing matches, and the press stays for ImGui.
  std::vector<InputEvent> plain = {press('z')};
  plain[0].modifiers.ctrl = false;
  EXPECT_TRUE(take_shortcut_presses(s(), plain).empty());
  EXPECT_EQ(plain.size(), 1u);
  // Ctrl+3 with two masters is left alone.
  EXPECT_TRUE(take({press('3')}).empty());
}

TEST_F(ShortcutTest, ShiftFormsNeverAlsoRunThePlainForm) {
  open(View::Font);
  EXPECT_EQ(take({press('z', true)}), std::vector<uint8_t>{1});
  EXPECT_EQ(take({press('s', true)}), std::vector<uint8_t>{12});
  EXPECT_EQ(take({press('d', true)}), std::vector<uint8_t>{24});
  // Shift+Z and a plain Z in one frame: #2 is not tested once #1 matched; the plain press stays.
  std::vector<InputEvent> both = {press('z', true), press('z')};
  EXPECT_EQ(take_shortcut_presses(s(), both), std::vector<uint8_t>{1});
  EXPECT_EQ(both.size(), 1u);
}

TEST_F(ShortcutTest, RepeatsOfCtrlZUndoOneStepEach) {
  add("a", layer_of({box_contour(0, 0, 100, 100)}));
  open(View::Edit, "a");
  for (int i = 0; i < 4; ++i) set_backgrounds(s(), uint8_t(2 * (i % 2)));  // four steps: copy, clear, copy, clear
  ASSERT_EQ(doc(s()).undo.size(), 4u);
  frame_with({press('z'), press('z', false, false, true), press('z', false, false, true)});
  EXPECT_EQ(doc(s()).undo.size(), 1u);
  EXPECT_EQ(doc(s()).redo.size(), 3u);
}

TEST_F(ShortcutTest, AMatchedPressNeverReachesAFocusedTextField) {
  std::vector<InputEvent> events = {press('z'), InputEvent{InputEvent::Kind::Text}};
  events[1].text = "x";
  open(View::Font);
  events[0].key = 29;  // Z's key code
  const auto taken = take_shortcut_presses(s(), events);
  EXPECT_EQ(taken, std::vector<uint8_t>{2});
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, InputEvent::Kind::Text);
  EXPECT_EQ(events[0].text, "x");
}

TEST_F(ShortcutTest, CtrlDWaitsForTheBoardAndDocumentsCycleRound) {
  add("a", layer_of({box_contour(0, 0, 100, 100)}));
  open(View::Board);
  EXPECT_TRUE(take({press('d')}).empty());
  doc(s()).view = View::Font;
  EXPECT_EQ(take({press('d')}), std::vector<uint8_t>{25});
  // One document: the brackets do nothing.
  EXPECT_TRUE(take({press(']', true)}).empty());
  install_document(s(), drawn_font(1, "Deux"), std::nullopt);
  install_document(s(), drawn_font(1, "Trois"), std::nullopt);
  ASSERT_EQ(s().documents.size(), 3u);
  ASSERT_EQ(s().active, 2u);
  run_shortcuts(s(), {16});
  EXPECT_EQ(s().active, 0u);
  run_shortcuts(s(), {17});
  EXPECT_EQ(s().active, 2u);
}

TEST_F(ShortcutTest, CtrlShiftOMergesTheSquaresAndCtrlZBringsThemBack) {
  add("a", layer_of({box_contour(0, 0, 100, 100), box_contour(50, 50, 150, 150)}));
  open(View::Edit, "a");
  frame_with({press('o', true)});
  EXPECT_EQ(layer("a").contours.size(), 1u);
  frame_with({press('z')});
  EXPECT_EQ(layer("a").contours.size(), 2u);
  // Ctrl+; toggles the guides and saves at once.
  const bool guides = s().settings.show_guides;
  frame_with({press(';')});
  EXPECT_EQ(load_settings(false).show_guides, !guides);
}

TEST_F(ShortcutTest, ChosenContoursAreSubtractedIntersectedAndXoredByArea) {
  const struct {
    uint8_t op;
    double area;
  } cases[] = {{1, 10000 - 2500}, {2, 2500}, {3, 10000 + 10000 - 2 * 2500}};
  for (const auto& c : cases) {
    fresh_font();
    add("a", layer_of({box_contour(0, 0, 100, 100), box_contour(50, 50, 150, 150)}));
    open(View::Edit, "a");
    select({{1, 0}});
    combine_chosen_contours(s(), c.op);
    double area = 0;
    for (const Contour& k : layer("a").contours) area += contour_area(k);
    EXPECT_NEAR(std::fabs(area), c.area, 1e-6) << int(c.op);
    EXPECT_EQ(doc(s()).undo.size(), 1u);
  }
  // Every closed contour chosen: nothing on the other side, no step taken.
  fresh_font();
  add("a", layer_of({box_contour(0, 0, 100, 100), box_contour(50, 50, 150, 150)}));
  open(View::Edit, "a");
  select({{0, 0}, {1, 0}});
  expect_no_trace([&] { combine_chosen_contours(s(), 1); });
  EXPECT_EQ(s().status_text, "Rien à combiner\u00a0: il faut des contours fermés des deux côtés.");
}

TEST_F(ShortcutTest, TheSelectedNodeComesFirstWithTheOutlineUnchanged) {
  Contour c;
  c.closed = true;
  c.nodes = {Node{0, 0, NodeKind::Line}, Node{0, 50, NodeKind::Off}, Node{50, 100, NodeKind::Off},
             Node{100, 100, NodeKind::Curve}, Node{100, 0, NodeKind::Line}};
  Layer l = layer_of({c});
  make_node_first(l, 0, 3);
  const std::vector<Node> expected = {c.nodes[3], c.nodes[4], c.nodes[0], c.nodes[1], c.nodes[2]};
  EXPECT_EQ(l.contours[0].nodes, expected);
  // A handle, or an open contour, is left as it is.
  Layer handle = layer_of({c});
  make_node_first(handle, 0, 1);
  EXPECT_EQ(handle.contours[0].nodes, c.nodes);
  c.closed = false;
  Layer open_path = layer_of({c});
  make_node_first(open_path, 0, 3);
  EXPECT_EQ(open_path.contours[0].nodes, c.nodes);
}

TEST_F(ShortcutTest, RoundingTakesNodesAnchorsAndWidthHalvesAwayFromZero) {
  Layer l = layer_of({closed_contour({{10.5, -10.5}, {3.49, 7.5}})}, 499.5);
  l.anchors.push_back(Anchor{"top", 0.4, 700.6});
  round_coordinates(l);
  EXPECT_EQ(l.contours[0].nodes[0].x, 11);
  EXPECT_EQ(l.contours[0].nodes[0].y, -11);
  EXPECT_EQ(l.contours[0].nodes[1].x, 3);
  EXPECT_EQ(l.contours[0].nodes[1].y, 8);
  EXPECT_EQ(l.width, 500);
  EXPECT_EQ(l.anchors[0].x, 0);
  EXPECT_EQ(l.anchors[0].y, 701);
}

// Side by side, the input hook turns Tab into a move of the active cell and
// takes the press away; with a text field focused it leaves Tab alone.
TEST_F(ShortcutTest, TabStepsTheActiveCellOfTheSideBySideLine) {
  for (const char* name : {"a", "b", "c"}) add(name, layer_of({}));
  open(View::Edit);
  open_glyph_tab(doc(s()).editor, {"a", "b", "c"});
  doc(s()).editor.side_by_side = true;
  struct Case { bool shift; bool field; std::size_t from, to; };
  for (const Case c : {Case{false, false, 0, 1}, Case{false, false, 2, 0}, Case{true, false, 0, 2},
                       Case{false, true, 1, 1}}) {
    doc(s()).editor.active_tab = c.from;
    s().keyboard_focus = c.field;
    RawInput in;
    in.events = {press('\t', c.shift)};
    in.events[0].key = 43;  // the Tab key's code
    in.events[0].modifiers.ctrl = in.events[0].modifiers.command = false;
    input_hook(s(), ctx, in);
    EXPECT_EQ(doc(s()).editor.active_tab, c.to) << c.from << " shift " << c.shift << " field " << c.field;
    EXPECT_EQ(in.events.size(), c.field ? 1u : 0u);
  }
}

// A contact's force reaches the canvas only from a device that senses force.
TEST_F(ShortcutTest, TouchForceReachesTheCanvasEvents) {
  open(View::Edit);
  RawInput in;
  InputEvent sensed{.kind = InputEvent::Kind::Touch};
  sensed.touch_phase = 1;
  sensed.force = 0.4f;
  InputEvent unsensed = sensed;
  unsensed.touch_phase = 2;
  unsensed.force = -1;
  in.events = {sensed, unsensed};
  input_hook(s(), ctx, in);
  ASSERT_EQ(s().frame_touches.size(), 2u);
  EXPECT_EQ(s().frame_touches[0].phase, CanvasEvent::Phase::Move);
  EXPECT_FLOAT_EQ(s().frame_touches[0].force.value_or(0), 0.4f);
  EXPECT_EQ(s().frame_touches[1].phase, CanvasEvent::Phase::End);
  EXPECT_FALSE(s().frame_touches[1].force);
}

}  // namespace
}  // namespace quillora
