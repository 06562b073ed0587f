#pragma once
// Finds a Python interpreter that has the modules an oracle test needs.
// Debian's own interpreter comes first: other interpreters on PATH (pyenv and
// the like) usually lack the Debian python3-* packages.
#include <optional>
#include <string>

#include "platform/process.h"

namespace quillora {

inline std::optional<std::string> python_with(const std::string& modules) {
  for (const char* candidate : {"/usr/bin/python3", "python3"}) {
    if (!find_program(candidate)) continue;
    auto r = run_process({.program = candidate, .args = {"-c", "import " + modules},
                          .time_limit = std::chrono::seconds(60)});
    if (r && r->succeeded()) return std::string(candidate);
  }
  return std::nullopt;
}

}  // namespace quillora
