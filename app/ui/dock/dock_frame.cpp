#include "app/ui/dock/dock_frame.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/shell/app_state.h"
#include "app/ui/side_panel/sections.h"
#include "app/ui/widgets.h"

namespace quillora::ui {
namespace {

constexpr float kTabStripHeight = 28;
constexpr float kSplitGrip = 4;

// The scroll area of a panel down to the panel's bottom (a screen y).
template <class Body>
void scroll_area(float bottom, Body&& body) {
  const ImVec2 size(std::max(ImGui::GetContentRegionAvail().x, 64.0f),
                    std::max(bottom - ImGui::GetCursorScreenPos().y, 64.0f));
  ImGui::BeginChild("scroll", size, false, ImGuiWindowFlags_NoBackground);
  body();
  ImGui::EndChild();
}

// What a panel draws is named by the panel's word and the slot, so that the
// two strips of tabs stay apart and each view keeps its own scroll position.
struct PanelId {
  PanelId(const char* word, std::size_t slot) {
    ImGui::PushID(word);
    ImGui::PushID(int(slot));
  }
  ~PanelId() {
    ImGui::PopID();
    ImGui::PopID();
  }
  PanelId(const PanelId&) = delete;
  PanelId& operator=(const PanelId&) = delete;
};

// A panel's area of the dock, from `min` and `size` floored to whole points
// as a window's place and size are: what is drawn for it is clipped to the
// area, as the two panels share the dock's window.
template <class Content>
void panel_area(ImVec2 min, ImVec2 size, Content&& content) {
  const ImVec2 at(std::floor(min.x), std::floor(min.y));
  const ImVec2 end(at.x + std::floor(size.x), at.y + std::floor(size.y));
  ImGui::SetCursorScreenPos(at);
  ImGui::PushClipRect(at, end, true);
  content(end.y - at.y);
  ImGui::PopClipRect();
}

void draw_body(AppState& s, std::span<const DockTab> tabs, uint32_t index) {
  if (tabs.empty()) return;
  const DockTab& tab = tabs[std::min<std::size_t>(index, tabs.size() - 1)];
  const Palette palette = s.palette;  // the bodies get a copy: they may switch the theme
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 4));
  {
    std::optional<InsetFrame> frame;
    if (tab.frame != DockFrame::None) frame.emplace(dock_frame_margins(tab.frame));
    tab.body(s, palette);
  }
  ImGui::PopStyleVar();
}

}  // namespace

void dock_scroll_area(const std::function<void()>& body) {
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  ImGui::BeginChild("scroll", ImVec2(std::max(avail.x, 64.0f), std::max(avail.y, 64.0f)), false,
                    ImGuiWindowFlags_NoBackground);
  body();
  ImGui::EndChild();
}

InsetFrame::InsetFrame(DockMargins m) : margins_(m) {
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  vertical_space(m.top);
  saved_content_ = w->ContentRegionRect.Max.x;
  saved_work_ = w->WorkRect.Max.x;
  w->ContentRegionRect.Max.x -= m.right;
  w->WorkRect.Max.x -= m.right;
  if (m.left > 0) ImGui::Indent(m.left);
}

InsetFrame::~InsetFrame() {
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  if (margins_.left > 0) ImGui::Unindent(margins_.left);
  w->ContentRegionRect.Max.x = saved_content_;
  w->WorkRect.Max.x = saved_work_;
  vertical_space(margins_.bottom);
}

