/*
 * Computes the curvature counts of a layer, builds the texts that show them, and draws the section
 * body in one immediate-mode pass. The joins and the node selection are first reduced to a
 * CurvatureInputs, which the drawing function takes as given and does not refresh. The row helpers
 * edit the shared settings in place and report a change or the end of a drag. The section gathers
 * those reports into a single save, made before it runs a clicked command.
 */
#include "app/ui/side_panel/curvature_section.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>

#include "app/commands/command_names.h"
#include "app/shell/app_state.h"
#include "app/commands/commands.h"
#include "app/shell/lang_text.h"
#include "app/ui/canvas/canvas_overlays.h"
#include "app/ui/side_panel/sections.h"
#include "app/ui/widgets.h"

namespace quillora::ui {

// The joins are returned unfiltered while the two counters follow the selection, so the summary
// and the buttons can show different numbers. With joins on nodes 2, 5 and 9 of one contour and
// only node 5 selected, joins holds three entries but kinks + line_joins is 1.
CurvatureInputs curvature_inputs(const AppState& s, const Layer& layer) {
  CurvatureInputs in;
  in.joins = layer_report_reusing_contours(doc(s).editor, layer);
  const NodeSelection& selection = doc(s).editor.node_selection;
  in.nodes_selected = !selection.empty();
  for (const ContinuityJump& j : in.joins) {
    // With no node selected the first test fails and every join is counted. A selection that
    // touches no join leaves both counters at 0.
    if (in.nodes_selected && !selection.count(NodeRef{std::size_t(j.contour), std::size_t(j.node)})) continue;
    (j.line_join ? in.line_joins : in.kinks) += 1;
  }
  return in;
}

// A join that is not a line join counts as a kink, so the kinks are what remains: 5 joins with 2
// line joins give 3 kinks. Both halves are printed even when one count is 0.
std::string curvature_summary(const std::vector<ContinuityJump>& joins, Lang l) {
  if (joins.empty()) return tr(l, "Courbure continue partout.", "Continuous curvature everywhere.");
  const std::size_t j = std::size_t(std::count_if(joins.begin(), joins.end(), [](const ContinuityJump& c) { return c.line_join; }));
  const std::size_t k = joins.size() - j;
  return fmt::format("{}{}{}{}{}{}{}", k, kNbsp,
                     counted_word(k, {"à-coup de courbure", "curvature kink"},
                                  {"à-coups de courbure", "curvature kinks"}, l),
                     kDot, j, kNbsp,
                     counted_word(j, {"jonction droite → courbe", "line → curve join"},
                                  {"jonctions droite → courbe", "line → curve joins"}, l));
}

std::string harmonize_button_text(std::size_t kinks, Lang l) {
  const std::string word(command_names::kHarmonize.in(l));
  // Zero gives the bare command word, 1 the singular noun, and larger counts the plural.
  if (kinks == 0) return word;
  const char* noun = kinks == 1 ? tr(l, "à-coup", "kink") : tr(l, "à-coups", "kinks");
  return fmt::format("{} ({}{}{})", word, kinks, kNbsp, noun);
}

std::string smooth_joins_button_text(std::size_t line_joins, Lang l) {
  const std::string text = tr(l, "Courbe vers droite sans à-coup", "Curve to line without a kink");
  return line_joins == 0 ? text : fmt::format("{} ({})", text, line_joins);
}

std::string fidelity_caption(float fidelity, Lang l) {
  // lround sends halves away from zero, so 34.5 reads 35. Only the text is rounded; the setting
  // keeps its fraction.
  return fmt::format("{}{}%", std::lround(fidelity), tr(l, kNbsp, ""));
}

namespace {

// The muted label of a slider row, the slider after it in the same row.
void row_label(const Palette& p, const std::string& label) {
  const float x0 = ImGui::GetCursorPosX();
  ImGui::AlignTextToFramePadding();
  muted_label(p, label);
  ImGui::SameLine();
  // Sliders line up 96 units after the start of their labels. A label that reaches further pushes
  // its slider right, since the larger position wins and the two cannot overlap.
  ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), x0 + 96));
}

// What a row did to its setting: changed it this frame, or ended a drag that
// changed it (the moment a slider's settings are written).
struct RowResult {
  bool changed = false;
  bool drag_ended = false;
};

RowResult comb_scale_row(AppState& s) {
  const std::string label = tr(s.lang, "Échelle du peigne", "Comb scale");
  row_label(s.palette, label);
  const Response r = slider_field("comb-scale", label, s.settings.comb_scale, 0.2f, 5.0f,
                                  std::max(60.0f, ImGui::GetContentRegionAvail().x), true);
  // ImGui answers this for the last submitted item, so nothing may be drawn between the slider and
  // this call.
  return {r.changed, ImGui::IsItemDeactivatedAfterEdit()};
}

