#pragma once
// Every road by which a font file reaches the editor (File › Open, recent
// files, the command line, dropped files, scenarios) ends here: the file is
// read on a worker thread while the window stays live (at once in scripted
// runs), then installed as a document or explained in a two-part error.
#include <cstddef>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/shell/tasks.h"
#include "base/result.h"

namespace quillora {

struct AppState;
enum class View : uint8_t;

// The running background opening; the task's name is its status text
// ("Ouverture de Font.ufo").
struct OpeningJob {
  Task<Result<Font>> task;
};

struct OpeningOrigin {
  size_t active = 0;
  View view{};
};

// Whether the file name's extension is a project file's (quillora, inkhollow).
bool is_project_file(const std::filesystem::path& path);

void open_dialog(AppState& state);
// At once in scripted runs, else in the background.
void open_path(AppState& state, const std::filesystem::path& path);
void open_path_in_background(AppState& state, const std::filesystem::path& path);
void open_path_now(AppState& state, const std::filesystem::path& path);
void install_opened_font(AppState& state, const std::filesystem::path& path, Result<Font> result);
void report_open_failure(AppState& state, const std::filesystem::path& path, const std::string& message);

// The frame's look at the background opening: installs, reports or cancels,
// applies the start-up options that waited, then starts the next queued file.
void poll_opening(AppState& state);

}  // namespace quillora
