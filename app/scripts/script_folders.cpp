/*
 * Lists the Lua files of one folder and the plug-ins of another, going to the disk on each call
 * and keeping nothing in between. Both listings share one reader of folder entries, which turns a
 * folder that cannot be opened into an empty list. For plug-ins, the plugin.txt of each sub-folder
 * is then parsed line by line, and a script named there is kept only after its resolved path is
 * checked against the resolved plug-ins folder.
 */
#include "app/scripts/script_folders.h"

#include <algorithm>
#include <optional>

#include "app/shell/documents.h"
#include "app/shell/settings.h"
#include "platform/files.h"
#include "core/unicode/unicode.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

fs::path made_folder(const char* name) {
  const fs::path folder = settings_dir() / name;
  std::error_code ec;
  fs::create_directories(folder, ec);
  return folder;
}

std::string_view trimmed_blank(std::string_view t) {
  const auto a = t.find_first_not_of(" \t\r\n\f\v");
  if (a == std::string_view::npos) return {};
  const auto b = t.find_last_not_of(" \t\r\n\f\v");
  return t.substr(a, b - a + 1);
}

bool is_lua_name(const std::string& name) {
  const auto dot = name.rfind('.');
  return dot != std::string::npos && dot != 0 && name.compare(dot + 1, std::string::npos, "lua") == 0;
}

// The entries of a folder that `keep` accepts, sorted by path byte by byte;
// entries that cannot be read are skipped.
template <typename Keep>
std::vector<fs::path> sorted_entries(const fs::path& folder, Keep keep) {
  std::vector<fs::path> out;
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  // increment(ec) sets ec where ++it would throw; an error ends the loop and keeps the paths
  // gathered so far.
  for (; !ec && it != end; it.increment(ec))
    if (keep(*it)) out.push_back(it->path());
  std::sort(out.begin(), out.end(), [](const fs::path& a, const fs::path& b) { return a.native() < b.native(); });
  return out;
}

// Whether `path` (links resolved) lies inside `root` (already canonical).
bool lies_inside(const fs::path& path, const fs::path& root) {
  std::error_code ec;
  const fs::path real = fs::canonical(path, ec);
  if (ec || root.empty()) return false;
  auto r = root.begin(), p = real.begin();
  for (; r != root.end(); ++r, ++p)
    if (p == real.end() || *p != *r) return false;
  return p != real.end();
}

std::optional<ScriptPlugin> read_plugin(const fs::path& folder, const fs::path& root) {
  auto text = read_file(folder / "plugin.txt");
  if (!text || !unicode::is_valid_utf8(*text)) return std::nullopt;
  ScriptPlugin plugin{lossy_text(folder.filename().string()), {}};
  std::string_view rest = *text;
  while (!rest.empty()) {
    const auto feed = rest.find('\n');
    std::string_view line = rest.substr(0, feed);
    rest = feed == std::string_view::npos ? std::string_view() : rest.substr(feed + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = trimmed_blank(line.substr(0, eq)), value = line.substr(eq + 1);
    if (key == "name") {
      plugin.name = std::string(trimmed_blank(value));
    } else if (key == "script") {
      // For "script = a.lua = Mean = 2" the value is " a.lua = Mean = 2": the file is "a.lua" and
      // the label, later signs included, "Mean = 2".
      const auto second = value.find('=');
      std::string file(trimmed_blank(value.substr(0, second))), label;
      if (second != std::string_view::npos) {
        label = std::string(trimmed_blank(value.substr(second + 1)));
      } else {
        // Without a label the file name serves, less each ".lua" at its end: "a.lua.lua" gives
        // "a".
        label = file;
        while (label.size() >= 4 && label.compare(label.size() - 4, 4, ".lua") == 0) label.resize(label.size() - 4);
      }
      // An absolute file replaces the folder in this join and ".." climbs out of it, so the test
      // below looks at the resolved path. An empty file name gives the folder itself, which is not
      // a regular file and is dropped.
      const fs::path path = folder / file;
      std::error_code ec;
      if (fs::is_regular_file(path, ec) && lies_inside(path, root)) plugin.entries.push_back({std::move(label), path});
    }
  }
  if (plugin.entries.empty()) return std::nullopt;
  return plugin;
}

}  // namespace

fs::path scripts_dir() { return made_folder("scripts"); }
fs::path plugins_dir() { return made_folder("plugins"); }

std::vector<fs::path> list_scripts(const fs::path& folder) {
  return sorted_entries(folder, [](const fs::directory_entry& e) { return is_lua_name(e.path().filename().string()); });
}

std::vector<ScriptPlugin> list_plugins(const fs::path& folder) {
  std::vector<ScriptPlugin> out;
  std::error_code ec;
  // Resolved once for all plug-ins, since lies_inside needs a root without links.
  const fs::path root = fs::canonical(folder, ec);
  if (ec) return out;
  const auto folders = sorted_entries(folder, [](const fs::directory_entry& e) {
    std::error_code ec;
    return e.is_directory(ec);
  });
  for (const fs::path& f : folders)
    if (auto plugin = read_plugin(f, root)) out.push_back(std::move(*plugin));
  return out;
}

}  // namespace quillora
