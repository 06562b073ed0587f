#pragma once
// The program entry: help, version, the headless commands and the window.
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/settings.h"

namespace quillora {

struct WindowLayer;

inline constexpr const char* kVersionLine = "Quillora 1.3.0";

// Set (never cleared) when the run is driven by a scenario, a recording or a
// screenshot request; many parts behave differently then.
void set_scripted_mode();
bool is_scripted_mode();

// The usage text of "--help", ending with a line break.
std::string usage_text(Lang lang);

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
