// Every headless command speaks one language: what an English run prints holds
// no French word, what a French run prints no English one, whether the
// command succeeds or fails, on projects, sources and compiled fonts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/glyphdata/demo.h"
#include "core/project/project_file.h"
#include "platform/files.h"
#include "one_language.h"
#include "run_quillora.h"
#include "test_support.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

// Runs the program as a separate process under a French and then an English locale and looks in
// its combined output for words of the other language. SetUp fills a temporary folder with a sound
// project, damaged projects and fonts, and Lua scripts; the tests pass these as arguments. Before
// the check, without_folders cuts the folder names out of the output, since a path could contain
// words of either language. The exit status is not compared, so a command that fails is held to
// the same rule as one that succeeds.
class OneLanguage : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT here leaves SetUp at once, and googletest then skips the test body, so the
    // commands do not run on half-written inputs.
    ASSERT_TRUE(save_project(build_demo_project(), project(), Lang::Fr));
    Font broken = build_demo_project();
    // This substitution is complete and names a glyph called "nothing" as its replacement, whereas
    // the feature text in syntax.quillora leaves out the replacement altogether. The two reach
    // different kinds of feature error.
    broken.features = "languagesystem DFLT dflt;\nfeature liga {\n  sub H o by nothing;\n} liga;\n";
    ASSERT_TRUE(save_project(broken, work.path() / "broken-features.quillora", Lang::Fr));
    Font syntax = build_demo_project();
    syntax.features = "feature liga {\n  sub H o by ;\n} liga;\n";
    ASSERT_TRUE(save_project(syntax, work.path() / "syntax.quillora", Lang::Fr));
    Font unmatched = build_demo_project();
    Glyph& h = edit_glyph(unmatched, *glyph_index(unmatched, "H"));
    // H loses its last contour in m02 alone, so its masters disagree on the contour count. O, just
    // below, has its first contour opened in both m01 and m02, so there the masters still agree.
    h.layers["m02"].contours.pop_back();
    for (const char* id : {"m01", "m02"})
      edit_glyph(unmatched, *glyph_index(unmatched, "O")).layers[id].contours.front().closed = false;
    ASSERT_TRUE(save_project(unmatched, work.path() / "unmatched.quillora", Lang::Fr));
    const auto names = read_file(data("import/names.ttf"));
    // Must come before the dereference on the next line, which keeps only the first 300 bytes to
    // make a truncated font.
    ASSERT_TRUE(names);
    ASSERT_TRUE(write_file_safely(work.path() / "cut.ttf", std::string_view(*names).substr(0, 300)));
    ASSERT_TRUE(write_file_safely(work.path() / "text.ttf", "plain words, no font\n"));
    // Prints the glyph count before indexing a nil value, so one run yields both normal output and
    // a Lua runtime error.
    ASSERT_TRUE(write_file_safely(work.path() / "fails.lua", "print(#font.glyphs)\nlocal x = nil\nprint(x.y)\n"));
    // pcall turns each error into a returned value, so the script carries on and prints all three
    // results instead of stopping at the first.
    ASSERT_TRUE(write_file_safely(work.path() / "refused.lua",
                                  "print(pcall(set_features, 'feature liga { sub a by ; } liga;'))\n"
                                  "print(pcall(set_width, 'nowhere', 'm01', 10))\n"
                                  "print(pcall(export_ttf, '/etc/out.ttf'))\n"));
    // Values the scripting library gives back rather than raises.
    ASSERT_TRUE(write_file_safely(work.path() / "returned.lua",
                                  "local co = coroutine.create(function() end) coroutine.resume(co)\n"
                                  "print(coroutine.resume(co))\n"
                                  "print(coroutine.resume(coroutine.running()))\n"
                                  "print(pcall(set_width, 'H', 'm01', {}))\n"));
    // The JSON breaks off inside an array. The next two files are well-formed JSON with unsuitable
    // contents: a string for upm and an array for a master, then a node holding just two numbers.
    ASSERT_TRUE(write_file_safely(work.path() / "cut.quillora", R"({"glyphs":[{"name":"a","unicodes":[)"));
    ASSERT_TRUE(write_file_safely(work.path() / "typed.quillora", R"({"info":{"upm":"x"},"masters":[[]]})"));
    ASSERT_TRUE(write_file_safely(work.path() / "short.quillora",
                                  R"({"glyphs":[{"name":"a","layers":{"m01":{"contours":[{"nodes":[[0,0]]}]}}}]})"));
  }
  fs::path project() const { return work.path() / "demo.quillora"; }
  // The text with the folders of the run's files left out: their names are
  // the checkout's and the temporary folder's, in no language of the program.
  std::string without_folders(std::string text) const {
    // The search resumes at the place just replaced, so repeated mentions are handled too. With
    // the folder "/tmp/q", "/tmp/q/demo.ttf" becomes "///demo.ttf".
    for (const std::string& folder : {std::string(QUILLORA_TEST_DATA), work.path().string()})
      for (std::size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at))
        text.replace(at, folder.size(), "//");
    return text;
  }
  std::string path(const char* name) const { return (work.path() / name).string(); }
  static std::string data(const char* name) { return std::string(QUILLORA_TEST_DATA) + "/" + name; }
  // A commands file of one line.
  std::string commands(const std::string& line) {
    // The counter gives each file its own name, starting at commands-1.txt. This matters because
    // the whole list of runs is built before the first one starts, so a reused name would leave
    // earlier runs with the last line written.
    const fs::path file = work.path() / ("commands-" + std::to_string(++files_) + ".txt");
    // EXPECT and not ASSERT, because googletest's fatal assertions can only be used in functions
    // returning void.
    EXPECT_TRUE(write_file_safely(file, line + "\n"));
    return file.string();
  }
  // googletest builds a new fixture for each test, so each one gets its own folder and files_
  // starts again from 0.
  TempDir work;
  int files_ = 0;
};

