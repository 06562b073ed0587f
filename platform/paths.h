#pragma once
// Per-user folders. On Linux these follow the XDG conventions; the names say
// what the application uses them for, not where they live.
#include <filesystem>

namespace quillora {

// Where per-user application data lives: $XDG_CONFIG_HOME when set to an
// absolute path, else $HOME/.config.
std::filesystem::path roaming_data_dir();
// The application's own folder under it: roaming_data_dir() / "Quillora". Not created.
std::filesystem::path app_data_dir();
// The user's profile (home) folder: $HOME, else the password database entry.
std::filesystem::path user_profile_dir();
// The user's download folder: XDG_DOWNLOAD_DIR (environment or user-dirs.dirs), else ~/Downloads.
std::filesystem::path downloads_dir();
// The system temporary folder: $TMPDIR when absolute, else /tmp.
std::filesystem::path temp_dir();

}  // namespace quillora
