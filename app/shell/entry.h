#pragma once
// What the program entry (app/program) shares with the rest: the version, the
// usage text and whether the run is scripted.
#include <optional>
#include <string>
#include <vector>

#include "app/shell/settings.h"

namespace quillora {

inline constexpr const char* kVersionLine = "Quillora 1.3.0";

// Set (never cleared) when the run is driven by a scenario, a recording or a
// screenshot request; many parts behave differently then.
void set_scripted_mode();
bool is_scripted_mode();

// The usage text of "--help", ending with a line break.
std::string usage_text(Lang lang);

}  // namespace quillora
