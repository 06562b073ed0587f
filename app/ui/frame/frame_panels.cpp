// The main window's panels: the top bar, the strip of boards and posters, the
// status line, the left rail, the dock and the central area that shows the
// view, each a fixed window of the toolkit; and the focus ring drawn last.
#include "app/ui/frame/frame_parts.h"

#include <algorithm>
#include <optional>

#include <imgui.h>

#include "app/shell/app_state.h"
#include "app/shell/opaque_fill.h"
#include "app/shell/panel_ground.h"
#include "app/theme/palette.h"
#include "app/ui/central_area.h"
#include "app/ui/dock/dock_frame.h"
#include "app/ui/frame/main_panels.h"
#include "app/ui/frame/view_table.h"
#include "app/ui/main_frame.h"
#include "app/ui/status_line.h"
#include "app/ui/widget_record.h"

namespace quillora {
namespace {

constexpr float kStripHeight = 32;
constexpr float kStatusHeight = 24;
constexpr float kRailWidth = 38;
constexpr float kDockWidth = 284;
// The name of the strip's bar, whose rows set the strip's height.
constexpr const char* kStripBar = "strip";

enum class Edge { Top, Bottom, Left, Right };

struct PanelStyle {
  ui::Rgba fill;
  float margin_left = 0, margin_right = 0, margin_top = 0, margin_bottom = 0;
  std::optional<Edge> line;  // a 1-point line 0.5 point inside this edge
  // The fill is the colour the window is cleared to: the panel paints none.
  bool cleared = false;
};

// One docked panel: a fixed, undecorated window with its fill and edge line,
// whose content is laid out in a child area inside its margins.
template <class Content>
void panel(const char* id, ui::Rect r, const PanelStyle& style, const ui::Palette& palette, Content&& content) {
  ImGui::SetNextWindowPos(ImVec2(r.min.x, r.min.y));
  ImGui::SetNextWindowSize(ImVec2(r.width(), r.height()));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ui::packed(style.fill));
  constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                     ImGuiWindowFlags_NoFocusOnAppearing;
  // The fill as the window's first drawing, where the toolkit would paint its background.
  ImGui::Begin(id, nullptr, flags | ImGuiWindowFlags_NoBackground);
  if (!style.cleared) fill_opaque_rect(ImGui::GetWindowDrawList(), r, ui::packed(style.fill));
  if (style.line) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImVec2 a, b;
    switch (*style.line) {
      case Edge::Top: a = ImVec2(r.min.x, r.min.y), b = ImVec2(r.max.x, r.min.y + 1); break;
      case Edge::Bottom: a = ImVec2(r.min.x, r.max.y - 1), b = ImVec2(r.max.x, r.max.y); break;
      case Edge::Left: a = ImVec2(r.min.x, r.min.y), b = ImVec2(r.min.x + 1, r.max.y); break;
      case Edge::Right: a = ImVec2(r.max.x - 1, r.min.y), b = ImVec2(r.max.x, r.max.y); break;
    }
    dl->AddRectFilled(a, b, ui::packed(palette.border));
  }
  const float w = r.width() - style.margin_left - style.margin_right;
  const float h = r.height() - style.margin_top - style.margin_bottom;
  if (w > 0 && h > 0) {
    ImGui::SetCursorScreenPos(ImVec2(r.min.x + style.margin_left, r.min.y + style.margin_top));
    // The panels lay out fixed rows; what scrolls has a child area of its own.
    ImGui::BeginChild("body", ImVec2(w, h), false,
                      ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    content();
    ImGui::EndChild();
  }
  ImGui::End();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(3);
}

// The central panel's ground, where the window is cleared to the side
// panels' fill: around the holes the view left, their rounded corners
// included (along the arcs the toolkit's rounded fill follows).
void paint_central_ground(const PanelGround& g, ui::Rect central, ui::Rgba ground) {
  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  const ImU32 col = ui::packed(ground);
  for (const ui::Rect& r : ground_pieces(central, g.holes))
    dl->AddRectFilled(ImVec2(r.min.x, r.min.y), ImVec2(r.max.x, r.max.y), col);
  const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
  for (const GroundHole& h : g.holes) {
    const float rounding = std::min({h.rounding, h.rect.width() / 2, h.rect.height() / 2});
    if (!(rounding >= 0.5f)) continue;
    const ImVec2 corners[4] = {{h.rect.min.x, h.rect.min.y}, {h.rect.max.x, h.rect.min.y},
                               {h.rect.max.x, h.rect.max.y}, {h.rect.min.x, h.rect.max.y}};
    for (int k = 0; k < 4; ++k) {
      if (!h.rounded[size_t(k)]) continue;
      // The corner's arc in twelfths of a turn from the left-top's 6 to 9.
      const ImVec2 c = corners[k];
      const ImVec2 centre(c.x + (k == 0 || k == 3 ? rounding : -rounding), c.y + (k < 2 ? rounding : -rounding));
      const int from = (6 + 3 * k) % 12;
      dl->PathArcToFast(centre, rounding, from, from + 3);
      const int n = dl->_Path.Size;
      if (n >= 2) {
        // A fan from the corner over the arc: what lies outside the fill.
        dl->PrimReserve((n - 1) * 3, n + 1);
        const auto base = ImDrawIdx(dl->_VtxCurrentIdx);
        dl->PrimWriteVtx(c, uv, col);
        for (int i = 0; i < n; ++i) dl->PrimWriteVtx(dl->_Path[i], uv, col);
        for (int i = 0; i + 1 < n; ++i) {
          dl->PrimWriteIdx(base);
          dl->PrimWriteIdx(ImDrawIdx(base + 1 + i));
          dl->PrimWriteIdx(ImDrawIdx(base + 2 + i));
        }
      }
      dl->PathClear();
    }
  }
}

}  // namespace

