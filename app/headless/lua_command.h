#pragma once
// `quillora --lua SCRIPT FONT [OUTPUT]`: runs a Lua script on a project file,
// prints what it printed, and saves the font when the script changed it.
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/lua/script_run.h"

namespace quillora {

struct LuaCommandOptions {
  lua::ScriptLimit limit{120, 0};
  // A C library call never reaches the interpreter's hook (a bad pattern in
  // string.find can run for hours): this long past the limit, the watchdog
  // thread ends the process with the time-limit message.
  std::chrono::milliseconds grace{10'000};
  // What the watchdog does after printing its message; tests replace it.
  std::function<void()> on_watchdog;
};

// The canonical script path's folder; none when the path cannot be resolved.
std::optional<std::filesystem::path> script_folder(const std::filesystem::path& script);

// args: the program path, "--lua", SCRIPT, FONT and an optional OUTPUT. The exit code.
int run_lua_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                    const LuaCommandOptions& options = {});

}  // namespace quillora
