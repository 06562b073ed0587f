// The settings and layer fields the scenario's editing words write, word by
// word, on a drawn font with g0 in the Edit view.
#include <functional>

#include <gtest/gtest.h>

#include "app/shell/documents.h"
#include "app/ui/frame/scenario_words.h"
#include "app_fixture.h"

namespace quillora {
namespace {

class EditWords : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    auto font = drawn_font(2);
    // g0's square, opened: its ends take caps.
    edit_glyph(*font, 0).layers.begin()->second.contours[0].closed = false;
    make_active_document(s(), font, std::nullopt);
    run_scenario_command(s(), "text a");
  }
  const Layer& layer() { return doc(s()).font->glyphs[0]->layers.at(doc(s()).current_master); }
};

TEST_F(EditWords, SwitchesAndValuesFollowTheirWords) {
  Settings& t = s().settings;
  struct Case {
    const char* line;
    std::function<bool()> holds;
  };
  const Case cases[] = {
      {"melt 2", [&] { return t.brush.melt == 1; }},
      {"melt -1", [&] { return t.brush.melt == 0; }},
      {"melt 0.25", [&] { return t.brush.melt == 0.25; }},
      {"melt x", [&] { return t.brush.melt == 0; }},
      {"seam continuity 1", [&] { return t.seam_continuity == 1; }},
      {"seam continuity 5", [&] { return t.seam_continuity == 2; }},
      {"seam continuity 0", [&] { return t.seam_continuity == 0; }},
      {"seam continuity", [&] { return t.seam_continuity == 2; }},
      {"seam edge 0 x 12", [&] { return t.seam_radius == 30; }},  // invalid index: nothing
      {"curvature comb", [&] { return t.show_comb; }},
      {"curvature comb off", [&] { return !t.show_comb; }},
      {"curvature tunni", [&] { return t.show_tunni; }},
      {"curvature harmonize handles 150", [&] { return t.harmonize_handles && t.harmonize_fidelity == 100; }},
      // The fidelity is read from the fourth word only.
      {"curvature harmonize 60", [&] { return !t.harmonize_handles && t.harmonize_fidelity == 100; }},
      {"curvature harmonize handles -3", [&] { return t.harmonize_handles && t.harmonize_fidelity == 0; }},
  };
  for (const Case& c : cases) {
    run_scenario_command(s(), c.line);
    EXPECT_TRUE(c.holds()) << c.line;
  }
}

TEST_F(EditWords, GuidesCapsAndContourSelections) {
  run_scenario_command(s(), "guide v");  // `v` is not the third word: horizontal
  run_scenario_command(s(), "guide local v");
  ASSERT_EQ(layer().guides.size(), 2u);
  EXPECT_EQ(layer().guides[0].angle, 0);
  EXPECT_EQ(layer().guides[1].angle, 90);
  run_scenario_command(s(), "guide global v");
  ASSERT_EQ(doc(s()).font->masters[0].guides.size(), 1u);
  EXPECT_EQ(doc(s()).font->masters[0].guides[0].angle, 90);

  run_scenario_command(s(), "color select 7 0 zz");  // no contour 7, not an index: skipped
  EXPECT_EQ(doc(s()).editor.node_selection.size(), 4u);
  run_scenario_command(s(), "cap cut 30");
  EXPECT_TRUE(doc(s()).editor.node_selection.empty());
  for (const Node& n : layer().contours[0].nodes) EXPECT_EQ(n.cap(), std::optional<double>(30));
  run_scenario_command(s(), "seam select 0 1");
  run_scenario_command(s(), "cap");
  EXPECT_EQ(layer().contours[0].nodes[1].cap(), std::nullopt);
  EXPECT_EQ(layer().contours[0].nodes[0].cap(), std::optional<double>(30));
}

}  // namespace
}  // namespace quillora
