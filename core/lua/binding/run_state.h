#pragma once
// The state one run shares between its host functions, the watchdog hook and
// the runner. Everything here lives on the script's thread, except the stop
// flag (raised from the caller's thread), the dialog callback, and the atomics
// marked as shared with the watchdog thread or the arming signal's handler.
#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "core/batch/batch.h"
#include "core/lua/binding/binding.h"
#include "core/lua/script_run.h"
#include "platform/files.h"

namespace quillora::lua {

// The counting allocator of the interpreter. It keeps freed small blocks for
// reuse, by size class: the interpreter frees and allocates the same few sizes
// over and over, and the C library's allocator takes locks on those paths once
// the process has a second thread (the watchdog, the interface). The kept
// blocks are few (at most 256 KiB per class) and freed with the state.
struct AllocatorState {
  static constexpr std::size_t kClassBytes = 16;
  static constexpr std::size_t kClasses = 16;  // blocks up to 256 bytes
  static constexpr std::size_t kKeptBytes = std::size_t(256) << 10;
  struct FreeBlock {
    FreeBlock* next;
  };

  std::size_t used = 0;
  std::size_t limit = 0;
  // What the run's font holds beyond what it held at the start: the objects
  // the script made through the API share the limit with the interpreter's.
  std::size_t outside = 0;
  std::uint64_t count = 0;       // growing allocations asked for
  std::uint64_t refuse_at = 0;   // test seam: refuse the n-th, 0 none
  FreeBlock* kept[kClasses] = {};
  std::size_t kept_count[kClasses] = {};

  AllocatorState() = default;
  AllocatorState(const AllocatorState&) = delete;
  AllocatorState& operator=(const AllocatorState&) = delete;
  ~AllocatorState();
};
void* counting_alloc(void* ud, void* ptr, std::size_t osize, std::size_t nsize) noexcept;

// How the watchdog's count hook is set on the interpreter's threads: not at
// all while the run is within its limits (a count hook makes the interpreter
// trace every instruction), every 10,000 instructions when the hook itself
// reads the clock, at the next instruction once the run must end.
enum class HookMode : int { Off, Periodic, EveryInstruction };

// The interpreter's threads that are executing: the main thread, then each
// coroutine being resumed or closed, innermost last. Written by the script's
// thread and read by the arming signal's handler, which runs on that same
// thread: a state is published before the depth that covers it.
struct ExecutingThreads {
  static constexpr int kCapacity = 256;  // resumes nest 200 deep at most
  lua_State* states[kCapacity] = {};
  std::atomic<int> depth{0};
  // Registry reference of a table that holds each coroutine of `states` (from
  // index 2), so that none is collected while its entry may still be read.
  int anchor_ref = LUA_NOREF;
};

// Folders a run may reach files in: each folder with its links resolved and
// as the caller gave it (made absolute), and their description. A trusted
// folder's own path may hold hidden names (the scripts' folders lie in the
// settings folder); below it, as for every path of the others, none is read.
struct FolderSet {
  std::vector<std::filesystem::path> canonical, given;
  std::vector<bool> trusted;
  std::string text;
};

struct RunState;
// What the file streams of a run tell of their writes: the caps on one file
// and on all of them count every byte, and the hole a write past the end
// leaves too.
struct RunFileWatch final : WriteWatch {
  explicit RunFileWatch(RunState& r) : run(r) {}
  std::size_t allow(std::uint64_t at, std::uint64_t end, std::size_t count) noexcept override;
  void wrote(std::uint64_t at, std::uint64_t end, std::size_t count) noexcept override;
  RunState& run;
};

struct RunState final : ScriptCancel {
  lua_State* L = nullptr;
  std::string language;  // as the caller passed it
  Lang lang = Lang::Fr;  // the language of the run's messages

  Font font;
  bool changed = false;
  // Raised by every changing call; `aligned_generation` is the generation at
  // the last realignment of the whole font (none yet: the maximum), so the
  // readers that realign first do it only when the font changed since.
  std::uint64_t generation = 0;
  std::uint64_t aligned_generation = ~std::uint64_t(0);
  std::string current_master;
  std::vector<std::string> selection;
  // The selection and master that the batch lines of this run carry from one
  // line to the next; empty when the run starts.
  BatchState batch;

