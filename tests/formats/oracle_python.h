#pragma once
// Runs a Python script given on standard input with its arguments, expecting
// success; its standard output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/process.h"

namespace quillora {

inline std::string run_python(const std::string& python, const std::string& script, std::vector<std::string> args) {
  args.insert(args.begin(), "-");
  auto r = run_process({.program = python, .args = args, .stdin_data = script, .time_limit = std::chrono::minutes(5)});
  EXPECT_TRUE(r);
  if (!r) return {};
  EXPECT_TRUE(r->succeeded()) << r->err;
  return r->out;
}

}  // namespace quillora
