#pragma once
// Where the user's scripts and plug-ins live and what they hold: the Lua files
// of the scripts folder and the plug-ins of the plug-ins folder, read afresh
// every time they are asked for.
#include <filesystem>
#include <string>
#include <vector>

namespace quillora {

struct PluginScript {
  std::string label;
  std::filesystem::path path;
};

struct ScriptPlugin {
  std::string name;
  std::vector<PluginScript> entries;
};

// "scripts" and "plugins" in the settings folder, created when missing (a
// failure to create one is left to the listing, which then finds nothing).
std::filesystem::path scripts_dir();
std::filesystem::path plugins_dir();

// The folder's entries whose extension (the text after the last full stop,
// none when that stop starts the name) is exactly "lua", sorted by path byte
// by byte. An unreadable folder gives none.
std::vector<std::filesystem::path> list_scripts(const std::filesystem::path& folder);

// One plug-in per sub-folder whose "plugin.txt" is UTF-8 text naming at least
// one existing script; sorted by path. Lines "name = …" name the plug-in (the
// folder's name otherwise), lines "script = file" or "script = file = label"
// add an entry; other lines are ignored. An entry whose file, links resolved,
// lies outside the plug-ins folder is dropped: its folder would otherwise
// become one the script may read and write.
std::vector<ScriptPlugin> list_plugins(const std::filesystem::path& folder);

}  // namespace quillora
