// The dock's tab table, the clamp of the stored tabs, the memory of each view,
// the split of the column, the scenario words and the report line.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "app/app_fixture.h"
#include "app/shell/documents.h"
#include "app/ui/frame/scenario_words.h"
#include "app/ui/dock/dock_frame.h"
#include "app/ui/dock/dock_tabs.h"

namespace quillora {
namespace {

using ui::DockPanel;

// Reads the tab table directly, without drawing, in the order in which the tabs are listed.
std::vector<std::string> labels(View view, bool liquid, DockPanel panel, bool english) {
  std::vector<std::string> out;
  for (const ui::DockTab& t : ui::dock_tabs(view, liquid, panel)) out.emplace_back(t.label.in(lang_of(english)));
  return out;
}

// One row of the expected table. The slot is the index under which the state stores the view's
// chosen tabs, in dock_top_tab and dock_bottom_tab alike.
struct ViewTabs {
  View view;
  bool liquid;
  std::size_t slot;
  std::vector<std::string> top_fr, top_en, bottom_fr, bottom_en;
};

TEST(DockTabs, EveryViewListsItsTabsInBothLanguages) {
  // Edit has two rows with the same slot: the Liquid tool changes the upper list but not the place
  // where the choice is stored. Slot 7 belongs to no view of this table, and Board uses 8.
  const std::vector<ViewTabs> table = {
      {View::Font, false, 0, {"Glyphe", "Infos de fonte"}, {"Glyph", "Font info"}, {"Catégories", "Masters"}, {"Categories", "Masters"}},
      {View::Edit, false, 1, {"Propriétés", "Glyphe", "Masters"}, {"Properties", "Glyph", "Masters"}, {"Calques", "Historique"}, {"Layers", "History"}},
      {View::Edit, true, 1, {"Résultat", "Glyphes", "Masters"}, {"Result", "Glyphs", "Masters"}, {"Calques", "Historique"}, {"Layers", "History"}},
      {View::Preview, false, 2, {"Texte", "Axes et features"}, {"Text", "Axes and features"}, {"Compilation"}, {"Build"}},
      {View::Cross, false, 3, {"Croisement"}, {"Crossing"}, {"Masters"}, {"Masters"}},
      {View::Collisions, false, 4, {"Paire", "Langues"}, {"Pair", "Languages"}, {"Features", "Journal"}, {"Features", "Log"}},
      {View::Lab, false, 5, {"Résultat", "Glyphes"}, {"Result", "Glyphs"}, {"Masters"}, {"Masters"}},
      {View::Poster, false, 6, {"Élément", "Page"}, {"Element", "Page"}, {"Calques", "Export"}, {"Layers", "Export"}},
      {View::Board, false, 8, {"Objet", "Planche"}, {"Object", "Board"}, {"Objets", "Export"}, {"Objects", "Export"}},
  };
  for (const ViewTabs& v : table) {
    SCOPED_TRACE(view_report_name(v.view, Lang::En) + std::string(v.liquid ? " liquid" : ""));
    EXPECT_EQ(dock_slot(v.view), v.slot);
    EXPECT_EQ(labels(v.view, v.liquid, DockPanel::Top, false), v.top_fr);
    EXPECT_EQ(labels(v.view, v.liquid, DockPanel::Top, true), v.top_en);
    EXPECT_EQ(labels(v.view, v.liquid, DockPanel::Bottom, false), v.bottom_fr);
    EXPECT_EQ(labels(v.view, v.liquid, DockPanel::Bottom, true), v.bottom_en);
    // A null body would leave a tab that can be chosen but has nothing to draw.
    for (DockPanel panel : {DockPanel::Top, DockPanel::Bottom})
      for (const ui::DockTab& t : ui::dock_tabs(v.view, v.liquid, panel)) EXPECT_NE(t.body, nullptr);
  }
}

TEST(DockTabs, FramesOfTheBodies) {
  EXPECT_EQ(ui::dock_tabs(View::Cross, false, DockPanel::Top)[0].frame, ui::DockFrame::Crossing);
  EXPECT_EQ(ui::dock_tabs(View::Board, false, DockPanel::Bottom)[1].frame, ui::DockFrame::Board);
  EXPECT_EQ(ui::dock_tabs(View::Lab, false, DockPanel::Top)[0].frame, ui::DockFrame::Standard);
  const ui::DockMargins board = ui::dock_frame_margins(ui::DockFrame::Board);
  EXPECT_EQ(std::tuple(board.left, board.right, board.top, board.bottom), std::tuple(14.f, 14.f, 0.f, 12.f));
  const ui::DockMargins crossing = ui::dock_frame_margins(ui::DockFrame::Crossing);
  EXPECT_EQ(std::tuple(crossing.left, crossing.right, crossing.top, crossing.bottom), std::tuple(10.f, 10.f, 8.f, 8.f));
}

// In these cases the maximum is the column height less 120, but at least 90: 300 gives 180, 1000
// gives 880, and 150 gives 30, raised to 90. Edit's default is half of that maximum, 440 of 880,
// again never under 90. Crossing starts at the minimum even where there is room for more.
TEST(DockSplit, LowerPanelHeightAndRange) {
  struct Case {
    float height;
    View view;
    float default_height, max_height;
  };
  for (const Case& c : {Case{300, View::Cross, 90, 180}, Case{100, View::Cross, 90, 90}, Case{100, View::Edit, 90, 90},
                        Case{1000, View::Edit, 440, 880}, Case{1000, View::Preview, 300, 880},
                        Case{300, View::Edit, 90, 180}, Case{150, View::Board, 90, 90}}) {
    SCOPED_TRACE(c.height);
    const DockSplit split = dock_split(c.height, c.view);
    EXPECT_FLOAT_EQ(split.default_height, c.default_height);
    EXPECT_FLOAT_EQ(split.min_height, 90);
    EXPECT_FLOAT_EQ(split.max_height, c.max_height);
  }
  const DockSplit split = dock_split(300, View::Cross);
  EXPECT_FLOAT_EQ(dock_bottom_height(split, -1), 90);   // nothing dragged yet
  EXPECT_FLOAT_EQ(dock_bottom_height(split, 500), 180);  // a stored height past the range
  EXPECT_FLOAT_EQ(dock_bottom_height(split, 120), 120);
}

// Draws the dock column alone, in a frame of 284 by 800, on a document with a small drawn font.
// Tests change the state, call dock(), and then read the record of the widgets drawn in that
// frame.
class Dock : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    make_active_document(s(), drawn_font(3), std::nullopt);
    s().show_welcome = false;
  }
  void dock() { frame([&] { ui::dock_column(s()); }, ImVec2(284, 800)); }
  // The first frame records where the tab is, the second has the button down and the third has it
  // up, because ImGui sees a click as a change between frames. The pointer stays on the tab
  // afterwards.
  void click(const std::string& label) {
    dock();
    const ImVec2 p = widget_centre(label, ui::WidgetRole::Tab);
    ImGui::GetIO().MousePos = p;
    ImGui::GetIO().MouseDown[0] = true;
    dock();
    ImGui::GetIO().MouseDown[0] = false;
    dock();
  }
  // Reads the last frame drawn, so dock() has to come first. A tab that was not drawn gives
  // nullopt, and comparing with true then fails just as for an unselected one. With a label
  // present in both panels, the first one recorded is returned.
  std::optional<bool> tab_selected(const std::string& label) {
    for (const auto& w : ui::widget_record())
      if (w.role == ui::WidgetRole::Tab && w.label == label) return w.selected;
    return std::nullopt;
  }
};

