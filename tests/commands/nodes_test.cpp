// Aligning, distributing, sliding and starring the selected nodes of the
// edited glyph.
#include "command_fixture.h"

namespace quillora {
namespace {

// The hint follows the count in the English message even when nodes did move.
const std::string kHintEn = " \xC2\xB7 at least two nodes are needed (three to distribute)";

class NodeCommands : public CommandTest {
 protected:
  // A glyph "a" whose one contour has line nodes at these x (y = 10·i).
  void nodes_at(const std::vector<double>& xs) {
    std::vector<std::pair<double, double>> points;
    for (std::size_t i = 0; i < xs.size(); ++i) points.push_back({xs[i], 10.0 * double(i)});
    add("a", layer_of({closed_contour(points)}));
    open(View::Edit, "a");
    // Selects all the nodes; a test that needs fewer replaces the selection afterwards.
    for (std::size_t i = 0; i < xs.size(); ++i) doc(s()).editor.node_selection.insert({0, i});
  }
  // Reads the positions back from the layer in node order, so a result can be compared with the
  // list given to nodes_at.
  std::vector<double> xs() {
    std::vector<double> out;
    for (const Node& n : layer("a").contours[0].nodes) out.push_back(n.x);
    return out;
  }
  // A closed drawing whose node 3, at (100, 100), is smooth between two curves
  // and node 0 is a corner between a line and a curve.
  void smooth_hump() {
    Contour c = closed_contour({{0, 0}, {0, 50}, {50, 100}, {100, 100}, {150, 100}, {200, 50}, {200, 0}});
    // Nodes 1, 2 and 4, 5 are the handles of two cubic curves, from node 0 to 3 and from 3 to 6.
    // Handles 2 and 4 lie level with node 3, which makes its smooth flag true of the geometry.
    for (std::size_t i : {1, 2, 4, 5}) c.nodes[i].kind = NodeKind::Off;
    c.nodes[3].kind = NodeKind::Curve;
    c.nodes[3].smooth = true;
    // Node 0 keeps its line kind, so the segment that closes the contour from node 6 is straight.
    c.nodes[6].kind = NodeKind::Curve;
    add("a", layer_of({c}));
    open(View::Edit, "a");
  }
};

TEST_F(NodeCommands, AlignmentAndDistributionRoundTheirTargets) {
  struct Case {
    std::vector<double> before;
    uint8_t mode;
    std::vector<double> after;
  };
  // Mode 1 aims at the middle of the extremes, not at the mean: (10 + 35) / 2 = 22.5, rounded to
  // 23. Mode 6 keeps the outer nodes and spaces the rest evenly: for 0 to 10 with four nodes the
  // step is 3.33, giving 3 and 7. Mode 2 goes to the largest value, 35.
  for (const Case& k : {Case{{10, 20, 35}, 1, {23, 23, 23}}, Case{{0, 7, 30}, 6, {0, 15, 30}},
                        Case{{0, 1, 2, 10}, 6, {0, 3, 7, 10}}, Case{{10, 20, 35}, 2, {35, 35, 35}}}) {
    fresh_font();
    nodes_at(k.before);
    english();
    // A copy taken before the command, since the editor's own selection could change under it.
    const NodeSelection chosen = doc(s()).editor.node_selection;
    expect_one_undoable_step([&] { align_or_distribute_nodes(s(), k.mode); }, [&] {
      EXPECT_EQ(xs(), k.after) << int(k.mode);
      EXPECT_EQ(doc(s()).editor.node_selection, chosen);  // kept after a change
    });
  }
}

TEST_F(NodeCommands, AlignmentMessageCountsTheMovedNodes) {
  nodes_at({10, 20, 35});
  english();
  // None of the three nodes stands at 23 beforehand, so all of them count as moved.
  align_or_distribute_nodes(s(), 1);
  EXPECT_EQ(s().status_text, "3" + kNbsp + "nodes moved" + kHintEn);
}

TEST_F(NodeCommands, NothingToAlignLeavesNoStepAndClearsTheSelection) {
  nodes_at({5, 5, 40});
  // Only the two nodes at 5 are selected. They are aligned already, so there is nothing to move;
  // the node at 40 must play no part.
  doc(s()).editor.node_selection = {{0, 0}, {0, 1}};
  expect_no_trace([&] { align_or_distribute_nodes(s(), 0); });
  // Unlike after a real change, the selection is dropped when nothing moved.
  EXPECT_TRUE(doc(s()).editor.node_selection.empty());
  EXPECT_EQ(s().status_text, "0" + kNbsp + "nœud déplacé \xC2\xB7 il faut au moins deux nœuds (trois pour répartir)");
  english();
  align_or_distribute_nodes(s(), 6);  // two nodes cannot be distributed
  EXPECT_EQ(s().status_text, "0" + kNbsp + "nodes moved" + kHintEn);
}

TEST_F(NodeCommands, WithoutAnActiveGlyphEachCommandSaysSo) {
  add("a", layer_of({box_contour(0, 0, 10, 10)}));
  open(View::Edit);
  english();
  align_or_distribute_nodes(s(), 0);
  EXPECT_EQ(s().status_text, "Open a glyph in the Edit view.");
  toggle_star_nodes(s());
  EXPECT_EQ(s().status_text, "No active glyph.");
  // A known text is set first to show that sliding without a glyph stays silent, where the two
  // commands above write a message.
  s().status_text = "avant";
  slide_node_command(s(), 1);
  EXPECT_EQ(s().status_text, "avant");
}

TEST_F(NodeCommands, SlidingMovesOnlySmoothNodesBetweenCurves) {
  smooth_hump();
  english();
  // Node 0 has a line on one side, so it cannot slide and the command only explains what to
  // select.
  select({{0, 0}});
  expect_no_trace([&] { slide_node_command(s(), 10); });
  EXPECT_EQ(s().status_text, "Slide: select a smooth node between two curves.");
  select({{0, 3}});
  expect_one_undoable_step([&] { slide_node_command(s(), 10); });
  EXPECT_EQ(doc(s()).undo.back().label, "Slide along the curve \xC2\xB7 a");
  // A positive amount moves the node towards its right neighbour; only the direction is checked,
  // not the exact place.
  EXPECT_GT(layer("a").contours[0].nodes[3].x, 100);
  EXPECT_EQ(s().status_text, "Node slid along its curve, drawing unchanged (Ctrl + Alt + \xE2\x86\x90 \xE2\x86\x92, "
                             "Shift: by 10).");
}

TEST_F(NodeCommands, StarNodesNeedACurveOnBothSides) {
  smooth_hump();
  english();
  // The corner has a handle on one side only, which is not enough for a star node.
  select({{0, 0}});
  expect_no_trace([&] { toggle_star_nodes(s()); });
  EXPECT_EQ(s().status_text, "Select a node between two curves (a handle on each side).");
  select({{0, 3}});
  expect_one_undoable_step([&] { toggle_star_nodes(s()); });
  EXPECT_TRUE(layer("a").contours[0].nodes[3].star);
  EXPECT_EQ(s().status_text, "1" + kNbsp + "star node toggled");
  s().lang = Lang::Fr;
  select({{0, 3}});
  // The same command switches the flag off again, and the message counts a toggle in both
  // directions.
  toggle_star_nodes(s());  // back off
  EXPECT_FALSE(layer("a").contours[0].nodes[3].star);
  EXPECT_EQ(s().status_text, "1" + kNbsp + "nœud étoile basculé");
}

}  // namespace
}  // namespace quillora