TEST_F(OneLanguage, EveryCommandPrintsOnlyTheRunsLanguage) {
  const std::string demo = project().string();
  // Bare options such as "--inspect" stand beside full argument lists, and absent.ufo is a path
  // SetUp never writes. Output paths stay the same for both languages, so the English run meets
  // whatever the French run left there.
  std::vector<std::vector<std::string>> runs = {
      {"--help"},
      {"--lua"},
      {"--batch", demo},
      {"--cross", demo},
      {"--inspect"},
      {"--inspect", demo, path("demo.ttf")},
      {"--inspect", path("unmatched.quillora")},
      {"--inspect", path("broken-features.quillora"), path("broken.ttf")},
      {"--inspect", path("syntax.quillora"), path("syntax.ttf")},
      {"--inspect", data("MarksKerning.ufo"), path("marks.ttf")},
      {"--inspect", data("import/names.ttf")},
      {"--inspect", data("import/cff.otf")},
      {"--inspect", data("import/two_fonts.ttc")},
      {"--inspect", path("cut.ttf")},
      {"--inspect", path("text.ttf")},
      {"--inspect", path("absent.ufo")},
      {"--inspect", path("cut.quillora")},
      {"--inspect", path("typed.quillora")},
      {"--inspect", path("short.quillora")},
      {"--lua", path("returned.lua"), demo, path("lua-out2.quillora")},
      {"--lua", path("fails.lua"), demo},
      {"--lua", path("refused.lua"), demo, path("lua-out.quillora")},
      {"--lua", path("fails.lua"), data("MarksKerning.ufo")},
      {"--cross", demo, demo, path("crossed.quillora"), path("crossed.ttf")},
      {"--cross", demo, path("absent.ufo"), path("crossed2.quillora")},
  };
  // Each batch line in a run of its own, since a run stops at its first failure.
  for (const char* line :
       {"select H o", "select nothing-here", "master Bold", "master Nobody", "fit 50", "fit", "offset 10", "offset x",
        "simplify", "redraw", "round 12", "smooth", "tidy", "balance", "curvetoline", "harmonize", "extremes", "overlap",
        "correct", "transform slant 10", "transform", "align-zones", "skeletonize", "metrics-update", "kern-clean",
        "autospace", "autokern", "kerngroups", "space-classes", "rules", "rule-stems", "zones", "weight 20",
        "weight", "italic 10", "width 90", "weightaxis", "smallcaps", "tabular", "smallforms", "forms", "anchors",
        "anchors refresh", "components", "language", "language list", "language xx", "autofeatures", "nope",
        "save", "save x.txt", "save \"unclosed", "export", "export ttf", "export otf", "export woff2",
        "export variable", "export sources", "export bogus"})
    runs.push_back({"--batch", demo, commands(line), path("batch-out")});
  // The same export as in the loop above, but on the project whose feature text is incomplete.
  runs.push_back({"--batch", path("syntax.quillora"), commands("export ttf"), path("batch-out")});
  // absent.txt is never created, so here the commands file itself is what cannot be read.
  runs.push_back({"--batch", demo, path("absent.txt")});

  for (const auto& args : runs) {
    for (const Lang lang : {Lang::Fr, Lang::En}) {
      const auto r = run_quillora(args, lang == Lang::En ? "en_US.UTF-8" : "fr_FR.UTF-8");
      // Each argument is added with a leading space, which is why the messages below end in "run
      // of" without one.
      std::string shown;
      for (const auto& a : args) shown += " " + a;
      EXPECT_FALSE(r.timed_out) << shown;
      // Both streams are joined, so a message counts whether it went to standard output or to
      // standard error.
      const std::string printed = r.out + r.err;
      // An empty result means no foreign word was found. The search gets the text without folders,
      // while the failure message shows the full output. EXPECT lets the loop go on, so one test
      // run lists all offending commands.
      EXPECT_EQ(other_language_in(without_folders(printed), lang), "")
          << (lang == Lang::En ? "English" : "French") << " run of" << shown << " prints:\n" << printed;
    }
  }
}

