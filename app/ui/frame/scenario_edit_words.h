#pragma once
// The scenario words that change the active font or the editing settings
// ("action melt 0.4", "action seam bridge 0 1 1 0"): they call the editor's
// actions and print short French reports on standard error.
#include <string>
#include <vector>

namespace quillora {

struct AppState;

// Runs the line when its first word is an editing word; false otherwise.
bool run_scenario_edit_word(AppState& state, const std::vector<std::string>& words);

}  // namespace quillora
