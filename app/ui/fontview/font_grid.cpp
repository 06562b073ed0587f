/*
 * Draws the font view: a grid of glyph cells or a table of rows, with its options bar, action
 * strip and the dialog that adds glyphs. font_grid drives the frame: it derives the visible
 * sequence from filter, search and sort, applies the keys, draws the rows in view, then acts on
 * what they reported. Cells put clicks and edits into a CellReport instead of changing the font
 * while its glyphs are being walked. Costly work is rationed, with a budget per frame for plain
 * fills and a background task for sorting by sidebearing.
 */
#include "app/specimen/specimen_jobs.h"
#include "app/ui/fontview/font_grid.h"
#include "app/ui/placement.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "app/shell/app_state.h"
#include "app/dock/filter_rows.h"
#include "app/fontview/actions.h"
#include "app/fontview/edits.h"
#include "app/fontview/shell_link.h"
#include "app/fontview/visible.h"
#include "app/ui/canvas/canvas_painter.h"
#include "app/ui/fontview/fills_ahead.h"
#include "app/ui/fontview/font_view_options.h"
#include "app/ui/glyph_extent.h"
#include "app/ui/side_panel/side_panel.h"
#include "app/ui/widgets.h"
#include "core/common/text.h"
#include "core/glyphdata/charsets.h"
#include "core/glyphdata/font_repertoire.h"
#include "core/glyphdata/glyph_names.h"
#include "core/model/glyph_set.h"
#include "core/model/outline.h"
#include "core/unicode/unicode.h"

