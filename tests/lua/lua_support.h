#pragma once
// Running scripts in tests: a run with defaults, and a clock the test moves.
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "core/lua/binding/run_state.h"
#include "core/lua/script_run.h"
#include "core/model/font.h"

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

// Runs `harness` in a plain interpreter holding the standard library and, as
// the global `ours`, the table `push` leaves; returns its text result.
inline std::string run_beside_the_library(void (*push)(lua_State*), const char* harness) {
  RunState run;
  run.start = Clock::now();
  lua_State* L = luaL_newstate();
  *static_cast<RunState**>(lua_getextraspace(L)) = &run;
  luaL_openlibs(L);
  push(L);
  lua_setglobal(L, "ours");
  std::string out;
  if (luaL_dostring(L, harness) != LUA_OK) out = std::string("harness failed: ") + lua_tostring(L, -1);
  else out = lua_tostring(L, -1) ? lua_tostring(L, -1) : "harness returned no text";
  lua_close(L);
  return out;
}

// A script that would run for hours ends at a time limit of 0.3 s and at
// Stop pressed after 0.2 s, each with its message.
inline void expect_it_ends_at_the_limit_and_at_stop(const std::string& script) {
  auto first_line = [](const std::string& s) { return s.substr(0, s.find('\n')); };
  auto r = run_script(script, "en", {}, {}, {0, 300'000'000});
  EXPECT_EQ(first_line(r.message), "the script stopped on an error: script interrupted after 0.3 s (endless loop?)")
      << script;
  ScriptContext context;
  context.stop_flag = std::make_shared<std::atomic<bool>>(false);
  std::thread stopper([flag = context.stop_flag] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    flag->store(true);
  });
  r = run_script(script, "en", context);
  stopper.join();
  EXPECT_EQ(first_line(r.message), "the script stopped on an error: script stopped (Stop button)") << script;
}

}  // namespace quillora::lua
