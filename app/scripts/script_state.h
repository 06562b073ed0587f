#pragma once
// What the application keeps of script runs, the scripts window and the
// command console: the one run in progress, the window's editor and output,
// and the console's log, input line and batch state.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/jobs/background_jobs.h"
#include "core/batch/batch_state.h"
#include "core/lua/script_run.h"
#include "platform/channel.h"

namespace quillora {

// A dialog request of the script waiting for the user, with the sender of its reply.
struct PendingScriptDialog {
  lua::UiRequest request;
  Sender<lua::UiAnswer> reply;
};

// The run in progress, from its request until its outcome is handled.
struct ScriptRun {
  std::optional<std::size_t> selected_option;  // highlighted in a pending choice
  Receiver<ScriptMessage> receiver;
  std::optional<PendingScriptDialog> pending;
  std::string name;         // the file name, or "Script" for the window's text
  std::string answer_text;  // typed in a pending question
  std::deque<std::string> prepared_answers;
  std::chrono::steady_clock::time_point started;
  std::shared_ptr<std::atomic<bool>> stop;
  uint64_t generation = 0;  // the edit generation at the start
  uint64_t document = 0;    // the active document's identity at the start
  bool focus_answer = false;
  bool auto_opened = false;
};

struct ConsoleLine {
  bool is_error = false;
  std::string text;
};

// Starts the worker of a run; the system's description when it cannot.
using ScriptStarter = std::function<Result<void>(ScriptJob job, Sender<ScriptMessage> sender)>;

struct ScriptsState {
  std::optional<ScriptRun> script_run;
  // The scripts window.
  bool scripts_window_open = false;
  std::string script_editor_text;
  // The editor holds text typed since it was last opened or saved.
  bool script_editor_dirty = false;
  std::optional<std::filesystem::path> script_file;
  std::vector<std::filesystem::path> script_list;
  bool script_list_loaded = false;
  std::string script_output;
  bool script_output_is_error = false;
  // A replacement of unsaved editor text waiting for the user's answer.
  struct Replacement {
    std::string text;
    std::optional<std::filesystem::path> file;
  };
  std::optional<Replacement> pending_replacement;

  // The command console.
  bool console_open = false;
  std::vector<ConsoleLine> console_log;
  std::string console_input;
  bool console_focus = false;
  BatchState console_batch;

  // Tests put a runner and a clock of their own here; empty: the worker
  // thread and the steady clock.
  ScriptStarter starter;
  std::function<std::chrono::steady_clock::time_point()> clock;
};

}  // namespace quillora
