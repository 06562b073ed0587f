// Any script text runs to an outcome within its limits (50 ms, 64 MiB): the
// host never crashes, hangs or leaks, whatever the script does.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lua/script_run.h"

using namespace quillora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  lua::ScriptLimits limits;
  limits.memory_bytes = std::size_t(64) << 20;
  limits.output_bytes = std::size_t(1) << 20;
  auto outcome = lua::run_lua_script(Font{}, script, size % 2 ? "en" : "fr", {0, 50'000'000}, {}, limits);
  if (!outcome.ok() && outcome.message.empty()) std::abort();
  return 0;
}
