// quillora --lua: exit codes, where output and messages go, what is written.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "app/program/program.h"
#include "app/headless/lua_command.h"
#include "core/model/font.h"
#include "core/project/project_file.h"
#include "platform/files.h"
#include "test_support.h"

namespace quillora {
namespace {
namespace fs = std::filesystem;

class LuaCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(save_project(Font{}, font_path(), Lang::Fr).ok());
  }
  fs::path font_path() const { return dir.path() / "f.quillora"; }
  fs::path script(const std::string& text, const std::string& name = "s.lua") {
    const fs::path p = dir.path() / name;
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  int run(std::vector<std::string> args) {
    out.str("");
    err.str("");
    args.insert(args.begin(), {"quillora", "--lua"});
    return run_program(args, out, err, nullptr);
  }

  TempDir dir;
  EnvVar config{"XDG_CONFIG_HOME", (dir.path() / "config").c_str()};
  EnvVar lang{"LANG", "en_US.UTF-8"};
  EnvVar all{"LC_ALL", nullptr};
  std::ostringstream out, err;
};

TEST_F(LuaCommand, UsageNeedsAScriptAndAFont) {
  std::ostringstream o, e;
  EXPECT_EQ(run_program({"quillora", "--lua", "s.lua"}, o, e, nullptr), 2);
  EXPECT_EQ(e.str(), "usage: quillora --lua <script.lua> <font> [output.quillora]\n");  // LANG is English here
}

// A program without a window refuses to open one in the environment's language.
TEST_F(LuaCommand, AProgramWithoutAWindowSaysSoInTheLanguage) {
  const std::pair<const char*, const char*> cases[] = {
      {"en_US.UTF-8", "quillora: the window is not available in this program\n"},
      {"fr_FR.UTF-8", "quillora : la fenêtre n'est pas disponible dans ce programme\n"},
  };
  for (const auto& [locale, message] : cases) {
    EnvVar language("LANG", locale);
    std::ostringstream o, e;
    EXPECT_EQ(run_program({"quillora"}, o, e, nullptr), 1);
    EXPECT_EQ(e.str(), message);
  }
}

TEST_F(LuaCommand, OutputGoesToStandardOutputAndTheMessageToStandardError) {
  const auto s = script("print('one') print('two') error('boom')");
  EXPECT_EQ(run({s.string(), font_path().string()}), 1);
  EXPECT_EQ(out.str(), "one\ntwo\n");
  // The script's file names the line.
  EXPECT_EQ(err.str().rfind("the script stopped on an error: " + s.filename().string() + ":1: boom\nstack traceback:", 0), 0u)
      << err.str();
}

TEST_F(LuaCommand, AnUnchangedFontWritesNothing) {
  const auto s = script("print(#font.masters, current_master(), #selection())");
  const fs::path output = dir.path() / "out.quillora";
  EXPECT_EQ(run({s.string(), font_path().string(), output.string()}), 0);
  EXPECT_EQ(out.str(), "1\tm01\t0\n");
  EXPECT_EQ(err.str(), "");
  EXPECT_FALSE(fs::exists(output));
}

TEST_F(LuaCommand, UnreadableInputsFailWithTheirPath) {
  const auto missing = dir.path() / "missing.lua";
  EXPECT_EQ(run({missing.string(), font_path().string()}), 1);
  // The English run separates the path the English way.
  EXPECT_EQ(err.str(), missing.string() + ": folder or file not found\n");
  const auto not_text = script(std::string("\xFF\xFE", 2), "bin.lua");
  EXPECT_EQ(run({not_text.string(), font_path().string()}), 1);
  EXPECT_EQ(err.str(), not_text.string() + ": not a text file (UTF-8)\n");
  const auto s = script("print(1)");
  EXPECT_EQ(run({s.string(), (dir.path() / "nofont.quillora").string()}), 1);
  EXPECT_EQ(err.str().rfind((dir.path() / "nofont.quillora").string() + ": ", 0), 0u);
  EXPECT_EQ(out.str(), "");
}

TEST_F(LuaCommand, FoldersOfTheRun) {
  // The script's own folder comes first among the allowed folders; the
  // font's folder may be written.
  std::ofstream(dir.path() / "helper.lua") << "return 'helped'";
  const auto s = script("print(require('helper')) local f = assert(io.open('" +
                        (dir.path() / "script-output" / "note.txt").string() + "', 'w')) f:write('x') f:close() "
                        "print(package.path:find('" + (dir.path() / "?.lua").string() + "', 1, true))");
  EXPECT_EQ(run({s.string(), font_path().string()}), 0) << err.str();
  EXPECT_EQ(out.str(), "helped\n1\t" + std::to_string((dir.path() / "?.lua").string().size()) + "\n");
  EXPECT_TRUE(fs::exists(dir.path() / "script-output" / "note.txt"));
}

TEST_F(LuaCommand, TheCurrentFolderIsReadNotWritten) {
  // Run from the home folder, say: the script may read there but writes only
  // beside the font and the output.
  const fs::path home = dir.path() / "home", fonts = dir.path() / "fonts", out_dir = dir.path() / "out";
  for (const auto& d : {home, fonts, out_dir}) fs::create_directories(d);
  std::ofstream(home / "notes.txt") << "noted";
  ASSERT_TRUE(save_project(Font{}, fonts / "f.quillora", Lang::Fr).ok());
  const auto s = script("print(io.open('notes.txt'):read('a')) "
                        "print(pcall(io.open, '.bashrc', 'a')) print(pcall(io.open, 'new.txt', 'w')) "
                        "assert(io.open('" + (fonts / "script-output" / "beside.txt").string() + "', 'w')):close() "
                        "assert(io.open('" + (out_dir / "script-output" / "beside.txt").string() + "', 'w')):close()");
  CurrentDir here(home);
  EXPECT_EQ(run({s.string(), (fonts / "f.quillora").string(), (out_dir / "g.quillora").string()}), 0) << err.str();
  const std::string folders = "(" + (fonts).string() + ", " + out_dir.string() + ")";
  EXPECT_EQ(out.str(), "noted\n"
                       "false\tio.open: \".bashrc\" is outside the allowed folders " + folders + "\n"
                       "false\tio.open: \"new.txt\" is outside the allowed folders " + folders + "\n");
  EXPECT_FALSE(fs::exists(home / ".bashrc"));
  EXPECT_FALSE(fs::exists(home / "new.txt"));
  EXPECT_TRUE(fs::exists(fonts / "script-output" / "beside.txt"));
  EXPECT_TRUE(fs::exists(out_dir / "script-output" / "beside.txt"));
}

// A package typed with a trailing separator, as shell completion types it,
// is no write folder: the folder that holds it is. A package that is a link
// leading out of that folder is read, never written through; nor is a build
// file planted beside it.
TEST_F(LuaCommand, ATrailingSeparatorKeepsTheWriteFolder) {
  const fs::path doc = dir.path() / "doc", elsewhere = dir.path() / "elsewhere";
  fs::create_directories(doc);
  fs::create_directories(elsewhere);
  fs::copy(QUILLORA_TEST_DATA "/MarkClasses-Categories.ufo", elsewhere / "Real.ufo", fs::copy_options::recursive);
  fs::create_directory_symlink(elsewhere / "Real.ufo", doc / "Link.ufo");
  const std::string fontinfo = *read_file(elsewhere / "Real.ufo" / "fontinfo.plist");
  const auto s = script("print(pcall(io.open, '" + (doc / "Link.ufo" / "fontinfo.plist").string() + "', 'w')) "
                        "print(pcall(io.open, '" + (doc / "CMakeLists.txt").string() + "', 'w')) "
                        "assert(io.open('" + (doc / "Proof.pdf").string() + "', 'w')):close()");
  EXPECT_EQ(run({s.string(), (doc / "Link.ufo").string() + "/", (doc / "out.quillora").string()}), 0) << err.str();
  const std::string printed = out.str();
  EXPECT_NE(printed.find("false\tio.open: \"" + (doc / "Link.ufo" / "fontinfo.plist").string() +
                         "\" is outside the allowed folders (" + doc.string() + ")\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("false\tio.open: \"" + (doc / "CMakeLists.txt").string() + "\": a script writes only font"),
            std::string::npos) << printed;
  EXPECT_EQ(*read_file(elsewhere / "Real.ufo" / "fontinfo.plist"), fontinfo);
  EXPECT_FALSE(fs::exists(doc / "CMakeLists.txt"));
  EXPECT_TRUE(fs::exists(doc / "Proof.pdf"));
}

// Calls that run for hours inside C check the limit themselves: a pattern
// that backtracks, a move of 2^62 elements, an insertion before 2^62 of them.
// The run ends with its message, what was printed before is kept, and the
// last-resort watchdog stays idle.
TEST_F(LuaCommand, ALongCallInCEndsAtTheLimit) {
  for (const char* call : {"string.find(string.rep('a', 40), string.rep('a?', 40) .. string.rep('a', 40) .. 'b')",
                           "table.move({}, 1, 1 << 62, 2)",
                           "table.insert(setmetatable({}, {__len = function() return 1 << 62 end}), 1, 'x')"}) {
    const auto s = script(std::string("print('before') ") + call);
    LuaCommandOptions options;
    options.limit = {0, 100'000'000};
    options.grace = std::chrono::seconds(5);
    bool fired = false;
    options.on_watchdog = [&] { fired = true; };
    const std::vector<std::string> args = {"quillora", "--lua", s.string(), font_path().string()};
    std::ostringstream printed, errors;
    EXPECT_EQ(run_lua_command(args, printed, errors, options), 1) << call;
    EXPECT_FALSE(fired) << call;
    EXPECT_EQ(printed.str(), "before\n") << call;
    EXPECT_NE(errors.str().find("script interrupted after 0.1 s (endless loop?)"), std::string::npos) << errors.str();
  }
}

}  // namespace
}  // namespace quillora
