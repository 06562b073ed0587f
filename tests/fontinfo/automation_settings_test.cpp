// The Automations dialog's settings body driven headless: the source master
// block, the greyed and conditional rows, the live spacing requests of a drag,
// and the settings carried from one opening to the next.
#include <gtest/gtest.h>
#include <imgui.h>

#include "app/app_fixture.h"
#include "app/services/automations.h"
#include "app/ui/info/automation_settings.h"
#include "app/ui/windows/automations_dialog.h"
#include "core/interpolation/auto_spacing.h"
#include "core/model/brush.h"

using namespace quillora;
using namespace quillora::ui;

namespace {

// Leaving the location out gives a master with no entry for any axis, which the source preset
// treats as sitting at each axis default.
Master master(const std::string& id, const std::string& name, Location location = {}) {
  Master m;
  m.id = id;
  m.name = name;
  m.location = std::move(location);
  return m;
}

// Drives the settings body without a real window system: a test writes the mouse state into
// ImGui's IO, draws a frame with body(), then reads the widget record. Input set after a frame is
// seen by the next one only.
class AutomationBody : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    // The labels in these tests are English, while the application state starts in French.
    s().lang = Lang::En;
  }
  // The document is made active first because beginning an automation presets the source master
  // from the active font.
  void open(std::shared_ptr<Font> font, AutomationKind kind) {
    make_active_document(s(), std::move(font), std::nullopt);
    begin_automation(s(), kind);
  }
  // Draws exactly one frame and returns what the body asked for in it. The result starts empty on
  // each call, so a request from an earlier frame is never reported again.
  AutomationRequests body() {
    AutomationRequests out;
    frame([&] { out = automation_settings_body(s()); }, ImVec2(420, 800));
    return out;
  }
  // Returns the first match, or null. The role separates a control from a caption with the same
  // text. The pointer leads into the widget record, so read what you need from it before drawing
  // another frame.
  static const RecordedWidget* find(const std::string& label, std::optional<WidgetRole> role = std::nullopt) {
    for (const auto& w : widget_record())
      if (w.label == label && (!role || w.role == *role)) return &w;
    return nullptr;
  }
};

TEST_F(AutomationBody, TheSourcePresetIsTheDefaultMasterOfTheFont) {
  struct Case {
    const char* what;
    bool axis;
    std::vector<Master> masters;
    const char* expected;
  };
  // With an axis, the location decides and the name is ignored: in the first case "Book" at wght
  // 400, the axis default, wins over "Regular" at 700. Names count only when the font has no axis,
  // and the first master is the last resort.
  const Case cases[] = {
      {"the master at the axis default, not the one named Regular", true,
       {master("a", "Regular", {{"wght", 700}}), master("b", "Book", {{"wght", 400}})}, "b"},
      {"a missing axis entry counts as the default", true, {master("a", "Bold", {{"wght", 700}}), master("b", "X")},
       "b"},
      {"no axis: the master named regular, trimmed, any case", false, {master("a", "Bold"), master("b", "  rEgular ")},
       "b"},
      {"no axis and no Regular: the first", false, {master("a", "Bold"), master("b", "Black")}, "a"},
  };
  for (const Case& c : cases) {
    auto font = std::make_shared<Font>();
    if (c.axis) font->axes.push_back(Axis{"wght", "Weight", 100, 400, 900, {}});
    font->masters = c.masters;
    for (AutomationKind kind : {AutomationKind::BolderOrLighter, AutomationKind::Italic, AutomationKind::Width}) {
      // Settings outlive an opening, so a known value is planted first; where "b" is expected,
      // this shows that opening replaces the old source.
      s().automation.source_master = "a";
      open(font, kind);
      EXPECT_EQ(s().automation.source_master, c.expected) << c.what;
    }
  }
}