namespace quillora::ui {
namespace {

using Clock = std::chrono::steady_clock;
// The UTF-8 bytes of U+00A0. French sets a space before a colon and inside its quotation marks,
// and a no-break one keeps the sign on the line of its word.
constexpr const char* kGridNbsp = "\xC2\xA0";

ImVec2 iv(Point2 p) { return ImVec2(p.x, p.y); }
Rect rect_of(ImVec2 a, ImVec2 b) { return {{a.x, a.y}, {b.x, b.y}}; }
Rgba label_rgb(uint8_t mark) { return rgb_hex(label_colour(mark).rgb); }


// The accessible name of a list cell: "Note · A: text", the column and the
// glyph alone while the cell is empty.
std::string list_cell_name(std::string_view column, const std::string& glyph, const std::string& value, Lang lang) {
  if (value.empty()) return fmt::format("{} · {}", column, glyph);
  return fmt::format("{} · {}{} {}", column, glyph, tr(lang, std::string(kGridNbsp) + ":", ":"), value);
}

// The meshes one frame may build: four, then more only until 3 ms have passed
// since the frame's first build, so that scrolling a large font keeps its pace.
struct MeshBudget {
  // Counts real builds, told by the cache's own counter; a fill found in the cache costs nothing
  // here.
  int built = 0;
  // Unset until a build happens, so that time spent on other drawing does not eat into the 3 ms.
  std::optional<Clock::time_point> first;
  // Set once a glyph has been refused a build; font_grid turns it into measurement_missing.
  bool denied = false;
};
// Shared by the cells of a frame and reset at the start of font_grid. Code that draws previews
// without that reset would spend what the last frame left over.
MeshBudget mesh_budget;

// Gives the current fill or an older one of the same glyph, and nullopt when the budget is spent
// and there is no older one. The pointer inside the optional can be null as well, so a caller has
// to test both.
std::optional<SharedTessellation> budgeted_fill(AppState& s, size_t glyph, float scale) {
  GlyphMeshCache& cache = s.glyph_meshes;
  // Taken before the build, so the 3 ms run from the start of the first build. If that starts at 0
  // ms, a fifth build may begin at 2.9 ms but not at 3.1 ms; one that has begun is not cut short.
  const auto now = Clock::now();
  const bool allowed = mesh_budget.built < 4 || !mesh_budget.first ||
                       now - *mesh_budget.first < std::chrono::milliseconds(3);
  if (allowed) {
    const uint64_t before = cache.builds;
    SharedTessellation fill = cached_glyph_fill_at(cache, *doc(s).font, s.edit_generation, glyph, doc(s).current_master, scale);
    if (cache.builds != before) {
      if (!mesh_budget.first) mesh_budget.first = now;
      ++mesh_budget.built;
    }
    // A large glyph's fill still being built: its last fill, if any, meanwhile.
    if (!fill) fill = last_glyph_fill_at(cache, glyph, doc(s).current_master, scale);
    return fill;
  }
  mesh_budget.denied = true;
  if (SharedTessellation last = last_glyph_fill_at(cache, glyph, doc(s).current_master, scale)) return last;
  return std::nullopt;
}

// The points per unit of a glyph drawn in a box `height` points high, from
// `top` down to `bottom` (font units) less `margin` above and below.
float preview_scale(float height, float margin, float top, float bottom) {
  // The divisor is held to at least 1, so a flat or inverted extent cannot divide by zero. A box
  // 28 high with margins of 2 leaves 24 points; from 800 down to -200 that makes 0.024 points per
  // unit.
  return (height - 2 * margin) / std::max(top - bottom, 1.0f);
}

// The glyph's box in a grid cell: the cell's inner frame less the name band
// below it, drawn within a margin. In a list row, the Preview column's box.
constexpr float kCellNameBand = 16, kCellArtMargin = 6;
// In the 30-point row this box leaves one point free above and below.
constexpr float kRowArtHeight = 28, kRowArtMargin = 2;

bool blank_code_point(uint32_t cp) {
  // The control codes below U+0020 and from U+007F to U+009F have no shape to show, and neither
  // has white space, so no faint character is drawn for them.
  if (cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F)) return true;
  return unicode::is_white_space(char32_t(cp));
}

// The glyph drawn in the rectangle from `top` down to `bottom` (font units);
// true when its layer is empty and a placeholder stood in.
bool draw_glyph_preview(AppState& s, ImDrawList* dl, Rect r, float margin, size_t glyph, float top, float bottom) {
  const Glyph& g = *doc(s).font->glyphs[glyph];
  const Layer* layer = glyph_master_layer(g, doc(s).current_master);
  const bool empty = !layer || (layer->contours.empty() && layer->components.empty());
  const float scale = preview_scale(r.height(), margin, top, bottom);
  const float width = layer ? float(layer->width) : 0;
  const float ox = r.centre().x - width * scale / 2;
  // Font heights grow upwards and screen y downwards, so a point at height y lands at oy - y *
  // scale. With a margin of 2, a top of 800 and a scale of 0.024, the baseline lies 21.2 points
  // below the box's upper edge. Sideways it is the advance width that is centred, not the ink.
  const float oy = r.min.y + margin + top * scale;
  bool placeholder = empty;
  if (!empty) {
    CanvasPainter painter(dl, r);
    if (!g.color_layers.empty()) {
      // Colour pieces do not go through the frame's mesh budget. A piece without a colour of its
      // own takes the text colour, and when no pieces are to be had the plain fill below is drawn
      // instead.
      auto pieces = cached_colour_glyph_fill(s.glyph_meshes, *doc(s).font, s.edit_generation, glyph, doc(s).current_master);
      if (pieces) {
        for (const ColourPiece& piece : *pieces)
          if (piece.fill) {
            const Rgba colour = piece.colour ? Rgba{piece.colour->r, piece.colour->g, piece.colour->b, piece.colour->a}
                                             : s.palette.text_strong;
            painter.mesh(*piece.fill, ox, oy, scale, colour);
          }
        return false;
      }
    }
    if (auto fill = budgeted_fill(s, glyph, scale); fill && *fill) {
      // Clipping splits the toolkit's draw commands, which the software
      // renderer pays per command: only a drawing that leaves its box is clipped.
      const Tessellation& t = **fill;
      // The vertices are stored as x, y pairs. A triangle lies within its corners, so when no
      // vertex leaves the box the drawing does not either, and the search can stop at the first
      // one outside.
      bool inside = true;
      for (size_t i = 0; i + 1 < t.xy.size() && inside; i += 2) {
        const float x = ox + t.xy[i] * scale, y = oy - t.xy[i + 1] * scale;
        inside = x >= r.min.x && x <= r.max.x && y >= r.min.y && y <= r.max.y;
      }
      if (!inside) painter.push_clip(r);
      painter.mesh(t, ox, oy, scale, s.palette.text_strong);
      if (!inside) painter.pop_clip();
    } else {
      // No fill to show yet: the faint character fills in for now, but the function still returns
      // false, so the cell gets no warning dot for an empty layer.
      placeholder = true;
    }
  }
  if (placeholder && !g.unicodes.empty() && !blank_code_point(g.unicodes.front())) {
    std::string ch;
    unicode::append_utf8(ch, char32_t(g.unicodes.front()));
    const FontId font = proportional(std::max(8.0f, r.height() / 2));
    ImVec2 size = interface_font(font)->CalcTextSizeA(font.size, FLT_MAX, 0, ch.c_str());
    dl->AddText(interface_font(font), font.size, ImVec2(r.centre().x - size.x / 2, r.centre().y - size.y / 2),
                packed(s.palette.text_faint), ch.c_str());
  }
  return empty;
}

// A sensing, focusable item with the glyph's shared identity.
struct CellItem {
  bool hovered = false;
  bool clicked = false;
  bool double_clicked = false;
  bool right_clicked = false;
  bool focused = false;
  bool gained_focus = false;
};

CellItem cell_item(ImGuiID id, Rect r) {
  CellItem c;
  const ImRect bb(iv(r.min), iv(r.max));
  ImGui::ItemSize(bb);
  // An item that ItemAdd turns down, as it does for one clipped away, reports neither hover,
  // clicks nor focus.
  if (!ImGui::ItemAdd(bb, id)) return c;
  bool held = false;
  // Pressing is enough, so the selection reacts before the button is released. The second press of
  // a double-click would count as a click too and is taken out below; the first has by then been
  // reported as a plain click in its own frame.
  c.clicked = ImGui::ButtonBehavior(bb, id, &c.hovered, &held, ImGuiButtonFlags_PressedOnClick);
  c.double_clicked = c.hovered && ImGui::IsMouseDoubleClicked(0);
  if (c.double_clicked) c.clicked = false;
  c.right_clicked = c.hovered && ImGui::IsMouseClicked(1);
  c.focused = ImGui::GetFocusID() == id || ImGui::GetCurrentContext()->NavId == id;
  // True in the first frame of focus alone. The cursor move and the scroll that hang on it would
  // otherwise pull the view back whenever the user scrolls away.
  c.gained_focus = c.focused && !had_focus_last_frame(id);
  return c;
}

void record_item(WidgetRole role, std::string label, Rect r, ImGuiID id, std::optional<bool> selected, bool hovered,
                 bool focused, std::string tooltip = {}) {
  RecordedWidget w;
  w.role = role;
  w.label = std::move(label);
  w.rect = r;
  w.id = id;
  w.selected = selected;
  w.hovered = hovered;
  w.focused = focused;
  w.tooltip = std::move(tooltip);
  record_widget(std::move(w));
}

void tooltip_text(std::string_view text) {
  if (text.empty()) return;
  ImGui::BeginTooltip();
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::EndTooltip();
}

CellClick click_of(size_t g) {
  const ImGuiIO& io = ImGui::GetIO();
  // The modifier keys are read at the moment of the click and carried along, because the report is
  // applied only after the rows are drawn.
  return CellClick{g, io.KeyAlt, io.KeyCtrl, io.KeyShift, io.KeySuper, io.KeyCtrl};
}

// Everything one frame's cells and rows share.
struct FrameInput {
  AppState& s;
  // Borrowed: font_grid holds the shared sequence for as long as this reference is in use.
  const std::vector<size_t>& visible;
  GridLayout layout;
  float cell_size;
  float top, bottom;  // the current master's descender, and its ascender or the glyphs' top above it
  bool take_focus;     // the cursor's cell takes the keyboard focus
  CellReport& report;
  std::vector<ListColumn> columns;
  // One width per entry of columns, in the same order; empty in grid mode.
  std::vector<float> widths;
};

void cell_events(FrameInput& in, size_t g, const CellItem& c) {
  FontViewState& v = doc(in.s).font_view;
  // A press is reported either as a double-click or as a click, not as both. The right button is
  // independent of them and may come in the same frame.
  if (c.double_clicked) in.report.double_click = g;
  else if (c.clicked) in.report.click = click_of(g);
  if (c.right_clicked) {
    // The glyph is noted in the view state because the menu stays open over many frames. ImGui
    // finds a popup by the window and id stack it was opened under, so cell_menu has to begin it
    // in the same child window, with no pushed id left over.
    v.menu_glyph = g;
    ImGui::OpenPopup("fv-cell-menu");
  }
  if (c.gained_focus) {
    // The cursor follows the focus, also when the toolkit moved it. The scroll reads the last
    // item's rectangle, so no other item may be submitted between cell_item and this point.
    v.cursor = g;
    ImGui::ScrollToRect(ImGui::GetCurrentWindow(), ImGui::GetCurrentContext()->LastItemData.Rect);
  }
  if (c.focused) in.report.focus_taken = g;
}

void request_focus(FrameInput& in, size_t g, ImGuiID id) {
  // Asked before the cell is submitted, so that cell_item already sees the focus in this frame and
  // reports it as gained.
  if (in.take_focus && doc(in.s).font_view.cursor == g) ImGui::SetFocusID(id, ImGui::GetCurrentWindow());
}

// The cell or row of a glyph as one item with the glyph's identity: focus,
// events, record.
struct GlyphItem {
  CellItem c;
  bool selected = false;
  std::string description;
};
GlyphItem glyph_item(FrameInput& in, size_t g, Rect r) {
  GlyphItem item;
  // The id comes from the glyph index, not from the place on screen, and a grid cell and a list
  // row share it. Focus therefore stays with the glyph when a sort moves it or the view changes
  // mode.
  const ImGuiID id = font_view_cell_id(g);
  ImGui::SetCursorScreenPos(iv(r.min));
  request_focus(in, g, id);
  item.c = cell_item(id, r);
  item.selected = doc(in.s).font_view.selection.count(g) > 0;
  item.description = glyph_description(in.s.lang, *doc(in.s).font->glyphs[g]);
  record_item(WidgetRole::Button, item.description, r, id, item.selected, item.c.hovered, item.c.focused,
              item.description);
  cell_events(in, g, item.c);
  return item;
}

void draw_cell(FrameInput& in, size_t g, Point2 pos) {
  AppState& s = in.s;
  const Palette& p = s.palette;
  const Glyph& glyph = *doc(s).font->glyphs[g];
  // The item is 4 points larger than the frame drawn in it, 2 on each side. Cells side by side
  // thus touch as click targets while their frames stand 4 points apart, and a click between two
  // frames still hits a cell.
  const Rect cell = rect_from_size(pos, in.cell_size + 4, in.layout.cell_height + 4);
  const GlyphItem item = glyph_item(in, g, cell);
  const CellItem& c = item.c;
  const bool selected = item.selected;
  if (c.hovered) tooltip_text(item.description);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // The item, its record and its events come before this test; for a cell out of sight only the
  // painting is skipped.
  if (!ImGui::IsRectVisible(iv(cell.min), iv(cell.max))) return;
  const Rect inner{{cell.min.x + 2, cell.min.y + 2}, {cell.max.x - 2, cell.max.y - 2}};
  // A cell in the side panels' fill is left to the window's clear, which
  // the frame then uses (see draw_main_panels): the grid's cells cover most
  // of the panel, and the software renderer pays for every pixel of a fill.
  if (selected) dl->AddRectFilled(iv(inner.min), iv(inner.max), packed(p.selected), 3);
  else add_ground_hole(s.panel_ground, inner, rect_of(dl->GetClipRectMin(), dl->GetClipRectMax()), 3);
  const Rgba border = selected ? p.accent : c.hovered ? p.dim_line : p.border;
  dl->AddRect(iv(inner.min), iv(inner.max), packed(border), 3, 0, selected ? 2.0f : 1.0f);
  const Rect art{inner.min, {inner.max.x, inner.max.y - kCellNameBand}};
  if (draw_glyph_preview(s, dl, art, kCellArtMargin, g, in.top, in.bottom))
    dl->AddCircleFilled(ImVec2(inner.max.x - 8, inner.min.y + 8), 3, packed(p.warning));
  // Only the low three bits choose the colour, which keeps the index within the eight labels: a
  // stored 9 shows as label 1.
  if (glyph.mark) dl->AddCircleFilled(ImVec2(inner.min.x + 8, inner.min.y + 8), 3, packed(label_rgb(*glyph.mark & 7)));
  if (!glyph.export_) {
    // The cross ends 16 points from the right edge, clear of the warning dot, since a glyph may be
    // both empty and kept out of the export.
    const FontId f = monospace(10);
    const float w = text_size(f, "×").x;
    dl->AddText(interface_font(f), f.size, ImVec2(inner.max.x - 16 - w, inner.min.y + 3), packed(p.text_muted), "×");
  }
  const FontId name_font = monospace(10);
  const ElidedText name = elide_to_width(name_font, glyph.name, inner.width() - 12);
  const float name_h = text_size(name_font, name.text).y;
  paint_text(dl, name_font, {inner.min.x + 6, inner.max.y - 4 - name_h}, selected ? p.text_strong : p.text_muted,
             name.text);
}

// The shared context menu of a cell or a row.
void cell_menu(AppState& s, CellReport& report) {
  if (!begin_placed_popup("fv-cell-menu")) return;
  const Palette& p = s.palette;
  const size_t g = doc(s).font_view.menu_glyph.value_or(0);
  // The menu's glyph was noted when it opened, and the font may have changed since. With an index
  // that no longer exists, picking an entry just closes the menu.
  const bool known = doc(s).font_view.menu_glyph && g < doc(s).font->glyphs.size();
  struct Entry {
    const char* id;
    const char* fr;
    const char* english;
  };
  constexpr Entry entries[] = {{"open", "Ouvrir", "Open"},
                               {"dup", "Dupliquer", "Duplicate"},
                               {"alt", "Créer une alternative", "Create an alternate"},
                               {"ghost", "Adopter le fantôme", "Adopt the ghost"},
                               {"comp", "Construire le composite", "Build composite"},
                               {"del", "Supprimer", "Delete"}};
  // Entries and swatches answer alike: an action id goes into the report with its glyph, and
  // font_grid runs it after the rows. The swatches send m0 to m7, the cross beside them mx.
  auto pick = [&](std::string id) {
    if (known) report.context_action = std::pair{std::move(id), g};
    ImGui::CloseCurrentPopup();
  };
  for (const Entry& e : entries)
    if (ImGui::Selectable(tr(s.lang, e.fr, e.english))) pick(e.id);
  ImGui::Spacing();
  ImGui::Separator();
  ImGui::Spacing();
  const std::optional<uint8_t> current = known ? doc(s).font->glyphs[g]->mark : std::nullopt;
  // The zero item spacing of the rows is still in force here, so the swatches set their own.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, 4));
  for (uint8_t m = 0; m < 8; ++m) {
    ImGui::PushID(m);
    if (ImGui::InvisibleButton("swatch", ImVec2(20, 20))) pick("m" + std::to_string(m));
    const Rect r = rect_of(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const Point2 c = r.centre();
    dl->AddRectFilled(ImVec2(c.x - 7, c.y - 7), ImVec2(c.x + 7, c.y + 7), packed(label_rgb(m)), 2);
    if (current && (*current & 7) == m) dl->AddRect(iv(r.min), iv(r.max), packed(p.text_strong), 3, 0, 2);
    else if (ImGui::IsItemHovered()) dl->AddRect(iv(r.min), iv(r.max), packed(p.dim_line), 3, 0, 1);
    const std::string_view name = label_colour(m).name.in(s.lang);
    if (ImGui::IsItemHovered()) tooltip_text(name);
    record_item(WidgetRole::Button, std::string(name), r, ImGui::GetItemID(), current && (*current & 7) == m,
                ImGui::IsItemHovered(), false);
    ImGui::PopID();
    ImGui::SameLine();
  }
  Response clear = icon_button(IconKind::Close, p.text_muted);
  describe_response(clear, std::nullopt, tr(s.lang, "Sans étiquette", "No label"));
  if (clear.clicked) pick("mx");
  ImGui::PopStyleVar();
  ImGui::EndPopup();
}

// The identity of a cell of the row under the current glyph's id.
ImGuiID sub_cell_id(size_t glyph, ListColumn col, const char* tag) {
  // Glyph and column are pushed just to seed the id and popped again, so the stack is left as it
  // was found. The tag separates items of different kinds in one column.
  ImGui::PushID(int(glyph));
  ImGui::PushID(int(col));
  const ImGuiID id = ImGui::GetID(tag);
  ImGui::PopID();
  ImGui::PopID();
  return id;
}

// One list row.
void draw_list_row(FrameInput& in, size_t position, Point2 pos) {
  AppState& s = in.s;
  const Palette& p = s.palette;
  const size_t g = in.visible[position];
  const Glyph& glyph = *doc(s).font->glyphs[g];
  // The 20 points are a margin of 10 on either side, and cx below starts at the first. font_grid
  // adds up the same sum for the scroll width, so a change here has to be made there too.
  float total = 20;
  for (float w : in.widths) total += w;
  const Rect row = rect_from_size(pos, total, 30);
  const GlyphItem item = glyph_item(in, g, row);
  const CellItem& c = item.c;
  const bool selected = item.selected;
  const std::string& description = item.description;
  // The context carries the sidebearing cache and the frame's measuring budget, which the rows
  // share; font_grid later asks that budget whether work was left over. A sidebearing that has no
  // value leaves its cell blank.
  MeasureContext mctx{*doc(s).font, doc(s).current_master, s.edit_generation, doc(s).id, doc(s).font_view.sidebearings,
                      doc(s).font_view.budget};
  const GlyphMeasures m = glyph_measures(mctx, g);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // Gates the painting alone. Items, records and the inline editor go on for a row out of sight,
  // and its texts go to paint_text with a null draw list.
  const bool painted = ImGui::IsRectVisible(iv(row.min), iv(row.max));
  if (painted) {
    const Rgba bg = selected ? p.selected : position % 2 ? p.raised : p.panel_alt;
    dl->AddRectFilled(iv(row.min), iv(row.max), packed(bg));
    if (selected) dl->AddRectFilled(iv(row.min), ImVec2(row.min.x + 3, row.max.y), packed(p.accent));
    else if (c.hovered) dl->AddRect(iv(row.min), iv(row.max), packed(p.dim_line));
  }
  const Rgba text = selected ? p.text_strong : p.text;
  const Layer* layer = glyph_master_layer(glyph, doc(s).current_master);
  float cx = pos.x + 10;
  const float cy = pos.y + 15;
  // Starts as the row's hover and is cleared by cells that handle their own, so that the row's
  // description does not compete with their tooltips.
  bool row_tooltip = c.hovered;
  for (size_t k = 0; k < in.columns.size(); ++k) {
    const ListColumn col = in.columns[k];
    const float w = in.widths[k];
    const Rect cellr{{cx, pos.y}, {cx + w, pos.y + 30}};
    auto right_text = [&](FontId f, Rgba colour, const std::string& t) {
      const Point2 size = text_size(f, t);
      paint_text(painted ? dl : nullptr, f, {cx + w - 6 - size.x, cy - size.y / 2}, colour, t);
    };
    // Tells whether the text had to be cut, which the Name column uses to offer the whole name on
    // hover. The room is the column's width less the indent and 6 at the right: 100 wide with an
    // indent of 20 leaves 74.
    auto left_text = [&](FontId f, Rgba colour, std::string_view t, float x) {
      const ElidedText e = elide_to_width(f, t, w - (x - cx) - 6);
      paint_text(painted ? dl : nullptr, f, {x, cy - text_size(f, e.text).y / 2}, colour, e.text);
      return e.cut;
    };
    // One cell at most is edited, named by glyph and column together. It shows a text field in
    // place of its content and skips the switch below.
    const bool editing = doc(s).font_view.cell_edit && doc(s).font_view.cell_edit->glyph == g && doc(s).font_view.cell_edit->column == col;
    if (editing) {
      CellEdit& edit = *doc(s).font_view.cell_edit;
      ImGui::SetCursorScreenPos(ImVec2(cx + 3, pos.y + 4));
      ImGui::PushFont(interface_font(monospace(11)));
      ImGui::SetNextItemWidth(w - 6);
      if (edit.focus_request) {
        ImGui::SetKeyboardFocusHere();
      }
      ImGui::PushID(int(col));
      ImGui::InputText("##fv-edit", &edit.text);
      ImGui::PopID();
      ImGui::PopFont();
      const bool active = ImGui::IsItemActive();
      const std::string_view full = list_column_info(col).full_name.in(s.lang);
      record_item(WidgetRole::TextField, fmt::format("{} · {}", full, glyph.name),
                  rect_of(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()), ImGui::GetItemID(), std::nullopt, false,
                  active);
      // In the frame that asks for the focus the field may not be active yet, which the last test
      // would take for leaving it. This frame therefore only clears the request; the keys and the
      // active test count from the next.
      if (edit.focus_request) {
        edit.focus_request = false;
      } else if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape))) {
        // Escape drops the typed text. It has to be tested before the branch that commits, because
        // the key also deactivates the field, and an inactive field commits.
        doc(s).font_view.cell_edit.reset();
      } else if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)) ||
                 ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter)) || !active) {
        // The text is copied into the report before the reset, since edit refers into the object
        // that the reset destroys. font_grid applies it once the rows are drawn.
        in.report.finished_edit = CellEditCommit{g, col, edit.text};
        doc(s).font_view.cell_edit.reset();
      }
      cx += w;
      continue;
    }
    switch (col) {
      case ListColumn::Preview: {
        if (painted) {
          dl->PushClipRect(ImVec2(cx, pos.y), ImVec2(cx + w, pos.y + 30), true);
          if (draw_glyph_preview(s, dl, {{cx + 4, pos.y + 1}, {cx + w - 4, pos.y + 1 + kRowArtHeight}}, kRowArtMargin, g,
                                 in.top, in.bottom))
            dl->AddCircleFilled(ImVec2(cx + w - 7, pos.y + 5), 2.5f, packed(p.warning));
          dl->PopClipRect();
        }
        break;
      }
      case ListColumn::Name: {
        const bool cut = left_text(proportional(12.5f), text, glyph.name, cx + 6);
        if (cut && ImGui::IsMouseHoveringRect(iv(cellr.min), iv(cellr.max))) {
          tooltip_text(glyph.name);
          row_tooltip = false;
        }
        break;
      }
      case ListColumn::Unicode:
        if (!glyph.unicodes.empty())
          left_text(monospace(11), p.text_muted, fmt::format("U+{:04X}", glyph.unicodes.front()), cx + 6);
        break;
      case ListColumn::Width:
      case ListColumn::Lsb:
      case ListColumn::Rsb: {
        // The three metric columns share one path. Width has a value at hand, while a sidebearing
        // may have none; without one the cell shows no number and opens no editor.
        const std::optional<double> value = col == ListColumn::Width ? std::optional<double>(m.width)
                                            : col == ListColumn::Lsb ? m.lsb
                                                                     : m.rsb;
        const StatedKey* key = nullptr;
        if (layer) key = col == ListColumn::Width ? &layer->width_key : col == ListColumn::Lsb ? &layer->lsb_key : &layer->rsb_key;
        // A stated key takes the place of direct editing: its text is drawn at the left in the
        // warning colour, and a double-click puts a message in the status line instead of opening
        // the editor.
        const bool has_key = key && key->has_value();
        const std::string shown = value ? fmt::format("{}", std::llround(*value)) : std::string();
        if (value && layer) right_text(monospace(11), text, shown);
        if (has_key) {
          // The 36 points kept back leave room for the number at the right of the same cell.
          const ElidedText e = elide_to_width(monospace(10), **key, w - 36);
          paint_text(painted ? dl : nullptr, monospace(10), {cx + 4, cy - 6}, p.warning, e.text);
        }
        // The cell is a widget of its own over the row.
        const ImGuiID cell_id = sub_cell_id(g, col, "fv-cell");
        ImGui::SetCursorScreenPos(iv(cellr.min));
        const CellItem ci = cell_item(cell_id, cellr);
        const std::string full(list_column_info(col).full_name.in(s.lang));
        record_item(WidgetRole::Button, list_cell_name(full, glyph.name, shown, s.lang), cellr, cell_id, std::nullopt,
                    ci.hovered, ci.focused);
        if (ci.hovered) {
          row_tooltip = false;
          if (has_key)
            tooltip_text(
                fmt::format("{} {}{}: {}", tr(s.lang, "Clé", "Key"), **key, kGridNbsp,
                            tr(s.lang, "se modifie dans le panneau Métriques", "edit it in the Metrics panel")));
          else if (value && layer)
            tooltip_text(tr(s.lang, "Double-clic pour modifier", "Double-click to edit"));
        }
        if (ci.double_clicked) {
          if (has_key) s.status_text = std::string(metric_key_message(s.lang));
          else if (value && layer) doc(s).font_view.cell_edit = CellEdit{shown, g, col, true};
        } else if (ci.clicked) {
          // This cell is an item apart from the row, so it passes the click on itself for the
          // row's glyph to be selected.
          in.report.click = click_of(g);
        }
        if (ci.right_clicked) {
          doc(s).font_view.menu_glyph = g;
          ImGui::OpenPopup("fv-cell-menu");
        }
        break;
      }
      case ListColumn::Nodes:
      case ListColumn::Contours:
      case ListColumn::Components: {
        const size_t n = col == ListColumn::Nodes ? m.nodes : col == ListColumn::Contours ? m.contours : m.components;
        right_text(monospace(11), n == 0 ? p.text_faint : text, std::to_string(n));
        break;
      }
      case ListColumn::Mark:
        if (glyph.mark) {
          if (painted) dl->AddCircleFilled(ImVec2(cx + 11, cy), 4, packed(label_rgb(*glyph.mark)));
          left_text(proportional(11.5f), text, label_colour(*glyph.mark).name.in(s.lang), cx + 20);
        }
        break;
      case ListColumn::Note: {
        // Line breaks become spaces in this copy alone; the tooltip and the editor get the note as
        // stored.
        std::string one_line = glyph.note;
        std::replace(one_line.begin(), one_line.end(), '\n', ' ');
        if (!one_line.empty()) left_text(proportional(11.5f), p.text_muted, one_line, cx + 6);
        const ImGuiID cell_id = sub_cell_id(g, col, "fv-cell");
        ImGui::SetCursorScreenPos(iv(cellr.min));
        const CellItem ci = cell_item(cell_id, cellr);
        record_item(WidgetRole::Button, list_cell_name("Note", glyph.name, glyph.note, s.lang), cellr, cell_id,
                    std::nullopt, ci.hovered, ci.focused);
        if (ci.hovered) {
          row_tooltip = false;
          const char* hint = tr(s.lang, "Double-clic pour modifier", "Double-click to edit");
          tooltip_text(glyph.note.empty() ? std::string(hint) : glyph.note + "\n" + hint);
        }
        if (ci.double_clicked) doc(s).font_view.cell_edit = CellEdit{glyph.note, g, col, true};
        else if (ci.clicked) in.report.click = click_of(g);
        if (ci.right_clicked) {
          doc(s).font_view.menu_glyph = g;
          ImGui::OpenPopup("fv-cell-menu");
        }
        break;
      }
      case ListColumn::Export: {
        const Point2 c0 = cellr.centre();
        const Rect box{{c0.x - 10, c0.y - 10}, {c0.x + 10, c0.y + 10}};
        const ImGuiID box_id = sub_cell_id(g, col, "fv-export");
        ImGui::SetCursorScreenPos(iv(box.min));
        const CellItem ci = cell_item(box_id, box);
        record_item(WidgetRole::CheckBox, "Export · " + glyph.name, box, box_id, glyph.export_, ci.hovered,
                    ci.focused);
        // cell_item clears clicked on a double-click, so both flags are accepted and two quick
        // presses toggle twice. Only the glyph is reported; the new value is worked out when the
        // report is applied.
        if (ci.clicked || ci.double_clicked) in.report.export_mark = g;
        if (ci.hovered) row_tooltip = false;
        if (painted) {
          const ImVec2 a(c0.x - 7, c0.y - 7), b(c0.x + 7, c0.y + 7);
          if (glyph.export_) {
            dl->AddRectFilled(a, b, packed(p.accent), 2);
            const FontId f = proportional(11);
            const Point2 size = text_size(f, "✓");
            dl->AddText(interface_font(f), f.size, ImVec2(c0.x - size.x / 2, c0.y - size.y / 2), packed(p.on_accent),
                        "✓");
          } else {
            dl->AddRectFilled(a, b, packed(p.paper), 2);
            dl->AddRect(a, b, packed(ci.hovered ? p.dim_line : p.border), 2);
          }
        }
        break;
      }
    }
    cx += w;
  }
  if (row_tooltip) tooltip_text(description);
}