TEST_F(Dock, EveryViewStartsOnItsFirstTabsAndRecordsThemAsTabs) {
  // Crossing is not in this list; its tabs are covered by the table tests above.
  for (View v : {View::Font, View::Edit, View::Preview, View::Collisions, View::Lab, View::Poster, View::Board}) {
    doc(s()).view = v;
    dock();
    SCOPED_TRACE(view_report_name(v, Lang::En));
    // The fixture starts in French, so the recorded labels are the French ones.
    EXPECT_EQ(tab_selected(std::string(ui::dock_tabs(s(), DockPanel::Top)[0].label.fr)), true);
    EXPECT_EQ(tab_selected(std::string(ui::dock_tabs(s(), DockPanel::Bottom)[0].label.fr)), true);
  }
  // The Poster view's Page tab draws the page's rows.
  doc(s()).view = View::Poster;
  s().dock_top_tab[dock_slot(View::Poster)] = 1;
  dock();
  EXPECT_TRUE(widget_drawn("Canon de Van de Graaf"));
  EXPECT_FALSE(widget_drawn("Cet onglet n'est pas encore disponible."));
}

TEST_F(Dock, AStoredIndexPastTheLastTabShowsTheLastOneAndStaysLowered) {
  doc(s()).view = View::Font;
  // Both lists of the Font view have two tabs, so 9 comes down to 1. The lowered value is written
  // back to the state, not only used for drawing.
  s().dock_top_tab[0] = 9;
  s().dock_bottom_tab[0] = 9;
  dock();
  EXPECT_EQ(s().dock_top_tab[0], 1u);
  EXPECT_EQ(s().dock_bottom_tab[0], 1u);
  EXPECT_EQ(tab_selected("Infos de fonte"), true);
  EXPECT_EQ(tab_selected("Masters"), true);
  EXPECT_TRUE(widget_drawn("Infos de fonte…"));  // the Masters tab's footer
  // The Edit view's lists change under a kept index: the index stays.
  doc(s()).view = View::Edit;
  // Index 2 is Masters in both upper lists of the Edit view, so changing the tool swaps the tabs
  // before it while the same one stays selected.
  s().dock_top_tab[1] = 2;
  doc(s()).editor.tool = Tool::Liquid;
  dock();
  EXPECT_EQ(tab_selected("Masters"), true);
  EXPECT_TRUE(widget_drawn("Résultat"));
  doc(s()).editor.board_drawing = true;  // a board drawing keeps the glyph tabs
  dock();
  EXPECT_TRUE(widget_drawn("Propriétés"));
  EXPECT_EQ(s().dock_top_tab[1], 2u);
}

