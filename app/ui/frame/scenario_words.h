#pragma once
// The command words of scenario scripts ("action tab 2", "action savefont
// out.quillora"): they reach into the running application and print short
// French reports on standard error for the scenario's log.
#include <string_view>

namespace quillora {

struct AppState;

// Runs one command line; unknown words and unusable arguments do nothing.
void run_scenario_command(AppState& state, std::string_view line);

}  // namespace quillora