void list_header(AppState& s, const std::vector<ListColumn>& columns, const std::vector<float>& widths, float scroll_x) {
  const Palette& p = s.palette;
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const float avail = ImGui::GetContentRegionAvail().x;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(start, ImVec2(start.x + avail, start.y + 24), packed(p.panel_alt));
  dl->AddLine(ImVec2(start.x, start.y + 23.5f), ImVec2(start.x + avail, start.y + 23.5f), packed(p.border));
  dl->PushClipRect(start, ImVec2(start.x + avail, start.y + 24), true);
  // The header lies outside the scroll area and has to be shifted by hand. The offset is the one
  // saved at the end of the last frame, because the rows of this frame come after the header.
  float x = start.x + 10 - scroll_x;
  for (size_t k = 0; k < columns.size(); ++k) {
    const ListColumn col = columns[k];
    const ListColumnInfo& info = list_column_info(col);
    const float w = widths[k];
    const Rect r{{x, start.y}, {x + w, start.y + 24}};
    const bool sorted = doc(s).font_view.sort.column == col && doc(s).font_view.sort.direction != SortDirection::None;
    bool hovered = false;
    if (col != ListColumn::Preview) {
      ImGui::SetCursorScreenPos(iv(r.min));
      ImGui::PushID(int(col));
      // ImGui does not accept an invisible button of zero width, hence at least one point.
      const bool clicked = ImGui::InvisibleButton("fv-header", ImVec2(std::max(w, 1.0f), 24));
      ImGui::PopID();
      hovered = ImGui::IsItemHovered();
      const std::string tooltip =
          fmt::format("{} {}", tr(s.lang, "Trier par", "Sort by"), lower_text(info.full_name.in(s.lang)));
      record_item(WidgetRole::Button, std::string(info.title.in(s.lang)), r, ImGui::GetItemID(), sorted, hovered,
                  false, tooltip);
      if (hovered) {
        dl->AddRectFilled(iv(r.min), iv(r.max), packed(p.raised));
        tooltip_text(tooltip);
      }
      // Takes effect on the next frame: the sequence of this one was settled before the header was
      // drawn.
      if (clicked) cycle_list_sort(doc(s).font_view.sort, col);
    }
    const FontId f = monospace(10);
    const ElidedText title = elide_to_width(f, info.title.in(s.lang), w - (sorted ? 24 : 12));
    const Point2 size = text_size(f, title.text);
    const float ty = start.y + 12 - size.y / 2;
    // Numeric titles end at the right, above their figures. A sorted column keeps 12 points more,
    // 18 instead of 6, for the arrow drawn 3 points after the title.
    const float tx = info.numeric ? x + w - (sorted ? 18 : 6) - size.x : x + 6;
    dl->AddText(interface_font(f), f.size, ImVec2(tx, ty), packed(sorted ? p.text_strong : p.text_muted),
                title.text.c_str());
    if (sorted) {
      const char* arrow = doc(s).font_view.sort.direction == SortDirection::Ascending ? "▲" : "▼";
      const FontId af = proportional(8);
      dl->AddText(interface_font(af), af.size, ImVec2(tx + size.x + 3, start.y + 12 - text_size(af, arrow).y / 2),
                  packed(p.accent), arrow);
    }
    x += w;
  }
  dl->PopClipRect();
  // The title buttons moved the cursor about; it is put back under the 24-point band, and the
  // empty item makes that position count in the layout.
  ImGui::SetCursorScreenPos(ImVec2(start.x, start.y + 24));
  ImGui::Dummy(ImVec2(1, 0));
}

