/*
 * Works out per-user folders, asking the environment first and a file, the password database or a
 * fixed path after it. The folders build on each other: application data on the configuration
 * folder, that one on the home folder, and the home folder, as a last resort, on the temporary
 * one. No result is kept, so a changed variable shows at the next call.
 */
#include "platform/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace quillora {
namespace fs = std::filesystem;
namespace {

// An environment variable that names an absolute path, or nothing.
const char* absolute_env(const char* name) {
  const char* v = std::getenv(name);
  return v && v[0] == '/' ? v : nullptr;
}

// Reads XDG_DOWNLOAD_DIR="$HOME/…" from user-dirs.dirs.
fs::path download_dir_from_user_dirs(const fs::path& home) {
  std::ifstream in(roaming_data_dir() / "user-dirs.dirs");
  std::string line;
  const std::string key = "XDG_DOWNLOAD_DIR=\"";
  while (std::getline(in, line)) {
    // Matches only at the start of the line, so a commented-out entry is passed over.
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    auto end = value.rfind('"');
    if (end == std::string::npos) continue;
    value.resize(end);
    // "$HOME/Files" leaves "/Files" after the cut; relative_path drops its slash, as joining an
    // absolute path would discard `home`.
    if (value.rfind("$HOME", 0) == 0) return home / fs::path(value.substr(5)).relative_path();
    if (!value.empty() && value[0] == '/') return value;
  }
  return {};
}

}  // namespace

fs::path user_profile_dir() {
  if (const char* home = absolute_env("HOME")) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return temp_dir();
}

fs::path roaming_data_dir() {
  if (const char* xdg = absolute_env("XDG_CONFIG_HOME")) return xdg;
  return user_profile_dir() / ".config";
}

fs::path app_data_dir() { return roaming_data_dir() / "Quillora"; }

fs::path downloads_dir() {
  if (const char* xdg = absolute_env("XDG_DOWNLOAD_DIR")) return xdg;
  const fs::path home = user_profile_dir();
  fs::path from_file = download_dir_from_user_dirs(home);
  return from_file.empty() ? home / "Downloads" : from_file;
}

fs::path temp_dir() {
  if (const char* t = absolute_env("TMPDIR")) return t;
  return "/tmp";
}

}  // namespace quillora
