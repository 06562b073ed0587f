// The Masters tab, the Font info tab, the Categories tab, and the inspector's
// and Edit view's tabs as the dock draws them.
#include "app/ui/dock/dock_panels.h"

#include <optional>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/shell/app_state.h"
#include "app/dock/filter_rows.h"
#include "app/dock/master_rows.h"
#include "app/shell/lang_text.h"
#include "app/ui/dock/dock_frame.h"
#include "app/ui/history_rows.h"
#include "app/ui/info/font_info.h"
#include "app/ui/side_panel/sections.h"
#include "app/ui/side_panel/side_panel.h"
#include "app/ui/widgets.h"
#include "core/common/text.h"

namespace quillora::ui {
namespace {

constexpr float kMasterRowHeight = 26;
constexpr float kListRowHeight = 26;  // list_row's


const FilterCounts& font_counts(AppState& s) {
  return refresh_filter_counts(s.dock_counts, doc(s).font_view.memberships, *doc(s).font, s.edit_generation, doc(s).id,
                               doc(s).current_master);
}

// Rows that follow each other without a gap, each drawing its own hairline.
struct RowsWithoutGap {
  RowsWithoutGap() { ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0)); }
  ~RowsWithoutGap() { ImGui::PopStyleVar(); }
};

// The filter rows of a list: the rows the pointer or the keyboard is on are
// the window's items, the others the scroll area shows are painted as they
// were, those it hides only recorded, unless the keyboard is moving between
// controls (every row is then an item); the filter of a row clicked.
std::optional<GlyphFilter> filter_list(const Palette& p, const std::vector<FilterRow>& rows,
                                       std::vector<ListRowTexts>& texts) {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  const bool every_row = focus_request_pending() || g.NavMoveScoringItems;
  const float width = ImGui::GetContentRegionAvail().x;
  std::optional<GlyphFilter> clicked;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (every_row || list_row_live(texts[i], width)) {
      if (list_row(p, rows[i].selected, texts[i]).clicked) clicked = rows[i].filter;
    } else if (ImGui::IsRectVisible(ImVec2(std::max(width, 1.0f), kListRowHeight))) {
      painted_list_row(p, rows[i].selected, texts[i], width);
    } else {
      record_list_row(rows[i].selected, texts[i], width);
    }
  }
  return clicked;
}

// The master row's circle and fills for the row `b`, not hovered unless `hovered`.
void master_row_ground(ImDrawList* dl, const Palette& p, const Rect& b, bool current, bool hovered) {
  const float mid = (b.min.y + b.max.y) / 2;
  if (current) dl->AddRectFilled(ImVec2(b.min.x, b.min.y), ImVec2(b.max.x, b.max.y), packed(p.selected));
  else if (hovered) dl->AddRectFilled(ImVec2(b.min.x, b.min.y), ImVec2(b.max.x, b.max.y), packed(p.raised));
  dl->AddLine(ImVec2(b.min.x, b.max.y - 0.5f), ImVec2(b.max.x, b.max.y - 0.5f), packed(p.hairline), 1);
  if (current) dl->AddCircleFilled(ImVec2(b.min.x + 14, mid), 4, packed(p.accent));
  else dl->AddCircle(ImVec2(b.min.x + 14, mid), 3.5f, packed(p.dim_line), 0, 1);
}

// Where a master row at `b` shows its name, cut to fit, and its location.
struct MasterRowPlaces {
  const FittedLabel* name = nullptr;
  Point2 name_at, location_at;
};
MasterRowPlaces master_row_places(const MasterRow& row, MasterRowTexts& t, const Rect& b) {
  const float mid = (b.min.y + b.max.y) / 2;
  const Point2 ls = t.location_size;
  const float location_left = b.max.x - 10 - ls.x;
  const float name_width = std::max(location_left - b.min.x - 26 - 8, 8.0f);
  const FittedLabel& name = fit_label(t.name, proportional(12.5f), row.name, name_width);
  return {&name, {b.min.x + 26, mid - name.size.y / 2}, {location_left, mid - ls.y / 2}};
}

