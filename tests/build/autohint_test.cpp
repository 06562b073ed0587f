/*
 * Checks how ttfautohint is called, found and judged, without needing the real program. The first
 * test compares argument lists; the others use a fixture that writes small shell scripts named
 * ttfautohint into a temporary folder and points the search there. A run passes the compiled font
 * through such a script and looks at the bytes or the French error that comes back. TMPDIR is
 * redirected for the whole test, so that leftovers of a run show up at tear-down.
 */
#include "core/fontbuild/autohint.h"

#include <fstream>

#include <gtest/gtest.h>

#include "core/fontbuild/font_build.h"
#include "build_fixtures.h"
#include "test_support.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

TEST(AutohintArguments, RangesAndFlags) {
  struct Case {
    HintOptions options;
    std::vector<std::string> args;
  };
  // The lower bound is raised to 1 and the upper one is kept above a lower bound of 8: 0 and 0
  // give 1 and 1, 8 and 8 give 8 and 9. The last row flips both flags together, which adds two
  // arguments before the file names.
  const std::vector<Case> cases = {
      {{0, 0, false, true}, {"--no-info", "--hinting-range-min=1", "--hinting-range-max=1", "in", "out"}},
      {{8, 8, false, true}, {"--no-info", "--hinting-range-min=8", "--hinting-range-max=9", "in", "out"}},
      {{8, 50, false, true}, {"--no-info", "--hinting-range-min=8", "--hinting-range-max=50", "in", "out"}},
      {{8, 50, true, false},
       {"--no-info", "--hinting-range-min=8", "--hinting-range-max=50", "--strong-stem-width=gGD",
        "--x-height-snapping-exceptions=-", "in", "out"}},
  };
  for (const auto& c : cases) EXPECT_EQ(autohint_arguments(c.options, "in", "out"), c.args);
}

// The stream is closed before the permissions are set, and so before the script is run: Linux
// refuses to execute a file still open for writing.
void write_program(const fs::path& path, const std::string& body) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "#!/bin/sh\n" << body;
  fs::permissions(path, fs::perms::owner_all);
}

class FakeAutohinter : public ::testing::Test {
 protected:
  TempDir dir;
  TempDir tmp;  // the system temporary folder of the runs
  // Declared after tmp because members are built in order: the path must exist before the variable
  // can name it.
  EnvVar tmpdir{"TMPDIR", tmp.path().c_str()};
  Bytes font = compile_ttf(test::small_font())->bytes;

  AutohinterSearch search_in(const fs::path& folder) { return {std::nullopt, folder.string(), {}}; }
  Result<Bytes> run_with(const std::string& body, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    write_program(dir.path() / "bin" / "ttfautohint", body);
    return autohint_ttf(font, {}, {.search = search_in(dir.path() / "bin"), .time_limit = limit});
  }
  // Runs after failed and timed-out runs as well as successful ones, so each of those paths must
  // remove its own folder.
  void TearDown() override { EXPECT_TRUE(fs::is_empty(tmp.path())) << "a run folder was left behind"; }
};

TEST_F(FakeAutohinter, NoneFound) {
  auto r = autohint_ttf(font, {}, {.search = search_in(dir.path() / "nothing")});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "ttfautohint introuvable");
}

TEST_F(FakeAutohinter, SearchOrder) {
  write_program(dir.path() / "self" / "ttfautohint", "exit 0\n");
  write_program(dir.path() / "path" / "ttfautohint", "exit 0\n");
  fs::create_directories(dir.path() / "folder" / "ttfautohint");
  AutohinterSearch s{dir.path() / "self", (dir.path() / "path").string(), {}};
  EXPECT_EQ(find_ttfautohint(s), dir.path() / "self" / "ttfautohint");
  // A folder of that name is no program: the search goes on.
  s.program_folder = dir.path() / "folder";
  EXPECT_EQ(find_ttfautohint(s), dir.path() / "path" / "ttfautohint");
  // Relative and empty PATH entries are never searched.
  fs::create_directories(dir.path() / "cwd");
  write_program(dir.path() / "cwd" / "ttfautohint", "exit 0\n");
  const fs::path before = fs::current_path();
  fs::current_path(dir.path() / "cwd");
  // The working folder holds a ttfautohint, so searching either "." or the empty entry between the
  // colons would find it.
  EXPECT_FALSE(find_ttfautohint({std::nullopt, ".::bin", {}}));
  fs::current_path(before);
}

TEST_F(FakeAutohinter, FailureGivesTheTrimmedStandardError) {
  // Blanks on both sides and the line end are dropped: "  bad  " becomes "bad" after the prefix.
  auto r = run_with("printf '  bad  \\n' >&2\nexit 1\n");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "ttfautohint : bad");
}

TEST_F(FakeAutohinter, WarningsWithSuccessGiveTheBytes) {
  // The last two arguments are the two files.
  auto r = run_with("for a; do prev=$last; last=$a; done\necho warning >&2\ncp \"$prev\" \"$last\"\n");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, font);
}

TEST_F(FakeAutohinter, HangIsStoppedByTheTimeLimit) {
  // With exec the sleep replaces the shell, so stopping the process leaves no child behind to keep
  // the output pipes open.
  auto r = run_with("exec sleep 30\n", std::chrono::milliseconds(300));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "ttfautohint : délai dépassé");
}

TEST_F(FakeAutohinter, GarbageOutputIsRefused) {
  auto r = run_with("for a; do last=$a; done\necho garbage > \"$last\"\n");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "ttfautohint : sortie illisible");
  // A program that reports success but writes no file gets the same message as one that writes
  // garbage.
  auto missing = run_with("exit 0\n");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "ttfautohint : sortie illisible");
}

}  // namespace
}  // namespace quillora