namespace {

// What a strip of tabs keeps from frame to frame: its titles' sizes and item
// identities, and the strip as last painted without the pointer on it.
struct TabStripMemo {
  const DockTab* tabs = nullptr;
  std::size_t count = 0;
  Lang lang = Lang::Fr;
  const ImFont* font = nullptr;
  uint32_t seed = 0;
  std::vector<Point2> sizes;  // the titles' sizes
  std::vector<ImGuiID> ids;
  PaintCapture painted;
};

TabStripMemo& tab_strip_memo(std::span<const DockTab> tabs, Lang lang, FontId font) {
  static std::unordered_map<ImGuiID, TabStripMemo> strips;
  const ImGuiID seed = ImGui::GetCurrentWindowRead()->IDStack.back();
  TabStripMemo& m = strips[seed];
  if (m.tabs != tabs.data() || m.count != tabs.size() || m.lang != lang || m.font != interface_font(font) ||
      m.seed != seed) {
    m = TabStripMemo{};
    m.tabs = tabs.data();
    m.count = tabs.size();
    m.lang = lang;
    m.font = interface_font(font);
    m.seed = seed;
    for (std::size_t i = 0; i < tabs.size(); ++i) {
      m.sizes.push_back(text_size(font, tabs[i].label.in(lang)));
      ImGui::PushID(int(i));
      m.ids.push_back(ImGui::GetID("##t"));
      ImGui::PopID();
    }
  }
  return m;
}

// Which of the strip's tabs are to be items of the window (a bit each): the
// one the pointer or the keyboard is on, or every tab while the keyboard
// moves between controls.
uint64_t live_tabs(const TabStripMemo& m, ImVec2 at) {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  const bool every = focus_request_pending() || g.NavMoveScoringItems;
  const ImVec2 pointer = ImGui::GetIO().MousePos;
  uint64_t live = 0;
  float x = at.x;
  for (std::size_t i = 0; i < m.ids.size(); ++i) {
    const float w = m.sizes[i].x + 24;
    const bool pointed = pointer.x >= x && pointer.x < x + w && pointer.y >= at.y && pointer.y < at.y + kTabStripHeight;
    // The tabs past the 63rd share the last bit and are always items.
    if (every || i >= 63 || pointed || m.ids[i] == g.NavId || m.ids[i] == g.ActiveId)
      live |= uint64_t(1) << std::min<std::size_t>(i, 63);
    x += w;
  }
  return live;
}

// One tab's ground and title.
void paint_tab(ImDrawList* dl, const Palette& p, FontId font, std::string_view title, Point2 ts, ImVec2 a, ImVec2 b,
               bool is_active, bool hovered) {
  Rgba text = p.text_muted;
  if (is_active) {
    dl->AddRectFilled(a, b, packed(p.panel_alt));
    dl->AddRectFilled(ImVec2(a.x, b.y - 2), b, packed(p.accent));
    text = p.text_strong;
  } else if (hovered) {
    dl->AddRectFilled(a, b, packed(p.raised));
    text = p.text;
  }
  dl->AddText(interface_font(font), font.size, ImVec2(a.x + (b.x - a.x - ts.x) / 2, a.y + (kTabStripHeight - ts.y) / 2),
              packed(text), title.data(), title.data() + title.size());
}

}  // namespace

void dock_tab_bar(const Palette& p, std::span<const DockTab> tabs, Lang lang, uint32_t& active) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  const float bottom = at.y + kTabStripHeight;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // The bar paints the index it was handed; a click shows from the next frame.
  const uint32_t shown = active;
  const FontId font = proportional(12.5f);
  ImGui::PushID("tab");
  TabStripMemo& memo = tab_strip_memo(tabs, lang, font);
  const uint64_t live = live_tabs(memo, at);
  auto is_live = [&](std::size_t i) { return (live >> std::min<std::size_t>(i, 63)) & 1; };
  // The strip's ground and the tabs that are not items, painted again from
  // the frame before while nothing of them changed; the tabs that are items
  // are painted over the ground as they are drawn.
  CaptureKey caller;
  caller.add(at.x);
  caller.add(at.y);
  caller.add(width);
  caller.add(shown);
  caller.add(uint32_t(live));
  caller.add(uint32_t(live >> 32));
  for (Rgba c : {p.background, p.border, p.panel_alt, p.accent, p.text_strong, p.text_muted}) caller.add(packed(c));
  // The titles and their sizes are the memo's, made for these tabs, language
  // and font.
  paint_or_repaint(dl, memo.painted, caller, [&] {
    dl->AddRectFilled(at, ImVec2(at.x + width, bottom), packed(p.background));
    dl->AddLine(ImVec2(at.x, bottom - 0.5f), ImVec2(at.x + width, bottom - 0.5f), packed(p.border), 1);
    float x = at.x;
    for (std::size_t i = 0; i < tabs.size(); ++i) {
      const float w = memo.sizes[i].x + 24;
      if (!is_live(i))
        paint_tab(dl, p, font, tabs[i].label.in(lang), memo.sizes[i], ImVec2(x, at.y), ImVec2(x + w, bottom),
                  i == shown, false);
      x += w;
    }
  });
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  float x = at.x;
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    const std::string_view title = tabs[i].label.in(lang);
    const float w = memo.sizes[i].x + 24;
    const bool is_active = i == shown;
    ImGui::SetCursorScreenPos(ImVec2(x, at.y));
    if (is_live(i)) {
      ImGui::PushID(int(i));
      const Response r = clickable_area("t", w, kTabStripHeight);
      ImGui::PopID();
      paint_tab(dl, p, font, title, memo.sizes[i], ImVec2(x, at.y), ImVec2(x + w, bottom), is_active, r.hovered);
      if (RecordedWidget* rec = recorded_widget(r.record)) {
        rec->role = WidgetRole::Tab;
        rec->label.assign(title);
        rec->selected = is_active;
      }
      if (r.clicked) active = uint32_t(i);
    } else {
      ImGui::ItemSize(ImVec2(w, kTabStripHeight));
      if (full_widget_record())
        record_widget(title, [&](RecordedWidget& e) {
          e.role = WidgetRole::Tab;
          e.selected = is_active;
          e.enabled = !(g.CurrentItemFlags & ImGuiItemFlags_Disabled);
          e.rect = {{x, at.y}, {x + w, bottom}};
          e.id = memo.ids[i];
        });
    }
    x += w;
  }
  ImGui::PopID();
  ImGui::SetCursorScreenPos(ImVec2(at.x, bottom));
  ImGui::Dummy(ImVec2(width, 0));
}