// A settings file that cannot be read is reported, with the reader's fault,
// in the run's language.
TEST_F(OneLanguage, UnreadableSettingsAreReportedInTheRunsLanguage) {
  const fs::path config = work.path() / "config";
  // Creates config and Quillora together; the settings file written in the loop needs both to
  // exist.
  fs::create_directories(config / "Quillora");
  // The first two texts are well-formed JSON with unsuitable values, a string for cell and "Sepia"
  // for theme; the third lacks its closing brace and fails as JSON.
  for (const char* settings : {R"({"cell": "x"})", R"({"theme": "Sepia"})", "{\"cell\": 1"}) {
    for (const Lang lang : {Lang::Fr, Lang::En}) {
      // Written again before each run, so both languages start from the same bytes whatever the
      // previous run did to the file.
      ASSERT_TRUE(write_file_safely(config / "Quillora" / "settings.json", settings));
      const auto r = run_quillora({"--inspect", project().string()}, lang == Lang::En ? "en_US.UTF-8" : "fr_FR.UTF-8",
                                  config);
      const std::string printed = r.out + r.err;
      // Without this check the test would also pass if the program ignored the bad file and
      // printed nothing about it. The open parenthesis belongs to the expected text, as the
      // reader's fault follows it.
      EXPECT_NE(printed.find(lang == Lang::En ? "unreadable settings (" : "réglages illisibles ("), std::string::npos)
          << printed;
      EXPECT_EQ(other_language_in(without_folders(printed), lang), "")
          << (lang == Lang::En ? "English" : "French") << " run with settings " << settings << " prints:\n" << printed;
    }
  }
}

}  // namespace
}  // namespace quillora