void empty_state(AppState& s) {
  const Palette& p = s.palette;
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  // Centres a block of 380 by 90. In a smaller panel the offsets would be negative and are held to
  // 0, which keeps the block's upper left corner in sight.
  ImGui::SetCursorScreenPos(ImVec2(origin.x + std::max(0.0f, (avail.x - 380) / 2), origin.y + std::max(0.0f, (avail.y - 90) / 2)));
  ImGui::BeginChild("fv-empty", ImVec2(380, 90), false, ImGuiWindowFlags_NoBackground);
  auto centred = [&](float width) {
    ImGui::SetCursorPosX(std::max(0.0f, (380 - width) / 2));
  };
  const std::string search(trim_white_space(doc(s).font_view.search));
  auto quoted = [&](std::string_view t) {
    return tr(s.lang, fmt::format("«{}{}{}»", kGridNbsp, t, kGridNbsp), fmt::format("“{}”", t));
  };
  if (!search.empty()) {
    const std::string text =
        fmt::format("{} {}", tr(s.lang, "Aucun glyphe ne correspond à", "No glyph matches"), quoted(search));
    centred(text_size(proportional(kBodyTextSize), text).x);
    muted_label(p, text);
    std::vector<GlyphSpec> remaining;
    // The search text is also read as a glyph list. What it names and the font lacks is offered
    // for adding, so a search for a missing character can be turned into that glyph with one
    // click.
    for (GlyphSpec& e : parse_glyph_list(search))
      if (!glyph_entry_present(*doc(s).font, e)) remaining.push_back(std::move(e));
    if (!remaining.empty()) {
      ImGui::Dummy(ImVec2(1, 6));
      const std::string what = remaining.size() == 1
                                   ? quoted(remaining[0].name)
                                   : counted(remaining.size(), {"glyphe", "glyph"}, {"glyphes", "glyphs"}, s.lang);
      const std::string label = fmt::format("{} {}", tr(s.lang, "Ajouter", "Add"), what);
      centred(text_size(proportional(kButtonTextSize), label).x + 16);
      if (styled_button({label, p.on_accent}, p.accent, p.accent, p.accent).clicked) add_glyphs_to_font(s, remaining);
    }
  } else {
    // A filter that leaves nothing, or a font without glyphs.
    const bool filtered = !doc(s).font->glyphs.empty();
    const std::string_view text =
        filtered ? tr(s.lang, "Aucun glyphe dans ce filtre.", "No glyph in this filter.")
                 : tr(s.lang, "Cette fonte n’a pas encore de glyphes.", "This font has no glyphs yet.");
    centred(text_size(proportional(kBodyTextSize), text).x);
    muted_label(p, text);
    ImGui::Dummy(ImVec2(1, 6));
    const std::string_view button = filtered ? tr(s.lang, "Afficher tous les glyphes", "Show all glyphs")
                                             : tr(s.lang, "Ajouter des glyphes…", "Add glyphs…");
    centred(text_size(proportional(kButtonTextSize), button).x + 16);
    if (filtered && text_button(p, button).clicked) doc(s).font_view.filter = GlyphFilter{};
    if (!filtered && styled_button({button, p.on_accent}, p.accent, p.accent, p.accent).clicked)
      doc(s).font_view.add_glyphs_open = true;
  }
  ImGui::EndChild();
}

