#pragma once
// The watchdog of a run: the time limit, Stop and the output cap, enforced by
// the interpreter's count hook without slowing the script down.
//
// While any count hook is set, the interpreter traces every instruction, which
// doubles the time of a tight loop. So, as the stand-alone interpreter does
// for Ctrl-C, no hook is set while the run is within its limits: a watchdog
// thread waits for the deadline and polls the Stop flag, and when the run must
// end it interrupts the script's thread (a signal), whose handler sets the hook on
// every thread of the interpreter that is executing (the main thread and each
// coroutine being resumed). The hook then raises the limit's error at the next
// instruction. A coroutine resumed later gets the hook as it is resumed; one
// created later inherits it from its creator.
//
// When the clock is injected (tests), only the interpreter can read it at the
// right moments: the hook is then set from the start and reads the clock every
// 10,000 instructions, as it also does when the thread cannot be interrupted.
#include <condition_variable>
#include <mutex>
#include <optional>

#include "core/lua/binding/run_state.h"
#include "platform/thread.h"
#include "platform/thread_interrupt.h"

namespace quillora::lua {

// Sets the watchdog's hook, in the given mode, on every executing thread of
// the run. Called on the script's thread (also from the signal's handler).
void arm_hook(RunState& run, HookMode mode) noexcept;

// Raises the run's error when it must end (Stop, the time limit, or an error
// that already ended it); otherwise returns. For host code that runs long
// inside one call, where the hook cannot reach (the pattern matcher): it is
// called from frames that hold only trivially destructible values.
void check_run_limits(lua_State* L);

// Replaces coroutine.resume, coroutine.wrap and coroutine.close (the library
// functions that run script code on another thread) with versions that keep
// the run's list of executing threads. Runs in the protected preparation.
void install_coroutine_tracking(lua_State* L, RunState& run);

// Watches one run on the script's thread while the script runs: construct it
// just before the script is called, destroy it as soon as the call returns
// (before the interpreter is closed). With an injected clock the hook is
// already set and it does nothing.
class RunWatch {
 public:
  explicit RunWatch(RunState& run);
  ~RunWatch();
  RunWatch(const RunWatch&) = delete;
  RunWatch& operator=(const RunWatch&) = delete;

 private:
  void watch();

  RunState& run_;
  std::optional<InterruptScope> interrupt_;
  std::mutex mutex_;
  std::condition_variable finished_;
  bool done_ = false;
  std::optional<Thread> thread_;
};

}  // namespace quillora::lua
