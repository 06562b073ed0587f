#pragma once
// The program entry: help, version, the headless commands and the window. It
// stands above every other room: it runs the headless commands (app/headless)
// or opens the window on the application (app/shell, whose frame app/ui draws).
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace quillora {

struct WindowLayer;

// Whether any argument is exactly "--auto-swap".
bool has_auto_swap_flag(const std::vector<std::string>& args);
// The compiled-font path of "--cross": the sixth argument, unless it begins with "--".
std::optional<std::string> cross_ttf_argument(const std::vector<std::string>& args);

// Runs the program for `args` (program path first) and gives the exit status:
// 0 success, 1 failure, 2 usage error. Without a window layer the window
// cannot open (headless builds and tests).
int run_program(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                const WindowLayer* window = nullptr);

}  // namespace quillora
