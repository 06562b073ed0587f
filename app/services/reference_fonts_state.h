#pragma once
// What a download of a reference font answers, which the application state
// holds while the download runs.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace quillora {

// What a download task answers: the cached file, or the message to show.
struct DownloadOutcome {
  size_t index = 0;
  std::optional<std::filesystem::path> path;
  std::string error;
};

}  // namespace quillora