void filter_line(AppState& s) {
  const Palette& p = s.palette;
  // The count comes from the pass the Categories tab shows, taken once per
  // edit, document and master, not from a look at every glyph each frame.
  const size_t count = filter_count(refresh_filter_counts(s.dock_counts, doc(s).font_view.memberships, *doc(s).font,
                                                          s.edit_generation, doc(s).id, doc(s).current_master),
                                    doc(s).font_view.filter);
  const std::string label = fmt::format("{} {} · {}", tr(s.lang, std::string("Filtre") + kGridNbsp + ":", "Filter:"),
                                        glyph_filter_name(doc(s).font_view.filter, s.lang),
                                        counted(count, {"glyphe", "glyph"}, {"glyphes", "glyphs"}, s.lang));
  ImGui::Dummy(ImVec2(10, 0));
  ImGui::SameLine();
  muted_label(p, label);
  ImGui::SameLine();
  const std::string button = fmt::format("{} ({})", tr(s.lang, "Tous les glyphes", "All glyphs"),
                                         grouped_count(doc(s).font->glyphs.size(), s.lang));
  Response r = text_button(p, button);
  describe_response(r, std::nullopt,
                    tr(s.lang, "Retire le filtre (onglet Catégories, en bas à droite)",
                       "Removes the filter (Categories tab, bottom right)"));
  if (r.clicked) doc(s).font_view.filter = GlyphFilter{};
}

void suggestion_cards(AppState& s) {
  const Palette& p = s.palette;
  // The lists come from the background; until the first answer there is no line.
  const ShownSuggestions suggested =
      suggestion_lists_in_background(doc(s).font_view.suggestions, *doc(s).font, doc(s).current_master, s.edit_generation, doc(s).id);
  // While the lists date from an earlier state of the font, another frame is asked for in 0.05
  // seconds, so that the answer is picked up even when no input wakes the window.
  if (!suggested.current && s.gui) s.gui->request_repaint_after(0.05);
  if (!suggested.lists) return;
  const auto lines = suggestion_lines(*suggested.lists, doc(s).font_view.filter, doc(s).font_view.suggestions_hidden, s.lang);
  // Noted in the loop and run after it, since the command may change the font that the remaining
  // cards describe.
  std::optional<SuggestionCommand> run;
  for (size_t i = 0; i < lines.size(); ++i) {
    const SuggestionLine& l = lines[i];
    ImGui::PushID(int(i));
    const float width = ImGui::GetContentRegionAvail().x - 10;
    const ImVec2 top = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(ImVec2(top.x + 10, top.y + 4));
    const ImVec2 box_min = ImGui::GetCursorScreenPos();
    // The text block keeps left of the buttons: an explanation that does not
    // fit beside the title goes on a line of its own under it, cut to the
    // room there, whole in its hover text.
    const float buttons_w = text_size(proportional(kButtonTextSize), l.button).x + 16 + 30;
    const float text_room = width - 40 - buttons_w;
    const float title_w = text_size(semibold(12.5f), l.title).x;
    // With room for 400 points, a title of 120 and an explanation of 250 need 378 with the gap and
    // share a line, in a card 40 high. An explanation of 300 needs 428, so it moves to a line of
    // its own and the card grows to 56.
    const bool intro_beside = title_w + 8 + text_size(proportional(11.5f), l.intro).x <= text_room;
    const float line_step = 17;
    const float height = intro_beside ? 40 : 40 + line_step - 1;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(box_min, ImVec2(box_min.x + width - 10, box_min.y + height), packed(p.raised), 3);
    dl->AddRect(box_min, ImVec2(box_min.x + width - 10, box_min.y + height), packed(p.border), 3);
    // Text block on the left.
    float x = box_min.x + 10;
    float text_y = box_min.y + 4;
    paint_text(dl, semibold(12.5f), {x, text_y}, p.text_strong, l.title);
    const ElidedText intro = elide_to_width(proportional(11.5f), l.intro, intro_beside ? text_room - title_w - 8 : text_room);
    if (!intro_beside) text_y += line_step - 1;
    const Rect intro_rect =
        paint_text(dl, proportional(11.5f), {intro_beside ? x + title_w + 8 : x, text_y + 1}, p.text_muted, intro.text);
    // Only a cut text has more to show on hover. It is passed as an argument and not as the
    // format, so a percent sign in it prints as it is.
    if (intro.cut && ImGui::IsMouseHoveringRect(iv(intro_rect.min), iv(intro_rect.max)))
      ImGui::SetTooltip("%s", l.intro.c_str());
    std::string items = l.items;
    if (l.overflow) items += fmt::format(" … +{}", l.overflow);
    const ElidedText shown = elide_to_width(proportional(12.5f), items, text_room);
    paint_text(dl, proportional(12.5f), {x, text_y + line_step}, p.text, shown.text);
    // Buttons on the right, in the middle of the card's height.
    ImGui::SetCursorScreenPos(ImVec2(box_min.x + width - 20 - buttons_w, box_min.y + (height - 22) / 2));
    // The accent with each channel, alpha included, scaled by 0.85. Adding 0.5 before the cast
    // rounds to the nearest value instead of cutting off: 101 gives 85.85 and becomes 86.
    const Rgba hover{uint8_t(p.accent.r * 0.85f + 0.5f), uint8_t(p.accent.g * 0.85f + 0.5f),
                     uint8_t(p.accent.b * 0.85f + 0.5f), uint8_t(p.accent.a * 0.85f + 0.5f)};
    Response action = styled_button({l.button, p.on_accent}, p.accent, p.accent, hover);
    // Named by its button text; the longer explanation is its hover text.
    with_hover_text(action, l.tooltip);
    if (action.clicked) run = l.command;
    ImGui::SameLine(0, 8);
    Response hide = icon_button(IconKind::Close, p.text_muted);
    describe_response(hide, std::nullopt,
                      tr(s.lang, "Masquer pour cette fonte (le menu Glyphe garde les commandes)",
                         "Hide for this font (the Glyph menu keeps the commands)"));
    if (hide.clicked) doc(s).font_view.suggestions_hidden = true;
    // Goes on from the card's computed height, because the last items drawn were the buttons, set
    // in the middle of the card.
    ImGui::SetCursorScreenPos(ImVec2(top.x, box_min.y + height + 2));
    ImGui::Dummy(ImVec2(1, 0));
    ImGui::PopID();
  }
  if (run) {
    // Lines of an earlier generation still showing: the command runs on the
    // lists of the font as it is now.
    const auto keep = suggested.current ? suggested.lists
                                    : std::make_shared<const SuggestionLists>(
                                          compute_suggestion_lists(*doc(s).font, doc(s).current_master));
    run_suggestion(s, *run, *keep);
  }
}

bool measure_progress_line(AppState& s) {
  const Palette& p = s.palette;
  // Needs a task in v.measuring, which the caller tests first. The two counters are loaded while
  // the worker may still be raising them, so they are progress to show and not a sign of
  // completion.
  const MeasureProgress& progress = *doc(s).font_view.measuring->progress;
  ImGui::Dummy(ImVec2(10, 0));
  ImGui::SameLine();
  muted_label(p, counted_format("{} {} / {}", s.lang, tr(s.lang, "Calcul des approches", "Measuring sidebearings"),
                                progress.done.load(), progress.total.load()));
  ImGui::SameLine();
  return text_button(p, tr(s.lang, "Annuler", "Cancel")).clicked;
}

// Step 3 of a list frame sorted by a sidebearing: take a result, start a task
// for what is still unmeasured.
void sidebearing_task(AppState& s, const std::vector<size_t>& visible) {
  FontViewState& v = doc(s).font_view;
  // Has to come first: the cache must belong to the present document, master and generation before
  // results are stored in it or unmeasured glyphs are looked for.
  refresh_sidebearing_cache(v.sidebearings, *doc(s).font, doc(s).current_master, s.edit_generation, doc(s).id);
  if (v.measuring) {
    std::vector<SidebearingRecord> records;
    const MeasurePoll poll = poll_measuring_task(*v.measuring, records);
    if (poll == MeasurePoll::Done) {
      // A finished task counts only if it was started for the same generation, document and
      // master. Otherwise its records are dropped, and the glyphs still without a measure are
      // asked for again below.
      const bool current = v.measuring->generation == s.edit_generation && v.measuring->document == doc(s).id &&
                           v.measuring->master == doc(s).current_master;
      if (current)
        for (auto& r : records) store_sidebearing_record(v.sidebearings, std::move(r));
      v.measuring.reset();
    } else if (poll == MeasurePoll::Failed) {
      // Turning the sort off ends the need for measures. If it stayed on, the task would be
      // started again on the next frame and could fail over and over.
      v.measuring.reset();
      v.sort.direction = SortDirection::None;
      return;
    }
  }
  std::vector<size_t> missing;
  for (size_t g : visible)
    if (g < v.sidebearings.results.size() && v.sidebearings.results[g].state == MeasureState::NotMeasured) {
      // A glyph without an outline has nothing to measure, so an empty record is stored at once.
      // Left unmeasured, it would be found missing again on each frame and sent to a task for
      // nothing.
      const Layer* layer = glyph_master_layer(*doc(s).font->glyphs[g], doc(s).current_master);
      if (layer && (!layer->contours.empty() || !layer->components.empty())) missing.push_back(g);
      else store_sidebearing_record(v.sidebearings, SidebearingRecord{g, std::nullopt, std::nullopt});
    }
  if (missing.empty()) return;
  // A task still running under the same key is left to finish; replacing it would throw away its
  // progress on each frame.
  if (v.measuring && v.measuring->generation == s.edit_generation && v.measuring->document == doc(s).id &&
      v.measuring->master == doc(s).current_master)
    return;
  v.measuring.reset();  // cancelled and joined
  // The task gets a Font object of its own, so the document can be edited or replaced while it
  // runs.
  v.measuring = start_sidebearing_measure(std::make_shared<const Font>(*doc(s).font), doc(s).current_master,
                                          std::move(missing), s.edit_generation, doc(s).id);
}