TEST_F(Dock, EachViewKeepsItsTabsAndTheBoardUsesTheNinthSlot) {
  doc(s()).view = View::Edit;
  click("Historique");
  // The click lands in slot 1, the Edit view's; Font, drawn next for the first time, still shows
  // its own first tab.
  EXPECT_EQ(s().dock_bottom_tab[1], 1u);
  EXPECT_TRUE(widget_drawn("Ouverture"));  // the history's first row
  doc(s()).view = View::Font;
  dock();
  EXPECT_EQ(tab_selected("Catégories"), true);
  doc(s()).view = View::Board;
  click("Planche");
  click("Export");
  EXPECT_EQ(s().dock_top_tab[8], 1u);
  EXPECT_EQ(s().dock_bottom_tab[8], 1u);
  doc(s()).view = View::Edit;
  dock();
  EXPECT_EQ(tab_selected("Historique"), true);
  // Slot 7 is still at zero, so the Board view's choices went to slot 8 and nowhere else.
  EXPECT_EQ(s().dock_top_tab[7], 0u);
  EXPECT_EQ(s().dock_bottom_tab[7], 0u);
}

TEST_F(Dock, ScenarioWordsChooseTheCurrentViewsTabs) {
  doc(s()).view = View::Edit;
  // The number counts from zero: 2 is the third tab, Masters. Without the word "bottom" the
  // command is for the upper panel.
  run_scenario_command(s(), "dock 2");
  run_scenario_command(s(), "dock bottom 1");
  EXPECT_EQ(s().dock_top_tab[1], 2u);
  EXPECT_EQ(s().dock_bottom_tab[1], 1u);
  dock();
  EXPECT_EQ(ui::dock_report_line(s()), "dock 1 haut 2 « Masters » · bas 1 « Historique »");
  s().lang = Lang::En;
  EXPECT_EQ(ui::dock_report_line(s()), "dock 1 top 2 \u201CMasters\u201D · bottom 1 \u201CHistory\u201D");
  // Both panels were on other tabs, 2 above and 1 below, so the zeros checked next come from these
  // two commands. A bare "dock" resets the upper panel only.
  run_scenario_command(s(), "dock bottom deux");  // unreadable: the first tab
  run_scenario_command(s(), "dock");
  EXPECT_EQ(s().dock_top_tab[1], 0u);
  EXPECT_EQ(s().dock_bottom_tab[1], 0u);
  doc(s()).view = View::Board;
  // 7 is a tab index here, not a slot. Board has two upper tabs, so after a frame slot 8 holds 1,
  // and slot 7 is untouched.
  run_scenario_command(s(), "dock 7");
  dock();
  EXPECT_EQ(s().dock_top_tab[8], 1u);  // lowered to the last tab
  EXPECT_EQ(s().dock_top_tab[7], 0u);
}

TEST_F(Dock, TheLowerPanelsHeightIsKeptPerView) {
  doc(s()).view = View::Edit;
  dock();
  // "Calques" is the first lower tab of the Edit view, so the top of its rectangle follows the
  // height of the lower panel. The result is -1 when the tab was not drawn, as in the Font view.
  auto lower_strip_top = [&] {
    for (const auto& w : ui::widget_record())
      if (w.role == ui::WidgetRole::Tab && w.label == "Calques") return w.rect.min.y;
    return -1.0f;
  };
  const float before = lower_strip_top();
  // Drag the grip above the lower strip 100 points up.
  ImVec2 p(140, before - 2);
  ImGui::GetIO().MousePos = p;
  ImGui::GetIO().MouseDown[0] = true;
  dock();
  // Four moves of 25 make up the 100 points, with a frame after each so that the drag follows the
  // pointer as it would by hand.
  for (int i = 0; i < 4; ++i) {
    p.y -= 25;
    ImGui::GetIO().MousePos = p;
    dock();
  }
  ImGui::GetIO().MouseDown[0] = false;
  dock();
  const float moved = lower_strip_top();
  EXPECT_NEAR(moved, before - 100, 1);
  // Drawing the Font view in between would replace the dragged height if the views shared a single
  // value.
  doc(s()).view = View::Font;
  dock();
  doc(s()).view = View::Edit;
  dock();
  EXPECT_NEAR(lower_strip_top(), moved, 0.5);
}

