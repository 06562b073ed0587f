#pragma once
// Script runs inside the application: the one run request every way of
// starting a script ends in, the per-frame step that takes the run's messages,
// the answers to the script's questions, Stop, and the result brought into
// the document as one undo step. The windows that show all this draw on top.
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/scripts/script_state.h"
#include "app/shell/settings.h"

namespace quillora {

struct AppState;

// "name : word" (a no-break space before the colon in French), the status
// line of a run.
std::string script_status_line(Lang lang, std::string_view name, std::string_view word);

// Starts a run of the text on a worker, or sets the "already running" status
// message when one is in progress. The script may read in its own folder (when
// given), the scripts folder and the plug-ins folder, and write there and in
// the active document's folder. True when the run started.
bool request_script_run(AppState& state, std::string text, std::string name, std::deque<std::string> prepared_answers,
                        std::optional<std::filesystem::path> own_folder);

// Reads the script file and requests its run, its folder as the own folder; an
// unreadable file is reported through show_error.
bool run_script_file(AppState& state, const std::filesystem::path& path, std::deque<std::string> prepared_answers = {});

// The callable a run puts in its script context: sends the request over the
// run's channel and waits for the one answer; Cancel when the interface side
// is gone or the reply channel closes unanswered. Runs on the script's thread.
lua::UiAnswer script_ui_callback(Sender<ScriptMessage>& run_channel, lua::UiRequest request);

// The answer a prepared text gives to a request: "-" cancels anything; a
// question takes the text; a choice takes a number from 1 (an optional "+",
// decimal digits, no overflow) or else an option equal to the text; a message
// is acknowledged.
lua::UiAnswer prepared_answer(const lua::UiRequest& request, const std::string& text);

// What Escape answers in a script's dialog: Ok to a message, Cancel to the
// other kinds.
lua::UiAnswer dialog_escape_answer(const lua::UiRequest& request);

// The part of the per-frame step that owns the run: repaint in 40 ms, the
// automatic opening of the window after one second, the messages of the
// channel taken without waiting (prepared answers given at once, a dialog made
// pending), and the result applied when it came.
void script_run_step(AppState& state);

// Answers the pending dialog and removes it (a failed send is ignored).
void answer_script_dialog(AppState& state, lua::UiAnswer answer);

// Raises the run's Stop flag, cancels its pending dialog and says so; nothing
// without a run.
void stop_script(AppState& state);

// The end of a run: a failure (message and output so far) or a finished
// outcome, with the name of the script for the status line.
struct ScriptFailure {
  std::string message;
  std::string output;
  bool stopped = false;  // ended by the Stop button (lua::ScriptOutcome::stopped)
};
void apply_script_failure(AppState& state, std::string_view name, const ScriptFailure& failure);
void apply_script_outcome(AppState& state, std::string_view name, lua::ScriptOutcome outcome,
                          uint64_t generation, uint64_t document);

// Reloads the window's list of the scripts folder's Lua files.
void refresh_script_list(AppState& state);

// The API help text of the interface language, ending with a line feed.
std::string script_api_help(Lang lang);

// Puts text (and its file) in the editor; over unsaved text, the replacement
// waits for confirm_script_replacement.
void replace_script_text(AppState& state, std::string text, std::optional<std::filesystem::path> file);
void confirm_script_replacement(AppState& state, bool replace);

// What the user asked in the scripts window during a frame, carried out in
// this order after drawing.
struct ScriptWindowRequests {
  bool stop = false;
  std::optional<std::filesystem::path> open;
  bool save = false;
  bool run = false;
};
void carry_out_script_requests(AppState& state, const ScriptWindowRequests& requests);

// The scenario word `script`: the rest of the line after the word, as received.
void script_scenario_command(AppState& state, std::string_view line);

}  // namespace quillora
