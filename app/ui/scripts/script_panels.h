#pragma once
// The panels of the scripts window and the command console: the code editor
// with its output, the Stop button, and the console's body with its help
// line, log and input row. They edit texts and raise requests; the windows
// act on the requests after drawing.
#include <optional>
#include <string>
#include <vector>

#include "app/scripts/script_state.h"
#include "app/shell/settings.h"
#include "app/theme/palette.h"

namespace quillora::ui {

// The code editor (16 rows, hint drawn over it while empty), "Output" and
// the output area. Ctrl+Enter in the editor raises `run_request` when no
// script runs. True when the source changed.
bool script_code_section(std::string& source, const std::string& output, bool output_is_error, bool running,
                         bool& run_request, Lang lang, const Palette& palette);
// The whole output in monospace, in the error colour when it is an error.
void script_output_label(const std::string& output, bool is_error, Rgba text_colour, Rgba error_colour);
// "Stop the script": raises `stop_request` when clicked.
void script_stop_button(const Palette& palette, Lang lang, bool& stop_request);

// The console body: the help line, the log, the input row.
void console_help_label(const Palette& palette, Lang lang, const std::vector<ConsoleLine>& log, std::string& input,
                        std::optional<std::string>& pending_command, bool& refocus);
// One label per log entry: errors in the error colour, echoes (">") strong.
void console_log_lines(const std::vector<ConsoleLine>& log, Rgba strong, Rgba text, Rgba error);
// The input field, "Run" and "?".
void console_input_row(std::string& input, bool& refocus, Lang lang, std::optional<std::string>& pending_command,
                       const Palette& palette);

}  // namespace quillora::ui
