#pragma once
// A bare ImGui context with the interface fonts and look, for the benchmarks
// of interface frames run without a window.
#include <imgui.h>

#include "app/theme/theme.h"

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

}  // namespace quillora
