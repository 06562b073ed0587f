#pragma once
// The command console's executor: one batch command against the active font
// per call, one undo step when it changed the font, its echo and its answer in
// the console's log.
#include <string_view>

namespace quillora {

struct AppState;

// Runs one line: blanks do nothing; "?", "help" and "aide" list the commands;
// anything else goes to the batch language with the console's batch state.
void run_console_command(AppState& state, std::string_view line);

// The scenario word `cmd`: opens the console and runs the text.
void console_scenario_command(AppState& state, std::string_view text);

}  // namespace quillora
