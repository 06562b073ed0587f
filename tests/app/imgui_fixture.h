#pragma once
// A bare ImGui context (no window) with the interface fonts, and one frame
// inside a window, for the headless tests of the widget kit and the state.
// The settings folder is a fresh one per test, never the user's.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <imgui.h>

#include "app/theme/theme.h"
#include "app/ui/widget_record.h"
#include "test_support.h"

namespace quillora {

class ImGuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1360, 860);
    io.DeltaTime = 1.0f / 60;
    ui::setup_theme_and_fonts(context_);
    ui::build_theme_visuals(context_, Theme::Dark);
    unsigned char* pixels;
    int w, h;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  }
  void TearDown() override { ImGui::DestroyContext(context_); }

  // Runs one frame whose body is drawn in a window of the given size at (0, 0).
  void frame(const std::function<void()>& body, ImVec2 size = ImVec2(400, 600)) {
    ui::begin_widget_frame();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(size);
    ImGui::Begin("test", nullptr, ImGuiWindowFlags_NoDecoration);
    body();
    ImGui::End();
    ImGui::Render();
  }

  // The centre of the first recorded widget of the last frame with that label
  // (and role, when given); a failure when there is none.
  static ImVec2 widget_centre(const std::string& label, std::optional<ui::WidgetRole> role = std::nullopt) {
    for (const auto& w : ui::widget_record())
      if (w.label == label && (!role || w.role == *role)) return ImVec2(w.rect.centre().x, w.rect.centre().y);
    ADD_FAILURE() << "no widget " << label;
    return ImVec2(-100, -100);
  }
  static bool widget_drawn(const std::string& label) {
    for (const auto& w : ui::widget_record())
      if (w.label == label) return true;
    return false;
  }

  // The vertices of the last frame's draw data, list after list.
  static std::vector<ImDrawVert> frame_vertices() {
    std::vector<ImDrawVert> out;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int n = 0; n < data->CmdListsCount; ++n)
      out.insert(out.end(), data->CmdLists[n]->VtxBuffer.begin(), data->CmdLists[n]->VtxBuffer.end());
    return out;
  }
  // Whether two frames painted the same: places, texture corners and colours.
  static bool same_vertices(const std::vector<ImDrawVert>& a, const std::vector<ImDrawVert>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i].pos.x != b[i].pos.x || a[i].pos.y != b[i].pos.y || a[i].uv.x != b[i].uv.x || a[i].uv.y != b[i].uv.y ||
          a[i].col != b[i].col)
        return false;
    return true;
  }

  // The folder settings_dir() gives during the test.
  std::filesystem::path settings_folder() const { return config_.path() / "Quillora"; }

  TempDir config_;
  EnvVar config_home_{"XDG_CONFIG_HOME", config_.path().c_str()};
  ImGuiContext* context_ = nullptr;
};

}  // namespace quillora
