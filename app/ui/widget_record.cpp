#include "app/ui/widget_record.h"

#include <algorithm>

#include <unordered_map>
#include <utility>

#include <imgui.h>
#include <imgui_internal.h>

namespace quillora::ui {
namespace {

// Where a window was drawn, and whether it is still settling in that frame.
struct WindowSeen {
  ImVec2 pos, size;
  int frame = -1;
  bool settling = true;
};

struct Records {
  std::vector<RecordedWidget> current, last;
  uint32_t focused_now = 0, focused_last = 0;  // one widget at most holds the focus
  std::unordered_map<ImGuiID, WindowSeen> windows;
};

// Whether a window is still settling in this frame: in its first frame, hidden
// to measure its content, or drawn at another place or size than in the frame
// before (a window sized by its content is placed again over a few frames).
// Where a control of it is painted now is not where a press would find it.
bool window_settling(Records& r, const ImGuiWindow* w) {
  const int frame = ImGui::GetFrameCount();
  WindowSeen& seen = r.windows[w->ID];
  if (seen.frame == frame) return seen.settling;
  const bool steady = seen.frame == frame - 1 && seen.pos.x == w->Pos.x && seen.pos.y == w->Pos.y &&
                      seen.size.x == w->Size.x && seen.size.y == w->Size.y;
  seen.settling = !steady || w->Appearing || w->HiddenFramesCannotSkipItems > 0 || w->HiddenFramesCanSkipItems > 0;
  seen.pos = w->Pos;
  seen.size = w->Size;
  seen.frame = frame;
  return seen.settling;
}

Records& records() {
  static Records r;
  return r;
}

}  // namespace

const char* widget_role_name(WidgetRole role) {
  switch (role) {
    case WidgetRole::Label: return "label";
    case WidgetRole::Text: return "text";
    case WidgetRole::Button: return "button";
    case WidgetRole::CheckBox: return "checkbox";
    case WidgetRole::RadioButton: return "radio";
    case WidgetRole::CollapsingHeader: return "header";
    case WidgetRole::TextField: return "textfield";
    case WidgetRole::Tab: return "tab";
  }
  return "?";
}

void begin_widget_frame() {
  Records& r = records();
  // Swapped, not moved: the new frame's record keeps the storage of the one
  // before, so that a steady frame allocates nothing for it.
  std::swap(r.last, r.current);
  r.current.clear();
  r.focused_last = std::exchange(r.focused_now, 0);
}

const std::vector<RecordedWidget>& widget_record() { return records().current; }
const std::vector<RecordedWidget>& last_widget_record() { return records().last; }

int record_widget(RecordedWidget widget) {
  Records& r = records();
  if (widget.focused && widget.id != 0) r.focused_now = widget.id;
  // A control of a panel scrolled away is in the record but not on screen.
  if (ImGui::GetCurrentContext() && ImGui::GetCurrentWindowRead() && !widget.rect.empty()) {
    widget.clipped = !ImGui::IsRectVisible(ImVec2(widget.rect.min.x, widget.rect.min.y),
                                           ImVec2(widget.rect.max.x, widget.rect.max.y));
    // A row half scrolled out of a scroll area shows only its visible part,
    // and that part is where a pointer reaches it. Windows keep their whole
    // rectangle, so that one placed beyond the screen is seen as such.
    const ImGuiWindow* window = ImGui::GetCurrentWindowRead();
    const ImRect clip = window->ClipRect;
    if (!widget.clipped) {
      // Half a pixel of slack: a rectangle rounded to the pixel grid may pass
      // its panel's edge by a fraction.
      constexpr float kSlack = 0.5f;
      const bool cut_x = widget.rect.min.x < clip.Min.x - kSlack || widget.rect.max.x > clip.Max.x + kSlack;
      const bool cut_y = widget.rect.min.y < clip.Min.y - kSlack || widget.rect.max.y > clip.Max.y + kSlack;
      // A control may come marked cut already: its own text wider than it shows.
      widget.cut |= (cut_x && window->ScrollMax.x <= 0) || (cut_y && window->ScrollMax.y <= 0);
    }
    for (const ImGuiWindow* w = window; w; w = w->ParentWindow) widget.settling |= window_settling(r, w);
    if (!widget.clipped && (window->Flags & ImGuiWindowFlags_ChildWindow)) {
      widget.rect.min.x = std::max(widget.rect.min.x, clip.Min.x);
      widget.rect.min.y = std::max(widget.rect.min.y, clip.Min.y);
      widget.rect.max.x = std::min(widget.rect.max.x, clip.Max.x);
      widget.rect.max.y = std::min(widget.rect.max.y, clip.Max.y);
    }
  }
  r.current.push_back(std::move(widget));
  return int(r.current.size()) - 1;
}

RecordedWidget* recorded_widget(int index) {
  auto& cur = records().current;
  if (index < 0 || index >= int(cur.size())) return nullptr;
  return &cur[index];
}

bool had_focus_last_frame(uint32_t id) { return id != 0 && id == records().focused_last; }

bool focus_request_pending() {
  const ImGuiContext* g = ImGui::GetCurrentContext();
  if (!g) return false;
  // A focus asked by code is a navigation request scored over the next frame
  // and applied, with the activation it brings, at the start of the one after.
  return g->NavMoveSubmitted || g->NavMoveForwardToNextFrame || g->NavNextActivateId != 0 || g->NavInitRequest;
}

}  // namespace quillora::ui
