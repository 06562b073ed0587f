// The Font info window driven headless: frames with a pointer and typed
// characters, checking the font, the undo lists and the kerning tools.
#include <atomic>
#include <future>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>
#include <imgui.h>

#include "app/app_fixture.h"
#include "app/shell/documents.h"
#include "app/ui/info/font_info.h"
#include "app/ui/info/info_texts.h"
#include "app/ui/info/sections.h"
#include "app/services/preview_build.h"
#include "core/glyphdata/demo.h"
#include "core/model/glyph_set.h"
#include "core/model/kerning.h"

using namespace quillora;
using namespace quillora::ui;

namespace {

// Input takes effect when a frame is drawn, so the helpers set the pointer or queue a character
// and then draw. Widgets are found through the record of the drawn frame, by label and role.
class FontInfoWindow : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    s().lang = Lang::En;
    make_active_document(s(), std::make_shared<Font>(build_demo_project()), std::nullopt);
    s().show_welcome = false;
    s().font_info.open = true;
  }
  // The font is looked up through the active document on each call, so after a document switch
  // this gives the new document's font.
  Font& font() { return *doc(s()).font; }
  void window() {
    frame([&] { open_font_info_window(s()); }, ImVec2(50, 50));
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) window();
  }
  // This reads the widgets recorded while drawing, so a frame showing the right tab must come
  // first. If nothing matches, the test fails and the point returned lies off the screen, where a
  // click hits no widget.
  ImVec2 at(const std::string& label, WidgetRole role = WidgetRole::TextField) {
    for (const auto& w : widget_record())
      if (w.label == label && w.role == role) return ImVec2(w.rect.centre().x, w.rect.centre().y);
    ADD_FAILURE() << "no widget " << label;
    return ImVec2(-100, -100);
  }
  bool drawn(const std::string& label) {
    for (const auto& w : widget_record())
      if (w.label == label) return true;
    return false;
  }
  // Press and release each get a frame of their own, because ImGui sees a click as a change of the
  // button between frames.
  void click(ImVec2 p) {
    ImGui::GetIO().MousePos = p;
    ImGui::GetIO().MouseDown[0] = true;
    window();
    ImGui::GetIO().MouseDown[0] = false;
    window();
  }
  // Each character gets its own frame, as real typing would, so a test can tell one undo step per
  // gesture from one per keystroke. Bytes are passed on singly, which suits ASCII text.
  void type(const std::string& text) {
    for (char c : text) {
      ImGui::GetIO().AddInputCharacter(uint8_t(c));
      window();
    }
  }
  // A click on the window's empty lower part: the focused field lets go.
  // A click in the empty corner beside the window, which opens centred.
  void click_away() {
    window();
    click(ImVec2(2, 2));
    window();
  }
  void on_tab(FontInfoTab tab) {
    s().font_info.tab = tab;
    // The window is placed again over its first frames, while its size settles.
    frames(6);
  }
};

TEST_F(FontInfoWindow, OneGestureIsOneStepAndAnEmptyOneLeavesNoStep) {
  on_tab(FontInfoTab::General);
  // A change undone leaves a redo step and an unmodified document.
  recorded_font_edit(s(), [](Font& f) { f.info.copyright = "x"; });
  ASSERT_TRUE(undo(s()));
  doc(s()).modified = false;
  ASSERT_EQ(doc(s()).redo.size(), 1u);

  // Entering and leaving a field with no typing must cost nothing: a new step here would throw
  // away the redo list prepared above.
  click(at("Designer"));
  click_away();
  EXPECT_TRUE(doc(s()).undo.empty());
  EXPECT_EQ(doc(s()).redo.size(), 1u) << "entering a field without typing keeps the redo list";
  EXPECT_FALSE(doc(s()).modified);

  // The name is cleared without recording, so it adds no undo step. The frame after it lets the
  // field take up the empty value before the click, and the typed word is then the whole name.
  font().info.family.clear();
  window();
  click(at("Family"));
  type("Sans");
  click_away();
  EXPECT_EQ(font().info.family, "Sans");
  EXPECT_EQ(doc(s()).undo.size(), 1u) << "four keystrokes, one step";
  // A single undo brings back the empty name, not "San", which shows that the gesture was stored
  // as a whole.
  ASSERT_TRUE(undo(s()));
  EXPECT_EQ(font().info.family, "");
}

