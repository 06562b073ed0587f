// The Preview view played by the real program: the options bar's toggles and
// instances, the Axes and features tab, the waterfall, the screen rendering
// switched from the bar, and the specimen sheet of a Hebrew font.
#include <gtest/gtest.h>

#include "gui_harness.h"

using namespace quillora;

TEST_F(GuiRun, PreviewBarInstancesFeaturesAndWaterfall) {
  NEEDS_XVFB();
  const auto r = run({script("wait 5\n"
                             "action a11y\n"
                             "click \"Bold\"\n"
                             "wait 3\n"
                             "click \"Axes et features\"\n"
                             "wait 3\n"
                             "click \"liga\"\n"
                             "wait 3\n"
                             "click \"Cascade\"\n"
                             "wait 5\n"
                             "action a11y\n"
                             "wait 2\n"),
                      "--demo", "--view=preview", "--text=HHno", "--screenshot=waterfall.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (const char* name : {"Regular", "Medium", "Bold"})
    EXPECT_NE(r.err.find(std::string("checkbox « ") + name + " »"), std::string::npos) << name << "\n" << r.err;
  EXPECT_NE(r.err.find("checkbox « liga » [non sélectionné]"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("checkbox « Bold » [sélectionné]"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(" 1 sans nom"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("0 sans nom"), std::string::npos) << r.err;
  for (const char* line : {"aperçu mode cascade corps 72 interlettrage 0 direction auto", "aperçu position wght=700",
                           "aperçu ligne 1 : H H n o", "aperçu cascade wght 400 450 500 550 600 650 700"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

TEST_F(GuiRun, PreviewLigaturesTwiceAndScreenRenderingFromTheBar) {
  NEEDS_XVFB();
  const auto r = run({script("wait 5\n"
                             "click \"Axes et features\"\n"
                             "wait 2\n"
                             "click \"liga\"\n"
                             "wait 2\n"
                             "click \"liga\"\n"
                             "wait 2\n"
                             "click \"Rendu écran\"\n"
                             "waitfor \"1 pixel de la fonte = 1 pixel de l’écran.\" 60\n"
                             "wait 3\n"
                             "action a11y\n"
                             "wait 2\n"),
                      "--demo", "--view=preview", "--text=HHno", "--screenshot=screen.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("checkbox « liga » [sélectionné]"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("9\xC2\xA0px · sans hinting"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("aperçu ligne 1 : O n o"), std::string::npos) << r.out;
}

TEST_F(GuiRun, PreviewSpecimenSheetOfAHebrewFont) {
  NEEDS_XVFB();
  const std::filesystem::path hebrew = "/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf";
  if (!std::filesystem::exists(hebrew)) GTEST_SKIP() << "fonts-noto-core is not installed";
  const auto r = run({hebrew.string(), script("wait 5\n"
                                              "click \"Spécimen\"\n"
                                              "wait 5\n"),
                      "--view=preview", "--screenshot=hebrew.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("aperçu mode spécimen"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("aperçu échantillon Écriture hébraïque"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("aperçu spécimen page "), std::string::npos) << r.out;
}
