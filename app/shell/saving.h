#pragma once
// Saving the active document, the unsaved-changes question, the recent files,
// and the two error reports of the whole application (a line on standard
// error in scripted runs, a native box otherwise).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace quillora {

struct AppState;
struct Font;

// The project file the font was read from when a newer version of the
// program wrote it (its tag's major version is above ours), else none.
std::optional<std::filesystem::path> newer_project_source(const Font& font, const std::filesystem::path& read_from);
// Writes the font in the format the path's extension names (project file,
// .ufo package, .glyphs file) with the current format tag, as every save of
// the window and of the headless commands does. Refuses, with nothing
// written, to write over `newer_source`: what this version does not know of
// that file would be lost. The refusal is worded in the language.
Status save_font_copy(const Font& font, const std::filesystem::path& path,
                      const std::optional<std::filesystem::path>& newer_source, Lang lang);
// The refusal alone: fails when the path is `newer_source`.
Status refuse_newer_source(const std::filesystem::path& path, const std::optional<std::filesystem::path>& newer_source,
                           Lang lang);

inline constexpr size_t kRecentFilesLimit = 10;

// File › Save: to the document's path, else (and for a file written by a
// newer version) Save as.
// With `background` (the window's menu and shortcuts) the file is written on
// a thread (save_in_background); otherwise the call returns once it is.
bool save_document(AppState& state, bool background = false);
bool save_as(AppState& state, bool background = false);
bool save_to(AppState& state, const std::filesystem::path& path);
// Starts writing a copy of the font (its glyphs shared) on a thread, the
// status line saying so and counting the seconds; its outcome is taken by
// poll_background_save as save_to would give it, the document staying
// modified when it was edited meanwhile. Refused (false) while another save
// runs.
bool save_in_background(AppState& state, const std::filesystem::path& path);
// The frame's look at the running save.
void poll_background_save(AppState& state);
// Waits for the running save, if any, and takes its outcome: the window is
// about to close or its document to be asked about.
void finish_background_save(AppState& state);
// "A/B: C" gives "A-B- C.quillora".
std::string default_save_name(const std::string& family);

// True when the active document may close: no unsaved changes, or the user
// chose Save (and it succeeded) or Don't save.
bool confirm_close(AppState& state);

void add_recent_file(std::vector<std::string>& recent, const std::filesystem::path& path);

// Whether error reports go to standard error instead of dialogs.
bool reports_on_stderr(const AppState& state);
void show_error(AppState& state, const std::string& message);
void show_error_details(AppState& state, const std::string& title, const std::string& advice,
                        const std::string& reason);

}  // namespace quillora
