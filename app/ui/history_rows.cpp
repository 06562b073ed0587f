/*
 * Turns the active document's undo and redo stacks into a list of lines, draws them, and takes the
 * document to the state whose line is clicked. A line is identified by its target, the undo-stack
 * length at that state; comparing it with the present length picks the highlighted line, the
 * tooltip and whether a click counts. The panel copies labels and ages into rows first, then runs
 * the Undo and Redo buttons, then draws the rows with the length read afresh. A clicked target
 * travels back up as a return value and is acted on once drawing is over.
 */
#include "app/ui/history_rows.h"

#include <algorithm>

#include <fmt/format.h>
#include <imgui.h>

#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "app/shell/undo.h"
#include "app/ui/side_panel/side_panel.h"
#include "app/ui/widget_record.h"
#include "core/common/text.h"
#include "app/ui/widgets.h"

namespace quillora::ui {
namespace {

// An entry stamped later than now counts as zero seconds old; a negative difference cast to
// uint64_t would become an enormous age.
std::string age_of(const HistoryEntry& e, std::chrono::steady_clock::time_point now, Lang lang) {
  const auto d = now > e.time ? now - e.time : std::chrono::steady_clock::duration::zero();
  return history_age_label(uint64_t(std::chrono::duration_cast<std::chrono::seconds>(d).count()), lang);
}

}  // namespace

std::vector<HistoryRow> history_panel_rows(const AppState& s, std::chrono::steady_clock::time_point now) {
  std::vector<HistoryRow> rows;
  const std::size_t k = doc(s).undo.size(), m = doc(s).redo.size();
  // redo[0] is redone last: it is the farthest line.
  for (std::size_t j = 0; j < m; ++j) rows.push_back({doc(s).redo[j].label, age_of(doc(s).redo[j], now, s.lang), k + m - j, true});
  // undo[i] leads to the state with i + 1 steps done, so the newest entry's line is the current
  // state. The test before the decrement ends the loop at zero without wrapping.
  for (std::size_t i = k; i-- > 0;) rows.push_back({doc(s).undo[i].label, age_of(doc(s).undo[i], now, s.lang), i + 1, false});
  rows.push_back({tr(s.lang, "Ouverture", "Opened"), "", 0, false});
  return rows;
}

std::string history_row_hint(const HistoryRow& row, std::size_t undo_count, Lang lang) {
  if (row.target == undo_count) return tr(lang, "État courant", "Current state");
  if (row.undone) return tr(lang, "Rétablir jusqu’ici", "Redo up to here");
  return tr(lang, "Annuler jusqu’ici", "Undo back to here");
}

std::string older_states_heading(std::size_t n, Lang lang) {
  return counted(n, {"état plus ancien", "older state"}, {"états plus anciens", "older states"}, lang, kCountPlain);
}

std::optional<std::size_t> history_row(const Palette& p, const HistoryRow& row, std::size_t undo_count, Lang lang) {
  // Labels may repeat, but a target occurs once in the list, which keeps the ImGui identifiers
  // distinct.
  ImGui::PushID(int(row.target));
  const Response r = row.undone ? redo_row(p, row.label, row.age) : list_row(p, row.target == undo_count, row.label, row.age);
  ImGui::PopID();
  if (r.hovered) ImGui::SetTooltip("%s", history_row_hint(row, undo_count, lang).c_str());
  if (r.clicked && row.target != undo_count) return row.target;
  return std::nullopt;
}

Response redo_row(const Palette& p, std::string_view label, std::string_view detail) {
  ImGui::PushStyleVar(ImGuiStyleVar_Alpha, 0.45f);
  const Response r = list_row(p, false, label, detail);
  ImGui::PopStyleVar();
  return r;
}

std::string history_count_line(std::size_t undo_count, std::size_t redo_count, Lang lang) {
  // French takes the singular for 0 and 1, English for 1 alone: zero gives "modification
  // annulable" but "undoable changes".
  const char* undo_noun = tr(lang, (undo_count <= 1 ? "modification annulable" : "modifications annulables"),
                             (undo_count == 1 ? "undoable change" : "undoable changes"));
  const char* redo_noun = tr(lang, (redo_count <= 1 ? "rétablissable" : "rétablissables"), "redoable");
  return fmt::format("{}\xC2\xA0{} · {}\xC2\xA0{}", undo_count, undo_noun, redo_count, redo_noun);
}

void history_list(AppState& s) {
  const Palette& p = s.palette;
  if (text_button_if(p, tr(s.lang, "Annuler", "Undo"), !doc(s).undo.empty()).clicked) undo_command(s);
  // Asks about the last item drawn, so it must directly follow its button.
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("Ctrl+Z");
  ImGui::SameLine();
  if (text_button_if(p, tr(s.lang, "Rétablir", "Redo"), !doc(s).redo.empty()).clicked) redo_command(s);
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("Ctrl+Shift+Z");
  caption_label(p, history_count_line(doc(s).undo.size(), doc(s).redo.size(), s.lang));
  note_paragraph(p, tr(s.lang,
                       "Un clic sur une ligne revient à cet état\xC2\xA0; les lignes grisées sont les opérations "
                       "annulées.",
                       "Click a line to return to that state; greyed lines are the undone operations."));
}

std::optional<std::size_t> history_list_body(const Palette& p, const std::vector<HistoryRow>& rows,
                                             std::size_t undo_count, Lang lang) {
  std::optional<std::size_t> chosen;
  const std::size_t shown = std::min(rows.size(), kHistoryRowsShown);
  for (std::size_t i = 0; i < shown; ++i)
    if (auto t = history_row(p, rows[i], undo_count, lang)) chosen = t;
  if (rows.size() <= kHistoryRowsShown) return chosen;
  const std::string heading = older_states_heading(rows.size() - kHistoryRowsShown, lang);
  // ImGui derives the identifier from what follows ###, so the header stays open when the count in
  // its text changes.
  const bool open = ImGui::CollapsingHeader((heading + "###historique-ancien").c_str());
  RecordedWidget w;
  w.role = WidgetRole::Button;
  w.label = heading;
  w.selected = open;
  // The header must still be the last item here, before the older rows are drawn.
  w.rect = {{ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y}, {ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y}};
  record_widget(std::move(w));
  if (open) {
    for (std::size_t i = shown; i < rows.size(); ++i)
      if (auto t = history_row(p, rows[i], undo_count, lang)) chosen = t;
  }
  return chosen;
}

void history_panel(AppState& s) {
  const auto rows = history_panel_rows(s, std::chrono::steady_clock::now());
  history_list(s);
  ImGui::BeginChild("historique");
  const auto chosen = history_list_body(s.palette, rows, doc(s).undo.size(), s.lang);
  ImGui::EndChild();
  // Waits until EndChild has closed the child window and the rows are drawn.
  if (chosen) go_to_history(s, *chosen);
}

}  // namespace quillora::ui
