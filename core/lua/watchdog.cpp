#include "core/lua/watchdog.h"

#include <cstring>

#include "core/lua/script_error.h"
#include "core/lua/script_run.h"

namespace quillora::lua {
namespace {

constexpr int kPeriod = 10'000;  // instructions between two periodic checks

RunState& run_of(lua_State* L) { return **static_cast<RunState**>(lua_getextraspace(L)); }

// Decides whether the hook raises; C++ frames end before the raise. Once the
// run must end, every later call raises the same error again.
bool watchdog_fires(RunState& run) noexcept {
  try {
    if (run.doomed) {
      run.pending = run.doom;
      return true;
    }
    if (run.stop_requested()) {
      run.pending = host_error(stopped_message(run.lang));
      run.doomed = true;
      run.doom = run.pending;
      return true;
    }
    if (run.time_is_up()) {
      run.pending = host_error(time_limit_message(run.limit, run.lang));
      run.doomed = true;
      run.doom = run.pending;
      return true;
    }
  } catch (...) {
    run.pending = ScriptError{ErrorKind::Memory};
    return true;
  }
  return false;
}

extern "C" void watchdog_hook(lua_State* L, lua_Debug*) {
  RunState& run = run_of(L);
  if (watchdog_fires(run)) raise_pending_error(L, run, false);
  // Set at every instruction with nothing to enforce (a dialog opened as the
  // limit passed, an interrupt meant for an earlier run): the periodic check
  // takes over for the rest of the run.
  if (run.hook_mode.load() == static_cast<int>(HookMode::EveryInstruction)) arm_hook(run, HookMode::Periodic);
}

void set_hook(lua_State* L, HookMode mode) noexcept {
  lua_sethook(L, watchdog_hook, LUA_MASKCOUNT, mode == HookMode::EveryInstruction ? 1 : kPeriod);
}

// --- The executing threads -------------------------------------------------
//
// A coroutine is published as executing before it runs any instruction and
// withdrawn after it stops: lua_resume and lua_resetthread catch every error
// of the code they run, so nothing between the two can unwind past the
// withdrawal, except a memory error while lua_resume words a refusal (the
// interpreter then unwinds to the main thread's protected call). Such left-over
// entries stay anchored, so the handler never reaches a collected thread, and
// the next publication above the calling thread drops them. Nothing here
// allocates or raises: the anchor table has its slots from the start.

// Withdraws the entries from `keep` up: the depth first, so the handler no
// longer reads them, then their anchors.
void withdraw_from(lua_State* L, RunState& run, int keep) noexcept {
  ExecutingThreads& ex = run.executing;
  const int depth = ex.depth.load();
  if (depth <= keep) return;
  ex.depth.store(keep);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  lua_rawgeti(L, LUA_REGISTRYINDEX, ex.anchor_ref);
  for (int i = keep; i < depth; ++i) {
    lua_pushnil(L);
    lua_rawseti(L, -2, i + 1);
  }
  lua_pop(L, 1);
}

// Publishes the coroutine at `index` of L as executing above L (the calling
// thread) and gives it the hook of the moment; returns its position, or -1
// when the list is full (the coroutine then checks periodically by itself).
int publish(lua_State* L, RunState& run, int index, lua_State* co) noexcept {
  ExecutingThreads& ex = run.executing;
  index = lua_absindex(L, index);
  const int depth = ex.depth.load();
  int caller = depth - 1;  // an unlisted caller (past the capacity) drops nothing
  for (int i = depth - 1; i >= 0; --i) {
    if (ex.states[i] == L) {
      caller = i;
      break;
    }
  }
  withdraw_from(L, run, caller + 1);
  const int at = caller + 1;
  if (at >= ExecutingThreads::kCapacity) {
    set_hook(co, HookMode::Periodic);
    return -1;
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, ex.anchor_ref);
  lua_pushvalue(L, index);
  lua_rawseti(L, -2, at + 1);
  lua_pop(L, 1);
  ex.states[at] = co;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  ex.depth.store(at + 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  // Either the handler ran before the depth covered the coroutine and the
  // mode read here is already set, or it saw the coroutine and set its hook.
  const auto mode = static_cast<HookMode>(run.hook_mode.load());
  if (mode != HookMode::Off) set_hook(co, mode);
  return at;
}

void withdraw(lua_State* L, RunState& run, int position) noexcept {
  if (position >= 0) withdraw_from(L, run, position);
}

// --- The coroutine functions ---------------------------------------------
//
// They behave as the library's own (same results, same messages, the same
// error positions, as they sit at the same call level), and are written as
// the library's C functions are: their frames hold only trivially
// destructible values, so the interpreter's errors may unwind them.

// Resumes the coroutine at `index` of L with the `narg` values on the top;
// gives the number of results moved onto L, or -1 with the error value on
// the top of L.
int resume_tracked(lua_State* L, int index, lua_State* co, int narg) {
  RunState& run = run_of(L);
  // The interpreter's refusals come back as values (coroutine.resume gives
  // false and the message): worded here in the run's language, since no
  // raised error carries them through the translation of error texts.
  auto refuse = [&](const char* message, int drop) {
    lua_pop(L, drop);
    const std::string_view text = resume_refusal(message, run.lang);
    lua_pushlstring(L, text.data(), text.size());
    return -1;
  };
  if (!lua_checkstack(co, narg)) return refuse("too many arguments to resume", narg);
  // The interpreter's own checks, made before it is entered: a coroutine
  // that ended (returned or failed) or one with frames (running or normal).
  const int state = lua_status(co);
  lua_Debug frame;
  if (state != LUA_OK && state != LUA_YIELD) return refuse("cannot resume dead coroutine", narg);
  if (state == LUA_OK && (co == L || lua_getstack(co, 0, &frame))) return refuse("cannot resume non-suspended coroutine", narg);
  if (state == LUA_OK && lua_gettop(co) == 0) return refuse("cannot resume dead coroutine", narg);
  const int position = publish(L, run, index, co);
  lua_xmove(L, co, narg);
  int results = 0;
  const int status = lua_resume(co, L, narg, &results);
  withdraw(L, run, position);
  if (status == LUA_OK || status == LUA_YIELD) {
    if (!lua_checkstack(L, results + 1)) {
      lua_pop(co, results);
      return refuse("too many results to resume", 0);
    }
    lua_xmove(co, L, results);
    return results;
  }
  lua_xmove(co, L, 1);
  return -1;
}

// Closes the coroutine at `index` of L, its pending to-be-closed variables
// running on it; gives lua_resetthread's status.
int reset_tracked(lua_State* L, int index, lua_State* co) {
  RunState& run = run_of(L);
  const int position = publish(L, run, index, co);
  const int status = lua_resetthread(co);
  withdraw(L, run, position);
  return status;
}

extern "C" int tracked_resume(lua_State* L) {
  lua_State* co = lua_tothread(L, 1);
  luaL_argexpected(L, co, 1, "thread");
  const int results = resume_tracked(L, 1, co, lua_gettop(L) - 1);
  if (results < 0) {
    lua_pushboolean(L, 0);
    lua_insert(L, -2);
    return 2;
  }
  lua_pushboolean(L, 1);
  lua_insert(L, -(results + 1));
  return results + 1;
}

extern "C" int tracked_wrap_call(lua_State* L) {
  lua_State* co = lua_tothread(L, lua_upvalueindex(1));
  const int results = resume_tracked(L, lua_upvalueindex(1), co, lua_gettop(L));
  if (results >= 0) return results;
  int status = lua_status(co);
  if (status != LUA_OK && status != LUA_YIELD) {
    // An error in the coroutine: its to-be-closed variables are closed.
    status = reset_tracked(L, lua_upvalueindex(1), co);
    lua_xmove(co, L, 1);
  }
  if (status != LUA_ERRMEM && lua_type(L, -1) == LUA_TSTRING) {
    luaL_where(L, 1);
    lua_insert(L, -2);
    lua_concat(L, 2);
  }
  return lua_error(L);
}

extern "C" int tracked_wrap(lua_State* L) {
  run_of(L).coroutine_create(L);  // checks the function, pushes the coroutine
  lua_pushcclosure(L, tracked_wrap_call, 1);
  return 1;
}

extern "C" int tracked_close(lua_State* L) {
  lua_State* co = lua_tothread(L, 1);
  luaL_argexpected(L, co, 1, "thread");
  lua_settop(L, 1);
  run_of(L).coroutine_status(L);
  const char* status = lua_tostring(L, -1);
  if (std::strcmp(status, "dead") != 0 && std::strcmp(status, "suspended") != 0)
    return luaL_error(L, "cannot close a %s coroutine", status);
  lua_pop(L, 1);
  if (reset_tracked(L, 1, co) == LUA_OK) {
    lua_pushboolean(L, 1);
    return 1;
  }
  lua_pushboolean(L, 0);
  lua_xmove(co, L, 1);
  return 2;
}

// --- The watchdog thread -------------------------------------------------

void arm_on_interrupt(void* context) { arm_hook(*static_cast<RunState*>(context), HookMode::EveryInstruction); }

std::int64_t steady_ns(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

}  // namespace

void arm_hook(RunState& run, HookMode mode) noexcept {
  // The mode first: a coroutine published meanwhile reads it and sets its own.
  run.hook_mode.store(static_cast<int>(mode));
  std::atomic_signal_fence(std::memory_order_seq_cst);
  const int depth = run.executing.depth.load();
  for (int i = 0; i < depth; ++i) set_hook(run.executing.states[i], mode);
}

void check_run_limits(lua_State* L) {
  RunState& run = run_of(L);
  if (watchdog_fires(run)) raise_pending_error(L, run, false);
}

void install_coroutine_tracking(lua_State* L, RunState& run) {
  lua_createtable(L, ExecutingThreads::kCapacity, 0);
  run.executing.anchor_ref = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_getglobal(L, LUA_COLIBNAME);
  lua_getfield(L, -1, "create");
  run.coroutine_create = lua_tocfunction(L, -1);
  lua_getfield(L, -2, "status");
  run.coroutine_status = lua_tocfunction(L, -1);
  lua_pop(L, 2);
  if (!run.coroutine_create || !run.coroutine_status) luaL_error(L, "coroutine library incomplete");
  static constexpr luaL_Reg kTracked[] = {
      {"resume", tracked_resume}, {"wrap", tracked_wrap}, {"close", tracked_close}, {nullptr, nullptr}};
  luaL_setfuncs(L, kTracked, 0);
  lua_pop(L, 1);
}

// Why this is free of data races: the watchdog thread never touches the
// interpreter. It reads the Stop flag and the run's paused time and dialog
// instant (atomics), waits on its own mutex and condition variable, and sends
// the interrupt. Setting the hook from that thread would not be safe:
// lua_sethook walks the thread's chain of call records, which the script's
// thread pushes, pops and frees as it runs. The hook is set by the interrupt's
// handler instead, on the script's thread itself: the interpreter is built for
// that (the stand-alone interpreter sets its hook from a SIGINT handler; the
// hook mask and the per-call trap flags are volatile sig_atomic_t, and the
// call chain behind the current record is never freed under it). The list of
// executing threads the handler reads is ordered by signal fences on the one
// thread, and each listed coroutine is blocked in lua_resume (or is the one
// running) and anchored, so none is collected while listed.
RunWatch::RunWatch(RunState& run) : run_(run) {
  if (run.hook_mode.load() != static_cast<int>(HookMode::Off)) return;
  interrupt_.emplace(arm_on_interrupt, &run);
  if (interrupt_->available()) {
    auto started = Thread::spawn("lua-watchdog", 256u << 10, [this] { watch(); });
    if (started) {
      thread_.emplace(std::move(started.value()));
      return;
    }
  }
  // No way to interrupt the script: the hook checks by itself.
  interrupt_.reset();
  arm_hook(run, HookMode::Periodic);
}

RunWatch::~RunWatch() {
  {
    std::lock_guard lock(mutex_);
    done_ = true;
  }
  finished_.notify_all();
  if (thread_) thread_->join();
  interrupt_.reset();
}

void RunWatch::watch() {
  using namespace std::chrono;
  const std::int64_t start = steady_ns(run_.start);
  const std::int64_t limit = duration_cast<nanoseconds>(run_.limit_time()).count();
  const bool has_stop = run_.stop != nullptr;
  std::unique_lock lock(mutex_);
  while (!done_) {
    const auto now = Clock::now();
    // Read the dialog instant before the paused time: the time is then never
    // overestimated (a dialog ending in between only adds to the pause).
    const std::int64_t dialog = run_.dialog_since_ns.load();
    const std::int64_t paused = run_.paused_ns.load();
    const std::int64_t active = (dialog != 0 ? dialog : steady_ns(now)) - start - paused;
    // A Stop or a limit reached during a dialog waits for it to close (the
    // dialog function then ends the call on a Stop by itself).
    if (dialog == 0 && (run_.stop_requested() || active > limit)) {
      interrupt_->interrupt();
      finished_.wait(lock, [this] { return done_; });
      return;
    }
    auto wait = has_stop ? nanoseconds(milliseconds(10)) : nanoseconds(seconds(1));
    if (dialog == 0 && limit - active < wait.count()) wait = nanoseconds(limit - active + 1);
    finished_.wait_for(lock, wait, [this] { return done_; });
  }
}

}  // namespace quillora::lua
