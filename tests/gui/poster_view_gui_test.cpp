// The Poster view played by the real program: a page set up by scenario
// lines, a rectangle nudged with the keyboard, a text frame drawn with the
// mouse, and the page exported in the three formats.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "gui_harness.h"

using namespace quillora;

namespace {

// Reads in binary so that the PNG's bytes arrive unchanged. A file that cannot be opened gives an
// empty string, which fails the search or the size check that follows instead of stopping here.
std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST_F(GuiRun, PosterPageTakesFramesAndExportsThem) {
  NEEDS_XVFB();
  GuiRunOptions english;
  // The waits in the script and the strings searched in the report are English, so the language is
  // fixed rather than taken from the machine.
  english.lang = "en_US.UTF-8";
  english.time_limit = std::chrono::seconds(240);
  // The steps depend on their order. The rectangle is still selected when the arrow key is
  // pressed, so the key moves it, and T comes before the drag so that the drag draws a frame. Each
  // export is waited for by its message before the next one starts.
  const auto r = run({std::string(QUILLORA_THIRD_PARTY_DATA) + "/mutatorsans/MutatorSansLightCondensed.ufo",
                      "--view=poster",
                      script("waitgone \"Building the font…\" 90\n"
                             "action poster format A5\n"
                             "action poster landscape\n"
                             "action poster rect 20 20 40 30\n"
                             "waitidle\n"
                             "key ArrowRight shift\n"
                             "waitidle\n"
                             "key T\n"
                             "waitidle\n"
                             "drag 500 400 620 470\n"
                             "waitidle\n"
                             "action shot page.png\n"
                             "waitidle\n"
                             "action poster export pdf p.pdf\n"
                             "waitfor \"PDF written*\" 90\n"
                             "action poster export svg p.svg\n"
                             "waitfor \"SVG written*\" 90\n"
                             "action poster export png p.png\n"
                             "waitfor \"PNG written*\" 90\n"
                             "action a11y\n"),
                      "--screenshot=poster.png", "--dump"},
                     english);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // A5 is 148 by 210 mm, and the landscape action swaps the two sides.
  EXPECT_NE(r.out.find("210×148 mm"), std::string::npos) << r.out;
  // The rectangle was placed at 20,20 and one arrow press with shift moves it by 10, hence 30,20
  // with its size unchanged.
  EXPECT_NE(r.out.find("shape Rect 30,20 40×30"), std::string::npos) << r.out;
  // Drawing the text frame gives the pointer back to the selection tool, though the script never
  // asks for it.
  EXPECT_NE(r.out.find("tool Select"), std::string::npos) << r.out;
  std::smatch frame;
  // The two groups capture the frame's width and height. Its place is matched but not compared,
  // and the size is held to a lower bound instead of an exact figure.
  const std::regex text_line(R"(text [0-9.]+,[0-9.]+ ([0-9.]+)×([0-9.]+) “Text”)");
  ASSERT_TRUE(std::regex_search(r.out, frame, text_line)) << r.out;
  EXPECT_GE(std::stod(frame[1]), 5);
  EXPECT_GE(std::stod(frame[2]), 5);
  for (const char* line : {"poster export: PDF written", "poster export: SVG written", "poster export: PNG written"})
    EXPECT_NE(r.err.find(line), std::string::npos) << r.err;
  // The leading space matters: without it a count such as "10 unnamed" would match too.
  EXPECT_NE(r.err.find(" 0 unnamed"), std::string::npos) << r.err;
  // The nudged rectangle in page millimetres: from 30,20, a width of 40 and a height of 30 put the
  // opposite corner at 70,50.
  EXPECT_NE(slurp(dir.path() / "p.svg").find("M30.000 20.000L70.000 20.000L70.000 50.000L30.000 50.000Z"),
            std::string::npos);
  const std::string png = slurp(dir.path() / "p.png");
  // A PNG starts with an 8-byte signature, then the header chunk's length and type, 4 bytes each.
  // Width and height therefore sit at bytes 16 and 20, and 24 bytes must exist before be32 indexes
  // them.
  ASSERT_GE(png.size(), 24u);
  // Reads a big-endian number. The cast to uint8_t comes first because char may be signed: 2480 is
  // stored as 00 00 09 B0, and B0 would otherwise widen to a negative value and spoil the upper
  // bits.
  const auto be32 = [&](std::size_t at) {
    return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
           (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
  };
  // The page at 300 pixels per inch: 210 / 25.4 × 300 gives 2480 and 148 / 25.4 × 300 gives 1748,
  // once rounded.
  EXPECT_EQ(be32(16), 2480u);
  EXPECT_EQ(be32(20), 1748u);
  // The PDF's structure is checked when qpdf is installed; a machine without it still runs the
  // rest of the test.
  if (auto qpdf = find_program("qpdf")) {
    ProcessRequest check;
    check.program = qpdf->string();
    check.args = {"--check", (dir.path() / "p.pdf").string()};
    auto checked = run_process(check);
    ASSERT_TRUE(checked);
    EXPECT_EQ(checked->exit_code, 0) << checked->out << checked->err;
  }
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "page.png"));
}