TEST_F(AutomationBody, TheDropDownComesWithASecondMasterAndAStaleSourceIsReplaced) {
  auto font = std::make_shared<Font>();
  font->masters = {master("a", "Regular")};
  open(font, AutomationKind::BolderOrLighter);
  body();
  EXPECT_NE(find("Derived from \u201CRegular\u201D"), nullptr);
  EXPECT_EQ(find("Source master", WidgetRole::Button), nullptr);

  doc(s()).font->masters.push_back(master("b", "Bold"));
  // No reopening here: the body itself must notice the unknown identifier while drawing, and it
  // falls back on the same default as an opening, the master named Regular.
  s().automation.source_master = "gone";  // deleted while the dialog is open
  body();
  EXPECT_EQ(s().automation.source_master, "a");
  const RecordedWidget* list = find("Source master", WidgetRole::Button);
  ASSERT_NE(list, nullptr);
  EXPECT_GE(list->labelled_by, 0);  // the caption above it names it

  // Opened, the list offers both masters with the source selected; a choice sets it.
  ImGui::GetIO().MousePos = ImVec2(list->rect.centre().x, list->rect.centre().y);
  // Press and release are given to separate frames, because ImGui sees a click as a change of the
  // button between one frame and the next.
  ImGui::GetIO().MouseDown[0] = true;
  body();
  ImGui::GetIO().MouseDown[0] = false;
  body();
  body();  // the list's popup takes its size in its first frame
  const RecordedWidget* bold = find("Bold", WidgetRole::Button);
  ASSERT_NE(bold, nullptr);
  ASSERT_NE(find("Regular", WidgetRole::Button), nullptr);
  EXPECT_EQ(find("Regular", WidgetRole::Button)->selected, true);
  EXPECT_EQ(bold->selected, false);
  ImGui::GetIO().MousePos = ImVec2(bold->rect.centre().x, bold->rect.centre().y);
  ImGui::GetIO().MouseDown[0] = true;
  body();
  ImGui::GetIO().MouseDown[0] = false;
  body();
  EXPECT_EQ(s().automation.source_master, "b");
  // One more frame after the choice, so that the sentence is drawn with the new source from its
  // start.
  body();
  EXPECT_NE(find("Derived from \u201CBold\u201D"), nullptr);
}

TEST_F(AutomationBody, KeepingTheStructureGreysRoundCornersWithoutChangingIt) {
  auto font = std::make_shared<Font>();
  open(font, AutomationKind::BolderOrLighter);
  s().automation.round_corners = true;
  s().automation.keep_structure = false;
  body();
  ASSERT_NE(find("Round corners"), nullptr);
  EXPECT_TRUE(find("Round corners")->enabled);
  s().automation.keep_structure = true;
  body();
  EXPECT_FALSE(find("Round corners")->enabled);
  // Greying leaves the stored choice alone, so it is still there when the structure is no longer
  // kept.
  EXPECT_TRUE(s().automation.round_corners);
}

TEST_F(AutomationBody, TheInkedLayersNoteFollowsTheSourceMaster) {
  auto font = std::make_shared<Font>();
  font->masters = {master("a", "Regular"), master("b", "Bold")};
  // "a" names both the glyph and the first master here; the layers are keyed by master, so only
  // the Bold drawing is inked.
  Glyph g = new_glyph("a", 'a');
  g.layers["a"] = Layer{};
  g.layers["b"] = Layer{};
  g.layers["b"].ink = Brush{};
  font->glyphs.push_back(std::move(g));
  reindex_glyphs(*font);
  // Opening picks "a", the master named Regular, whose layer has no ink; that is why the note is
  // absent until the source is changed by hand.
  open(font, AutomationKind::BolderOrLighter);
  const std::string note =
      "Inked layers: the brush widens by twice the horizontal offset, the skeleton keeps its nodes (interpolable "
      "master).";
  body();
  EXPECT_EQ(find(note), nullptr);
  s().automation.source_master = "b";
  body();
  EXPECT_NE(find(note), nullptr);
}

