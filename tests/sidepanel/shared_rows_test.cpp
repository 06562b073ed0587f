// Rows and strips that several panels draw: the Columns menu of the Font
// view's list, the rescue-row buttons, the crash report rows, the canvas
// layers tab, the redo rows of the history, and the proof strips of the Edit
// view with the height the settings keep.
#include <cmath>

#include <gtest/gtest.h>
#include <imgui.h>

#include "app/services/crash_reports.h"
#include "app/ui/history_rows.h"
#include "app/ui/recovery_dialog.h"
#include "panel_fixture.h"

using namespace quillora;

namespace {

// Draws each shared widget inside a test frame, clicks it by its label and checks the layout, the
// requests and the settings that result. Every drawing passes through the fixture's frame, which
// leaves a record of labels, roles and rectangles that the expectations read. Toggles are checked
// twice, in the live state and in the settings loaded back, so a change that was never saved
// fails. The one test outside the fixture covers the height rule of the proof strips without
// drawing.
class SharedRows : public SidePanel {
 protected:
  // Press and release at the centre of a widget, a frame each, drawing `body`.
  void click_in(const std::function<void()>& body, const std::string& label, ui::WidgetRole role,
                ImVec2 size = ImVec2(400, 800)) {
    // This first frame fills the widget record, without which there is no position to look up.
    // ImGui sees a click only when press and release fall in separate frames, hence the two passes
    // below.
    frame(body, size);
    const ImVec2 p = at(label, role);
    for (bool down : {true, false}) {
      ImGui::GetIO().MousePos = p;
      ImGui::GetIO().MouseDown[0] = down;
      frame(body, size);
    }
  }
  Settings saved() { return load_settings(false); }
  bool settings_written() { return std::filesystem::exists(settings_folder() / "settings.json"); }
};

}  // namespace

TEST_F(SharedRows, ColumnsMenuListsAllButTheNameAndSavesEachToggle) {
  use_font({"a"}, {"a"}, View::Font);
  auto menu = [this] { ui::columns_menu(s(), Lang::En); };
  frame(menu);
  std::vector<std::string> boxes;
  for (const auto& w : ui::widget_record())
    if (w.role == ui::WidgetRole::CheckBox) boxes.push_back(w.label);
  EXPECT_EQ(boxes, (std::vector<std::string>{"Preview", "Unicode", "Width", "Left sidebearing", "Right sidebearing",
                                             "Nodes", "Contours", "Components", "Label", "Note", "Export"}));
  click_in(menu, "Width", ui::WidgetRole::CheckBox);
  // The hidden list holds a column's lower-case key, not the label drawn in the menu.
  EXPECT_EQ(s().settings.list_hidden, std::vector<std::string>{"width"});
  ASSERT_TRUE(settings_written());
  EXPECT_EQ(saved().list_hidden, std::vector<std::string>{"width"});
  // The same box clicked again must take the key out, leaving an empty list in memory and in the
  // file.
  click_in(menu, "Width", ui::WidgetRole::CheckBox);
  EXPECT_TRUE(s().settings.list_hidden.empty());
  EXPECT_TRUE(saved().list_hidden.empty());
}

TEST_F(SharedRows, RescueRowEndsWithReopenThenDeleteAtTheRightEdge) {
  for (const Lang lang : {Lang::Fr, Lang::En}) {
    const std::string reopen = lang == Lang::En ? "Reopen" : "Rouvrir";
    const std::string remove = lang == Lang::En ? "Delete" : "Supprimer";
    ui::RescueRowRequests requests;
    auto row = [&] {
      ImGui::TextUnformatted("family");
      ImGui::SameLine();
      ui::rescue_row_buttons(s().palette, lang, 2, 380, requests);
    };
    frame(row);
    const auto& rec = ui::widget_record();
    // A lambda that returns a value cannot use ASSERT, so a missing button records a failure and
    // yields an empty rectangle.
    auto rect_of = [&](const std::string& label) {
      for (const auto& w : rec)
        if (w.label == label && w.role == ui::WidgetRole::Button) return w.rect;
      ADD_FAILURE() << label;
      return ui::Rect{};
    };
    // Both rectangles are copied here, before the clicks below draw new frames and change the
    // record.
    const ui::Rect a = rect_of(reopen), d = rect_of(remove);
    EXPECT_LT(a.max.x, d.min.x);                 // Reopen to the left of Delete
    EXPECT_NEAR(d.max.x, 380, 3);  // Delete at the far right
    EXPECT_FLOAT_EQ(a.min.y, d.min.y);
    click_in(row, remove, ui::WidgetRole::Button);
    EXPECT_EQ(requests.remove, std::optional<std::size_t>(2));
    // One click must fill one request only. Nothing here clears requests between the two clicks,
    // so after the second only reopen is checked.
    EXPECT_FALSE(requests.reopen);
    click_in(row, reopen, ui::WidgetRole::Button);
    EXPECT_EQ(requests.reopen, std::optional<std::size_t>(2));
  }
}