// An arrow key held down moves the selection at each repeat and leaves one
// history step, which the press that follows joins.
TEST_F(GuiRun, PosterNudgesHeldDownAreOneStep) {
  NEEDS_XVFB();
  GuiRunOptions english;
  english.lang = "en_US.UTF-8";
  const auto r = run({std::string(QUILLORA_THIRD_PARTY_DATA) + "/mutatorsans/MutatorSansLightCondensed.ufo",
                      "--view=poster",
                      script("waitgone \"Building the font…\" 90\n"
                             "action poster rect 20 20 40 30\n"
                             "waitidle\n"
                             "keydown ArrowRight\n"
                             "wait 40\n"
                             "keyup ArrowRight\n"
                             "waitidle\n"
                             "key ArrowDown\n"
                             "waitidle\n"
                             "action history\n"),
                      "--screenshot=nudged.png", "--dump"},
                     english);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::smatch moved;
  // The single ArrowDown takes y from 20 to 21. The x is captured instead of fixed, because the
  // number of repeats depends on timing.
  ASSERT_TRUE(std::regex_search(r.out, moved, std::regex(R"(shape Rect ([0-9]+),21 40×30)"))) << r.out;
  // One press alone would give 21, so a value above 22 needs at least two repeats after it.
  EXPECT_GT(std::stoi(moved[1]), 22) << "the held key repeated";
  std::size_t moves = 0;
  // The newline in the pattern ends the step's name, so a longer name starting with "Move" is not
  // counted.
  for (std::size_t at = r.err.find(": Move\n"); at != std::string::npos; at = r.err.find(": Move\n", at + 1)) ++moves;
  EXPECT_EQ(moves, 1u) << r.err;
}

// The default poster of a real font fits its page: a CJK face, whose ascent
// and descent are tall, and an italic family whose facts line is long. These
// are system fonts, not in the repository: a font that is not installed is
// passed over, and the test is skipped when none is.
TEST_F(GuiRun, TheDefaultPosterOfARealFontFitsItsPage) {
  NEEDS_XVFB();
  struct Case {
    const char *path, *lang;
  };
  const Case cases[] = {{"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "en_US.UTF-8"},
                        {"/usr/share/fonts/truetype/dejavu/DejaVuSerifCondensed-BoldItalic.ttf", "fr_FR.UTF-8"}};
  int played = 0;
  for (const Case& c : cases) {
    if (!std::filesystem::exists(c.path)) continue;
    ++played;
    GuiRunOptions o;
    o.lang = c.lang;
    o.time_limit = std::chrono::seconds(240);
    const auto r = run({c.path, script("waitidle\naction view poster\nwaitidle\n"), "--screenshot=poster.png", "--dump"}, o);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The report is written in the language of the run, so the searched word follows the case's
    // language.
    const std::string overflow = report_text(o.lang, " débordement ", " overflow ");
    std::size_t frames = 0;
    for (std::size_t at = r.out.find(overflow); at != std::string::npos; at = r.out.find(overflow, at + 1)) ++frames;
    // This keeps the next check meaningful: a report with no overflow lines at all would otherwise
    // satisfy it.
    EXPECT_GE(frames, 8u) << c.path << "\n" << r.out;
    EXPECT_EQ(r.out.find(overflow + report_text(o.lang, "oui", "yes")), std::string::npos) << c.path << "\n" << r.out;
  }
  // Decided after the loop, so one installed font is enough for the test to count.
  if (played == 0) GTEST_SKIP() << "neither Noto Sans CJK (fonts-noto-cjk) nor DejaVu Serif italics (fonts-dejavu-extra) is installed";
}
