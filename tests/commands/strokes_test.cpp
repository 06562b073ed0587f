// Joining, opening and reconnecting strokes, and stroke-end caps.
#include "command_fixture.h"

namespace quillora {
namespace {

class StrokeCommands : public CommandTest {};

// The first stroke ends at x = 100 and the second starts at 103 or 105: the gap of 3 is joined,
// the gap of 5 is not.
TEST_F(StrokeCommands, TouchingEndsJoinWithinFourUnits) {
  struct Case {
    double gap;
    std::size_t contours_after;
    std::string message;
  };
  for (const Case& k : {Case{3, 1, "1" + kNbsp + "stroke join"}, Case{5, 2, "No end touches another end."}}) {
    // Each case needs its own glyph a, free of the join made by the previous case.
    fresh_font();
    add("a", layer_of({open_stroke({{0, 0}, {100, 0}}), open_stroke({{100 + k.gap, 0}, {200, 0}})}));
    open(View::Edit, "a");
    english();
    // Raised by hand so that both outcomes, a join and a refusal, can be seen to lower it again.
    doc(s()).editor.ends_touch_hint = true;
    if (k.contours_after == 1) expect_one_undoable_step([&] { join_touching_strokes(s()); });
    else expect_no_trace([&] { join_touching_strokes(s()); });
    EXPECT_EQ(layer("a").contours.size(), k.contours_after) << k.gap;
    EXPECT_EQ(s().status_text, k.message);
    EXPECT_FALSE(doc(s()).editor.ends_touch_hint);
  }
}

TEST_F(StrokeCommands, JoiningSelectedEndsFallsBackOnTouchingEnds) {
  add("a", layer_of({open_stroke({{0, 0}, {50, 0}, {100, 0}}), open_stroke({{300, 0}, {400, 0}}),
                     open_stroke({{402, 0}, {450, 50}})}));
  open(View::Edit, "a");
  english();
  // The last node of the first stroke and the first node of the second. Ends picked by hand are
  // joined across a gap of 200, far beyond the touching distance.
  select({{0, 2}, {1, 0}});
  expect_one_undoable_step([&] { join_selected_ends(s()); });
  EXPECT_EQ(s().status_text, "Ends joined by a straight segment.");
  EXPECT_EQ(layer("a").contours.size(), 2u);
  // An inner node cannot be joined: the touching ends are joined instead, in one step.
  const std::size_t steps = doc(s()).undo.size();
  // After the join the first contour runs through x = 0, 50, 100, 300 and 400, so nodes 1 and 3
  // are both inner nodes. The ends at 400 and 402 are what remains to be joined.
  select({{0, 1}, {0, 3}});
  join_selected_ends(s());
  // Falling back must not record a step for the refused attempt as well as one for the join.
  EXPECT_EQ(doc(s()).undo.size(), steps + 1);
  EXPECT_EQ(layer("a").contours.size(), 1u);
  EXPECT_EQ(s().status_text, "1" + kNbsp + "stroke join");
}

TEST_F(StrokeCommands, OpeningAndReconnectingCorners) {
  add("a", layer_of({box_contour(0, 0, 100, 100)}));
  open(View::Edit, "a");
  english();
  // With no node selected the command still reports its count of zero, plural in English and
  // singular in French, without recording a step.
  expect_no_trace([&] { invoke_entry(s(), stroke_commands, "Open the selected corners"); });
  EXPECT_EQ(s().status_text, "0" + kNbsp + "corners opened");
  s().lang = Lang::Fr;
  invoke_entry(s(), stroke_commands, "Ouvrir les coins sélectionnés");
  EXPECT_EQ(s().status_text, "0" + kNbsp + "coin ouvert");
  english();
  // This entry opens at exactly one node, so two selected nodes get an explanation and no change.
  select({{0, 0}, {0, 2}});
  expect_no_trace([&] { invoke_entry(s(), stroke_commands, "Open the contour at the selected node"); });
  EXPECT_EQ(s().status_text, "Select a single node: the contour opens there.");
  select({{0, 2}});
  expect_one_undoable_step([&] { invoke_entry(s(), stroke_commands, "Open the selected corners"); });
  EXPECT_EQ(s().status_text, "1" + kNbsp + "corner opened");
  // The corner's single node becomes two, taking the box from 4 nodes to 5; they now sit at
  // indices 2 and 3.
  EXPECT_EQ(layer("a").contours[0].nodes.size(), 5u);
  // The two new nodes of the opened corner close back into one.
  select({{0, 2}, {0, 3}});
  expect_one_undoable_step([&] { invoke_entry(s(), stroke_commands, "Reconnect the two selected nodes"); });
  EXPECT_EQ(s().status_text, "Nodes reconnected into a corner.");
  EXPECT_EQ(layer("a").contours[0].nodes.size(), 4u);
  // Opposite corners of the box are not neighbours, so the command refuses and the contour stays
  // as it is.
  select({{0, 0}, {0, 2}});
  expect_no_trace([&] { invoke_entry(s(), stroke_commands, "Reconnect the two selected nodes"); });
  EXPECT_EQ(s().status_text, "The two nodes must be neighbours on one contour, with tangents that cross.");
}

TEST_F(StrokeCommands, TheSubmenuShowsItsShortcutsAndTooltipsInBothLanguages) {
  add("a", layer_of({open_stroke({{0, 0}, {100, 0}})}));
  open(View::Edit, "a");
  for (Lang lang : {Lang::Fr, Lang::En}) {
    s().lang = lang;
    const auto entries = collect_entries(s(), stroke_commands);
    ASSERT_EQ(entries.size(), 5u);
    // The first two entries show the same shortcut, since both join ends: one the selected pair,
    // the other those that touch.
    EXPECT_EQ(entries[0].shortcut, "Ctrl+J");
    EXPECT_EQ(entries[1].shortcut, "Ctrl+J");
    EXPECT_EQ(entries[2].shortcut, "");
    for (const auto& e : entries) {
      // Cleared before each entry, so that a text found afterwards must come from this entry and
      // not from the one before.
      s().status_text.clear();
      // Selected again each time, because an earlier entry may have changed the selection.
      select({{0, 0}});
      EXPECT_TRUE(invoke_entry(s(), stroke_commands, e.label)) << e.label;
      EXPECT_FALSE(s().status_text.empty()) << e.label;
    }
  }
  EXPECT_EQ(collect_entries(s(), stroke_commands)[4].label, "Reconnect the two selected nodes");
}

TEST_F(StrokeCommands, CapsAreSetOnOpenContoursOnly) {
  add("a", layer_of({open_stroke({{0, 0}, {50, 0}, {100, 0}}), box_contour(0, 100, 50, 150)}));
  open(View::Edit, "a");
  // Both ends of the open stroke, then two entries to be ignored: a node of the closed box and a
  // contour index that does not exist.
  select({{0, 0}, {0, 2}, {1, 0}, {7, 0}});
  // The selection is empty once the caps are set, which is why the removal further down has to
  // select its node again.
  expect_one_undoable_step([&] { set_stroke_cap(s(), true, 90); },
                           [&] { EXPECT_TRUE(doc(s()).editor.node_selection.empty()); });
  EXPECT_EQ(layer("a").contours[0].nodes[0].cap(), 90.0);
  EXPECT_EQ(layer("a").contours[0].nodes[2].cap(), 90.0);
  EXPECT_EQ(layer("a").contours[0].nodes[1].cap(), std::nullopt);
  EXPECT_EQ(layer("a").contours[1].nodes[0].cap(), std::nullopt);
  select({{0, 0}});
  // False takes the cap away altogether: the node goes back to having none, which is not the same
  // as a cap at angle 0.
  set_stroke_cap(s(), false, 0);
  EXPECT_EQ(layer("a").contours[0].nodes[0].cap(), std::nullopt);
}

}  // namespace
}  // namespace quillora
