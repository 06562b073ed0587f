/*
 * Lays out one row of controls from left to right, each placed beside the last item drawn, and
 * applies a click in the same frame. The row changes with the shared state: the list setting
 * decides between the columns popup and the cell size, a selection adds its caption and buttons,
 * and a loaded font adds its summary. View settings are written to disk when a choice is
 * completed, while the summary text is kept in the document's view state between frames.
 */
#include "app/ui/fontview/font_view_options.h"

#include <cmath>
#include <cstdint>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/shell/app_state.h"
#include "app/commands/commands.h"
#include "app/fontview/options.h"
#include "app/fontview/shell_link.h"
#include "app/fontview/visible.h"
#include "app/ui/placement.h"
#include "app/ui/side_panel/side_panel.h"
#include "app/ui/widgets.h"

namespace quillora::ui {
namespace {

constexpr float kGap = 8;

// Needed before each item that continues the row: without SameLine, ImGui starts the next item on
// a new line.
void next(float gap = kGap) { ImGui::SameLine(0, gap); }

void divider(const Palette& p) {
  next(12);
  toolbar_divider(p);
  next(12);
}

// The slider of the grid's cell size; the setting is saved when it is let go.
void cell_size_controls(AppState& s, Lang lang) {
  const Palette& p = s.palette;
  Settings& settings = s.settings;
  muted_label(p, tr(lang, "Taille", "Size"));
  next(6);
  ImGui::SetNextItemWidth(110);
  float cell = settings.cell;
  ImGui::PushFont(interface_font(proportional(kBodyTextSize)));
  // The setting follows the drag in whole units, so 63.6 is kept as 64, and the grid can resize
  // before anything is saved.
  if (ImGui::SliderFloat("##fv-size", &cell, kCellSliderMin, kCellSliderMax, "%.0f")) settings.cell = std::round(cell);
  ImGui::PopFont();
  // ImGui's item queries describe the last item submitted, so the slider's rectangle, id and
  // release must be read before the preset buttons are drawn.
  RecordedWidget w;
  w.role = WidgetRole::TextField;
  w.label = tr(lang, "Taille des cases", "Cell size");
  w.rect = {{ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y}, {ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y}};
  w.id = ImGui::GetItemID();
  w.hovered = ImGui::IsItemHovered();
  record_widget(std::move(w));
  // Changed in memory only, the size would be lost at exit whenever nothing
  // else saved the settings.
  bool save = ImGui::IsItemDeactivatedAfterEdit();
  for (const CellPreset& preset : kCellPresets) {
    next(4);
    if (accent_choice_button(p, preset.label, cell_preset_chosen(settings.cell, preset)).clicked) {
      settings.cell = preset.cell;
      save = true;
    }
  }
  if (save) save_settings(settings);
}

// Rebuilds the text only when the document, edit generation, master, language or glyph count
// differs from the cached key. The font is dereferenced unchecked, so callers must test it first.
const std::string& cached_summary_text(AppState& s) {
  SummaryLineCache& cache = doc(s).font_view.summary;
  if (!cache.valid || cache.document != doc(s).id || cache.generation != s.edit_generation ||
      cache.master != doc(s).current_master || cache.lang != s.lang || cache.glyphs != doc(s).font->glyphs.size()) {
    cache.text = font_summary_text(*doc(s).font, doc(s).current_master, s.lang);
    cache.document = doc(s).id;
    cache.generation = s.edit_generation;
    cache.master = doc(s).current_master;
    cache.lang = s.lang;
    cache.glyphs = doc(s).font->glyphs.size();
    cache.valid = true;
  }
  return cache.text;
}

}  // namespace

void font_view_options(AppState& s) {
  const Palette& p = s.palette;
  FontViewState& v = doc(s).font_view;
  if (text_button(p, tr(s.lang, "Ajouter des glyphes…", "Add glyphs…")).clicked) v.add_glyphs_open = true;
  divider(p);
  text_field(p, "fv-search", tr(s.lang, "Rechercher un glyphe", "Search glyphs"), v.search,
             tr(s.lang, "Nom ou caractère", "Name or character"), proportional(kBodyTextSize), 180);
  divider(p);
  const bool list = s.settings.font_list;
  const bool grid_clicked = accent_choice_button(p, tr(s.lang, "Grille", "Grid"), !list).clicked;
  next(4);
  const bool list_clicked = accent_choice_button(p, tr(s.lang, "Liste", "List"), list).clicked;
  // A click on the mode already chosen changes nothing and saves nothing. A real switch also drops
  // the cell edit in progress.
  if ((grid_clicked && list) || (list_clicked && !list)) {
    s.settings.font_list = !list;
    v.cell_edit.reset();
    save_settings(s.settings);
  }
  divider(p);
  // Reads the setting again rather than the earlier copy, so a switch shows its own controls in
  // this same frame.
  if (s.settings.font_list) {
    if (text_button(p, tr(s.lang, "Colonnes", "Columns")).clicked) ImGui::OpenPopup("fv-columns");
    if (begin_placed_popup("fv-columns")) {
      columns_menu(s, s.lang);
      ImGui::EndPopup();
    }
  } else {
    cell_size_controls(s, s.lang);
  }
  // Without a font the glyph count passed is 0.
  const std::vector<size_t> selected = selected_glyph_list(v.selection, doc(s).font ? doc(s).font->glyphs.size() : 0);
  if (!selected.empty()) {
    divider(p);
    caption_label(p, selection_caption(selected.size(), s.lang));
    next();
    if (text_button(p, tr(s.lang, "Ouvrir", "Open")).clicked) font_view_open_glyphs(s, selected);
    next(4);
    if (text_button(p, tr(s.lang, "Supprimer", "Delete")).clicked) delete_glyphs_command(s);
  }
  if (doc(s).font) {
    divider(p);
    font_summary_line(cached_summary_text(s), p.text_muted);
  }
}

}  // namespace quillora::ui
