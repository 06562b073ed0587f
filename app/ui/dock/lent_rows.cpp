/*
 * Draws small rows over values the caller owns. The rows that edit write straight through their
 * references and report back by a Response, a bool or a repaint flag; the captions print text made
 * elsewhere. The order of the statements is the layout, since SameLine ties an item to the one
 * drawn just before it.
 */
#include "app/ui/dock/lent_rows.h"

#include <algorithm>
#include <string>

#include <imgui.h>

#include "app/dock/master_rows.h"
#include "app/shell/lang_text.h"

namespace quillora::ui {

Response labelled_number_field(const Palette& p, std::string_view label, double& value, float speed, float width) {
  const Response cell = form_row_label(56, label, p);
  ImGui::SameLine();
  NumberStyle style;
  style.speed = speed;
  Response r = number_field(std::string("num-") + std::string(label), label, value, width, style);
  // Label and field are two recorded widgets, and this link names the one by the other. The lookup
  // may give null, hence the test.
  if (RecordedWidget* w = recorded_widget(r.record)) w->labelled_by = cell.record;
  r.hovered = r.hovered || cell.hovered;
  return r;
}

void proof_band_header(const Palette& p, Lang lang, bool& shown, bool& spacing_table, bool& repaint) {
  ImGui::Dummy(ImVec2(12, 1));
  ImGui::SameLine(0, 0);
  if (describe_response(text_button(p, "\xC3\x97"), std::nullopt, tr(lang, "Fermer les témoins", "Close the proofs"))
          .clicked) {
    // The rest of the header is still drawn in this call; the caller sees the cleared flag
    // afterwards.
    shown = false;
    repaint = true;
  }
  ImGui::SameLine(0, 6);
  const Response table = with_hover_text(choice_button(p, tr(lang, "Approches", "Spacing"), spacing_table),
                                         tr(lang, "Tableau des approches et des chasses des lettres de la bande",
                                            "Table of sidebearings and widths of the letters in the band"));
  if (table.clicked) {
    spacing_table = !spacing_table;
    repaint = true;
  }
}

void crossing_counts_line(const Palette& p, Lang lang, std::size_t glyphs, std::size_t swapped, std::size_t unmatched) {
  caption_label(p, crossing_counts_text(glyphs, swapped, unmatched, lang));
}

void module_style_caption(const Palette& p, Lang lang, double first, double second, double t, bool own_style) {
  caption_label(p, module_style_caption_text(lang, first, second, t, own_style));
}

void poster_master_row(const Palette& p, std::string_view closed, const std::function<void()>& entries) {
  form_row(p, "Master", 84);
  if (begin_fitted_combo("##poster-master", "Master", closed, 130, std::max(130.0f, ImGui::GetContentRegionAvail().x))) {
    entries();
    ImGui::EndCombo();
  }
}

bool target_line_height_field(Lang lang, Rgba colour, double& stored) {
  const std::string label = tr(lang, "interligne visé", "target line height");
  small_coloured_label(label, colour);
  ImGui::SameLine(0, 6);
  // The field edits a copy, so drawing the 1.25 default does not write it back: with 0 stored, a
  // drag to 1.30 stores 1.30.
  double shown = stored > 0 ? stored : 1.25;
  const NumberStyle style{0.01f, 1.0, 2.0, "%.2f em"};
  const bool changed = number_field("target-line-height", label, shown, 120, style).changed;
  if (changed) stored = shown;
  return changed;
}

}  // namespace quillora::ui