TEST_F(FontInfoWindow, AGestureDoesNotCrossADocumentSwitch) {
  on_tab(FontInfoTab::General);
  click(at("Designer"));
  const uint64_t first = doc(s()).id;
  // The switch happens while the Designer field of the first document still has the focus, with no
  // click away in between.
  new_document(s());
  ASSERT_NE(doc(s()).id, first);
  frames(2);
  type("Zed");
  click_away();
  // Typing after the switch reaches no field of the first document.
  for (size_t i = 0; i < s().documents.size(); ++i)
    if (i != s().active && s().documents[i].font) { EXPECT_EQ(s().documents[i].font->info.designer, ""); }
  EXPECT_NE(font().info.designer, "Zed");
}

TEST_F(FontInfoWindow, MapAndTagFieldsRefuseBadInputAndKeepTheStoredValue) {
  on_tab(FontInfoTab::MastersAxes);
  click(at("Axis mapping"));
  // The right values fall from 300 to 200's 100, so the map is refused when the field lets go: no
  // map, no undo step, just the status text.
  type("100:300 200:100");
  click_away();
  EXPECT_TRUE(font().axes[0].map.empty());
  EXPECT_EQ(s().status_text, "Mapping refused: rising, finite values expected.");
  EXPECT_TRUE(doc(s()).undo.empty());

  click(at("Axis mapping"));
  // These pairs are typed in falling order but rise together once sorted by the left value, so
  // they are accepted and stored as 400, 500.
  type("500:520 400:450");
  click_away();
  EXPECT_EQ(font().axes[0].map, (std::vector<AxisMapPair>{{400, 450}, {500, 520}}));
  EXPECT_EQ(doc(s()).undo.size(), 1u);

  // A tag is judged when the field lets go, not per keystroke.
  click(at("Axis tag"));
  type("X");
  EXPECT_EQ(font().axes[0].tag, "wght") << "nothing written while typing";
  click_away();
  EXPECT_EQ(font().axes[0].tag, "wght");
  EXPECT_EQ(s().status_text, "Empty or taken tag.");
  // The one step is still that of the accepted map. The refused tag has added none.
  EXPECT_EQ(doc(s()).undo.size(), 1u);
}

TEST_F(FontInfoWindow, InstancesDeleteInOneStepAndWarnOfSameNames) {
  on_tab(FontInfoTab::Instances);
  EXPECT_TRUE(drawn(same_name_warning(Lang::En, {"Regular", "Bold"})));
  const size_t before = font().instances.size();
  click(at("Delete the instance Medium", WidgetRole::Button));
  // The button removes the instance as soon as it is released, and one undo restores the count.
  EXPECT_EQ(font().instances.size(), before - 1);
  EXPECT_EQ(doc(s()).undo.size(), 1u);
  ASSERT_TRUE(undo(s()));
  EXPECT_EQ(font().instances.size(), before);
}