// A view with a strip in the table of views (its lists or options, the Lab's
// apply panel) has the strip under the tab bar; the others start right under
// it, with no empty band. A view with a left rail in the table has the rail.
MainPanels main_panel_layout(float width, float height, bool welcome, View view) {
  const ui::ViewEntry& entry = ui::view_entry(view);
  MainPanels m;
  m.top_bar = {{0, 0}, {width, kTopBarHeight}};
  float top = kTopBarHeight;
  if (!welcome && entry.strip) {
    // As many rows as the strip's groups of controls took in the frame before.
    const float strip_height = kStripHeight + ui::BarRows::extra_height(kStripBar);
    m.strip = ui::Rect{{0, top}, {width, top + strip_height}};
    top += strip_height;
  }
  m.status_line = {{0, height - kStatusHeight}, {width, height}};
  const float bottom = height - kStatusHeight;
  float left = 0, right = width;
  if (!welcome) {
    if (entry.left_rail) {
      m.left_rail = ui::Rect{{0, top}, {kRailWidth, bottom}};
      left = kRailWidth;
    }
    m.right_dock = ui::Rect{{width - kDockWidth, top}, {width, bottom}};
    right = width - kDockWidth;
  }
  m.central = {{left, top}, {std::max(left, right), std::max(top, bottom)}};
  return m;
}

void draw_main_panels(AppState& s) {
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  const ui::Palette& p = s.palette;
  // A view that left holes in the last frame is taken to leave some in this
  // one: the side panels then leave their fill to the clear. The window is
  // cleared to that fill when they do or when holes come.
  PanelGround& ground = s.panel_ground;
  ground.panels_cleared = !ground.holes.empty();
  ground.cleared_to_panel_fill = ground.panels_cleared;
  ground.holes.clear();
  auto side = [&](PanelStyle style) {
    style.cleared = ground.panels_cleared && style.fill == p.panel_alt;
    return style;
  };
  panel("top_bar", main_panel_layout(display.x, display.y, welcome_due(s), doc(s).view).top_bar,
        side({p.panel_alt, 0, 0, 0, 0, Edge::Bottom}), p, [&] {
          const ui::BarScope bar;
          ui::main_frame(s);
        });
  // The top bar's tabs and menus may close, open or switch documents: the
  // other panels are laid out for what they leave, so that a frame never
  // draws the view of a document that is no longer shown.
  const bool welcome = welcome_due(s);
  const MainPanels layout = main_panel_layout(display.x, display.y, welcome, doc(s).view);
  const ui::ViewEntry& view = ui::view_entry(doc(s).view);
  if (layout.strip)
    panel("boards_strip", *layout.strip, side({p.panel_alt, 10, 10, 0, 0, Edge::Bottom}), p, [&] {
      const ui::BarRows bar(kStripBar, layout.strip->max.x - 10);
      view.strip(s);
    });
  panel("status_line", layout.status_line, {p.background, 12, 12, 0, 0, Edge::Top}, p, [&] {
    const ui::BarScope bar;
    ui::glyph_status_line(s);
  });
  if (layout.left_rail)
    panel("left_rail", *layout.left_rail, side({p.panel_alt, 4, 4, 6, 6, Edge::Right}), p, [&] {
      const ui::BarScope bar;
      view.left_rail(s);
    });
  if (layout.right_dock)
    panel("right_dock", *layout.right_dock, side({p.panel_alt, 0, 0, 0, 0, Edge::Left}), p, [&] { ui::dock_column(s); });
  // The central panel, the largest, takes its fill from the window's clear
  // (see clear_colour): the software renderer shades every pixel of a fill,
  // a clear costs next to nothing. The panels tile the window, so the clear
  // shows nowhere else. Where the window is cleared to the side panels' fill,
  // the ground is painted around the holes, under every window.
  PanelStyle central{p.panel};
  central.cleared = true;
  panel("central", layout.central, central, p, [&] { ui::central_view(welcome, s, layout.central); });
  if (!ground.holes.empty()) ground.cleared_to_panel_fill = true;
  if (ground.cleared_to_panel_fill) paint_central_ground(ground, layout.central, p.panel);
}

void focus_ring(const ui::Palette& p) {
  for (const auto& w : ui::widget_record()) {
    if (!w.focused || w.rect.empty()) continue;
    ImGui::GetForegroundDrawList()->AddRect(ImVec2(w.rect.min.x - 1, w.rect.min.y - 1),
                                            ImVec2(w.rect.max.x + 1, w.rect.max.y + 1), ui::packed(p.accent), 3.0f, 0,
                                            2.0f);
    break;
  }
}

}  // namespace quillora
