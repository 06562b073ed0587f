#pragma once
// The scenario word `board`: its sub-commands create and select board items,
// switch tools, send drawings to glyphs and export, through the same
// operations as the board view; a few print a check line on standard error.
#include <ostream>
#include <string>
#include <vector>

namespace quillora {

struct AppState;

// `words` are the words after `board`, the sub-command first.
void run_board_scenario_command(AppState& state, const std::vector<std::string>& words, std::ostream& out);

// The board summary line of the `canvas` sub-command.
std::string board_canvas_summary(const AppState& state);

}  // namespace quillora
