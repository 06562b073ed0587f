#pragma once
// Runs the real program as a user does: a fresh settings folder unless one is
// given, a set LANG, a time limit.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/process.h"
#include "test_support.h"

namespace quillora {

inline ProcessOutcome run_quillora(std::vector<std::string> args, const char* lang = "fr_FR.UTF-8",
                                   const std::filesystem::path& config = {},
                                   const std::filesystem::path& working_dir = {}) {
  TempDir fresh;
  EnvVar home("XDG_CONFIG_HOME", (config.empty() ? fresh.path() : config).c_str());
  EnvVar l("LANG", lang);
  EnvVar lc("LC_ALL", nullptr);
  ProcessRequest request{.program = QUILLORA_BINARY, .args = std::move(args), .time_limit = std::chrono::seconds(60)};
  if (!working_dir.empty()) request.working_dir = working_dir;
  auto r = run_process(request);
  if (!r) throw std::runtime_error(r.error().description);
  return std::move(r).value();
}

}  // namespace quillora
