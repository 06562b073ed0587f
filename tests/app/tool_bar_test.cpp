// The options bar in a bare toolkit frame: what a click on a display toggle
// or in the snap-targets menu writes to the settings file, and which undo
// steps the stroke end caps and the pressure field record.
#include <imgui.h>

#include "app/shell/documents.h"
#include "app/ui/canvas/tool_options.h"
#include "app_fixture.h"

namespace quillora {
namespace {

class ToolBar : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    install_document(s(), drawn_font(2), std::nullopt);
    doc(s()).view = View::Edit;
    doc(s()).editor.tabs = {"g0"};
    doc(s()).editor.active_tab = 0;
  }
  void bar() {
    frame([&] { ui::edit_tool_panel(s(), [&](const Settings&) { ++writes; }); }, ImVec2(2400, 60));
  }
  // The rectangle of the control the bar recorded with that label.
  std::optional<ui::Rect> control(const std::string& label) {
    bar();
    for (const auto& w : ui::widget_record())
      if (w.label == label && w.role != ui::WidgetRole::Label) return w.rect;
    return std::nullopt;
  }
  // Moves there, presses and releases over three frames.
  void click(ui::Rect r) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(r.centre().x, r.centre().y);
    for (bool down : {false, true, false}) {
      io.MouseDown[0] = down;
      bar();
    }
  }
  Layer& layer() { return edit_glyph(*doc(s()).font, 0).layers.at(doc(s()).font->masters[0].id); }
  void ink_an_open_stroke() {
    Contour stroke;
    stroke.closed = false;
    stroke.nodes = {{0, 0, NodeKind::Move}, {100, 0, NodeKind::Line}, {200, 50, NodeKind::Line}};
    layer().contours.push_back(stroke);
    layer().ink = Brush{};
  }
  int writes = 0;
};

TEST_F(ToolBar, ADisplayToggleWritesOnceAndTheSnapMenuAloneWritesNothing) {
  const auto metrics = control("Métriques");
  ASSERT_TRUE(metrics);
  const bool before = s().settings.show_metrics;
  click(*metrics);
  EXPECT_EQ(s().settings.show_metrics, !before);
  EXPECT_EQ(writes, 1);
  const auto chevron = control("Cibles de l’aimant");
  ASSERT_TRUE(chevron);
  click(*chevron);
  EXPECT_TRUE(control("Repères")) << "the menu is open";
  click({{5, 50}, {6, 51}});  // a click outside closes it
  EXPECT_FALSE(control("Repères"));
  EXPECT_EQ(writes, 1);
  click(*control("Remplissage"));
  EXPECT_EQ(writes, 2);
}

TEST_F(ToolBar, RoundOnRoundEndsRecordsNothingAndCutCutsAtZero) {
  ink_an_open_stroke();
  doc(s()).editor.node_selection = {{1, 0}};
  const std::size_t steps = doc(s()).undo.size();
  const auto round = control("Rond");
  ASSERT_TRUE(round);
  click(*round);
  EXPECT_EQ(doc(s()).undo.size(), steps);
  EXPECT_FALSE(layer().contours[1].nodes[0].cap());
  click(*control("Coupé"));
  EXPECT_EQ(doc(s()).undo.size(), steps + 1);
  EXPECT_EQ(layer().contours[1].nodes[0].cap(), std::optional<double>(0));
  // The cut end now shows its angle field, and clicking Cut again changes nothing.
  EXPECT_TRUE(control("Angle de la ligne de coupe"));
  click(*control("Coupé"));
  EXPECT_EQ(doc(s()).undo.size(), steps + 1);
}

TEST_F(ToolBar, ThePressureFieldRecordsNothingForAMereStart) {
  ink_an_open_stroke();
  doc(s()).editor.node_selection = {{1, 1}};
  const std::size_t steps = doc(s()).undo.size();
  const auto field = control("Pression");
  ASSERT_TRUE(field);
  // A press and release without movement starts the field: no step.
  click(*field);
  EXPECT_EQ(doc(s()).undo.size(), steps);
  bar();
  EXPECT_EQ(doc(s()).undo.size(), steps);
  EXPECT_FALSE(layer().contours[1].nodes[1].w());
}

}  // namespace
}  // namespace quillora