// Gives the glyph indexes to show, in order, from the cache while its inputs are unchanged. The
// shared pointer lets a caller keep a sequence after the cache has been refilled. It also serves
// as an identity: fill_glyphs_ahead compares pointers to see whether the sequence is still the
// same.
std::shared_ptr<const std::vector<size_t>> visible_sequence(AppState& s) {
  FontViewState& v = doc(s).font_view;
  VisibleCache& c = v.visible;
  const bool list = s.settings.font_list;
  const bool by_side = list && (v.sort.column == ListColumn::Lsb || v.sort.column == ListColumn::Rsb) &&
                       v.sort.direction != SortDirection::None;
  // The measures matter to the order only in a sort by a sidebearing. For other sorts the revision
  // stays 0, so arriving measures do not throw the sequence away.
  const uint64_t revision = by_side ? v.sidebearings.stored : 0;
  // Whatever decides the content or order has to be compared here and stored at the end, or an
  // outdated sequence would be handed out. The sort counts in list mode alone, since the grid does
  // not apply it.
  if (c.valid && c.generation == s.edit_generation && c.document == doc(s).id && c.master == doc(s).current_master &&
      c.glyph_count == doc(s).font->glyphs.size() && c.filter == v.filter && c.search == v.search &&
      c.list_mode == list && (!list || c.sort == v.sort) && c.measure_revision == revision)
    return c.glyphs;
  refresh_filter_memberships(v.memberships, *doc(s).font, s.edit_generation, doc(s).id, doc(s).current_master);
  FilterContext ctx{*doc(s).font, doc(s).current_master, v.memberships};
  std::vector<size_t> glyphs = visible_glyphs(ctx, v.filter, make_glyph_search(v.search));
  if (list) {
    const bool left = v.sort.column == ListColumn::Lsb;
    // Only looks up what is stored and starts no measuring. A glyph without a measure gives no
    // value; the order settles as results come in and raise the revision.
    SidebearingLookup lookup = [&](size_t g) -> std::optional<double> {
      if (g >= v.sidebearings.results.size() || v.sidebearings.results[g].state != MeasureState::Measured)
        return std::nullopt;
      const auto& value = v.sidebearings.results[g].value;
      return left ? value.first : value.second;
    };
    sort_visible_glyphs(*doc(s).font, doc(s).current_master, v.sort, glyphs, lookup);
  }
  c.glyphs = std::make_shared<const std::vector<size_t>>(std::move(glyphs));
  c.valid = true;
  c.generation = s.edit_generation;
  c.document = doc(s).id;
  c.master = doc(s).current_master;
  c.glyph_count = doc(s).font->glyphs.size();
  c.filter = v.filter;
  c.search = v.search;
  c.list_mode = list;
  c.sort = v.sort;
  c.measure_revision = revision;
  return c.glyphs;
}

GridKeys read_grid_keys() {
  GridKeys k;
  const ImGuiIO& io = ImGui::GetIO();
  // A held key repeats, as IsKeyPressed does by default, so holding an arrow keeps the cursor
  // walking.
  auto pressed = [](ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key)); };
  k.left = pressed(ImGuiKey_LeftArrow);
  k.right = pressed(ImGuiKey_RightArrow);
  k.up = pressed(ImGuiKey_UpArrow);
  k.down = pressed(ImGuiKey_DownArrow);
  k.shift = io.KeyShift;
  // Either modifier will do, so the shortcut also works with the Command key on macOS.
  k.select_all = (io.KeyCtrl || io.KeySuper) && pressed(ImGuiKey_A);
  k.enter = pressed(ImGuiKey_Enter) || pressed(ImGuiKey_KeyPadEnter);
  k.erase = pressed(ImGuiKey_Delete) || pressed(ImGuiKey_Backspace);
  return k;
}

}  // namespace

std::string add_glyphs_preview_text(Lang lang, const std::vector<std::string>& names) {
  if (names.empty()) return tr(lang, "Rien de nouveau", "Nothing new");
  std::string out =
      fmt::format("{}{}{}{} ", names.size(), kGridNbsp, tr(lang, names.size() == 1 ? "nouveau" : "nouveaux", "new"),
                  tr(lang, std::string(kGridNbsp) + ":", ":"));
  // At most 40 names are written out; with 43 the text ends in … +3, while the count in front is
  // the full one.
  for (size_t i = 0; i < names.size() && i < 40; ++i) out += (i ? " " : "") + names[i];
  if (names.size() > 40) out += fmt::format(" … +{}", names.size() - 40);
  return out;
}

