// The Collisions view played by the real program on a whole font: the scan
// awaited, one pair answered with its ligature from the table.
#include <gtest/gtest.h>

#include <filesystem>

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
                             "wait 5\n"
                             "action a11y\n"),
                      "--screenshot=collisions.png", "--dump"},
                     english);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("vue collisions"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" · 1 réglées · filtre toutes · "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" · balayages 1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nréponse "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" ligature "), std::string::npos) << r.out;
  EXPECT_NE(r.err.find(" 0 sans nom"), std::string::npos) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "collisions.png"));
}