// A master row the pointer and the keyboard are not on, shown in the scroll
// area: painted as master_row paints it (again from the last frame's
// vertices while nothing of it changed) and recorded as it records it,
// without being an item of the window.
void painted_master_row(const Palette& p, const MasterRow& row, MasterRowTexts& t, bool current, const Rect& b) {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  const FontId name_font = proportional(12.5f), location_font = monospace(11);
  const MasterRowPlaces at = master_row_places(row, t, b);
  const FittedLabel& name = *at.name;
  const Point2 name_at = at.name_at, location_at = at.location_at;
  const Rgba name_colour = current ? p.text_strong : p.text, location_colour = current ? p.text : p.text_muted;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  CaptureKey caller;
  caller.add(b);
  caller.add(uint32_t(current));
  for (Rgba c : {p.selected, p.hairline, p.accent, p.dim_line, name_colour, location_colour}) caller.add(packed(c));
  paint_or_repaint(dl, t.painted, caller, [&] {
    master_row_ground(dl, p, b, current, false);
    if (name_colour.a != 0)
      dl->AddText(interface_font(name_font), name_font.size, ImVec2(name_at.x, name_at.y), packed(name_colour),
                  name.shown.text.data(), name.shown.text.data() + name.shown.text.size());
    if (!row.location_text.empty() && location_colour.a != 0)
      dl->AddText(interface_font(location_font), location_font.size, ImVec2(location_at.x, location_at.y),
                  packed(location_colour), row.location_text.data(),
                  row.location_text.data() + row.location_text.size());
  });
  ImGui::ItemSize(ImVec2(b.width(), b.height()));
  if (!full_widget_record()) return;
  record_widget(t.description, [&](RecordedWidget& w) {
    w.role = WidgetRole::Button;
    w.selected = current;
    w.enabled = !(g.CurrentItemFlags & ImGuiItemFlags_Disabled);
    w.rect = b;
    w.tooltip.assign(t.description);
    w.id = t.item_id;
  });
  paint_text(nullptr, name_font, name_at, {}, name.shown.text, name.size);
  if (!row.location_text.empty()) paint_text(nullptr, location_font, location_at, {}, row.location_text, t.location_size);
}

// One master row; true when it was clicked.
bool master_row(const Palette& p, const MasterRow& row, MasterRowTexts& t, bool current) {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  const float w = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  // The row's identity in the scope it is drawn in (each view's dock has its own).
  const ImGuiID seed = ImGui::GetCurrentWindowRead()->IDStack.back();
  if (t.item_id == 0 || t.item_seed != seed) {
    ImGui::PushID(int(row.index));
    t.item_id = ImGui::GetID("##master-row");
    ImGui::PopID();
    t.item_seed = seed;
  }
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const Rect place{{at.x, at.y}, {at.x + w, at.y + kMasterRowHeight}};
  const ImVec2 m = ImGui::GetIO().MousePos;
  const bool pointer = m.x >= place.min.x && m.x < place.max.x && m.y >= place.min.y && m.y < place.max.y;
  // Only the row the pointer or the keyboard is on is an item of the window,
  // unless the keyboard is moving between controls.
  if (!pointer && t.item_id != g.NavId && t.item_id != g.ActiveId && !focus_request_pending() &&
      !g.NavMoveScoringItems && ImGui::IsRectVisible(at, ImVec2(place.max.x, place.max.y))) {
    painted_master_row(p, row, t, current, place);
    return false;
  }
  ImGui::PushID(int(row.index));
  Response r = clickable_area("master-row", w, kMasterRowHeight);
  ImGui::PopID();
  // A row scrolled out of sight is only recorded.
  ImDrawList* dl = ImGui::IsItemVisible() ? ImGui::GetWindowDrawList() : nullptr;
  const Rect b = r.rect;
  if (dl) master_row_ground(dl, p, b, current, r.hovered);
  const MasterRowPlaces places = master_row_places(row, t, b);
  paint_text(dl, proportional(12.5f), places.name_at, current ? p.text_strong : p.text, places.name->shown.text,
             places.name->size);
  if (!row.location_text.empty())
    paint_text(dl, monospace(11), places.location_at, current ? p.text : p.text_muted, row.location_text,
               t.location_size);
  return describe_response(r, current, t.description).clicked;
}

// The fonts the rows are measured with: measures taken with others are stale.
bool same_fonts(const ImFont* const (&kept)[2], FontId a, FontId b) {
  return kept[0] == interface_font(a) && kept[1] == interface_font(b);
}

// The master rows of the font, made again after an edit or a change of document.
MasterRowsMemo& master_rows_memo(AppState& s) {
  MasterRowsMemo& m = s.dock_rows.masters;
  const FontId name_font = proportional(12.5f), location_font = monospace(11);
  if (m.valid && m.font == doc(s).font.get() && m.document == doc(s).id && m.generation == s.edit_generation &&
      m.masters == doc(s).font->masters.size() && same_fonts(m.fonts, name_font, location_font))
    return m;
  m = MasterRowsMemo{};
  m.valid = true;
  m.font = doc(s).font.get();
  m.document = doc(s).id;
  m.generation = s.edit_generation;
  m.masters = doc(s).font->masters.size();
  m.fonts[0] = interface_font(name_font);
  m.fonts[1] = interface_font(location_font);
  m.rows = master_rows(doc(s).font->masters, doc(s).font->axes);
  for (const MasterRow& row : m.rows) {
    MasterRowTexts& t = m.texts.emplace_back();
    t.description = master_row_description(row);
    t.location_size = text_size(location_font, row.location_text);
  }
  return m;
}