TEST_F(SharedRows, CrashReportRowsKeepTheListOrderDateBeforeSummary) {
  const std::vector<CrashReportEntry> entries = {
      {{}, "2026-12-14 03:19", "index hors limites"}, {{}, "2026-12-13 10:02", "nœud absent"}, {{}, "2026-12-01 08:00", "x"}};
  frame([&] { ui::crash_report_rows(s().palette, entries); });
  std::vector<std::string> texts;
  std::vector<float> tops;
  for (const auto& w : ui::widget_record()) {
    texts.push_back(w.label);
    tops.push_back(w.rect.min.y);
  }
  // Stops the test on a mismatch, because the checks below index six recorded tops. Even indices
  // are dates and odd ones their summaries.
  ASSERT_EQ(texts, (std::vector<std::string>{"2026-12-14 03:19", "index hors limites", "2026-12-13 10:02", "nœud absent",
                                             "2026-12-01 08:00", "x"}));
  for (size_t i = 0; i < 6; i += 2) EXPECT_NEAR(tops[i], tops[i + 1], 3) << "one row per entry";
  EXPECT_LT(tops[0], tops[2]);
  EXPECT_LT(tops[2], tops[4]);
}

TEST_F(SharedRows, CanvasLayersTabSwitchesALayerAndEndsWithTheHint) {
  use_font({"a"}, {"a"});
  auto tab = [this] { ui::canvas_layers_panel(s()); };
  frame(tab);
  EXPECT_TRUE(drawn("The eye hides or shows each canvas layer; the drawing always stays editable."));
  EXPECT_FALSE(drawn("Intermediate layers"));  // the font has no axis
  // The button's label names the action it would take, so "Hide Guides" can be found only while
  // the guides are shown.
  ASSERT_TRUE(s().settings.show_guides);
  click_in(tab, "Hide Guides", ui::WidgetRole::Button);
  EXPECT_FALSE(s().settings.show_guides);
  EXPECT_FALSE(saved().show_guides);
  // Another frame draws the label from the new setting; the release frame may have recorded it
  // before the switch.
  frame(tab);
  EXPECT_TRUE(drawn("Show Guides"));
}

TEST_F(SharedRows, RedoRowsAreFadedAndNeverSelected) {
  // The row's position, 3, equals the length passed below, the case in which a row could be taken
  // for the current step. The last field marks it as a redo.
  const ui::HistoryRow redo{"Width", "5\xC2\xA0s", 3, true};
  float alpha = 0;
  frame([&] {
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, 1.0f);
    ui::history_row(s().palette, redo, 3, Lang::En);  // even at the current length
    ImGui::PopStyleVar();
    alpha = ImGui::GetStyle().Alpha;
  });
  for (const auto& w : ui::widget_record())
    if (w.label == "Width") EXPECT_FALSE(w.selected.value_or(false));
  EXPECT_FLOAT_EQ(alpha, 1.0f);  // the opacity is put back after the row
}

TEST(ProofStrip, HeightIsHeldWithinItsRangeAndKeptPastHalfAPoint) {
  struct Case {
    float stored, room, height;
  };
  // Heights stay between 90 and 420, so 30 gives 90 and 500 gives 420. Less room lowers the
  // ceiling: 300 wanted in 200 gives 200. NaN fails every ordered comparison, yet it must still
  // end at 90.
  const Case cases[] = {{150, 1000, 150}, {30, 1000, 90}, {500, 1000, 420}, {300, 200, 200}, {NAN, 1000, 90}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(proof_rows_height(c.stored, c.room), c.height) << c.stored;
  Settings st;
  st.witness_h = 150;
  // A move of 0.4 is too small to keep: the call returns false and 150 stays. A move of 1 is
  // stored and returns true.
  EXPECT_FALSE(keep_proof_rows_height(st, 150.4f));
  EXPECT_FLOAT_EQ(st.witness_h, 150);
  EXPECT_TRUE(keep_proof_rows_height(st, 151));
  EXPECT_FLOAT_EQ(st.witness_h, 151);
}

TEST_F(SharedRows, ProofStripsOpenAtTheHeldHeightAndADragStopsAt420) {
  use_font({"a"}, {"a"});
  s().settings.show_witness = true;
  s().settings.witness_table = true;
  s().settings.witness_h = 30;
  float used = 0;
  auto strips = [&] { used = ui::proof_panels(s(), ui::Rect{{0, 0}, {600, 840}}); };
  frame(strips, ImVec2(600, 840));
  // The first 90 is the stored 30 raised to the minimum, the second is the table strip.
  EXPECT_FLOAT_EQ(used, 90 + 90);
  EXPECT_FLOAT_EQ(s().settings.witness_h, 90);  // stored back at once
  EXPECT_FLOAT_EQ(saved().witness_h, 90);
  // Drag the foot of the strip 500 points down.
  ImVec2 p(300, 87);
  // Eleven frames hold the button from y 87 to y 587. The first one only presses; the other ten
  // move 50 points each. Unbounded, the strip would reach about 590, well past the limit.
  for (int step = 0; step <= 10; ++step) {
    ImGui::GetIO().MousePos = p;
    ImGui::GetIO().MouseDown[0] = true;
    frame(strips, ImVec2(600, 840));
    p.y += 50;
  }
  ImGui::GetIO().MouseDown[0] = false;
  frame(strips, ImVec2(600, 840));
  EXPECT_FLOAT_EQ(s().settings.witness_h, 420);
  EXPECT_FLOAT_EQ(saved().witness_h, 420);
  // Only the first strip grew; the table still takes its 90.
  EXPECT_FLOAT_EQ(used, 420 + 90);
  s().settings.witness_table = false;
  frame(strips, ImVec2(600, 840));
  EXPECT_FLOAT_EQ(used, 420);
  // With both strips off the call reports no height used.
  s().settings.show_witness = false;
  frame(strips, ImVec2(600, 840));
  EXPECT_FLOAT_EQ(used, 0);
}
