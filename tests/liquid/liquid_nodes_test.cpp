// Join, cut, delete, smooth and insert on the liquid selection.
#include "liquid_fixture.h"

namespace quillora {
namespace {

using Op = void (*)(AppState&, std::size_t);

// The strokes share no x value, so a list of x coordinates alone shows which nodes a stroke holds,
// where they came from and whether they were reversed.
class LiquidNodes : public LiquidFixture {
 protected:
  // Strokes: 0 = (0,0) (10,10) (20,0); 1 = (100,0) (110,0); 2 = (200,0) (210,0) (220,0).
  void SetUp() override {
    LiquidFixture::SetUp();
    refill();
  }
  void refill() {
    view().selection.clear();
    view().primary.reset();
    set_strokes({line_stroke({{0, 0, 10}, {10, 10, 10}, {20, 0, 10}}), line_stroke({{100, 0, 20}, {110, 0, 20}}),
                 line_stroke({{200, 0, 30}, {210, 0, 30}, {220, 0, 30}})});
  }
  std::vector<double> xs(std::size_t stroke) {
    std::vector<double> out;
    for (const LiquidNode& n : glyph().liquid[stroke].nodes) out.push_back(n.x);
    return out;
  }
};

TEST_F(LiquidNodes, JoinConnectsTheFirstPairOfEndsOfTwoStrokes) {
  // Starts of strokes 0 and 1: stroke 0 reversed, then stroke 1.
  view().selection = {{0, 0}, {1, 0}};
  std::size_t before = undo_count();
  join_liquid_strokes(s(), 0);
  EXPECT_EQ(undo_count(), before + 1);
  ASSERT_EQ(glyph().liquid.size(), 2u);
  // Start meets start, so 0, 10, 20 is turned round to end at 0, and 100, 110 follows. No node is
  // added or merged: 3 + 2 = 5.
  EXPECT_EQ(xs(0), (std::vector<double>{20, 10, 0, 100, 110}));
  // The last node of the joined stroke is left selected, here index 3 + 2 − 1 = 4.
  EXPECT_EQ(view().selection, (std::set<LiquidRef>{{0, 4}}));
  EXPECT_EQ(view().primary, (LiquidRef{0, 4}));
  // End of stroke 0 and end of stroke 1 (the old stroke 2): stroke 2 reversed is appended.
  refill();
  view().selection = {{0, 2}, {2, 2}};
  join_liquid_strokes(s(), 0);
  ASSERT_EQ(glyph().liquid.size(), 2u);
  EXPECT_EQ(xs(0), (std::vector<double>{0, 10, 20, 220, 210, 200}));
  // Stroke 1 took no part in the join and keeps its index, since the stroke that was absorbed
  // stood after it.
  EXPECT_EQ(xs(1), (std::vector<double>{100, 110}));
}

// Each case must leave the undo list, the strokes and the selection as they were, so an operation
// has to know that it will change something before it records a step.
TEST_F(LiquidNodes, OperationsThatFindNothingToDoLeaveNoStep) {
  struct Case {
    const char* what;
    std::set<LiquidRef> selection;
    std::optional<LiquidRef> primary;
    Op op;
  };
  const Case cases[] = {
      {"join both ends of one stroke", {{0, 0}, {0, 2}}, std::nullopt, join_liquid_strokes},
      {"join with only the primary", {}, LiquidRef{1, 0}, join_liquid_strokes},
      {"cut at ends only", {{0, 0}, {0, 2}, {1, 1}}, std::nullopt, cut_liquid_strokes},
      {"insert between non-neighbours", {{0, 0}, {0, 2}}, std::nullopt, insert_liquid_nodes},
      {"insert with one node", {}, LiquidRef{0, 1}, insert_liquid_nodes},
      {"smooth an end", {{1, 0}}, std::nullopt, smooth_liquid_nodes},
      {"delete nothing", {}, std::nullopt, delete_liquid_nodes},
      {"out-of-range pairs", {{7, 0}, {0, 9}}, std::nullopt, cut_liquid_strokes},
  };
  for (const Case& c : cases) {
    refill();
    view().selection = c.selection;
    view().primary = c.primary;
    // Taken by value; a reference to the glyph's own list would follow the edit and the comparison
    // below could not fail.
    const auto strokes_before = glyph().liquid;
    const std::size_t before = undo_count();
    c.op(s(), 0);
    EXPECT_EQ(undo_count(), before) << c.what;
    EXPECT_EQ(glyph().liquid, strokes_before) << c.what;
    // Even the pairs that name no existing node stay in the selection: they are passed over, not
    // cleaned out.
    EXPECT_EQ(view().selection, c.selection) << c.what;
  }
}

TEST_F(LiquidNodes, CutSplitsAtEveryInnerNodeInOrder) {
  // Two of the three are inner nodes. Node 2 of stroke 2 is its end and cuts nothing, so 3 strokes
  // become 3 + 2 = 5.
  view().selection = {{0, 1}, {2, 1}, {2, 2}};
  const std::size_t before = undo_count();
  cut_liquid_strokes(s(), 0);
  EXPECT_EQ(undo_count(), before + 1);
  ASSERT_EQ(glyph().liquid.size(), 5u);
  // The cut node ends one part and starts the next, so x = 10 appears in both and neither part
  // loses its segment.
  EXPECT_EQ(xs(0), (std::vector<double>{0, 10}));
  EXPECT_EQ(xs(1), (std::vector<double>{10, 20}));
  EXPECT_EQ(xs(2), (std::vector<double>{100, 110}));
  EXPECT_EQ(xs(3), (std::vector<double>{200, 210}));
  EXPECT_EQ(xs(4), (std::vector<double>{210, 220}));
  // The old pairs would now point at other nodes, as stroke 2 has become strokes 3 and 4.
  EXPECT_TRUE(view().selection.empty());
  // With only the primary set on an inner node, that node alone.
  refill();
  view().primary = LiquidRef{0, 1};
  cut_liquid_strokes(s(), 0);
  EXPECT_EQ(glyph().liquid.size(), 4u);
}

TEST_F(LiquidNodes, DeleteRemovesNodesAndEmptiedStrokes) {
  // All pairs refer to the list before the deletion. Stroke 1 loses both nodes and disappears, yet
  // {2, 0} must still hit the node at x = 200 and not be looked up in the shortened list.
  view().selection = {{1, 0}, {1, 1}, {2, 0}};
  const std::size_t before = undo_count();
  delete_liquid_nodes(s(), 0);
  EXPECT_EQ(undo_count(), before + 1);
  ASSERT_EQ(glyph().liquid.size(), 2u);
  EXPECT_EQ(xs(1), (std::vector<double>{210, 220}));  // stroke 2 moved down
  refill();
  view().primary = LiquidRef{1, 1};
  delete_liquid_nodes(s(), 0);
  EXPECT_EQ(xs(1), (std::vector<double>{100}));  // a drop remains
  EXPECT_FALSE(view().primary);
}

TEST_F(LiquidNodes, SmoothMovesHalfwayFromTheOldPositions) {
  view().primary = LiquidRef{0, 1};
  smooth_liquid_nodes(s(), 0);
  // The neighbours (0, 0) and (20, 0) have their midpoint at (10, 0), and halfway there from (10,
  // 10) is (10, 5). The radius is not smoothed.
  EXPECT_EQ(glyph().liquid[0].nodes[1], (LiquidNode{10, 5, 10}));
  EXPECT_EQ(view().primary, (LiquidRef{0, 1}));
  // Two neighbours both read the copy taken before.
  set_strokes({line_stroke({{0, 0, 1}, {10, 10, 1}, {20, 10, 1}, {30, 0, 1}})});
  const auto moves = smoothed_node_positions({{0, 1}, {0, 2}}, glyph().liquid);
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0], std::make_tuple(std::size_t(0), std::size_t(1), 10.0, 7.5));
  // Node 2 has old neighbours (10, 10) and (30, 0), midpoint (20, 5), which gives y = 7.5. Had it
  // read node 1 at its new y of 7.5, the midpoint would be 3.75 and the result 6.875.
  EXPECT_EQ(moves[1], std::make_tuple(std::size_t(0), std::size_t(2), 20.0, 7.5));
}

