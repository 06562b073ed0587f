// The Collisions view played by the real program on a whole font: the scan
// awaited, one pair answered with its ligature from the table.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "gui_harness.h"

using namespace quillora;

TEST_F(GuiRun, CollisionsViewAnswersAPairWithoutScanningAgain) {
  NEEDS_XVFB();
  const std::filesystem::path font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!std::filesystem::exists(font)) GTEST_SKIP() << "DejaVu Sans (fonts-dejavu-core) is not installed";
  GuiRunOptions english;
  english.lang = "en_US.UTF-8";
  english.time_limit = std::chrono::seconds(600);
  const auto r = run({font.string(), "--view=collisions",
                      // The answer buttons of a row are named after its pair.
                      script("waitfor \"*pairs scanned*\" 20000\n"
                             "click \"*· Ligature\"#1\n"
                             "waitidle\n"
                             "action a11y\n"),
                      "--screenshot=collisions.png", "--dump"},
                     english);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("view collisions"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" · 1 settled · filter all · "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" · scans 1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nfix "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" ligature "), std::string::npos) << r.out;
  EXPECT_NE(r.err.find(" 0 unnamed"), std::string::npos) << r.err;
  // The English run's survey has no French left: the contact band reads
  // "y … to …", the ligature's note has no space before its colon.
  std::istringstream lines(r.err);
  bool contact = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("  ", 0) != 0 || line.find("\u201C") == std::string::npos) continue;
    EXPECT_EQ(line.find(" à "), std::string::npos) << line;
    EXPECT_EQ(line.find(" : "), std::string::npos) << line;
    contact |= line.find(" · y ") != std::string::npos && line.find(" to ") != std::string::npos;
  }
  EXPECT_TRUE(contact) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "collisions.png"));
}

TEST_F(GuiRun, CrossViewSwapsTheAdvisedGlyphsInOneClick) {
  NEEDS_XVFB();
  const std::filesystem::path second = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!std::filesystem::exists(second)) GTEST_SKIP() << "DejaVu Sans (fonts-dejavu-core) is not installed";
  GuiRunOptions headless;
  headless.under_xvfb = false;
  const auto crossed = (dir.path() / "crossed.quillora").string();
  const auto made = run({"--cross", std::string(QUILLORA_THIRD_PARTY_DATA) + "/mutatorsans/MutatorSansLightCondensed.ufo",
                         second.string(), crossed},
                        headless);
  ASSERT_EQ(made.exit_code, 0) << made.err;
  GuiRunOptions english;
  english.lang = "en_US.UTF-8";
  // The dock shows the button while the crossing is still being analysed:
  // the count is read once the central view's progress line is gone.
  const auto r = run({crossed, "--view=cross",
                      script("waitfor \"Swap above threshold\" 2000\n"
                             "waitgone \"Analysing the crossing*\" 2000\n"
                             "waitidle\n"
                             "action a11y\n"
                             "click \"Swap above threshold\"\n"
                             "waitidle\n"),
                      "--screenshot=cross.png", "--dump"},
                     english);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The tab's count of advised swaps before the click.
  const std::string marker = "\u00a0advised swaps not applied";
  const auto at = r.err.find(marker);
  ASSERT_NE(at, std::string::npos) << r.err;
  const auto start = r.err.rfind("\u201C", at);
  ASSERT_NE(start, std::string::npos);
  const std::string advised = r.err.substr(start + std::string("\u201C").size(), at - start - std::string("\u201C").size());
  EXPECT_NE(advised, "0");
  EXPECT_NE(r.out.find("crossing: 44 glyphs · " + advised + " swapped · "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" · 0 advised not applied · "), std::string::npos) << r.out;
  EXPECT_NE(r.err.find(" 0 unnamed"), std::string::npos) << r.err;
}
