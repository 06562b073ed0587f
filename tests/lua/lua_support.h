#pragma once
// Running scripts in tests: a run with defaults, and a clock the test moves.
#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "lua/script_run.h"
#include "model/font.h"

namespace quillora::lua {

inline ScriptOutcome run_script(const std::string& script, const std::string& lang = "en",
                                ScriptContext context = {}, const ScriptLimits& limits = {},
                                ScriptLimit limit = {120, 0}) {
  return run_lua_script(Font{}, script, lang, limit, std::move(context), limits);
}

// A clock that moves by `step` at every reading, plus what the test adds.
struct SteppingClock {
  std::shared_ptr<std::atomic<std::int64_t>> now_ns = std::make_shared<std::atomic<std::int64_t>>(0);
  std::chrono::nanoseconds step{std::chrono::seconds(1)};

  std::function<Clock::time_point()> function() const {
    auto now = now_ns;
    auto by = step.count();
    return [now, by] { return Clock::time_point(std::chrono::nanoseconds(now->fetch_add(by) + by)); };
  }
  void advance(std::chrono::nanoseconds d) const { now_ns->fetch_add(d.count()); }
};

}  // namespace quillora::lua
