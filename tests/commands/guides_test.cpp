// Guides at the centre of the selection, through two nodes, and the Guides submenu.
#include "command_fixture.h"

namespace quillora {
namespace {

class GuideCommands : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    build();
  }
  // Kept apart from SetUp so that a test that calls fresh_font in a loop can fill the new font
  // again.
  void build() {
    add("o", layer_of({box_contour(10, 0, 590, 700), box_contour(10, 100, 21, 200)}, 600));
    add("space", layer_of({}, 500));
    font_->masters[0].x_height = 500;
  }
};

// With nothing selected a guide stands at half the advance and half the x-height.
TEST_F(GuideCommands, ALocalGuideStandsAtTheCentreOfTheSelectionOrAtHalfTheXHeight) {
  struct Case {
    std::string glyph;
    NodeSelection selection;
    Point at;
  };
  // Glyph o gives 600 / 2 = 300 and 500 / 2 = 250; space gives 500 / 2 = 250 for x. Nodes 0 and 2
  // are opposite corners of the small box: (10 + 21) / 2 = 15.5 becomes 16, and y is 150. The node
  // {9, 9} does not exist, so that case behaves as if nothing were selected.
  for (const Case& k : {Case{"o", {}, {300, 250}}, Case{"space", {}, {250, 250}}, Case{"o", {{1, 0}, {1, 2}}, {16, 150}},
                        Case{"o", {{9, 9}}, {300, 250}}}) {
    fresh_font();
    build();
    open(View::Edit, k.glyph);
    // Guides start hidden, so the check below proves that adding one shows them; otherwise the new
    // guide would be invisible.
    s().settings.show_guides = false;
    doc(s()).editor.node_selection = k.selection;
    expect_one_undoable_step([&] { add_guide(s(), false, 90); }, [&] {
      EXPECT_EQ(doc(s()).editor.guide_selection, (GuideRef{GuideKind::Glyph, 0}));
      EXPECT_TRUE(s().settings.show_guides);
    });
    ASSERT_EQ(layer(k.glyph).guides.size(), 1u);
    EXPECT_EQ(layer(k.glyph).guides[0], (Guide{k.at.x, k.at.y, 90, false})) << k.glyph;
  }
}

TEST_F(GuideCommands, AGlobalGuideGoesToTheCurrentMaster) {
  open(View::Edit, "o");
  // The position is still taken from the open glyph, (300, 250), but the guide is stored in the
  // master and selected as a master guide.
  expect_one_undoable_step([&] { add_guide(s(), true, 0); },
                           [&] { EXPECT_EQ(doc(s()).editor.guide_selection, (GuideRef{GuideKind::Master, 0})); });
  EXPECT_EQ(doc(s()).font->masters[0].guides, (std::vector<Guide>{{300, 250, 0, false}}));
  // A master belongs to the font and not to a glyph, so the undo step holds a change of the whole
  // font.
  EXPECT_TRUE(std::holds_alternative<WholeFontChange>(doc(s()).undo.back().change));
  // With no glyph open there is no advance or selection to place the guide by, so even a global
  // guide is refused.
  open(View::Edit);
  english();
  add_guide(s(), true, 0);
  EXPECT_EQ(s().status_text, "Open a glyph in the Edit view.");
}

TEST_F(GuideCommands, TheGuideThroughTwoNodesTakesTheirAngle) {
  // A guide has no direction, so angles are folded into 0 up to but not including 180: -45 becomes
  // 135, and the 180 of the next line becomes 0. The third is 18.43 rounded to a tenth.
  EXPECT_DOUBLE_EQ(guide_angle_through({100, 100}, {200, 0}), 135);
  EXPECT_DOUBLE_EQ(guide_angle_through({200, 0}, {100, 0}), 0);
  EXPECT_DOUBLE_EQ(guide_angle_through({0, 0}, {3, 1}), 18.4);
  EXPECT_DOUBLE_EQ(guide_angle_through({0, 0}, {0, 10}), 90);
  add("t", layer_of({closed_contour({{100, 100}, {200, 0}, {300, 300}})}));
  open(View::Edit, "t");
  // Nodes 0 and 1 are the points (100, 100) and (200, 0) of the first angle above, so 135 is
  // expected again, with the guide standing on the first node.
  select({{0, 0}, {0, 1}});
  expect_one_undoable_step([&] { invoke_entry(s(), guides_menu, "Par deux nœuds sélectionnés"); },
                           [&] { EXPECT_EQ(doc(s()).editor.node_selection, (NodeSelection{{0, 0}, {0, 1}})); });
  EXPECT_EQ(layer("t").guides, (std::vector<Guide>{{100, 100, 135, false}}));
  english();
  // Two ways to fail: three nodes, and two entries of which one names a contour that does not
  // exist.
  for (NodeSelection wrong : {NodeSelection{{0, 0}, {0, 1}, {0, 2}}, NodeSelection{{0, 0}, {4, 0}}}) {
    doc(s()).editor.node_selection = wrong;
    expect_no_trace([&] { add_guide_through_two_nodes(s()); });
    EXPECT_EQ(s().status_text, "Select exactly two nodes.");
  }
}

TEST_F(GuideCommands, TheSubmenuListsFiveEntriesInEachLanguage) {
  open(View::Edit, "o");
  const std::vector<std::vector<std::string>> labels{
      {"Horizontal, local", "Vertical, local", "Horizontal, global (tous les glyphes)", "Vertical, global",
       "Par deux nœuds sélectionnés"},
      {"Horizontal, local", "Vertical, local", "Horizontal, global (all glyphs)", "Vertical, global",
       "Through two selected nodes"}};
  for (Lang lang : {Lang::Fr, Lang::En}) {
    s().lang = lang;
    std::vector<std::string> got;
    for (const auto& e : collect_entries(s(), guides_menu)) got.push_back(e.label);
    // The comparison gives 0 for French and 1 for English, the order of the two lists above.
    ASSERT_EQ(got, labels[lang == Lang::En]);
    for (const std::string& label : got) EXPECT_TRUE(invoke_entry(s(), guides_menu, label)) << label;
  }
  // Each language adds two local and two global guides, so 4 of each in the end. The fifth entry
  // is invoked too but adds none, since two nodes are not selected.
  EXPECT_EQ(layer("o").guides.size(), 4u);
  EXPECT_EQ(doc(s()).font->masters[0].guides.size(), 4u);
}

}  // namespace
}  // namespace quillora
