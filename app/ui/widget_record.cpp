#include "app/ui/widget_record.h"

#include <algorithm>
#include <map>
#include <string>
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

// One bar laid out in rows, while it is drawn and as the frame before left it.
struct BarLayout {
  float left = 0, top = 0, right = 0;  // screen x of its rows' start and end, y of its first row
  float group_start = 0, last_row_top = 0;
  std::size_t group = 0;               // the group of controls being drawn
  std::vector<float> widths, last_widths;  // each group's width, this frame and the one before
  float group_wants = 0;                // the group's width with its wrapped texts on one line
  float row_extra = 0;                  // the last row's height beyond a row, from a wrapped text
  float extra = 0;                      // height beyond the first row, the frame before
  float inner = 0;                      // the same of the bars drawn inside it, from its top
};

struct Records {
  std::vector<RecordedWidget> current, last;
  // The storage of long labels of records no longer kept, for new ones.
  std::vector<std::string> spare_labels;
  uint32_t focused_now = 0, focused_last = 0;  // one widget at most holds the focus
  std::unordered_map<ImGuiID, WindowSeen> windows;
  std::vector<const ImGuiWindow*> bar_windows;  // the windows of the bars being drawn
  std::map<std::string, BarLayout, std::less<>> bars;
  std::vector<BarLayout*> open_bars;
  const ImGuiContext* context = nullptr;  // the context the records were made in
  // Whether the last window recorded in, or one holding it, settles in the
  // frame `settling_frame`: the same for every control recorded there.
  const ImGuiWindow* settling_window = nullptr;
  int settling_frame = -1;
  bool settling_chain = false;
};

// Whether a control recorded now lies in a bar: its window is a bar's, or a
// child area inside one (a popup opened from a bar is not the bar).
bool in_open_bar(const Records& r, const ImGuiWindow* window) {
  if (r.bar_windows.empty()) return false;
  for (const ImGuiWindow* w = window; w; w = w->ParentWindow) {
    if (std::find(r.bar_windows.begin(), r.bar_windows.end(), w) != r.bar_windows.end()) return true;
    if (!(w->Flags & ImGuiWindowFlags_ChildWindow) || (w->Flags & (ImGuiWindowFlags_Popup | ImGuiWindowFlags_Tooltip)))
      return false;
  }
  return false;
}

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

// The records of the current ImGui context: what another context drew (a
// window closed and opened again, a test's own context) says nothing of
// this one's bars and windows.
Records& records() {
  static Records r;
  if (r.context != ImGui::GetCurrentContext()) {
    r = Records{};
    r.context = ImGui::GetCurrentContext();
  }
  return r;
}

bool g_full_record = true;

}  // namespace

void set_full_widget_record(bool full) { g_full_record = full; }
bool full_widget_record() { return g_full_record; }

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
  constexpr std::size_t kSpareLabels = 4096;
  for (RecordedWidget& w : r.current)
    if (w.label.capacity() > 15 && r.spare_labels.size() < kSpareLabels) r.spare_labels.push_back(std::move(w.label));
  r.current.clear();
  r.focused_last = std::exchange(r.focused_now, 0);
}

const std::vector<RecordedWidget>& widget_record() { return records().current; }
const std::vector<RecordedWidget>& last_widget_record() { return records().last; }

namespace {

// Fills in where and how an entry made in the current window shows.
void place_entry(Records& r, RecordedWidget& widget) {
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
      // A panel holds more than it shows without letting it be reached when
      // it shows no scroll bar that way (and, upright, takes no wheel).
      const bool scrolls_x = window->ScrollMax.x > 0 && window->ScrollbarX;
      const bool scrolls_y = window->ScrollMax.y > 0 &&
                             (window->ScrollbarY || !(window->Flags & ImGuiWindowFlags_NoScrollWithMouse));
      widget.cut |= (cut_x && !scrolls_x) || (cut_y && !scrolls_y);
    }
    const int frame = ImGui::GetFrameCount();
    if (window != r.settling_window || frame != r.settling_frame) {
      r.settling_window = window;
      r.settling_frame = frame;
      r.settling_chain = false;
      for (const ImGuiWindow* w = window; w; w = w->ParentWindow) r.settling_chain |= window_settling(r, w);
    }
    widget.settling |= r.settling_chain;
    widget.in_bar = in_open_bar(r, window);
    if (!widget.clipped && (window->Flags & ImGuiWindowFlags_ChildWindow)) {
      widget.rect.min.x = std::max(widget.rect.min.x, clip.Min.x);
      widget.rect.min.y = std::max(widget.rect.min.y, clip.Min.y);
      widget.rect.max.x = std::min(widget.rect.max.x, clip.Max.x);
      widget.rect.max.y = std::min(widget.rect.max.y, clip.Max.y);
    }
  }
}

}  // namespace

