// The Seam tool's two clicks: what each pair of picks asks to sew, the hints,
// and the Spiro tool's contour kept smooth by a seam.
#include <limits>

#include "app/edit/seam_tool.h"
#include "canvas_fixture.h"
#include "core/seam/seams.h"

namespace quillora {
namespace {

// Lays out contours whose indices and coordinates the tests below rely on: 0, 1 and 4 are open, 2
// and 3 are closed rectangles. Adding one anywhere but at the end shifts the numbers in the
// expected requests.
struct SeamToolTest : DragTest {
  void SetUp() override {
    DragTest::SetUp();
    editor.tool = Tool::Seam;
    Contour c0;  // open: (100, 100) (200, 100) (300, 100)
    c0.nodes = {{100, 100, NodeKind::Move}, {200, 100, NodeKind::Line}, {300, 100, NodeKind::Line}};
    Contour c1;  // open: (100, 300) (300, 300)
    c1.nodes = {{100, 300, NodeKind::Move}, {300, 300, NodeKind::Line}};
    Contour c4;  // open, with handles at (150, 550) and (200, 550)
    c4.nodes = {{100, 500, NodeKind::Move}, {150, 550, NodeKind::Off}, {200, 550, NodeKind::Off},
                {250, 500, NodeKind::Curve}};
    h().contours = {c0, c1, rect_contour(500, 0, 600, 100), rect_contour(500, 300, 600, 400), c4};
  }
};

// Stands in the node field for a pick on the outline itself; as the largest index it can't collide
// with a real node.
constexpr std::size_t kOutline = std::numeric_limits<std::size_t>::max();
const std::string kFirstHint = "First click a node, or the outline of a closed contour (Edge to edge).";
const std::string kSecondHint =
    "Second click: another open end (Bridge), another contour (Tangent), or another closed contour after an outline "
    "(Edge to edge).";

TEST_F(SeamToolTest, TwoClicksMakeTheRequestTheirPicksAskFor) {
  // One sequence of clicks with its outcome; an empty request means nothing may be sewn.
  struct Case {
    std::string what;
    std::vector<Point> clicks;
    std::optional<SeamRequest> request;
    std::string status;
  };
  // A tangent request names the second-picked contour first, then the first pick's contour and
  // node. Node 2 of contour 0 followed by the outline of contour 2 therefore gives {2, 0, 2}.
  const Case cases[] = {
      {"a handle first", {{150, 550}}, {}, kFirstHint},
      {"empty canvas first", {{400, 700}}, {}, kFirstHint},
      {"the outline of an open contour first", {{150, 100}}, {}, kFirstHint},
      {"the same end twice", {{300, 100}, {300, 100}}, {}, ""},
      {"two open ends", {{300, 100}, {100, 300}}, SeamBridge{0, 2, 1, 0}, ""},
      {"both ends of one contour", {{300, 100}, {100, 100}}, SeamBridge{0, 2, 0, 0}, ""},
      {"two outlines", {{550, 0}, {550, 300}}, SeamEdge{2, 3}, ""},
      {"an outline, then a node of another closed contour", {{550, 0}, {500, 300}}, SeamEdge{2, 3}, ""},
      {"an outline, then an open contour", {{550, 0}, {200, 300}}, SeamTangent{1, 2, kOutline}, ""},
      {"an end, then a closed outline", {{300, 100}, {600, 50}}, SeamTangent{2, 0, 2}, ""},
      {"an inner node, then an end", {{200, 100}, {100, 300}}, SeamTangent{1, 0, 1}, ""},
      {"an end, then its own outline", {{300, 100}, {150, 100}}, {}, kSecondHint},
      {"an outline, then a node of it", {{550, 0}, {500, 0}}, {}, kSecondHint},
      {"an end, then empty canvas", {{300, 100}, {400, 700}}, {}, kSecondHint},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    sewn.clear();
    status.clear();
    // A first pick left by a failed case would turn this case's first click into a second one.
    editor.seam_first_node.reset();
    for (Point p : k.clicks) click(p);
    if (k.request) {
      ASSERT_EQ(sewn.size(), 1u);
      EXPECT_EQ(sewn[0], *k.request);
    } else {
      EXPECT_TRUE(sewn.empty());
    }
    // Clicking the same end twice drops the pick silently, while a refused pick leaves a hint.
    EXPECT_EQ(status, k.status);
    // After a second click (and after a refused first one) the next click is a first click again.
    EXPECT_FALSE(editor.seam_first_node);
  }
  // The tool itself changes nothing: the request is the sew command's.
  EXPECT_TRUE(undo_labels.empty());
  EXPECT_EQ(touches, 0);
}

TEST_F(SeamToolTest, TheFirstPickSelectsWhatItPicked) {
  click({550, 0});
  EXPECT_EQ(editor.seam_first_node, (NodeRef{2, kOutline}));
  // An outline pick selects all four corners of its contour.
  EXPECT_EQ(editor.node_selection, (NodeSelection{{2, 0}, {2, 1}, {2, 2}, {2, 3}}));
  // Completes the pair with contour 3, so that the click after it counts as a first pick again.
  click({550, 300});
  click({250, 500});
  // Handles count in the index: the end at (250, 500) is node 3, after two of them.
  EXPECT_EQ(editor.seam_first_node, (NodeRef{4, 3}));
  EXPECT_EQ(editor.node_selection, (NodeSelection{{4, 3}}));
}

}  // namespace
}  // namespace quillora