// The tabs the pointer and the keyboard are not on are painted without being
// items: recorded as the tab under the pointer is (its rectangle, identity and
// choice), painted again unchanged while nothing moves, left out of a record
// nobody reads whole; a click still switches the tab.
TEST_F(Dock, TabsThatAreNotItemsAreRecordedAndPaintedAsTheyWere) {
  doc(s()).view = View::Font;
  // Copies the records, because each frame drawn later makes a new record.
  auto tabs = [&] {
    std::vector<ui::RecordedWidget> out;
    for (const auto& w : ui::widget_record())
      if (w.role == ui::WidgetRole::Tab) out.push_back(w);
    return out;
  };
  // The pointer is put outside the window so that no tab is hovered, and a first frame is drawn
  // before the one taken as reference.
  ImGui::GetIO().MousePos = ImVec2(-100, -100);
  dock();
  dock();
  const auto painted = tabs();
  const auto painted_vertices = frame_vertices();
  // The Font view has two upper and two lower tabs.
  ASSERT_EQ(painted.size(), 4u);
  dock();
  EXPECT_TRUE(same_vertices(frame_vertices(), painted_vertices));
  // Each tab in turn becomes the one under the pointer. All four records are compared each time,
  // since neither the hovered tab nor its neighbours may move or change identity when one of them
  // turns into an item.
  for (std::size_t i = 0; i < painted.size(); ++i) {
    SCOPED_TRACE(painted[i].label);
    ImGui::GetIO().MousePos = ImVec2(painted[i].rect.centre().x, painted[i].rect.centre().y);
    dock();
    const auto hovered = tabs();
    ASSERT_EQ(hovered.size(), painted.size());
    EXPECT_TRUE(hovered[i].hovered);
    for (std::size_t j = 0; j < painted.size(); ++j) {
      EXPECT_EQ(hovered[j].label, painted[j].label);
      EXPECT_EQ(hovered[j].selected, painted[j].selected);
      EXPECT_EQ(hovered[j].id, painted[j].id);
      // Two missing identities would pass the equality above, so zero is ruled out separately.
      EXPECT_NE(hovered[j].id, 0u);
      EXPECT_EQ(hovered[j].rect.min.x, painted[j].rect.min.x);
      EXPECT_EQ(hovered[j].rect.min.y, painted[j].rect.min.y);
      EXPECT_EQ(hovered[j].rect.max.x, painted[j].rect.max.x);
      EXPECT_EQ(hovered[j].rect.max.y, painted[j].rect.max.y);
      EXPECT_EQ(hovered[j].clipped, painted[j].clipped);
    }
  }
  ImGui::GetIO().MousePos = ImVec2(-100, -100);
  dock();
  EXPECT_TRUE(same_vertices(frame_vertices(), painted_vertices));  // the hover left no trace
  // Only a tab that is an item (the keyboard's, here) stays in a record
  // nobody reads whole.
  ui::set_full_widget_record(false);
  dock();
  const auto unread = tabs();
  // Taken before the full record is turned back on, so that it compares the frame drawn with the
  // short record.
  const bool same_look = same_vertices(frame_vertices(), painted_vertices);
  // Turned back on before the checks, since click() below finds its tab through the record.
  ui::set_full_widget_record(true);
  EXPECT_LE(unread.size(), 1u);
  // NavId is the item that ImGui's keyboard navigation is on, the one tab allowed to remain.
  for (const auto& w : unread) EXPECT_EQ(w.id, ImGui::GetCurrentContext()->NavId);
  EXPECT_TRUE(same_look);
  // click() moves the pointer and presses in the same frame, so a tab that was only painted the
  // frame before has to become an item in time to take the press.
  click("Masters");
  EXPECT_EQ(s().dock_bottom_tab[0], 1u);
  dock();
  EXPECT_EQ(tab_selected("Masters"), true);
}

}  // namespace
}  // namespace quillora
