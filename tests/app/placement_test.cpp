// Where a placed window opens, drawn on bare ImGui contexts.
#include <functional>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "app/ui/placement.h"
#include "imgui_fixture.h"

namespace quillora {
namespace {

class Placement : public ImGuiTest {
 protected:
  // One frame of the current context showing a window sized by its text,
  // centred on `at`; its top left corner after the frame.
  static ImVec2 placed_frame(ui::Point2 at) {
    ImGui::NewFrame();
    ui::WindowPlace place;
    place.at = at;
    ui::begin_placed_window("Placed", nullptr, ImGuiWindowFlags_AlwaysAutoResize, place);
    ImGui::TextUnformatted("A window sized by its text");
    const ImVec2 pos = ImGui::GetWindowPos();
    ImGui::End();
    ImGui::Render();
    return pos;
  }
};

// A window is anchored again over its first frames while its size settles,
// counting its own frames only: a window of the same title in another
// window's toolkit context, drawn between them, does not shorten them.
TEST_F(Placement, AWindowSettlesOverItsOwnFramesWhateverAnotherContextDraws) {
  ImGuiContext* other = ImGui::CreateContext(ImGui::GetIO().Fonts);
  ImGui::SetCurrentContext(other);
  ImGui::GetIO().IniFilename = nullptr;
  ImGui::GetIO().DisplaySize = ImVec2(1360, 860);
  ImGui::GetIO().DeltaTime = 1.0f / 60;
  auto in = [&](ImGuiContext* c, const std::function<ImVec2()>& body) {
    ImGui::SetCurrentContext(c);
    return body();
  };
  for (int i = 0; i < 2; ++i) {
    in(context_, [] { return placed_frame({600, 400}); });
    in(other, [] { return placed_frame({600, 400}); });
  }
  in(context_, [] { return placed_frame({600, 400}); });
  // The other window's third frame, its anchor moved: still settling, it follows.
  const ImVec2 moved = in(other, [] { return placed_frame({300, 200}); });
  const ImVec2 size = ImGui::FindWindowByName("Placed")->Size;
  ImGui::DestroyContext(other);
  ImGui::SetCurrentContext(context_);
  EXPECT_NEAR(moved.x, 300 - size.x / 2, 1);
  EXPECT_NEAR(moved.y, 200 - size.y / 2, 1);
}

}  // namespace
}  // namespace quillora