// Both buttons show one flag, and the clicks are applied after both are drawn, so exactly one
// appears chosen in a frame. There is no drag here: drag_ended stays false and the caller must
// read changed.
RowResult harmonize_mode_row(AppState& s) {
  const Lang l = s.lang;
  const Palette& p = s.palette;
  bool& handles = s.settings.harmonize_handles;
  RowResult result;
  const Response nodes = choice_button(p, tr(l, "Par les nœuds", "By nodes"), !handles);
  if (nodes.hovered)
    ImGui::SetTooltip("%s", tr(l, "Le nœud glisse entre ses poignées, qui ne bougent pas.",
                               "The node slides between its handles, which stay."));
  ImGui::SameLine();
  const Response by_handles = choice_button(p, tr(l, "Par les poignées", "By handles"), handles);
  if (by_handles.hovered)
    ImGui::SetTooltip("%s", tr(l, "Le nœud reste\xC2\xA0; ses deux poignées se partagent autrement leur longueur.",
                               "The node stays; its two handles share their length differently."));
  // A click counts as a change even on the choice already made.
  if (nodes.clicked) handles = false, result.changed = true;
  if (by_handles.clicked) handles = true, result.changed = true;
  return result;
}

RowResult fidelity_row(AppState& s) {
  const Lang l = s.lang;
  const std::string label = tr(l, "Fidélité à la forme", "Shape fidelity");
  row_label(s.palette, label);
  // The 44 units held back leave room for the percentage drawn after the slider, which itself
  // keeps a width of at least 60.
  const Response r = slider_field("harmonize-fidelity", label, s.settings.harmonize_fidelity, 0, 100,
                                  std::max(60.0f, ImGui::GetContentRegionAvail().x - 44));
  // Read before the caption is drawn, because the caption would become the last item and the end
  // of the slider's drag would be missed.
  const bool ended = ImGui::IsItemDeactivatedAfterEdit();
  if (r.hovered)
    ImGui::SetTooltip("%s", tr(l, "Borne l’écart au dessin d’origine\xC2\xA0: à 0, la correction est entière.",
                               "Limits the departure from the original drawing: at 0 the correction is complete."));
  ImGui::SameLine();
  caption_label(s.palette, fidelity_caption(s.settings.harmonize_fidelity, l));
  return {r.changed, ended};
}

}  // namespace

void curvature_section(AppState& s, const CurvatureInputs& in) {
  const Lang l = s.lang;
  const Palette& p = s.palette;
  Settings& st = s.settings;
  bool save = false;
  // The |= operator evaluates its right side even when save is already true. A short-circuiting ||
  // would leave out the rows after the first change for that frame.
  save |= check_box(p, tr(l, "Afficher le peigne", "Show the comb"), st.show_comb).changed;
  save |= check_box(p, tr(l, "Marquer les à-coups", "Mark the kinks"), st.comb_marks).changed;
  // The sliders write the settings when their drag ends, not on every frame of it.
  save |= comb_scale_row(s).drag_ended;
  vertical_space(4);
  note_paragraph(p, curvature_summary(in.joins, l));
  vertical_space(6);
  strong_label(p, in.nodes_selected ? tr(l, "Harmoniser la sélection", "Harmonize the selection")
                                    : tr(l, "Harmoniser le glyphe", "Harmonize the glyph"));
  save |= harmonize_mode_row(s).changed;
  save |= fidelity_row(s).drag_ended;
  // One write covers all the rows above, and it comes before the commands.
  if (save) save_settings(st);

  // The count changes only the text: the command runs on a click even when no kink is counted. The
  // texts drawn further down still use the counts taken before it ran.
  if (accent_button(p, harmonize_button_text(in.kinks, l)).clicked) harmonize_nodes(s);
  vertical_space(4);
  const Response balance = text_button(p, command_names::kBalanceHandles.in(l));
  if (balance.hovered)
    ImGui::SetTooltip("%s", tr(l,
                               "Même proportion pour les deux poignées de chaque segment\xC2\xA0: la ligne de Tunni "
                               "devient parallèle à la corde.",
                               "The same proportion for both handles of each segment: the Tunni line becomes parallel "
                               "to the chord."));
  if (balance.clicked) balance_handles_command(s);
  const Response smooth = text_button(p, smooth_joins_button_text(in.line_joins, l));
  if (smooth.hovered)
    ImGui::SetTooltip("%s", tr(l, "La courbe naît avec une courbure nulle là où commence la droite.",
                               "The curve starts with zero curvature where the line begins."));
  if (smooth.clicked) smooth_joins_command(s);
  vertical_space(4);
  note_paragraph(p, tr(l,
                       "Une étape d’annulation par geste. Les nœuds étoile restent vivants\xC2\xA0; Harmoniser agit "
                       "une fois, sur la sélection ou sur tout le calque.",
                       "One undo step per action. Star nodes stay live; Harmonize acts once, on the selection or on "
                       "the whole layer."));
}

}  // namespace quillora::ui