// Runs one frame in a fixed order: match the view state to the document, find the sequence, lay
// out, read the keys, draw, then apply the report. The edits come last because they may add,
// remove or reorder glyphs, after which the indexes in the sequence would be wrong for the cells
// still to be drawn.
void font_grid(AppState& s) {
  if (!doc(s).font) return;
  FontViewState& v = doc(s).font_view;
  // 1. The frame's start.
  if (v.document != doc(s).id) {
    // Add glyphs… asked from another view before this document's grid was
    // first drawn: the request is this document's, and holds.
    const bool add_glyphs = v.add_glyphs_open;
    reset_font_view_for_document(v);
    v.document = doc(s).id;
    v.add_glyphs_open = add_glyphs;
  }
  // Selection and cursor are glyph indexes. This finds them again by the names noted at the end of
  // an earlier frame, and so must run before anything below uses them.
  follow_glyph_names(v, *doc(s).font, s.edit_generation);
  v.measurement_missing = false;
  // Both budgets start afresh here, measuring and meshes, so what one frame could not do may be
  // done in the next.
  v.budget = MeasureBudget{};
  mesh_budget = MeshBudget{};
  const bool list = s.settings.font_list;
  // 2. The visible sequence; 3–4 in list mode sorted by a sidebearing, the measuring task.
  const bool by_side = list && (v.sort.column == ListColumn::Lsb || v.sort.column == ListColumn::Rsb) &&
                       v.sort.direction != SortDirection::None;
  // The sequence is fetched here to know which glyphs need measuring and again below, because the
  // task may have stored results or switched the sort off, and either can change the order. If
  // nothing changed, the second call returns the cached list.
  if (by_side) sidebearing_task(s, *visible_sequence(s));
  const std::shared_ptr<const std::vector<size_t>> visible_held = visible_sequence(s);
  const std::vector<size_t>& visible = *visible_held;
  const size_t n = visible.size();
  // 5. Layout.
  const float cell_size = std::clamp(s.settings.cell, 40.0f, 240.0f);
  const float avail_w = ImGui::GetContentRegionAvail().x;
  const GridLayout layout = grid_layout(list, cell_size, avail_w, n);
  // 9. Empty state.
  if (n == 0) {
    // With no cell left to hold the editor, an edit in progress is dropped, not committed.
    v.cell_edit.reset();
    empty_state(s);
    return;
  }
  // 6. Keyboard.
  const ImGuiID focused_id = ImGui::GetCurrentContext()->NavId;
  // focus_cell is what the cells reported in the last frame. Comparing it with the toolkit's
  // present focus rules out a focus that has since moved elsewhere.
  const bool focus_cell_held = v.focus_cell && focused_id == font_view_cell_id(*v.focus_cell);
  GridRequests requests;
  // The keys go to the grid only while no cell is being edited, the add dialog is closed and no
  // text field or pressed item wants them; otherwise Backspace typed in a field would delete
  // glyphs. A focused glyph cell lifts the last two conditions.
  const bool keys_free = !v.cell_edit && !v.add_glyphs_open && (!field_has_keyboard() || focus_cell_held) &&
                         (ImGui::GetActiveID() == 0 || focus_cell_held);
  if (keys_free) {
    const GridKeys keys = read_grid_keys();
    // The arrows belong to the grid while one of its cells holds the focus:
    // the toolkit does not move its focus with them.
    if (focus_cell_held && (keys.left || keys.right || keys.up || keys.down)) ImGui::NavMoveRequestCancel();
    requests = apply_grid_keys(v, visible, layout.columns, keys, focus_cell_held);
  }
  // 8. Filter line, suggestions, measuring line, header.
  if (v.filter.kind != 0) filter_line(s);
  suggestion_cards(s);
  if (v.measuring && measure_progress_line(s)) {
    // Stops the worker and turns the sort off with it; while the sort held, the next frame would
    // start the same measuring again.
    v.measuring->progress->cancel.store(true);
    v.measuring.reset();
    v.sort.direction = SortDirection::None;
  }
  const std::vector<ListColumn> columns = visible_list_columns(s.settings.list_hidden);
  const std::vector<float> widths = list ? list_column_widths(columns, avail_w) : std::vector<float>{};
  if (list) list_header(s, columns, widths, v.scroll_x);
  // The rows, in a scroll area that lays out only what is in view.
  CellReport report;
  // ImGui reads a child height of 0 as all the room left, so a small positive height is passed
  // even when the lines above have used up the panel.
  const float avail_h = std::max(ImGui::GetContentRegionAvail().y, 10.0f);
  // The rows are placed by their pitch. ImGui's usual spacing would be added between them and put
  // the clipper's positions off.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
  ImGui::BeginChild("fv-rows", ImVec2(0, avail_h), false,
                    ImGuiWindowFlags_NoBackground | (list ? ImGuiWindowFlags_HorizontalScrollbar : 0));
  const Master* master = nullptr;
  for (const Master& m : doc(s).font->masters)
    if (m.id == doc(s).current_master) master = &m;
  // When no master matches the current one, 800 and -200 are used, so the previews still get a
  // scale.
  const float ascender = master ? float(master->ascender) : 800.0f, descender = master ? float(master->descender) : -200.0f;
  FrameInput in{s, visible, layout, cell_size, glyphs_top(s, ascender, descender), descender,
                requests.move_focus, report, columns, widths};
  const float pitch = layout.row_height;
  // Reading the request clears it, so it moves the view once and the user can scroll away
  // afterwards.
  if (v.scroll_request) ImGui::SetScrollY(*std::exchange(v.scroll_request, std::nullopt));
  if (v.scroll_to_cursor) {
    v.scroll_to_cursor = false;
    // A cursor that the filter or search leaves out has no position to scroll to; the request is
    // dropped all the same.
    auto it = v.cursor ? std::find(visible.begin(), visible.end(), *v.cursor) : visible.end();
    if (it != visible.end())
      if (auto y = scroll_for_position(size_t(it - visible.begin()), layout.columns, pitch, ImGui::GetScrollY(),
                                       ImGui::GetWindowHeight()))
        ImGui::SetScrollY(*y);
  }
  float row_width = 10 + float(layout.columns) * (cell_size + 4);
  if (list) {
    row_width = 20;
    for (float w : widths) row_width += w;
  }
  ImGuiListClipper clipper;
  // The clipper works out the rows in view from one fixed height, so each row must advance by
  // exactly the pitch, whatever its cells did to the cursor.
  clipper.Begin(int(layout.rows), pitch);
  while (clipper.Step()) {
    for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
      const ImVec2 origin = ImGui::GetCursorScreenPos();
      // The left edge is taken from the window and the scroll offset, not from the cursor, since
      // the cells of the previous row have moved it.
      const ImVec2 row_origin(ImGui::GetWindowPos().x - ImGui::GetScrollX(), origin.y);
      if (list) {
        draw_list_row(in, size_t(row), {row_origin.x, row_origin.y});
      } else {
        for (size_t i = 0; i < layout.columns; ++i) {
          // Row 3 of a 12-column grid holds position 41 in its sixth cell. The last row may be
          // short, hence the stop at n.
          const size_t pos = size_t(row) * layout.columns + i;
          if (pos >= n) break;
          draw_cell(in, visible[pos], {row_origin.x + 10 + float(i) * (cell_size + 4), row_origin.y});
        }
      }
      ImGui::SetCursorScreenPos(ImVec2(row_origin.x, row_origin.y + pitch));
      // The empty item gives the row its width, from which ImGui derives the horizontal scroll
      // range. The cursor is then set again, as the item itself may have moved it.
      ImGui::Dummy(ImVec2(row_width, 0));
      ImGui::SetCursorScreenPos(ImVec2(row_origin.x, row_origin.y + pitch));
    }
  }
  clipper.End();
  // The fills of the rows above and below, made ahead at the scale the cells
  // draw them (draw_cell's box above the name) or the rows (the Preview column).
  if (!list || std::find(columns.begin(), columns.end(), ListColumn::Preview) != columns.end()) {
    // Must equal the scale the previews were drawn at, since the cache keeps fills by level of
    // scale. The cell's inset takes back the 4 points added to its height, so a cell_height of 100
    // leaves 100 - 16 - 12 = 72 points for the drawing.
    const float scale = list ? preview_scale(kRowArtHeight, kRowArtMargin, in.top, in.bottom)
                             : preview_scale(layout.cell_height - kCellNameBand, kCellArtMargin, in.top, in.bottom);
    // Turns the scroll position into rows, counting those partly in view: at 130 with a pitch of
    // 60 and a height of 300, the first row is 2 and the end row 8. The end may lie past the
    // sequence; fill_glyphs_ahead cuts it back.
    const float y = ImGui::GetScrollY(), h = ImGui::GetWindowHeight();
    const size_t first_row = size_t(std::max(0.0f, std::floor(y / pitch)));
    const size_t end_row = size_t(std::max(0.0f, std::ceil((y + h) / pitch)));
    fill_glyphs_ahead(s, visible_held, first_row * layout.columns, end_row * layout.columns, scale);
  }
  cell_menu(s, report);
  // Read before EndChild, because the getters speak of the current window. The header of the next
  // frame is shifted by this scroll_x.
  v.scroll_y = ImGui::GetScrollY();
  v.scroll_x = ImGui::GetScrollX();
  v.viewport_height = ImGui::GetWindowHeight();
  ImGui::EndChild();
  ImGui::PopStyleVar();
  v.focus_cell = report.focus_taken;
  // Raised when either budget left work undone. It is cleared at the start of the grid's frame, so
  // it speaks for the latest frame alone.
  if (v.budget.left_for_later || mesh_budget.denied) v.measurement_missing = true;
  // 7. The report, in order.
  if (report.click) apply_cell_click(v, visible, *report.click);
  // What the selection and cursors name before the edits below, so that the
  // next frame finds them again whatever the edits do to the glyph list.
  remember_glyph_names(v, *doc(s).font);
  if (report.finished_edit)
    font_view_numeric_edit(s, report.finished_edit->glyph, report.finished_edit->column, report.finished_edit->text);
  // The index is checked anew, as the edit applied just before may have changed the glyph list.
  if (report.export_mark && *report.export_mark < doc(s).font->glyphs.size())
    font_view_export_toggle(s, *report.export_mark, !doc(s).font->glyphs[*report.export_mark]->export_);
  if (report.double_click) font_view_open_glyphs(s, glyphs_to_open(v, *report.double_click));
  if (report.context_action) {
    // The menu command gets an action id but no glyph, so the glyph that was clicked has to be in
    // the selection before it runs.
    select_for_menu_action(v, report.context_action->second);
    run_cell_menu_action(s, report.context_action->first);
  }
  if (requests.open) font_view_open_glyphs(s, *requests.open);
  else if (requests.erase) {
    delete_glyphs_command(s);
    // After the deletion the old index could name another glyph, so the cursor is given up.
    v.cursor.reset();
  }
}

void font_view_body(AppState& s) {
  // The options bar, on as many rows as its groups of controls need at this width.
  const float extra = BarRows::extra_height("fv-options");
  ImGui::SetCursorPos(ImVec2(10, 6));
  {
    // The scope ends the object that wraps the bar's groups before the body is placed. Its right
    // limit lies 10 points inside the panel, matching the margin on the left.
    const BarRows rows("fv-options", ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x - 10);
    font_view_options(s);
  }
  // The body starts 40 points down, and lower by the height of any further rows of the bar; a
  // fixed position would let a wrapped bar overlap the glyphs.
  ImGui::SetCursorPos(ImVec2(0, 40 + extra));
  ImGui::BeginChild("fv-body", ImVec2(0, 0), false, ImGuiWindowFlags_NoBackground);
  font_grid(s);
  ImGui::EndChild();
}

// The first button only raises the flag that add_glyphs_dialog reads, while the other two run
// their command at once.
void font_view_action_strip(AppState& s) {
  const Palette& p = s.palette;
  if (rail_button(p, IconKind::Plus, false,
                  tr(s.lang, "Ajouter des glyphes (Ctrl+Shift+G)", "Add glyphs (Ctrl+Shift+G)"), 30)
          .clicked)
    doc(s).font_view.add_glyphs_open = true;
  if (rail_button(p, IconKind::Ghost, false,
                  tr(s.lang, "Adopter les fantômes de la sélection (Ctrl+Shift+A)",
                     "Adopt the ghosts of the selection (Ctrl+Shift+A)"),
                  30)
          .clicked)
    adopt_ghosts(s);
  if (rail_button(p, IconKind::Picture, false, tr(s.lang, "Importer un spécimen scanné…", "Import a scanned specimen…"),
                  30)
          .clicked)
    import_specimen_image(s);
}

