#pragma once
// One Lua script run against a copy of a font: a fresh sandboxed interpreter,
// a time limit that dialogs do not count, a memory limit, the captured output
// and one message in the run's language for every failure.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/lang_text.h"
#include "base/result.h"
#include "core/model/font.h"
#include "platform/io_error.h"

namespace quillora::lua {

// A duration of whole seconds and nanoseconds below one billion.
struct ScriptLimit {
  std::uint64_t seconds = 120;
  std::uint32_t nanoseconds = 0;
};

struct UiAsk {
  std::string prompt;
  std::optional<std::string> default_text;
};
struct UiChoose {
  std::string prompt;
  std::vector<std::string> items;  // at least one
};
struct UiMessage {
  std::string text;
};
using UiRequest = std::variant<UiAsk, UiChoose, UiMessage>;

struct UiText {
  std::string text;
};
struct UiChoice {
  std::size_t index = 0;  // from 0 into the request's items
};
struct UiOk {};
struct UiCancel {};
using UiAnswer = std::variant<UiText, UiChoice, UiOk, UiCancel>;

using Clock = std::chrono::steady_clock;

// Whether a run should give up: its Stop flag is raised or its active time
// (elapsed minus the time spent in dialogs) is past the limit. Long core calls
// take it as their cancel flag; a dialog callback may poll it.
class ScriptCancel {
 public:
  virtual ~ScriptCancel() = default;
  virtual bool stop_requested() const = 0;
  virtual bool time_is_up() const = 0;
  bool cancelled() const { return stop_requested() || time_is_up(); }
};

// Called on the script's thread; blocks until the user answers.
using DialogCallback = std::function<UiAnswer(UiRequest request, const ScriptCancel& cancel)>;

struct ScriptContext {
  // The script's file name, which Lua's messages and tracebacks give before a
  // line number ("s.lua:3:"); empty: "[string "script"]".
  std::string script_name;
  std::vector<std::string> selection;
  // Where require searches and where loadfile and dofile may read, in order.
  std::vector<std::filesystem::path> allowed_folders;
  // The folders where the script may write files (io, the writing API
  // functions) and read them: in the window the document's folder; headless
  // the folders of the font and of the output.
  std::vector<std::filesystem::path> write_folders;
  // Further folders where the script may only read files (headless, the
  // current folder).
  std::vector<std::filesystem::path> read_folders;
  // The folder of the saved project: `include` statements of the font's
  // feature code resolve there when the builds of the script API compile it,
  // and only while it lies inside the permitted folders. Empty for a font
  // never saved.
  std::filesystem::path project_folder;
  // Without a project folder, the file the font was read from (a source or a
  // compiled font, which has no project file): the builds then refuse every
  // include naming it.
  std::optional<std::filesystem::path> read_from;
  std::optional<std::string> current_master;
  std::shared_ptr<std::atomic<bool>> stop_flag;
  std::shared_ptr<DialogCallback> dialog;
};

struct ScriptOutcome {
  std::optional<Font> font;  // present on success
  bool changed = false;
  std::string output;
  std::string message;  // the failure, worded in the run's language
  // The run failed with its Stop flag raised: stopped by the Stop button, as
  // the flag says, whatever words the failure took on its way out.
  bool stopped = false;
  bool ok() const { return font.has_value(); }
};

// What tests and the benchmark change; the defaults are the program's.
struct ScriptLimits {
  std::size_t memory_bytes = std::size_t(1) << 30;
  std::size_t output_bytes = std::size_t(8) << 20;
  // The largest file a script may write.
  std::size_t file_bytes = std::size_t(256) << 20;
  // The most a script writes to files in all: four such files.
  std::size_t files_bytes = std::size_t(1) << 30;
  // The most files a script creates.
  std::size_t created_files = 10'000;
  // The n-th allocation of the interpreter (from 1) is refused; 0: none.
  std::uint64_t refuse_allocation = 0;
  // Receives the number of allocations the interpreter asked for.
  std::uint64_t* allocation_count = nullptr;
  // The monotonic clock of the time limit and the dialogs. When one is given,
  // the interpreter's hook reads it every 10,000 instructions; otherwise a
  // watchdog thread follows the steady clock and sets the hook only once the
  // run must end.
  std::function<Clock::time_point()> clock;
};

// Runs the script synchronously on the calling thread; the caller's font is
// never touched. `language` "en" (any case) gives English messages, any other
// text French.
ScriptOutcome run_lua_script(const Font& font, std::string_view script, std::string_view language,
                             ScriptLimit limit, ScriptContext context, const ScriptLimits& limits = {});

// Reads a script or module file whole: a regular file (links resolved first),
// at most 16 MiB, UTF-8.
inline constexpr std::size_t kScriptFileLimit = std::size_t(16) << 20;
// Its refusals are worded in the language.
Result<std::string, IoError> read_script_file(const std::filesystem::path& path, Lang lang);

// The folder that holds a document or an output file, as a write folder: the
// path made absolute and normal first, so that "Font.ufo/" (as shell
// completion types a package) gives the folder that holds the package, never
// the package, which may be a link leading elsewhere.
std::filesystem::path folder_holding(const std::filesystem::path& file);

// The watchdog's time-limit text: "script interrompu après 120 s (boucle sans fin ?)".
std::string time_limit_message(ScriptLimit limit, Lang lang);

}  // namespace quillora::lua
