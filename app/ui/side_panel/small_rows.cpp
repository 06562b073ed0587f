// Small rows other panels draw: the age of an undo step, the Columns menu of
// the Font view's list, the rows of the crash reports list, the canvas layers
// tab and the summary line of the Font view's top bar.
#include <fmt/format.h>
#include <imgui.h>

#include "app/shell/app_state.h"
#include "app/services/crash_reports.h"
#include "app/fontview/actions.h"
#include "app/fontview/columns.h"

#include "app/shell/lang_text.h"
#include "app/ui/side_panel/sections.h"
#include "app/ui/side_panel/side_panel.h"
#include "app/ui/widgets.h"
#include "core/common/text.h"
#include "core/model/font.h"

namespace quillora {

std::string history_age_label(uint64_t s, Lang lang) {
  if (s <= 4) return tr(lang, "à l\xE2\x80\x99instant", "just now");
  if (s < 60) return fmt::format("{}\xC2\xA0s", s);
  if (s < 3600) return fmt::format("{}\xC2\xA0min", s / 60);
  return fmt::format("{}\xC2\xA0h\xC2\xA0{:02}", s / 3600, (s % 3600) / 60);
}

std::string font_summary_text(const Font& font, std::string_view master_id, Lang lang) {
  const size_t n = font.glyphs.size(), m = font.masters.size();
  size_t e = 0;
  for (const GlyphHandle& g : font.glyphs) {
    const auto it = g->layers.find(master_id);
    if (it == g->layers.end() || (it->second.contours.empty() && it->second.components.empty())) ++e;
  }
  // Counts grouped by thousands ("6 253 glyphes", "6,253 glyphs"); the UPM is a
  // unit size, written as it stands.
  return fmt::format("{} \xC2\xB7 {} \xC2\xB7 {} \xC2\xB7 UPM\xC2\xA0{}",
                     counted(n, {"glyphe", "glyph"}, {"glyphes", "glyphs"}, lang),
                     counted(e, {"vide", "empty"}, {"vides", "empty"}, lang),
                     counted(m, {"master", "master"}, {"masters", "masters"}, lang), font.info.upm);
}

namespace ui {

void columns_menu(AppState& s, Lang lang) {
  ImGui::Dummy(ImVec2(170, 0));
  for (const ListColumnInfo& c : list_columns()) {
    if (c.column == ListColumn::Name) continue;
    const std::vector<std::string>& hidden = s.settings.list_hidden;
    bool shown = std::find(hidden.begin(), hidden.end(), c.key) == hidden.end();
    ImGui::PushID(int(c.column));
    if (check_box(s.palette, tr(lang, c.full_name.fr, c.full_name.en), shown).changed)
      set_list_column_hidden(s, c.column, shown);
    ImGui::PopID();
  }
}

void crash_report_row(const Palette& p, const CrashReportEntry& entry) {
  caption_label(p, entry.label);
  ImGui::SameLine();
  tinted_label_info(p.text_muted, entry.summary);
}

void crash_report_rows(const Palette& p, const std::vector<CrashReportEntry>& entries) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    ImGui::PushID(int(i));
    ImGui::BeginGroup();
    crash_report_row(p, entries[i]);
    ImGui::EndGroup();
    ImGui::PopID();
  }
}

void font_summary_line(const std::string& text, Rgba colour) {
  // In a bar laid out in rows, the line asks for its whole width, shown or
  // not, so that it takes a row of its own in the next frame rather than be
  // cut or left out where the row cannot hold it.
  const std::optional<float> right = bar_row_right();
  if (right) {
    ImGui::Dummy(ImVec2(0, 0));
    bar_wrapped_text(text_size(proportional(11), text).x, 0);
    ImGui::SameLine(0, 0);
  }
  const float room = right ? *right - ImGui::GetCursorScreenPos().x : ImGui::GetContentRegionAvail().x;
  if (room <= 40) return;
  // One line: cut to the room left, the whole line in the tooltip.
  const ElidedText shown = elide_to_width(proportional(11), text, room);
  const Response r = coloured_label(proportional(11), colour, shown.text);
  if (shown.cut && r.hovered) ImGui::SetTooltip("%s", text.c_str());
}

namespace {

struct CanvasLayer {
  const char* fr;
  const char* en;
  bool Settings::*shown;
};
// The display layers of the canvas, each behind its eye.
constexpr CanvasLayer kCanvasLayers[] = {
    {"Autres masters", "Other masters", &Settings::show_masters},
    {"Arrière-plan", "Background", &Settings::show_background},
    {"Repères", "Guides", &Settings::show_guides},
    {"Métriques et règles", "Metrics and rulers", &Settings::show_metrics},
    {"Coordonnées du nœud choisi", "Coordinates of the selected node", &Settings::show_coords},
    {"Fantôme des glyphes vides", "Ghost of empty glyphs", &Settings::show_ghost},
    {"Scan", "Scan", &Settings::show_scan},
};

}  // namespace

void canvas_layers_panel(AppState& s) {
  const Palette& p = s.palette;
  const Lang l = s.lang;
  bool changed = false;
  for (const CanvasLayer& layer : kCanvasLayers) {
    bool& shown = s.settings.*layer.shown;
    ImGui::PushID(layer.en);
    const std::string name = tr(l, layer.fr, layer.en);
    const std::string tip = shown ? tr(l, "Masquer ", "Hide ") + name : tr(l, "Montrer ", "Show ") + name;
    const Response eye = describe_response(icon_button(shown ? IconKind::Eye : IconKind::EyeOff,
                                                       shown ? p.text : p.text_faint), shown, tip);
    if (eye.hovered) ImGui::SetTooltip("%s", tip.c_str());
    if (eye.clicked) {
      shown = !shown;
      changed = true;
    }
    ImGui::SameLine(0, 6);
    if (shown) muted_label(p, name);
    else coloured_label(proportional(kBodyTextSize), p.text_faint, name);
    ImGui::PopID();
  }
  // The rulers go with the metrics.
  s.settings.show_rulers = s.settings.show_metrics;
  if (changed) save_settings(s.settings);
  vertical_space(4);
  canvas_layers_hint(p, l);
  const auto glyph = active_glyph(s);
  if (doc(s).font && !doc(s).font->axes.empty() && glyph) {
    vertical_space(8);
    BodyFrame frame;
    intermediate_layers_section(s, *glyph);
  }
}

void canvas_layers_hint(const Palette& p, Lang lang) {
  note_paragraph(p, tr(lang,
                       "L\xE2\x80\x99\xC5\x93il masque ou montre chaque couche du canevas\xC2\xA0; le dessin reste "
                       "toujours modifiable.",
                       "The eye hides or shows each canvas layer; the drawing always stays editable."));
}

}  // namespace ui
}  // namespace quillora
