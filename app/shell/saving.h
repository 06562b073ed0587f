#pragma once
// Saving the active document, the unsaved-changes question, the recent files,
// and the two error reports of the whole application (a line on standard
// error in scripted runs, a native box otherwise).
#include <filesystem>
#include <string>
#include <vector>

namespace quillora {

struct AppState;

inline constexpr size_t kRecentFilesLimit = 10;

// File › Save: to the document's path, else (and for a file written by a
// newer version) Save as.
bool save_document(AppState& state);
bool save_as(AppState& state);
bool save_to(AppState& state, const std::filesystem::path& path);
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