  std::shared_ptr<DialogCallback> dialog;
  std::shared_ptr<std::atomic<bool>> stop;
  std::function<Clock::time_point()> clock;
  Clock::time_point start{};
  Clock::duration paused{};
  ScriptLimit limit;
  // Shared with the watchdog thread: the paused time and the instant the open
  // dialog began (0 while none is open), in nanoseconds of the steady clock.
  std::atomic<std::int64_t> paused_ns{0};
  std::atomic<std::int64_t> dialog_since_ns{0};

  ExecutingThreads executing;
  std::atomic<int> hook_mode{static_cast<int>(HookMode::Off)};
  // The library's own coroutine.create and coroutine.status, which the
  // tracked coroutine functions call directly.
  lua_CFunction coroutine_create = nullptr;
  lua_CFunction coroutine_status = nullptr;

  std::string output;
  // Bytes written to the process's standard output and error (io.write and
  // the write method of io.stdout and io.stderr): they share the cap.
  std::size_t stream_output = 0;
  std::size_t output_cap = 0;
  bool output_overflow = false;

  // The folders of require, loadfile and dofile, and their description.
  std::vector<std::filesystem::path> allowed;
  std::string allowed_text;
  std::string package_path;
  // The folders where a script may read files (the allowed, write and read
  // folders of its context) and those where it may write them (the write
  // folders), with their description.
  FolderSet readable, writable;
  // The largest file a script writes; a file stream that would pass it ends
  // the run, as the output cap does.
  std::size_t file_cap = 0;
  // The most bytes a run writes to files in all: every write counts, a file
  // rewritten counts again. Passing it ends the run as the file cap does.
  std::size_t files_cap = 0;
  std::size_t files_written = 0;
  // The most files a run creates, and those it has created: empty files take
  // room on the disk too.
  std::size_t created_cap = 0;
  std::size_t files_created = 0;
  bool file_overflow = false;
  std::string file_overflow_message;  // which of the caps was passed
  RunFileWatch file_watch{*this};
  // The folder the build resolves `include` statements of feature code in:
  // the project's folder when it lies inside the permitted folders, else empty.
  std::filesystem::path include_folder;
  bool include_folder_outside = false;  // a project folder was given but refused
  std::filesystem::path font_read_from;  // see ScriptContext::read_from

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
  Clock::duration limit_time() const;
  bool stop_requested() const override { return stop && stop->load(std::memory_order_relaxed); }
  bool time_is_up() const override;
  // Around a dialog: its waiting time becomes paused time.
  void begin_dialog(Clock::time_point at);
  void end_dialog(Clock::time_point began, Clock::time_point ended);
  // Appends one line (the text and a line feed) to the output; false when the
  // output cap is passed (the overflow is then recorded and pending).
  bool append_output(std::string_view text);
  // Counts bytes about to be written to the standard streams; false when the
  // cap is passed (as append_output).
  bool count_stream_output(std::size_t bytes);
  // Records that the output passed its cap: the run ends with that message.
  void overflow_output();
  // Records that a file stream reached the file cap, all the files written
  // the total cap, or the files created their count: the run ends with
  // file_limit_message, files_total_limit_message or files_created_message
  // (called from the stream's write, where nothing may raise).
  enum class FileCap { OneFile, Total, Created };
  void overflow_file(FileCap cap = FileCap::OneFile) noexcept;

  // The interpreter's allocator (none for a bare interpreter of the tests),
  // and what the run's font held when the run started.
  AllocatorState* allocator = nullptr;
  std::size_t font_bytes_at_start = 0;
  // After a host function: the font's growth counted again when due (an
  // estimate costs a walk of the font, so it is made again only once the
  // run has spent twenty times its cost since); false when the interpreter's
  // memory and that growth pass the limit, the run then ending as on the
  // interpreter's own refusal.
  // Garbage the interpreter still holds is collected before a refusal.
  bool font_memory_within_limit(lua_State* L) noexcept;
  std::chrono::steady_clock::time_point next_font_count{};
};

// An estimate of what the font holds on the heap: its glyphs' outlines,
// components, anchors, names and notes, and its texts.
std::size_t font_heap_bytes(const Font& font);

}  // namespace quillora::lua
