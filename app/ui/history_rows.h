#pragma once
// The lines of the history panel: the undone steps (greyed, farthest first),
// then the undo steps newest first, then the state the document was opened
// in. The dock draws them; clicking one returns the document to its state.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/settings.h"
#include "app/theme/palette.h"
#include "app/ui/widgets.h"

namespace quillora {
struct AppState;
}

namespace quillora::ui {

inline constexpr std::size_t kHistoryRowsShown = 200;

struct HistoryRow {
  std::string label;
  std::string age;         // empty for the opened state
  std::size_t target = 0;  // the undo-stack length of this line's state
  bool undone = false;     // a redo step, drawn greyed
  bool operator==(const HistoryRow&) const = default;
};

std::vector<HistoryRow> history_panel_rows(const AppState& state, std::chrono::steady_clock::time_point now);
// The tooltip of a line: current state, redo up to here, or undo back to here.
std::string history_row_hint(const HistoryRow& row, std::size_t undo_count, Lang lang);
// "3 états plus anciens": the heading of the lines past the first 200.
std::string older_states_heading(std::size_t count, Lang lang);
// A step that can be redone: its label and detail at 45 % opacity, never
// shown selected.
Response redo_row(const Palette& palette, std::string_view label, std::string_view detail);
// Draws one line; the target to go to when it was clicked (never the current state's).
std::optional<std::size_t> history_row(const Palette& palette, const HistoryRow& row, std::size_t undo_count, Lang lang);

// "2 modifications annulables · 0 rétablissable": the count line of the head.
std::string history_count_line(std::size_t undo_count, std::size_t redo_count, Lang lang);
// The head of the history panel: Undo and Redo, the count line and a hint.
void history_list(AppState& state);
// The lines: the first 200 drawn, the older ones folded under a closed
// header; the target of a clicked line.
std::optional<std::size_t> history_list_body(const Palette& palette, const std::vector<HistoryRow>& rows,
                                             std::size_t undo_count, Lang lang);
// Head and lines of the active document, and the return to a clicked state.
void history_panel(AppState& state);

}  // namespace quillora::ui
