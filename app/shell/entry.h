#pragma once
// What the program entry (app/program) shares with the rest: the version and
// the usage text.
#include <optional>
#include <string>
#include <vector>

#include "app/shell/settings.h"

namespace quillora {

inline constexpr const char* kVersionLine = "Quillora 1.3.0";

// The usage text of "--help", ending with a line break.
std::string usage_text(Lang lang);

}  // namespace quillora