// The Categories rows for the counts and the current filter.
FilterRowsMemo& filter_rows_memo(AppState& s, const FilterCounts& counts) {
  FilterRowsMemo& m = s.dock_rows.filters;
  const GlyphFilter current = doc(s).font_view.filter;
  const FontId label_font = proportional(kBodyTextSize), detail_font = monospace(11);
  if (m.valid && m.passes == counts.rebuilt && m.filter == current && m.lang == s.lang &&
      same_fonts(m.fonts, label_font, detail_font))
    return m;
  m = FilterRowsMemo{};
  m.valid = true;
  m.passes = counts.rebuilt;
  m.filter = current;
  m.lang = s.lang;
  m.fonts[0] = interface_font(label_font);
  m.fonts[1] = interface_font(detail_font);
  m.rows = glyph_filter_rows(counts, current, s.lang);
  m.scripts = script_filter_rows(counts, current, s.lang);
  for (const FilterRow& row : m.rows) m.row_texts.push_back(list_row_texts(row.label, grouped_count(row.count, s.lang)));
  for (const FilterRow& row : m.scripts) m.script_texts.push_back(list_row_texts(row.label, grouped_count(row.count, s.lang)));
  return m;
}

}  // namespace

void masters_panel(AppState& s, const Palette& p) {
  if (!doc(s).font) return;
  MasterRowsMemo& memo = master_rows_memo(s);
  std::optional<std::size_t> clicked;
  {
    RowsWithoutGap rows_scope;
    for (std::size_t i = 0; i < memo.rows.size(); ++i) {
      const MasterRow& row = memo.rows[i];
      if (master_row(p, row, memo.texts[i], row.id == doc(s).current_master)) clicked = row.index;
    }
  }
  // The current master is view state: no undo step.
  if (clicked && *clicked < doc(s).font->masters.size()) {
    doc(s).current_master = doc(s).font->masters[*clicked].id;
    clear_node_selection(doc(s).editor);
  }
  masters_panel_footer(s, p);
}

void masters_panel_footer(AppState& s, const Palette& p) {
  BodyFrame frame;
  const std::size_t masters = doc(s).font->masters.size();
  const std::size_t problems = masters >= 2 ? font_counts(s).not_interpolable_exported : 0;
  MasterRowsMemo& memo = master_rows_memo(s);
  if (!memo.footer_valid || memo.lang != s.lang || memo.problems != problems) {
    memo.footer_valid = true;
    memo.lang = s.lang;
    memo.problems = problems;
    memo.note = masters_footer_note(masters, s.lang);
    memo.compatibility = masters_compatibility_line(problems, s.lang);
  }
  note_paragraph(p, memo.note);
  if (masters >= 2) tinted_label_info(problems == 0 ? p.text_muted : p.warning, memo.compatibility);
  if (text_button(p, tr(s.lang, "Infos de fonte…", "Font info…")).clicked) show_font_info(s);
}

void font_info_tab(AppState& s, const Palette& p) {
  if (!doc(s).font) return;
  {
    BodyFrame frame;
    font_card(s);
  }
  if (collapsible_header(p, tr(s.lang, "Couleurs", "Colours"), s.font_info_colours_open)) {
    BodyFrame frame;
    font_info_colours_body(s);
  }
}

void font_info_colours_body(AppState& s) { palette_editor(s); }

void glyph_filter_panel(AppState& s, const Palette& p) {
  if (!doc(s).font) return;
  FilterRowsMemo& memo = filter_rows_memo(s, font_counts(s));
  std::optional<GlyphFilter> pending;
  {
    RowsWithoutGap rows_scope;
    if (auto clicked = filter_list(p, memo.rows, memo.row_texts)) pending = clicked;
  }
  if (!memo.scripts.empty()) {
    {
      InsetFrame frame({10, 10, 10, 4});
      tiny_label(p, tr(s.lang, "ÉCRITURES", "SCRIPTS"));
    }
    RowsWithoutGap rows_scope;
    if (auto clicked = filter_list(p, memo.scripts, memo.script_texts)) pending = clicked;
  }
  if (pending) doc(s).font_view.filter = *pending;
  InsetFrame frame({10, 10, 8, 8});
  note_paragraph(p,
                 tr(s.lang, "Un point ambre marque un fantôme\xC2\xA0: le dessin proposé pour un glyphe encore vide.",
                    "An amber dot marks a ghost: the drawing proposed for a still empty glyph."));
}

void dock_properties_body(AppState& s, const Palette&) { glyph_side_panel(s); }
void dock_glyph_body(AppState& s, const Palette&) { multi_glyph_panel(s); }

}  // namespace quillora::ui
