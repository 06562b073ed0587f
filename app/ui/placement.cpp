#include "app/ui/placement.h"

#include <algorithm>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/shell/app_state.h"

namespace quillora::ui {
namespace {

constexpr int kSettlingFrames = 4;

// The key of the frames a placed window has been shown since it appeared,
// in the window's state storage.
ImGuiID settling_key(ImGuiID window) { return ImHashStr("##placed-frames-shown", 0, window); }

// The position that puts a window of this size fully inside the frame, as
// near as possible to `pos`; a window larger than the frame starts at its
// top left corner.
ImVec2 inside(ImVec2 pos, ImVec2 size, const Rect& frame) {
  auto axis = [](float p, float extent, float lo, float hi) {
    if (p + extent > hi) p = hi - extent;
    return std::max(p, lo);
  };
  return ImVec2(axis(pos.x, size.x, frame.min.x, frame.max.x), axis(pos.y, size.y, frame.min.y, frame.max.y));
}

// The size bounds, each held within the frame.
void constrain_next(const WindowPlace& w, const Rect& frame) {
  const ImVec2 most(std::min(w.max_width, frame.width()), std::min(w.max_height, frame.height()));
  const ImVec2 least(std::min(w.min_width, most.x), std::min(w.min_height, most.y));
  ImGui::SetNextWindowSizeConstraints(least, most);
  if (w.width > 0 || w.height > 0)
    ImGui::SetNextWindowSize(ImVec2(std::min(w.width, most.x), std::min(w.height, most.y)), ImGuiCond_Appearing);
}

// A window that reached outside the frame (it grew, or the frame shrank) is
// moved back at once; the next frame draws it there from the start.
void keep_current_inside(const Rect& frame) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const ImVec2 moved = inside(window->Pos, window->Size, frame);
  if (moved.x != window->Pos.x || moved.y != window->Pos.y) ImGui::SetWindowPos(moved);
}

}  // namespace

Rect placement_frame() {
  // The main window below its top bar: the menus and the views stay in reach
  // whatever is open.
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  const float top = std::min(viewport->Pos.y + kTopBarHeight, viewport->Pos.y + viewport->Size.y);
  return {{viewport->Pos.x, top}, {viewport->Pos.x + viewport->Size.x, viewport->Pos.y + viewport->Size.y}};
}

bool begin_placed_window(const std::string& title, bool* open, int flags, const WindowPlace& w) {
  const Rect frame = placement_frame();
  constrain_next(w, frame);
  const ImVec2 anchor = w.at ? ImVec2(w.at->x, w.at->y)
                             : ImVec2(frame.min.x + frame.width() * w.x_fraction,
                                      frame.min.y + frame.height() * w.y_fraction);
  ImGuiWindow* known = ImGui::FindWindowByName(title.c_str());
  const bool appearing = !known || !known->WasActive;
  // A window sized by its content settles over its first frames (wrapped
  // text takes the width it was given): it is anchored again until then.
  // The count is kept in the window's own storage, so it goes with the
  // window and the toolkit context it belongs to.
  const int shown_for = appearing ? 0 : known->StateStorage.GetInt(settling_key(known->ID)) + 1;
  if (appearing || w.every_frame || shown_for < kSettlingFrames) {
    // Its last size, when known, already puts it inside before it is drawn.
    if (known && !appearing)
      ImGui::SetNextWindowPos(inside(ImVec2(anchor.x - known->Size.x * w.pivot.x, anchor.y - known->Size.y * w.pivot.y),
                                     known->Size, frame));
    else
      ImGui::SetNextWindowPos(anchor, ImGuiCond_Always, ImVec2(w.pivot.x, w.pivot.y));
  } else {
    const ImVec2 pos = inside(known->Pos, known->Size, frame);
    if (pos.x != known->Pos.x || pos.y != known->Pos.y) ImGui::SetNextWindowPos(pos);
  }
  const bool shown = ImGui::Begin(title.c_str(), open, flags);
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  window->StateStorage.SetInt(settling_key(window->ID), shown_for);
  keep_current_inside(frame);
  return shown;
}

void close_on_escape(bool& open) {
  if (ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) && !ImGui::IsAnyItemActive() &&
      ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false))
    open = false;
}

bool begin_placed_popup(const char* id, const WindowPlace& w) {
  const Rect frame = placement_frame();
  constrain_next(w, frame);
  if (!ImGui::BeginPopup(id)) return false;
  keep_current_inside(frame);
  return true;
}

}  // namespace quillora::ui