TEST_F(FontInfoWindow, CompressionToleranceTheUserHasNotSetFollowsTheEm) {
  std::vector<double> asked;
  s().font_info.compression_planner = [&](const Font&, const std::string& master, double tolerance, TaskProgress&) {
    asked.push_back(tolerance);
    KerningCompressionPlan plan;
    plan.master_id = master;
    return plan;
  };
  const auto plan_on = [&](std::uint16_t upm) {
    doc(s()).font->info.upm = upm;
    s().font_info.tool = KerningTool::Compression;
    s().font_info.tool_request = true;
    on_tab(FontInfoTab::Kerning);
    // A finished task is collected while the window is drawn, so the loop keeps drawing. The limit
    // of 200 rounds stops a stuck task from hanging the test.
    for (int i = 0; i < 200 && s().font_info.task; ++i) {
      window();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  };
  plan_on(2000);
  s().font_info.compression_tolerance = 7;  // set by the user: kept on any em
  plan_on(1000);
  ASSERT_GE(asked.size(), 2u);
  // With an em of 2000 and nothing set, the planner is asked with 10. The 7 set by hand is still
  // used after the em changes to 1000.
  EXPECT_EQ(asked.front(), 10);
  EXPECT_EQ(asked.back(), 7);
}

TEST_F(FontInfoWindow, KerningToolResultsAreDroppedWhenTheKerningChanged) {
  // The planner runs beside the test's own thread, which draws and edits meanwhile, so the flag
  // and the counter are shared as atomics.
  std::atomic<bool> release{false};
  std::atomic<int> runs{0};
  // The planner holds its result back until the test releases it, or until the task is cancelled.
  // Without the second condition a cancelled run would wait for a release that may come later or
  // not at all.
  s().font_info.group_planner = [&](const Font& f, const std::string& master, double, TaskProgress& p) {
    runs.fetch_add(1);
    while (!release.load() && !p.cancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    KernGroupPlan plan;
    plan.master_id = master;
    // The fingerprint is taken from the font the planner was given. For the first run that is the
    // kerning before the edit, which is how its result can be told from a current one.
    plan.fingerprint = kerning_fingerprint(f, master);
    plan.proposals.push_back({"public.kern2.H", "H", {}, {"H"}, {}});
    return plan;
  };
  s().font_info.tool = KerningTool::Proposal;
  s().font_info.tool_request = true;
  on_tab(FontInfoTab::Kerning);
  ASSERT_TRUE(s().font_info.task);
  // The kerning changes while the slow planner runs.
  recorded_font_edit(s(), [&](Font& f) { set_kerning_pair(f, f.masters[0].id, "H", "H", -5); });
  // The release must follow the edit: released earlier, the first run could finish with kerning
  // that was still current.
  release.store(true);
  for (int i = 0; i < 200 && s().font_info.task; ++i) {
    window();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  window();
  // The stale result was dropped and a new computation asked for.
  EXPECT_TRUE(s().font_info.proposed.empty() || runs.load() >= 2);
  // This waits for the second run, until no task is left and a proposal has arrived.
  for (int i = 0; i < 200 && (s().font_info.task || s().font_info.proposed.empty()); ++i) {
    window();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(s().font_info.proposed.size(), 1u);
  EXPECT_GE(runs.load(), 2);
  // The fresh result applies in one labelled step.
  window();
  // The number in the label is that of the proposals, one here. Applying must add the group to the
  // font under the label checked next.
  click(at("Apply (1)", WidgetRole::Button));
  EXPECT_EQ(doc(s()).undo.back().label, "Kerning groups");
  EXPECT_TRUE(font().groups.count("public.kern2.H"));
}

TEST_F(FontInfoWindow, TheReportIsCachedWithinAGenerationAndFollowsTheFactor) {
  // Holding this report keeps its memory in use, so a newly built one cannot land at the same
  // address and pass for the cached one.
  const auto a = family_vertical_metrics_report(s());
  EXPECT_EQ(family_vertical_metrics_report(s()).get(), a.get());
  touch(s());
  const auto b = family_vertical_metrics_report(s());
  EXPECT_NE(b.get(), a.get());
  ASSERT_GT(b->recommended_line_gap, 0);
  // No touch follows this change, so a cache that looked at the generation alone would hand back
  // the old report and the gap would not grow.
  s().font_info.target_line_height = 1.30;
  const auto c = family_vertical_metrics_report(s());
  EXPECT_DOUBLE_EQ(c->recommended_line_gap, b->recommended_line_gap + 50);
}

TEST_F(FontInfoWindow, ThePreviewLineFollowsThePreviewBuild) {
  on_tab(FontInfoTab::Features);
  // The result of a build is taken in by poll_preview_build, so sleeping alone would not end the
  // wait.
  auto wait = [&] {
    for (int i = 0; i < 5000 && doc(s()).preview.building(); ++i) {
      poll_preview_build(s());
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  };
  EXPECT_FALSE(drawn("The code builds."));
  // A builder that fails at once, with ten lines of which the second is blank. The window is to
  // show the first four lines that have text.
  start_preview_build(s(), [](const Font&, const std::atomic<bool>&, Lang) -> PreviewBuildMessage {
    return fail("line 1\n\nline 3\nline 4\nline 5\nline 6\nline 7\nline 8\nline 9\nline 10");
  });
  wait();
  frames(2);
  EXPECT_TRUE(drawn("Build error: line 1\nline 3\nline 4\nline 5"));

  start_preview_build(s());  // the real build of the demo font
  wait();
  frames(2);
  EXPECT_TRUE(drawn("The code builds."));
  EXPECT_FALSE(drawn("Build error: line 1\nline 3\nline 4\nline 5"));

  // While a new build runs, the old font says nothing about the new code.
  std::promise<void> release;
  // A shared future can be copied into the builder, which then blocks on it until the test sets
  // the promise.
  auto released = release.get_future().share();
  start_preview_build(s(), [released](const Font&, const std::atomic<bool>&, Lang) -> PreviewBuildMessage {
    released.wait();
    return fail("late");
  });
  frames(2);
  EXPECT_FALSE(drawn("The code builds."));
  // The builder must be let go before the wait, or the loop would run to its limit. Waiting here
  // also lets the build end while the promise still exists.
  release.set_value();
  wait();
}

TEST_F(FontInfoWindow, TheExportLineShowsWhileTheReportWarnsAndOpensTheMastersTab) {
  // This draws the export line alone, without the Font info window, so the fixture's click, which
  // draws that window, does not serve here.
  auto summary = [&] { frame([&] { vertical_metrics_summary(s()); }, ImVec2(460, 600)); };
  const std::string second = create_master(font(), "Bold", font().masters[0].id);
  // One master with a line gap of 37 among zeros is enough to make the declared values differ.
  for (Master& m : font().masters) m.line_gap = m.id == second ? 37 : 0;
  // The masters were changed directly, and the report is cached by generation, so without this an
  // earlier report could still be used.
  touch(s());
  summary();
  bool warned = false;
  for (const auto& w : widget_record())
    if (w.label.rfind("Vertical metrics: ", 0) == 0 &&
        w.label.find("The masters do not declare the same values") != std::string::npos)
      warned = true;
  EXPECT_TRUE(warned);
  // The window is closed and left on another tab, so the button has to do both: open it and choose
  // the tab.
  s().font_info.open = false;
  s().font_info.tab = FontInfoTab::Kerning;
  summary();
  // Press and release each draw the export line, since its buttons react in the frames that
  // contain them.
  auto press = [&](const std::string& button) {
    ImGui::GetIO().MousePos = at(button, WidgetRole::Button);
    ImGui::GetIO().MouseDown[0] = true;
    summary();
    ImGui::GetIO().MouseDown[0] = false;
    summary();
  };
  press("Font info…");
  EXPECT_TRUE(s().font_info.open);
  EXPECT_EQ(s().font_info.tab, FontInfoTab::MastersAxes);

  press("Apply to the masters");
  // Once the masters agree the warning has no cause, so in the next frame both buttons are gone
  // with it.
  EXPECT_EQ(font().masters[0].line_gap, font().masters[1].line_gap);
  summary();
  EXPECT_FALSE(drawn("Apply to the masters"));
  EXPECT_FALSE(drawn("Font info…"));
}

}  // namespace