TEST_F(AutomationBody, ASpacingDragAsksForOneUndoStepInItsFirstFrameOnly) {
  install_auto_spacing_measure();
  auto font = drawn_font(2);
  font->spacing = SpacingParams{60, 15};
  for (std::size_t i = 0; i < font->glyphs.size(); ++i)
    edit_glyph(*font, i).layers.begin()->second.lsb_key = "=auto";
  open(font, AutomationKind::AutoSpacing);
  body();
  const RecordedWidget* slider = find("Target average white on each side (units)", WidgetRole::TextField);
  ASSERT_NE(slider, nullptr);
  EXPECT_GE(slider->labelled_by, 0);
  // The position is copied out of the record now, since the drag below draws new frames.
  const float y = slider->rect.centre().y;
  const float x0 = slider->rect.min.x + 4;
  std::vector<LiveSpacingUpdate> updates;
  ImGui::GetIO().MousePos = ImVec2(x0, y);
  // The first round presses the button at x0, the next seven move it right by 25 pixels each, 175
  // in all. A frame need not bring a request, so the updates are collected and counted afterwards.
  for (int i = 0; i < 8; ++i) {
    ImGui::GetIO().MouseDown[0] = true;
    ImGui::GetIO().MousePos = ImVec2(x0 + 25.0f * float(i), y);
    if (auto live = body().live_spacing) updates.push_back(*live);
  }
  ImGui::GetIO().MouseDown[0] = false;
  body();
  // Also guards front() and back() below, and makes sure there are later updates for the loop to
  // check.
  ASSERT_GE(updates.size(), 3u);
  // Only the first request asks for an undo step: the state before the drag is what undo must
  // return to, and a step per frame would bury it.
  EXPECT_TRUE(updates.front().record_undo);
  for (std::size_t i = 1; i < updates.size(); ++i) EXPECT_FALSE(updates[i].record_undo) << i;
  // The last request carries the value the setting ended on, so the font does not lag behind the
  // slider.
  EXPECT_EQ(updates.back().white, s().automation.spacing_white);
  EXPECT_GT(s().automation.spacing_white, 60);

  // Through the dialog, the whole drag is one step on the font.
  const double white = s().automation.spacing_white;
  // Counted after the first drag, so that the comparison at the end covers only the drag made
  // through the dialog.
  const std::size_t steps = doc(s()).undo.size();
  // An auto-sized window shows from its second frame and is placed again
  // until its size has settled.
  for (int i = 0; i < 6; ++i) frame([&] { automations_dialog(s()); });
  // Looked up again because the dialog places the slider elsewhere than the bare body did.
  const RecordedWidget* in_dialog = find("Target average white on each side (units)", WidgetRole::TextField);
  ASSERT_NE(in_dialog, nullptr);
  const ImVec2 start(in_dialog->rect.min.x + 200, in_dialog->rect.centre().y);
  for (int i = 0; i < 6; ++i) {
    // Held for five frames, moving left from 0 to 80 pixels, then released in the sixth at 100.
    // Going left makes the value differ from where the first drag ended.
    ImGui::GetIO().MouseDown[0] = i < 5;
    ImGui::GetIO().MousePos = ImVec2(start.x - 20.0f * float(i), start.y);
    frame([&] { automations_dialog(s()); });
  }
  EXPECT_NE(s().automation.spacing_white, white);
  // The font already has the new white although nothing was applied: the dialog carries out the
  // live requests as they come.
  EXPECT_EQ(doc(s()).font->spacing->space, s().automation.spacing_white);
  EXPECT_EQ(doc(s()).undo.size(), steps + 1);
}

TEST_F(AutomationBody, CloseKeepsTheSettingsAndReopeningPresetsTheNameAgain) {
  auto font = std::make_shared<Font>();
  open(font, AutomationKind::BolderOrLighter);
  // Values unlike a fresh opening, to tell kept settings from preset ones; the typed name is the
  // one that must not survive.
  s().automation.offset_x = -20;
  s().automation.wght = 300;
  s().automation.name = "Mine";
  body();
  const RecordedWidget* close = find("Close");
  ASSERT_NE(close, nullptr);
  ImGui::GetIO().MousePos = ImVec2(close->rect.centre().x, close->rect.centre().y);
  ImGui::GetIO().MouseDown[0] = true;
  body();
  ImGui::GetIO().MouseDown[0] = false;
  body();
  EXPECT_FALSE(s().automation.kind.has_value());
  // Begun directly and not through open(), so the same document stays active and only the closing
  // and reopening are tested.
  begin_automation(s(), AutomationKind::BolderOrLighter);
  EXPECT_EQ(s().automation.offset_x, -20);
  EXPECT_EQ(s().automation.wght, 300);
  // The typed "Mine" gives way to a preset name, "Light", which agrees with the kept weight of
  // 300.
  EXPECT_EQ(s().automation.name, "Light");
}

}  // namespace