int record_widget(RecordedWidget&& widget) {
  Records& r = records();
  place_entry(r, widget);
  r.current.push_back(std::move(widget));
  return int(r.current.size()) - 1;
}

int record_widget(const RecordedWidget& widget) { return record_widget(RecordedWidget(widget)); }

RecordedWidget& new_recorded_widget(std::string_view label) {
  Records& r = records();
  // A label held by an entry of the record moves when the record grows.
  if (r.current.size() == r.current.capacity()) {
    std::string text(label);
    RecordedWidget& w = r.current.emplace_back();
    w.label = std::move(text);
    return w;
  }
  RecordedWidget& w = r.current.emplace_back();
  if (label.size() > 15 && !r.spare_labels.empty()) {
    w.label = std::move(r.spare_labels.back());
    r.spare_labels.pop_back();
  }
  w.label.assign(label.data(), label.size());
  return w;
}

int place_recorded_widget() {
  Records& r = records();
  place_entry(r, r.current.back());
  return int(r.current.size()) - 1;
}

RecordedWidget* recorded_widget(int index) {
  auto& cur = records().current;
  if (index < 0 || index >= int(cur.size())) return nullptr;
  return &cur[index];
}

BarScope::BarScope() { records().bar_windows.push_back(ImGui::GetCurrentWindowRead()); }
BarScope::~BarScope() { records().bar_windows.pop_back(); }

BarRows::BarRows(const char* id, float right) {
  Records& r = records();
  BarLayout& bar = r.bars[id];
  const ImVec2 at = ImGui::GetCursorScreenPos();
  bar.left = bar.group_start = at.x;
  bar.top = bar.last_row_top = at.y;
  bar.right = right;
  bar.group = 0;
  bar.inner = 0;
  bar.group_wants = bar.row_extra = 0;
  bar.last_widths = std::move(bar.widths);
  bar.widths.clear();
  r.open_bars.push_back(&bar);
}

BarRows::~BarRows() {
  Records& r = records();
  BarLayout& bar = *r.open_bars.back();
  r.open_bars.pop_back();
  bar.widths.resize(bar.group + 1);
  bar.widths[bar.group] =
      std::max(ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x - bar.group_start, bar.group_wants);
  bar.extra = std::max(bar.last_row_top - bar.top + bar.row_extra, bar.inner);
  // A bar inside another makes the outer one as much taller.
  if (!r.open_bars.empty()) {
    BarLayout& outer = *r.open_bars.back();
    outer.inner = std::max(outer.inner, bar.top + bar.extra - outer.top);
  }
}

float BarRows::extra_height(const char* id) {
  const Records& r = records();
  const auto it = r.bars.find(id);
  return it == r.bars.end() ? 0 : it->second.extra;
}

bool bar_divider_wraps() {
  Records& r = records();
  if (r.open_bars.empty()) return false;
  BarLayout& bar = *r.open_bars.back();
  const ImVec2 at = ImGui::GetCursorScreenPos();
  bar.widths.resize(bar.group + 1);
  bar.widths[bar.group] = std::max(at.x - bar.group_start, bar.group_wants);
  bar.group_wants = 0;
  ++bar.group;
  const float next = bar.group < bar.last_widths.size() ? bar.last_widths[bar.group] : 0;
  const bool wraps = at.x > bar.left + 1 && at.x + 1 + next > bar.right;
  if (!wraps) {
    bar.group_start = at.x + 1 + ImGui::GetStyle().ItemSpacing.x;
    return false;
  }
  // The new row: an empty item at its start, on the line of framed controls,
  // so that the SameLine the next control follows lands there.
  ImGui::NewLine();
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  const float y = ImGui::GetCursorScreenPos().y;
  ImGui::SetCursorScreenPos(ImVec2(bar.left - spacing, y));
  ImGui::AlignTextToFramePadding();
  ImGui::Dummy(ImVec2(0, 0));
  bar.group_start = bar.left;
  bar.last_row_top = y;
  bar.row_extra = 0;
  return true;
}

std::optional<float> bar_row_right() {
  const Records& r = records();
  if (r.open_bars.empty()) return std::nullopt;
  return r.open_bars.back()->right;
}

void bar_wrapped_text(float width, float extra) {
  Records& r = records();
  if (r.open_bars.empty()) return;
  BarLayout& bar = *r.open_bars.back();
  const float from_group = ImGui::GetItemRectMin().x - bar.group_start;
  bar.group_wants = std::max(bar.group_wants, from_group + width + ImGui::GetStyle().ItemSpacing.x);
  bar.row_extra = std::max(bar.row_extra, extra);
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
