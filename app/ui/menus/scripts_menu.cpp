// Scripts: the scripts window, a script file from any folder, the scripts of
// the scripts folder, one submenu per plug-in, and the plug-ins folder.
#include "app/ui/menus/scripts_menu.h"

#include <algorithm>
#include <optional>

#include <imgui.h>

#include "app/shell/app_state.h"
#include "app/commands/frame.h"
#include "app/shell/documents.h"
#include "app/services/service_helpers.h"
#include "app/shell/settings.h"
#include "app/ui/menu_bodies.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "unicode/unicode.h"

namespace quillora::ui {
namespace {

namespace fs = std::filesystem;

fs::path made_folder(const char* name) {
  const fs::path folder = settings_dir() / name;
  std::error_code ec;
  fs::create_directories(folder, ec);
  return folder;
}

std::string_view trimmed(std::string_view t) {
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
  for (; !ec && it != end; it.increment(ec))
    if (keep(*it)) out.push_back(it->path());
  std::sort(out.begin(), out.end(), [](const fs::path& a, const fs::path& b) { return a.native() < b.native(); });
  return out;
}

std::optional<ScriptPlugin> read_plugin(const fs::path& folder) {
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
    const std::string_view key = trimmed(line.substr(0, eq)), value = line.substr(eq + 1);
    if (key == "name") {
      plugin.name = std::string(trimmed(value));
    } else if (key == "script") {
      const auto second = value.find('=');
      std::string file(trimmed(value.substr(0, second))), label;
      if (second != std::string_view::npos) {
        label = std::string(trimmed(value.substr(second + 1)));
      } else {
        label = file;
        while (label.size() >= 4 && label.compare(label.size() - 4, 4, ".lua") == 0) label.resize(label.size() - 4);
      }
      const fs::path path = folder / file;
      std::error_code ec;
      if (fs::is_regular_file(path, ec)) plugin.entries.push_back({std::move(label), path});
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
  const auto folders = sorted_entries(folder, [](const fs::directory_entry& e) {
    std::error_code ec;
    return e.is_directory(ec);
  });
  for (const fs::path& f : folders)
    if (auto plugin = read_plugin(f)) out.push_back(std::move(*plugin));
  return out;
}

// Running a script inside the application needs the script run and its
// window, which this version does not have yet: the entries are listed and
// searchable, and choosing one says so in the status line.
void scripts_menu(AppState& s, MenuCtx& ctx) {
  const bool en = english(s);
  unavailable_item(s, ctx, en ? "Scripts window…" : "Fenêtre Scripts…");
  unavailable_item(s, ctx, en ? "Run a Lua script…" : "Exécuter un script Lua…");
  // Listing creates nothing and takes over no earlier settings file (which
  // `settings_dir` does): a folder not there yet simply lists nothing.
  const fs::path settings = app_data_dir();
  const auto scripts = list_scripts(settings / "scripts");
  if (!scripts.empty()) menu_separator(ctx);
  for (const fs::path& script : scripts) unavailable_item(s, ctx, lossy_text(script.stem().string()));
  const auto plugins = list_plugins(settings / "plugins");
  if (!plugins.empty()) menu_separator(ctx);
  for (size_t i = 0; i < plugins.size(); ++i) {
    if (ctx.mode == MenuMode::Show) ImGui::PushID(int(i));
    submenu(ctx, plugins[i].name, [&](MenuCtx& c) {
      for (const PluginScript& entry : plugins[i].entries) unavailable_item(s, c, entry.label);
    });
    if (ctx.mode == MenuMode::Show) ImGui::PopID();
  }
  menu_separator(ctx);
  if (menu_item(ctx, en ? "Open the plugins folder" : "Ouvrir le dossier des greffons"))
    open_in_explorer(s.gui, plugins_dir());
}

}  // namespace quillora::ui
