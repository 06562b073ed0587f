#pragma once
// A private folder of one benchmark run, for the sources it makes and the
// fonts the compilers write: other runs on the same machine write theirs at
// the same time. Removed at exit.
#include <filesystem>
#include <system_error>

#include "platform/files.h"
#include "platform/paths.h"

namespace quillora::bench_support {

struct RunFolder {
  std::filesystem::path path;
  explicit RunFolder(const std::filesystem::path& parent = temp_dir()) {
    auto dir = make_private_temp_dir_in(parent, "quillora-bench-");
    path = dir ? *dir : std::filesystem::temp_directory_path();
  }
  ~RunFolder() {
    std::error_code ec;
    if (path != std::filesystem::temp_directory_path()) std::filesystem::remove_all(path, ec);
  }
};

}  // namespace quillora::bench_support
