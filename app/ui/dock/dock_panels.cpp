// The Masters tab, the Font info tab, the Categories tab, and the inspector's
// and Edit view's tabs as the dock draws them.
#include "app/ui/dock/dock_panels.h"

#include <optional>
#include <string>

#include <imgui.h>

#include "app/shell/app_state.h"
#include "app/dock/filter_rows.h"
#include "app/dock/master_rows.h"
#include "app/ui/dock/dock_frame.h"
#include "app/ui/history_rows.h"
#include "app/ui/info/font_info.h"
#include "app/ui/side_panel/sections.h"
#include "app/ui/side_panel/side_panel.h"
#include "app/ui/widgets.h"

namespace quillora::ui {
namespace {

constexpr float kMasterRowHeight = 26;

bool english(const AppState& s) { return s.lang == Lang::En; }

const FilterCounts& font_counts(AppState& s) {
  return refresh_filter_counts(s.dock_counts, s.font_view.memberships, *s.font, s.edit_generation, s.id,
                               s.current_master);
}

// Rows that follow each other without a gap, each drawing its own hairline.
struct RowsWithoutGap {
  RowsWithoutGap() { ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0)); }
  ~RowsWithoutGap() { ImGui::PopStyleVar(); }
};

// One master row; true when it was clicked.
bool master_row(const Palette& p, const MasterRow& row, bool current) {
  const float w = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  ImGui::PushID(int(row.index));
  Response r = clickable_area("master-row", w, kMasterRowHeight);
  ImGui::PopID();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const Rect b = r.rect;
  const float mid = (b.min.y + b.max.y) / 2;
  if (current) dl->AddRectFilled(ImVec2(b.min.x, b.min.y), ImVec2(b.max.x, b.max.y), packed(p.selected));
  else if (r.hovered) dl->AddRectFilled(ImVec2(b.min.x, b.min.y), ImVec2(b.max.x, b.max.y), packed(p.raised));
  dl->AddLine(ImVec2(b.min.x, b.max.y - 0.5f), ImVec2(b.max.x, b.max.y - 0.5f), packed(p.hairline), 1);
  if (current) dl->AddCircleFilled(ImVec2(b.min.x + 14, mid), 4, packed(p.accent));
  else dl->AddCircle(ImVec2(b.min.x + 14, mid), 3.5f, packed(p.dim_line), 0, 1);
  const FontId name_font = proportional(12.5f), location_font = monospace(11);
  const Point2 ls = text_size(location_font, row.location_text);
  const float location_left = b.max.x - 10 - ls.x;
  const ElidedText name = elide_to_width(name_font, row.name, std::max(location_left - b.min.x - 26 - 8, 8.0f));
  const Point2 ns = text_size(name_font, name.text);
  paint_text(dl, name_font, {b.min.x + 26, mid - ns.y / 2}, current ? p.text_strong : p.text, name.text);
  if (!row.location_text.empty())
    paint_text(dl, location_font, {location_left, mid - ls.y / 2}, current ? p.text : p.text_muted, row.location_text);
  return describe_response(r, current, master_row_description(row)).clicked;
}

}  // namespace

void masters_panel(AppState& s, const Palette& p) {
  if (!s.font) return;
  const std::vector<MasterRow> rows = master_rows(s.font->masters, s.font->axes);
  std::optional<std::size_t> clicked;
  {
    RowsWithoutGap rows_scope;
    for (const MasterRow& row : rows)
      if (master_row(p, row, row.id == s.current_master)) clicked = row.index;
  }
  // The current master is view state: no undo step.
  if (clicked && *clicked < s.font->masters.size()) {
    s.current_master = s.font->masters[*clicked].id;
    clear_node_selection(s.editor);
  }
  masters_panel_footer(s, p);
}

void masters_panel_footer(AppState& s, const Palette& p) {
  const bool en = english(s);
  BodyFrame frame;
  const std::size_t masters = s.font->masters.size();
  note_paragraph(p, masters_footer_note(masters, en));
  if (masters >= 2) {
    const std::size_t problems = font_counts(s).not_interpolable_exported;
    tinted_label_info(problems == 0 ? p.text_muted : p.warning, masters_compatibility_line(problems, en));
  }
  if (text_button(p, en ? "Font info…" : "Infos de fonte…").clicked) show_font_info(s);
}

void font_info_tab(AppState& s, const Palette& p) {
  if (!s.font) return;
  {
    BodyFrame frame;
    font_card(s);
  }
  if (collapsible_header(p, english(s) ? "Colours" : "Couleurs", s.font_info_colours_open)) {
    BodyFrame frame;
    font_info_colours_body(s);
  }
}

void font_info_colours_body(AppState& s) { palette_editor(s); }

void glyph_filter_panel(AppState& s, const Palette& p) {
  if (!s.font) return;
  const bool en = english(s);
  const FilterCounts& counts = font_counts(s);
  const GlyphFilter current = s.font_view.filter;
  std::optional<GlyphFilter> pending;
  {
    RowsWithoutGap rows_scope;
    for (const FilterRow& row : glyph_filter_rows(counts, current, en))
      if (list_row(p, row.selected, row.label, std::to_string(row.count)).clicked) pending = row.filter;
  }
  const std::vector<FilterRow> scripts = script_filter_rows(counts, current, en);
  if (!scripts.empty()) {
    {
      InsetFrame frame({10, 10, 10, 4});
      tiny_label(p, en ? "SCRIPTS" : "ÉCRITURES");
    }
    RowsWithoutGap rows_scope;
    for (const FilterRow& row : scripts)
      if (list_row(p, row.selected, row.label, std::to_string(row.count)).clicked) pending = row.filter;
  }
  if (pending) s.font_view.filter = *pending;
  InsetFrame frame({10, 10, 8, 8});
  note_paragraph(p, en ? "An amber dot marks a ghost: the drawing proposed for a still empty glyph."
                       : "Un point ambre marque un fantôme\xC2\xA0: le dessin proposé pour un glyphe encore vide.");
}

void dock_properties_body(AppState& s, const Palette&) { glyph_side_panel(s); }
void dock_glyph_body(AppState& s, const Palette&) { multi_glyph_panel(s); }

}  // namespace quillora::ui
