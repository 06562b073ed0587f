// The Scripts menu: the scripts folder's Lua files and the plug-ins, read
// afresh each time the menu is built.
#include <gtest/gtest.h>

#include <fstream>

#include "app/ui/menu_bodies.h"
#include "app/ui/menus/scripts_menu.h"
#include "commands/command_fixture.h"
#include "app/shell/app_state.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

// Tests write files into the application's own scripts and plug-ins folders, then ask for the
// menu. Since listing() builds the menu again at each call, files written between two calls show
// up in the second.
class ScriptsMenu : public CommandTest {
 protected:
  // Each entry as its path below the menu and its label, joined by " › ".
  std::vector<std::string> listing() {
    std::vector<std::string> out;
    for (const ui::MenuEntry& e : collect_entries(s(), ui::scripts_menu)) out.push_back(ui::menu_action_text(e.path, e.label));
    return out;
  }
  TempDir dir;
  // Creates missing folders first. Binary mode keeps "\r\n" as written, and the stream is a
  // temporary, closed at the end of the statement, so the text is on disk before anything reads
  // it.
  static void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
};

TEST_F(ScriptsMenu, ListsTheLuaFilesByStemSortedByteByByte) {
  english();
  EXPECT_EQ(listing(), (std::vector<std::string>{"Scripts window…", "Run a Lua script…", "Open the plugins folder"}));
  const fs::path scripts = ui::scripts_dir();
  for (const char* name : {"a.lua", "B.lua", "a.b.lua", "Notes.LUA", ".lua", "lua", "c.lua.txt"}) write(scripts / name, "print(1)");
  // The order follows the bytes of the full file names: "B.lua" comes first because capitals
  // precede small letters, and "a.b.lua" precedes "a.lua" because b precedes l. The extension must
  // be exactly ".lua" after a non-empty stem, which leaves out the other four names.
  EXPECT_EQ(listing(), (std::vector<std::string>{"Scripts window…", "Run a Lua script…", "B", "a.b", "a",
                                                 "Open the plugins folder"}));
}

TEST_F(ScriptsMenu, PluginsAreReadFromTheirDescription) {
  const fs::path plugins = ui::plugins_dir();
  // A script line holds a file and, after a second equals sign, an optional label. "Script" with a
  // capital, an absent file and a line without an equals sign give no entry. The carriage return
  // is not kept in the name.
  write(plugins / "Outils" / "plugin.txt",
        "name = Outils de contour\r\nscript = nettoyer.lua = Nettoyer les contours\nscript = compter.lua.lua\n"
        "Script = nettoyer.lua\nscript = absent.lua\nscript = nettoyer.lua =\nsans signe égal\n");
  write(plugins / "Outils" / "nettoyer.lua", "");
  write(plugins / "Outils" / "compter.lua.lua", "");
  write(plugins / "Aucun" / "plugin.txt", "script = absent.lua\n");  // nothing it names exists: hidden
  write(plugins / "Latin1" / "plugin.txt", "name = caf\xE9\nscript = x.lua\n");  // not UTF-8: hidden
  write(plugins / "Latin1" / "x.lua", "");
  write(plugins / "Brut" / "plugin.txt", "script = outil.lua\n");
  write(plugins / "Brut" / "outil.lua", "");
  const auto found = ui::list_plugins(plugins);
  ASSERT_EQ(found.size(), 2u);
  // Without a name line, the folder's name is used.
  EXPECT_EQ(found[0].name, "Brut");
  EXPECT_EQ(found[1].name, "Outils de contour");
  ASSERT_EQ(found[1].entries.size(), 3u);
  EXPECT_EQ(found[1].entries[0].label, "Nettoyer les contours");
  // With no label given, the file name is used and both ".lua" endings are removed.
  EXPECT_EQ(found[1].entries[1].label, "compter");
  EXPECT_EQ(found[1].entries[1].path, plugins / "Outils" / "compter.lua.lua");
  // An equals sign with nothing after it is a label too, an empty one, and the entry is kept.
  EXPECT_EQ(found[1].entries[2].label, "");
  // In the menu each plug-in is one more level of the path.
  const auto entries = listing();
  EXPECT_NE(std::find(entries.begin(), entries.end(), "Outils de contour › Nettoyer les contours"), entries.end());
  EXPECT_NE(std::find(entries.begin(), entries.end(), "Brut › outil"), entries.end());
}

TEST_F(ScriptsMenu, EntriesWhoseFileLiesOutsideThePluginsFolderAreDropped) {
  const fs::path plugins = ui::plugins_dir();
  const fs::path outside = dir.path() / "ailleurs.lua";
  // The file really exists, so the absolute path and the link below are dropped for where they
  // lead, not for being absent.
  write(outside, "");
  write(plugins / "Fuite" / "plugin.txt",
        "script = ../../ailleurs.lua\nscript = " + outside.string() + "\nscript = lien.lua\nscript = sous/ici.lua\n");
  // The link's own name lies in the plug-in's folder; only following it shows that its target is
  // elsewhere.
  fs::create_symlink(outside, plugins / "Fuite" / "lien.lua");
  write(plugins / "Fuite" / "sous" / "ici.lua", "");
  // A plug-in left without entries disappears altogether, which is why a single one is found.
  write(plugins / "Vide" / "plugin.txt", "script = " + outside.string() + "\n");
  const auto found = ui::list_plugins(plugins);
  ASSERT_EQ(found.size(), 1u);
  ASSERT_EQ(found[0].entries.size(), 1u);
  // A file in a subfolder is allowed, and its label keeps the subfolder.
  EXPECT_EQ(found[0].entries[0].label, "sous/ici");
}

TEST_F(ScriptsMenu, ChoosingAScriptRunsIt) {
  std::vector<ScriptJob> jobs;
  // Stands in for the real start: it records the job and reports success, so no Lua runs.
  s().scripts.starter = [&](ScriptJob job, Sender<ScriptMessage>) -> Result<void> {
    jobs.push_back(std::move(job));
    return {};
  };
  write(ui::scripts_dir() / "essai.lua", "print(1)");
  EXPECT_TRUE(invoke_entry(s(), ui::scripts_menu, "essai"));
  ASSERT_EQ(jobs.size(), 1u);
  // The job carries the text of the script, while the run is named after the file, extension
  // included.
  EXPECT_EQ(jobs[0].script, "print(1)");
  ASSERT_TRUE(s().scripts.script_run);
  EXPECT_EQ(s().scripts.script_run->name, "essai.lua");
  EXPECT_TRUE(invoke_entry(s(), ui::scripts_menu, "Fenêtre Scripts…"));
  EXPECT_TRUE(s().scripts.scripts_window_open);
  EXPECT_TRUE(invoke_entry(s(), ui::scripts_menu, "Ouvrir le dossier des greffons"));
}

}  // namespace
}  // namespace quillora
