#pragma once
// What the program entry (app/program) shares with the rest: the version, the
// usage text and whether the run is scripted.
#include <optional>
#include <string>
#include <vector>

#include "app/shell/settings.h"

namespace quillora {

inline constexpr const char* kVersionLine = "Quillora 1.3.0";

// Marks the run as scripted (driven by a scenario, a recording or a
// screenshot request) while the object lives; many parts behave differently
// then. Marks nest: the run stays scripted until the last one goes.
class ScriptedRun {
 public:
  ScriptedRun();
  ~ScriptedRun();
  ScriptedRun(const ScriptedRun&) = delete;
  ScriptedRun& operator=(const ScriptedRun&) = delete;
};
bool is_scripted_mode();

// The usage text of "--help", ending with a line break.
std::string usage_text(Lang lang);

}  // namespace quillora
