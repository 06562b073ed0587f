#pragma once
// Two-master fonts on a weight axis and their variable build by fontmake, for
// the tests that compare with it.
#include <chrono>
#include <filesystem>
#include <string>

#include "core/model/font.h"
#include "platform/process.h"

namespace quillora::test {

// Puts the font's first master at `regular` on a new weight axis and adds a
// copy of it, "m02" named `name`, at `bold`; returns the new master.
inline Master& add_weight_master(Font& f, double regular, double bold, const std::string& name) {
  f.axes.push_back(new_axis("wght", "Weight", regular, regular, bold));
  f.masters.front().location["wght"] = regular;
  Master second = f.masters.front();
  second.id = "m02";
  second.name = name;
  second.location["wght"] = bold;
  f.masters.push_back(second);
  return f.masters.back();
}

// fontmake -m on the designspace, the variable font written to `output`.
inline Result<ProcessOutcome, IoError> fontmake_variable(const std::filesystem::path& designspace,
                                                         const std::filesystem::path& output) {
  return run_process({.program = "fontmake",
                      .args = {"-m", designspace.string(), "-o", "variable", "--output-path", output.string()},
                      .time_limit = std::chrono::minutes(5),
                      .working_dir = output.parent_path()});
}

}  // namespace quillora::test
