#pragma once
// The state one run shares between its host functions, the watchdog hook and
// the runner. Everything here lives on the script's thread, except the stop
// flag (raised from the caller's thread) and the dialog callback.
#include <filesystem>
#include <string>
#include <vector>

#include "lua/binding/binding.h"
#include "lua/script_run.h"

namespace quillora::lua {

// The counting allocator of the interpreter.
struct AllocatorState {
  std::size_t used = 0;
  std::size_t limit = 0;
  std::uint64_t count = 0;       // growing allocations asked for
  std::uint64_t refuse_at = 0;   // test seam: refuse the n-th, 0 none
};
void* counting_alloc(void* ud, void* ptr, std::size_t osize, std::size_t nsize) noexcept;

struct RunState final : ScriptCancel {
  lua_State* L = nullptr;
  std::string lang;  // as the caller passed it

  Font font;
  bool changed = false;
  std::string current_master;
  std::vector<std::string> selection;

  std::shared_ptr<DialogCallback> dialog;
  std::shared_ptr<std::atomic<bool>> stop;
  std::function<Clock::time_point()> clock;
  Clock::time_point start{};
  Clock::duration paused{};
  ScriptLimit limit;

  std::string output;
  std::size_t output_cap = 0;
  bool output_overflow = false;

  // The folders of require, loadfile and dofile, and their description.
  std::vector<std::filesystem::path> allowed;
  std::string allowed_text;
  std::string package_path;
  // The canonical folders where files may be read and written: the allowed
  // folders and the write folders, with their description.
  std::vector<std::filesystem::path> permitted;
  std::string permitted_text;

  // Set once the run must end (time limit, Stop, output cap): the error that
  // pcall, xpcall and translation raise again, so no script can catch it for good.
  bool doomed = false;
  ScriptError doom;

  // The error a body or the hook is about to raise.
  ScriptError pending;
  bool pending_plain = false;  // raised without a traceback
  int error_metatable_ref = LUA_NOREF;

  // Host function records; reserved before the interpreter sees any, so that
  // the closures' pointers stay valid and adding one never allocates.
  std::vector<HostFunction> functions;

  Clock::time_point now() const { return clock ? clock() : Clock::now(); }
  Clock::duration active_time() const;
  bool stop_requested() const override { return stop && stop->load(std::memory_order_relaxed); }
  bool time_is_up() const override;
  // Appends one line (the text and a line feed) to the output; false when the
  // output cap is passed (the overflow is then recorded and pending).
  bool append_output(std::string_view text);
  // Records that the output passed its cap: the run ends with that message.
  void overflow_output();
};

}  // namespace quillora::lua
