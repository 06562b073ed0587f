#pragma once
// A bare ImGui context with the interface fonts and look, for the benchmarks
// of interface frames run without a window.
#include <imgui.h>

#include "app/theme/theme.h"
#include "app/ui/widget_record.h"

namespace quillora {

inline ImGuiContext* headless_imgui_context() {
  ImGuiContext* imgui = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = ImVec2(1400, 900);
  io.DeltaTime = 1.0f / 60;
  ui::setup_theme_and_fonts(imgui);
  ui::build_theme_visuals(imgui, Theme::Dark);
  unsigned char* pixels;
  int w, h;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  return imgui;
}

// One interface frame whose body draws in a borderless window where the
// program's dock column stands (right of a 1400 × 900 display). Kept out of
// line, so that a profile counts its calls: callgrind's --toggle-collect on it
// gives the instructions of the frames alone.
template <class Body>
[[gnu::noinline]] void dock_column_frame(Body&& body) {
  ui::begin_widget_frame();
  ImGui::NewFrame();
  ImGui::SetNextWindowPos(ImVec2(1116, 82));
  ImGui::SetNextWindowSize(ImVec2(284, 794));
  ImGui::Begin("dock", nullptr, ImGuiWindowFlags_NoDecoration);
  body();
  ImGui::End();
  ImGui::Render();
}

}  // namespace quillora