void add_glyphs_dialog(AppState& s) {
  FontViewState& v = doc(s).font_view;
  if (!v.add_glyphs_open || !doc(s).font) return;
  const Palette& p = s.palette;
  struct Set {
    const char* key;
    const char* fr;
    const char* english;
  };
  constexpr Set sets[] = {
      {"upper", "Capitales A–Z", "Capitals A–Z"},
      {"lower", "Minuscules a–z", "Lowercase a–z"},
      {"digits", "Chiffres 0–9", "Digits 0–9"},
      {"ascii", "ASCII", "ASCII"},
      {"latin1", "Latin-1", "Latin-1"},
      {"latin", "Latin étendu (Europe)", "Extended Latin (Europe)"},
      {"latin-ext", "Latin étendu A et B", "Latin Extended A and B"},
      {"vietnamese", "Vietnamien", "Vietnamese"},
      {"greek", "Grec", "Greek"},
      {"cyrillic", "Cyrillique", "Cyrillic"},
      {"symbols", "Ponctuation et symboles", "Punctuation and symbols"},
  };
  std::vector<GlyphSpec> entries = parse_glyph_list(v.add_glyphs_input);
  std::vector<GlyphSpec> fresh;
  size_t existing = 0;
  // The input is parsed again on each frame, so the preview and the button follow the typing. New
  // entries are moved out into fresh, after which entries must not be read.
  for (GlyphSpec& e : entries) {
    if (glyph_entry_present(*doc(s).font, e)) ++existing;
    else fresh.push_back(std::move(e));
  }
  // A character set, the typed text and a language only note here what to add. The font changes
  // after the window has been ended, so the counts and the coverage list hold for the whole frame.
  std::optional<std::vector<GlyphSpec>> pending;
  const Language* chosen = nullptr;
  bool open = true;
  const std::string title = std::string(tr(s.lang, "Ajouter des glyphes", "Add glyphs")) + "###fv-add-glyphs";
  if (begin_placed_window(title, &open,
                          ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize,
                          {.min_width = 460, .max_width = 460})) {
    section_heading(p, tr(s.lang, "Jeux de caractères", "Character sets"));
    const float right = ImGui::GetWindowContentRegionMax().x;
    for (size_t i = 0; i < std::size(sets); ++i) {
      const std::string_view label = tr(s.lang, sets[i].fr, sets[i].english);
      if (text_button(p, label).clicked) {
        // The set is passed on whole, with its characters' names and code points; unlike typed
        // text, it is not compared with the font here.
        std::vector<GlyphSpec> list;
        for (uint32_t cp : charset_chars(sets[i].key)) list.push_back({glyph_name_for_char(cp), cp});
        pending = std::move(list);
      }
      if (i + 1 < std::size(sets)) {
        // Wraps the buttons by hand: the next one stays on the line only if it fits. If this one
        // ends at 300 and the next needs 130, the line would reach 436 with the gap of 6, which is
        // within a limit of 450 but not of 430.
        const float next =
            text_size(proportional(kButtonTextSize), tr(s.lang, sets[i + 1].fr, sets[i + 1].english)).x + 20;
        if (ImGui::GetItemRectMax().x - ImGui::GetWindowPos().x + 6 + next < right) ImGui::SameLine(0, 6);
      }
    }
    if (text_button(p, tr(s.lang, "Importer un spécimen scanné…", "Import a scanned specimen…")).clicked) {
      v.add_glyphs_open = false;
      import_specimen_image(s);
    }
    section_heading(p, tr(s.lang, "Caractères, plages ou noms", "Characters, ranges or names"));
    ImGui::SetNextItemWidth(-1);
    // The focus is taken once, as the window appears, and then only if the field is empty and no
    // other field is taking text.
    if (v.add_glyphs_input.empty() && !ImGui::GetIO().WantTextInput && ImGui::IsWindowAppearing())
      ImGui::SetKeyboardFocusHere();
    ImGui::InputTextWithHint("##fv-add-input", "a-z A-Z 0-9  éàç  eacute f_i a.sc  U+20AC", &v.add_glyphs_input);
    record_item(WidgetRole::TextField, tr(s.lang, "Caractères, plages ou noms", "Characters, ranges or names"),
                rect_of(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()), ImGui::GetItemID(), std::nullopt, false,
                ImGui::IsItemActive());
    if (!v.add_glyphs_input.empty()) {
      std::vector<std::string> names;
      for (const GlyphSpec& e : fresh) names.push_back(e.name);
      tinted_label_info(p.text, add_glyphs_preview_text(s.lang, names));
      if (existing > 0)
        muted_label(
            p, fmt::format("{}{}{}", existing, kGridNbsp, tr(s.lang, "déjà dans la fonte", "already in the font")));
    }
    ImGui::Dummy(ImVec2(1, 4));
    const std::string add = fresh.size() >= 2 ? fmt::format("{} {}{}{}", tr(s.lang, "Ajouter", "Add"), fresh.size(),
                                                            kGridNbsp, tr(s.lang, "glyphes", "glyphs"))
                                              : std::string(tr(s.lang, "Ajouter", "Add"));
    // Greys out the button while there is nothing new to add; a disabled button reports no click.
    ImGui::BeginDisabled(fresh.empty());
    const bool clicked = styled_button({add, p.on_accent}, p.accent, p.accent, p.accent).clicked;
    ImGui::EndDisabled();
    ImGui::SameLine(0, 8);
    muted_label(p, "Ctrl+Enter");
    const bool ctrl_enter = ImGui::GetIO().KeyCtrl && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter));
    // The shortcut does not pass through the disabled button, so emptiness is tested here too.
    // Without that, Ctrl+Enter on an empty list would close the window with nothing added.
    if ((clicked || ctrl_enter) && !fresh.empty()) pending = fresh;
    note_paragraph(p, tr(s.lang,
                         "Plages (a-z), points de code (U+00E9), noms de glyphes (eacute, f_i, a.sc) ou "
                         "caractères à la suite. Les lettres accentuées sont construites en composites dès que "
                         "la lettre de base et le signe existent.",
                         "Ranges (a-z), code points (U+00E9), glyph names (eacute, f_i, a.sc) or characters in "
                         "a row. Accented letters are built as composites as soon as the base letter and the "
                         "mark exist."));
    section_heading(p, tr(s.lang, "Langues", "Languages"));
    ImGui::BeginChild("fv-languages", ImVec2(0, 210), false);
    auto rows = language_coverage_report(*doc(s).font);
    // Languages with something to add or to draw come first; a stable partition keeps the report's
    // order within both groups.
    std::stable_partition(rows.begin(), rows.end(),
                          [](const LanguageCoverage& r) { return !r.missing.empty() || !r.to_draw.empty(); });
    for (size_t i = 0; i < rows.size(); ++i) {
      const LanguageCoverage& row = rows[i];
      const std::string_view name = tr(s.lang, row.language->name_fr, row.language->name_en);
      ImGui::PushID(int(i));
      form_row(p, name, 92);
      const std::string sep = tr(s.lang, std::string(kGridNbsp) + ":", ":");
      // Shows ten characters at most, then an ellipsis, so that a long list does not fill the row.
      // The hover text further down is given the whole list.
      auto first_ten = [&](const std::vector<uint32_t>& cps) {
        std::string out;
        for (size_t k = 0; k < cps.size() && k < 10; ++k) {
          if (k) out += ' ';
          unicode::append_utf8(out, char32_t(cps[k]));
        }
        if (cps.size() > 10) out += " …";
        return out;
      };
      std::string status, tooltip;
      const std::string missing_count = counted(row.missing.size(), {"glyphe", "glyph"}, {"glyphes", "glyphs"}, s.lang);
      // Missing glyphs outrank empty ones: a language with both shows what is missing, and the
      // glyphs to draw show up once that is settled.
      if (!row.missing.empty()) {
        status = tr(s.lang, fmt::format("il manque {}{} {}", missing_count, sep, first_ten(row.missing)),
                    fmt::format("{} missing{} {}", missing_count, sep, first_ten(row.missing)));
        tooltip = fmt::format("{} {} {}{} {}", tr(s.lang, "Ajouter les", "Add the"), missing_count,
                              tr(s.lang, "manquants", "missing"), sep, name);
      } else if (!row.to_draw.empty()) {
        status = fmt::format("{}{} {}", glyphs_to_draw_text(s.lang, row.to_draw.size()), sep, first_ten(row.to_draw));
        tooltip = fmt::format("{}{} {}", name, sep, glyphs_to_draw_text(s.lang, row.to_draw.size()));
      } else {
        status = tr(s.lang, "complet", "complete");
        tooltip = fmt::format("{}{} {}", name, sep, status);
      }
      const bool something = !row.missing.empty() || !row.to_draw.empty();
      ImGui::SameLine();
      // The button starts 66 points from the right edge, so 76 kept free leaves a gap of 10 before
      // it. In a narrow window the text still gets 40.
      const float status_w = std::max(40.0f, ImGui::GetContentRegionAvail().x - 76);
      const ElidedText shown = elide_to_width(proportional(11.5f), status, status_w);
      tinted_label_info(something ? p.text : p.text_muted, shown.text);
      if (ImGui::IsItemHovered() && (row.missing.size() > 10 || row.to_draw.size() > 10))
        tooltip_text(code_points_text(!row.missing.empty() ? row.missing : row.to_draw));
      ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - 66);
      // Adding helps with missing glyphs only; a language that merely has glyphs to draw keeps the
      // button greyed out.
      ImGui::BeginDisabled(row.missing.empty());
      Response r = text_button(p, tr(s.lang, "Ajouter", "Add"));
      ImGui::EndDisabled();
      describe_response(r, std::nullopt, tooltip);
      if (r.clicked) chosen = row.language;
      ImGui::PopID();
    }
    ImGui::EndChild();
    ImGui::Dummy(ImVec2(1, 4));
    note_paragraph(p, tr(s.lang,
                         "Lettres requises par chaque langue, capitales comprises. Les lettres accentuées "
                         "deviennent des composites si leur base et leur signe existent\xC2\xA0; А, Ο et les "
                         "autres lettres grecques ou cyrilliques de même dessin qu'une latine en reprennent le "
                         "glyphe.",
                         "Letters each language needs, capitals included. Accented letters become composites if "
                         "their base and mark exist; А, Ο and the other Greek or Cyrillic letters drawn like a "
                         "Latin one reuse its glyph."));
  }
  ImGui::End();
  // A language is taken before a list. Both close the window, but a list, typed or from a
  // character set, also empties the input, while adding a language leaves what was typed.
  if (chosen) {
    add_language_to_font(s, *chosen);
    v.add_glyphs_open = false;
  } else if (pending) {
    add_glyphs_to_font(s, *pending);
    v.add_glyphs_input.clear();
    v.add_glyphs_open = false;
  } else {
    v.add_glyphs_open = open;
  }
}

}  // namespace quillora::ui