TEST_F(LiquidNodes, InsertAddsMidpointsBetweenSelectedNeighbours) {
  set_strokes({line_stroke({{0, 0, 20}, {100, 0, 40}}), line_stroke({{0, 0, 1}, {10, 0, 1}, {20, 0, 1}})});
  view().selection = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 2}};
  // A segment is named by its first node, and both of its ends must be selected. {0, 1} and {1, 0}
  // follow each other in the set but lie in different strokes, so they form none.
  EXPECT_EQ(selected_segments(liquid_working_list(view())), (std::vector<LiquidRef>{{0, 0}, {1, 0}, {1, 1}}));
  const std::size_t before = undo_count();
  insert_liquid_nodes(s(), 0);
  EXPECT_EQ(undo_count(), before + 1);
  // The radius is averaged like the position: (20 + 40) / 2 = 30.
  EXPECT_EQ(glyph().liquid[0].nodes[1], (LiquidNode{50, 0, 30}));
  // Two insertions in one stroke: the first must not shift the place of the second, or the
  // midpoints 5 and 15 would end up out of order.
  EXPECT_EQ(xs(1), (std::vector<double>{0, 5, 10, 15, 20}));
  EXPECT_TRUE(view().selection.empty());
}

}  // namespace
}  // namespace quillora
