// Seam requests from the selection, sewing over the matching masters, unsewing.
#include "app/commands/seams.h"
#include "app/shell/touch.h"
#include "command_fixture.h"

namespace quillora {
namespace {

// A stand-in for the seam geometry: a bridge marks its first node and adds
// the seam record.
SeamOutcome mark_bridge(Layer& l, const SeamRequest& r, uint32_t id, const SeamOptions&, double,
                        std::optional<uint8_t>& choice, Lang) {
  // Only bridge requests may be passed: std::get throws for the other kinds.
  const auto& b = std::get<SeamBridge>(r);
  // The choice is shared by reference: the first call settles it, and a later call that receives
  // it keeps the value.
  if (!choice) choice = 2;
  Seam seam;
  seam.id = id;
  l.seams.push_back(seam);
  // The node carries the id of the seam record, which is how a test can tell whether a layer was
  // sewn.
  l.contours[b.contour_a].nodes[b.node_a].set_seam(id);
  // The node returned here is the one expected to be selected after sewing.
  return std::optional<NodeRef>{NodeRef{b.contour_a, b.node_a}};
}

class SeamCommands : public CommandTest {
 protected:
  // Contours 0 and 1 are open strokes of three and two nodes, 2 and 3 are closed boxes 50 units
  // apart. The tests below refer to them by these indices.
  static Layer strokes() {
    return layer_of({open_stroke({{0, 0}, {50, 0}, {100, 0}}), open_stroke({{200, 0}, {300, 0}}),
                     box_contour(0, 100, 50, 150), box_contour(100, 100, 150, 150)});
  }
  // Glyph "a" in `masters` masters; the last one gets an extra node on contour 0.
  void sewable(std::size_t masters, bool last_differs) {
    // The numbering goes on from the existing first master, so m = 1 gives m02.
    for (std::size_t m = 1; m < masters; ++m) font_->masters.push_back(Master{"m0" + std::to_string(m + 1), "M"});
    const std::size_t g = add("a", strokes());
    // Starts at 1 because add already supplied the layer of the first master.
    for (std::size_t m = 1; m < masters; ++m) {
      Layer l = strokes();
      // A fourth node on contour 0 makes this layer differ from the others, so a seam cannot be
      // repeated on it.
      if (last_differs && m + 1 == masters) l.contours[0].nodes.push_back(Node{150, 0});
      font_->glyphs[g].edit().layers[font_->masters[m].id] = l;
    }
    open(View::Edit, "a");
    // The facing ends of the two strokes, (100, 0) and (200, 0), which ask for a bridge.
    select({{0, 2}, {1, 0}});
    english();
  }
};

TEST_F(SeamCommands, TheSelectionDecidesTheRequest) {
  Layer l = strokes();
  l.contours.push_back(closed_contour({{0, 0}, {10, 0}, {10, 10}}));
  // An off-curve node, to check that a handle is not accepted as one of the two picks.
  l.contours[4].nodes[1].kind = NodeKind::Off;
  using R = std::variant<SeamRequest, TextPair>;
  // Gives the English hint, or an empty text when a request was made. A request where a hint is
  // expected therefore fails the prefix test below.
  const auto hint = [](const R& r) { return std::holds_alternative<TextPair>(r) ? std::get<TextPair>(r).en : ""; };
  struct Case {
    NodeSelection selection;
    std::optional<SeamRequest> request;
    std::string_view hint_start;
  };
  // Two ends make a bridge, even on the same stroke. One end with an inner node or a closed
  // contour makes a tangent: the target contour comes first, then the contour and node of the end,
  // so {0, 2} with {2, 1} gives {2, 0, 2}. Nodes of two closed contours make an edge seam. Without
  // an end, the other pairs get the tangent hint.
  for (const Case& k : {Case{{{0, 0}}, {}, "Select two ends"},
                        Case{{{0, 0}, {1, 0}, {2, 0}}, {}, "Select two ends"},
                        Case{{{0, 0}, {4, 1}}, {}, "Select two ends"},
                        Case{{{0, 0}, {0, 2}}, SeamBridge{0, 0, 0, 2}, ""},
                        Case{{{0, 2}, {1, 1}}, SeamBridge{0, 2, 1, 1}, ""},
                        Case{{{0, 2}, {2, 1}}, SeamTangent{2, 0, 2}, ""},
                        Case{{{0, 1}, {1, 0}}, SeamTangent{0, 1, 0}, ""},
                        Case{{{2, 0}, {2, 1}}, {}, "For a Tangent"},
                        Case{{{0, 1}, {2, 0}}, {}, "For a Tangent"},
                        Case{{{2, 0}, {3, 2}}, SeamEdge{2, 3}, ""}}) {
    const R got = seam_request_from_selection(l, k.selection);
    if (k.request) {
      ASSERT_TRUE(std::holds_alternative<SeamRequest>(got)) << hint(got);
      EXPECT_EQ(std::get<SeamRequest>(got), *k.request);
    } else {
      EXPECT_TRUE(hint(got).starts_with(k.hint_start)) << hint(got);
    }
  }
}

TEST_F(SeamCommands, SewingRepeatsOnTheMatchingMastersAndCountsTheOthers) {
  sewable(3, true);
  // m01 and m02 have the same contours and are sewn together; m03 has the extra node and is only
  // counted as left. All of it is one undo step.
  expect_one_undoable_step([&] { EXPECT_TRUE(sew_seam(s(), SeamBridge{0, 2, 1, 0}, mark_bridge)); },
                           [&] { EXPECT_EQ(doc(s()).editor.node_selection, (NodeSelection{{0, 2}})); });
  EXPECT_EQ(s().status_text, "Bridge sewn \xC2\xB7 2" + kNbsp + "masters \xC2\xB7 1" + kNbsp +
                                 "master left (different contours)");
  EXPECT_EQ(doc(s()).undo.back().label, "Sew (Bridge)");
  const Glyph& a = *doc(s()).font->glyphs[0];
  EXPECT_EQ(a.layers.at("m02").contours[0].nodes[2].seam(), 1u);
  EXPECT_EQ(a.layers.at("m03").contours[0].nodes[2].seam(), std::nullopt);
  // Unsewing takes the seam out of every layer in one step.
  select({{0, 2}});
  expect_one_undoable_step([&] { unsew_seam(s()); });
  EXPECT_EQ(doc(s()).undo.back().label, "Unsew");
  for (const char* m : {"m01", "m02"}) {
    EXPECT_TRUE(doc(s()).font->glyphs[0]->layers.at(m).seams.empty());
    EXPECT_EQ(doc(s()).font->glyphs[0]->layers.at(m).contours[0].nodes[2].seam(), std::nullopt);
  }
  // The node is still selected but no longer belongs to a seam, so a second unsewing is refused.
  expect_no_trace([&] { unsew_seam(s()); });
  EXPECT_EQ(s().status_text, "Select a sewn node (orange dashes).");
}

TEST_F(SeamCommands, OneMasterGivesALayerStepAndAnIntermediateLayerNoLeftOver) {
  sewable(1, false);
  sew_from_selection(s(), mark_bridge);
  // With a single master the label names the glyph. When several masters were sewn, it is just
  // "Sew (Bridge)".
  EXPECT_EQ(doc(s()).undo.back().label, "Sew (Bridge) \xC2\xB7 a");
  EXPECT_EQ(s().status_text, "Bridge sewn \xC2\xB7 1" + kNbsp + "master");
  fresh_font();
  sewable(3, true);
  // m03 already has a fourth node on contour 0; with this one m02 has it too, so among the masters
  // only m01 still matches the strokes.
  edit_glyph(*doc(s()).font, 0).layers["m02"].contours[0].nodes.push_back(Node{150, 0});
  edit_glyph(*doc(s()).font, 0).layers["m01{200}"] = strokes();
  // The seam now starts from the intermediate layer, which together with m01 makes the 2 in the
  // message.
  doc(s()).selected_layer = "m01{200}";
  select({{0, 2}, {1, 0}});
  s().lang = Lang::Fr;
  sew_from_selection(s(), mark_bridge);
  // m01 repeats the seam, m02 and m03 differ, yet nothing is said of them.
  EXPECT_EQ(s().status_text, "Pont cousu \xC2\xB7 2" + kNbsp + "masters");
}

TEST_F(SeamCommands, TheEngineSewsABridgeOnEveryMatchingMaster) {
  sewable(2, false);
  NodeRef at;
  // No geometry function is passed, so the real one runs here.
  expect_one_undoable_step([&] { sew_from_selection(s()); },
                           [&] {
                             ASSERT_EQ(doc(s()).editor.node_selection.size(), 1u);
                             // Sewing joins contours and so changes their numbering. The node is
                             // kept to find the seam's anchor in the layers below.
                             at = *doc(s()).editor.node_selection.begin();
                           });
  EXPECT_EQ(s().status_text, "Bridge sewn \xC2\xB7 2" + kNbsp + "masters");
  for (const auto& entry : doc(s()).font->glyphs[0]->layers) {
    const Layer& l = entry.second;
    ASSERT_EQ(l.seams.size(), 1u) << entry.first;
    EXPECT_EQ(l.seams[0].id, 1u);
    EXPECT_EQ(l.seams[0].kind, SeamKind::Bridge);
    // The two strokes are one contour now, and the selected node anchors the seam.
    EXPECT_EQ(l.contours.size(), 3u);
    EXPECT_EQ(l.contours[at.contour].nodes[at.node].seam(), 1u) << entry.first;
  }
  // The next seam of the glyph takes the next id: a Spiro conversion of a box,
  // which selects nothing.
  expect_one_undoable_step([&] { EXPECT_TRUE(sew_seam(s(), SeamSpiro{1})); },
                           [&] { EXPECT_TRUE(doc(s()).editor.node_selection.empty()); });
  EXPECT_EQ(doc(s()).undo.back().label, "Convert to Spiro");
  EXPECT_EQ(doc(s()).font->glyphs[0]->layers.at("m02").seams.back().kind, SeamKind::Spiro);
  // The id is the same on the second master, so one seam can be recognised across the layers of
  // the glyph.
  EXPECT_EQ(doc(s()).font->glyphs[0]->layers.at("m02").seams.back().id, 2u);
}

TEST_F(SeamCommands, ARefusedRequestLeavesNoTrace) {
  sewable(2, false);
  struct Case {
    SeamRequest request;
    std::string status;
  };
  Layer one_point = strokes();
  // Contour 4 has a single point, too few for the Spiro case at the end of the list.
  one_point.contours.push_back(open_stroke({{400, 0}}));
  edit_glyph(*doc(s()).font, 0).layers["m01"] = one_point;
  // The cases break one condition each: the same end twice, an inner node in place of an end, a
  // node index out of range, a target equal to the end's own contour, boxes with a gap between 50
  // and 100, an open stroke as an edge, and a contour with one point.
  for (const Case& k : {Case{SeamBridge{0, 0, 0, 0}, "Bridge: the two ends must differ."},
                        Case{SeamBridge{0, 1, 1, 0}, "Bridge: choose two ends of open paths (for two closed contours, "
                                                     "use Edge to edge)."},
                        Case{SeamTangent{2, 0, SIZE_MAX}, "Tangent: choose an on-curve node."},
                        Case{SeamTangent{0, 0, 2}, "Tangent: the target must be another contour."},
                        Case{SeamEdge{2, 3}, "Edge to edge: the two contours do not touch."},
                        Case{SeamEdge{0, 2}, "Edge to edge: choose two closed contours."},
                        Case{SeamSpiro{4}, "Spiro: the contour needs at least two on-curve points and no quadratic "
                                           "segment."}}) {
    expect_no_trace([&] { EXPECT_FALSE(sew_seam(s(), k.request)); });
    EXPECT_EQ(s().status_text, k.status);
  }
  // One node does not even make a request, so the hint about the selection is shown instead of a
  // message from the geometry.
  select({{0, 0}});
  sew_from_selection(s());
  EXPECT_TRUE(s().status_text.starts_with("Select two ends of open paths"));
}

TEST_F(SeamCommands, AnEditAfterSewingSolvesALiveSeamAgain) {
  for (const bool live : {true, false}) {
    SCOPED_TRACE(live ? "live" : "not live");
    fresh_font();
    // Set anew in each round, before sewing, as the two rounds must differ in nothing else.
    s().settings.seam_live = live;
    sewable(1, false);
    ASSERT_TRUE(sew_seam(s(), SeamBridge{0, 2, 1, 0}));
    // The far end of the second stroke goes up: the bridge's neighbour turns.
    Layer& l = edit_glyph(*doc(s()).font, 0).layers.at("m01");
    // The node is looked up by its position because joining the strokes has changed the contour
    // and node indices.
    for (Contour& c : l.contours)
      for (Node& n : c.nodes)
        if (n.x == 300 && n.y == 0) n.y = 100;
    // A copy of the layer after the manual edit but before touch, so that a difference later can
    // only come from what follows.
    const Layer moved = l;
    // The glyph is marked as edited first, then touch reacts to it; the live seam is solved again
    // in this pair of calls.
    mark_glyph_edited(s(), 0);
    touch(s());
    const Layer& after = doc(s()).font->glyphs[0]->layers.at("m01");
    // The seam record remains in both rounds; the setting only decides whether the contours are
    // adjusted to the edit.
    EXPECT_EQ(after.seams.size(), 1u);
    if (live) EXPECT_NE(after.contours, moved.contours);
    else EXPECT_EQ(after.contours, moved.contours);
  }
}

}  // namespace
}  // namespace quillora