void dock_top_panel(AppState& s, std::size_t slot, std::span<const DockTab> tabs, float height) {
  const float bottom = ImGui::GetCursorScreenPos().y + height;
  const PanelId id("dock-top", slot);
  uint32_t index = s.dock_top_tab[slot];
  dock_tab_bar(s.palette, tabs, s.lang, index);
  s.dock_top_tab[slot] = index;
  scroll_area(bottom, [&] { dock_top_body(s, index); });
}

void dock_bottom_panel(AppState& s, std::size_t slot, std::span<const DockTab> tabs, float height) {
  const float bottom = ImGui::GetCursorScreenPos().y + height;
  const PanelId id("dock-bottom", slot);
  ImGui::Dummy(ImVec2(1, 1));
  uint32_t index = s.dock_bottom_tab[slot];
  dock_tab_bar(s.palette, tabs, s.lang, index);
  s.dock_bottom_tab[slot] = index;
  scroll_area(bottom, [&] { dock_bottom_body(s, index); });
}

void dock_top_body(AppState& s, uint32_t index) { draw_body(s, dock_tabs(s, DockPanel::Top), index); }
void dock_bottom_body(AppState& s, uint32_t index) { draw_body(s, dock_tabs(s, DockPanel::Bottom), index); }

void dock_column(AppState& s) {
  if (!doc(s).font) return;
  clamp_dock_tabs(s);
  const std::size_t slot = dock_slot(doc(s).view);
  const std::span<const DockTab> top = dock_tabs(s, DockPanel::Top);
  const std::span<const DockTab> bottom = dock_tabs(s, DockPanel::Bottom);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  const float width = std::max(avail.x, 1.0f), height = std::max(avail.y, 1.0f);
  // The lower panel's height, dragged by the user, is kept per slot.
  const DockSplit split = dock_split(height, doc(s).view);
  ImGuiStorage* memory = ImGui::GetStateStorage();
  ImGui::PushID("dock-bas");
  ImGui::PushID(int(slot));
  const ImGuiID key = ImGui::GetID("height");
  ImGui::PopID();
  ImGui::PopID();
  float lower = dock_bottom_height(split, memory->GetFloat(key, -1));
  const float upper = std::max(height - lower, 1.0f);
  // The grip along the lower panel's top edge lies between the two panels'
  // areas, so that neither takes the pointer there.
  const float edge = origin.y + upper;
  panel_area(origin, ImVec2(width, std::max(upper - kSplitGrip + 1, 1.0f)),
             [&](float h) { dock_top_panel(s, slot, top, h); });
  ImGui::SetCursorScreenPos(ImVec2(origin.x, edge - kSplitGrip + 1));
  ImGui::InvisibleButton("dock-split", ImVec2(width, kSplitGrip));
  if (ImGui::IsItemHovered() || ImGui::IsItemActive()) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNS);
  if (ImGui::IsItemActive() && ImGui::GetIO().MouseDelta.y != 0) {
    lower = dock_bottom_height(split, lower - ImGui::GetIO().MouseDelta.y);
    memory->SetFloat(key, lower);
  }
  ImGui::GetWindowDrawList()->AddLine(ImVec2(origin.x, edge + 0.5f), ImVec2(origin.x + width, edge + 0.5f),
                                      packed(s.palette.border), 1);
  panel_area(ImVec2(origin.x, edge + 1), ImVec2(width, std::max(height - upper - 1, 1.0f)),
             [&](float h) { dock_bottom_panel(s, slot, bottom, h); });
  ImGui::PopStyleVar();
}

}  // namespace quillora::ui
