// The Font info window played by the real program: the kerning tab's pairs and
// clean-up, the same-name warning of the instances, the trademark and the
// embedding permission of the font tab, and the six tabs in both themes.
#include <gtest/gtest.h>

#include "gui_harness.h"
#include "platform/files.h"
#include "core/project/project_file.h"

using namespace quillora;

// Each test starts the program through run() with a script of steps and command-line options, then
// judges it from outside by its exit code, its two output streams and the files it leaves. What
// the script's steps print, such as the reports and the survey of controls, is looked for in err,
// and the state printed by --dump in out. The waits in a script set its order, since a later step
// may only act once the text it needs is on screen. Settings and saved fonts live in the run's own
// directories, so a test writes its settings before the run that reads them.
TEST_F(GuiRun, FontInfoCleansTheKerningAndWarnsOfSameNames) {
  NEEDS_XVFB();
  // Both of the demo font's pairs deserve to stay, so the clean-up must report zero in total and
  // zero for each of its four reasons. The \xC2\xA0 bytes are the no-break spaces of the French
  // text, and the wait has to spell them as the window does.
  const auto r = run({script("click \"CRÉNAGE\"\n"
                             "waitfor \"2 PAIRES\" 60\n"
                             "click \"Nettoyer le crénage\"\n"
                             "waitfor \"0\xC2\xA0paire retirée\xC2\xA0: 0 à zéro, 0 sans glyphe, 0\xC2\xA0redondante, 0 sous le "
                             "seuil\" 60\n"
                             "click \"INSTANCES\"\n"
                             "waitfor \"*de même nom Regular, Bold*\" 60\n"
                             "click \"FONTE\"\n"
                             "waitfor \"VERSION ET UNITÉS\" 60\n"),
                      "--demo", "--info", "--screenshot=info.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The script's missed steps are read from err as a check of their own, beside the exit code.
  EXPECT_FALSE(script_missed(r.err)) << r.err;
}

TEST_F(GuiRun, FontInfoSetsTheTrademarkAndTheEmbeddingPermission) {
  NEEDS_XVFB();
  // One file for each state: after the first choice, after the second, and after the undo.
  // Comparing three saves shows what each step changed, which a single save at the end could not.
  const auto first = dir.path() / "first.quillora", second = dir.path() / "second.quillora",
             undone = dir.path() / "undone.quillora";
  const auto r = run({script("waitfor \"Marque déposée\" 60\n"
                             "click \"Marque déposée\"\n"
                             "type Mark\n"
                             "click \"Installable\"\n"
                             "waitidle\n"
                             "action savefont " + first.string() + "\n"
                             "click \"Modifiable\"\n"
                             "waitidle\n"
                             "action savefont " + second.string() + "\n"
                             "key Z cmd\n"
                             "waitidle\n"
                             "action savefont " + undone.string() + "\n"),
                      "--demo", "--info", "--screenshot=info-rights.png"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(script_missed(r.err)) << r.err;
  struct Saved {
    std::filesystem::path path;
    // An optional tells a permission that was never stated from one stated as 0. Comparing with 0
    // therefore fails on an empty value, so "Installable" has to be written down explicitly.
    std::optional<uint16_t> fs_type;
  };
  // The demo font states no permission; the choice states one, and one undo
  // step takes it back.
  for (const Saved& s : {Saved{first, 0}, Saved{second, 8}, Saved{undone, 0}}) {
    auto font = open_project(s.path, Lang::Fr);
    ASSERT_TRUE(font) << s.path << ": " << font.error();
    // The name is expected in all three files, the undone one included: the undo takes back the
    // last choice alone and not the text typed before it.
    EXPECT_EQ(font->info.trademark, "Mark") << s.path;
    // "Installable" is saved as 0 and "Modifiable" as 8. The undo goes from 8 back to 0, the
    // earlier choice, and not to an empty value.
    EXPECT_EQ(font->info.fs_type, s.fs_type) << s.path;
  }
}

TEST_F(GuiRun, FontInfoTabsInBothThemes) {
  NEEDS_XVFB();
  for (const char* theme : {"Dark", "Light"}) {
    SCOPED_TRACE(theme);
    // The theme comes from the settings file, so it is written before the six runs that use it,
    // and the second pass overwrites the first.
    ASSERT_TRUE(write_file_safely(config_dir() / "settings.json", std::string("{\"theme\": \"") + theme + "\"}\n"));
    for (const char* tab : {"general", "masters", "instances", "features", "kerning", "colours"}) {
      // Tab and theme both go into the name, as in info-kerning-Dark.png. The twelve runs thus
      // leave twelve files, and an image of the dark pass can't satisfy the check of the light
      // one.
      const std::string shot = std::string("info-") + tab + "-" + theme + ".png";
      const auto r = run({script("waitidle\n"), "--demo", std::string("--info=") + tab, "--screenshot=" + shot});
      ASSERT_EQ(r.exit_code, 0) << tab << "\n" << r.err;
      EXPECT_TRUE(std::filesystem::exists(dir.path() / shot)) << shot;
    }
  }
}

TEST_F(GuiRun, HandwrittenFontEndsInTheEditViewOnABC) {
  NEEDS_XVFB();
  const auto r = run({script("waitfor \"Créer la fonte\" 60\n"
                             "click \"Créer la fonte\"\n"
                             "waitfor \"*dessinez les squelettes, le pinceau fait le trait.*\" 60\n"),
                      "--cursive", "--screenshot=cursive.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(script_missed(r.err)) << r.err;
  // The title promises two things, and the dump proves both: the view that is open, and the three
  // glyphs placed in its text.
  EXPECT_NE(r.out.find("vue Édition"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("texte [\"a\", \"b\", \"c\"]"), std::string::npos) << r.out;
}

TEST_F(GuiRun, FeaturesTabFollowsThePreviewBuildAndAutomationsShowTheirSettings) {
  NEEDS_XVFB();
  // The preview comes first, so that the features tab is opened after that view has settled. The
  // master's name field serves twice: its arrival shows the dialog open, and its going shows that
  // "Fermer" closed it.
  const auto r = run({script("action view preview\n"
                             "waitidle\n"
                             "action fontinfo features\n"
                             "waitfor \"Le code compile.\" 90\n"
                             "action fontinfo close\n"
                             "action auto weight\n"
                             "waitfor \"Dérivé de *\" 60\n"
                             "waitfor \"Nom du nouveau master\" 60\n"
                             "waitidle\n"  // the auto-sized dialog settles at the centre
                             "click \"Fermer\"\n"
                             "waitgone \"Nom du nouveau master\" 60\n"),
                      "--demo", "--screenshot=features-automations.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(script_missed(r.err)) << r.err;
}

// The scenario word prints the family report, and with "apply" writes the
// recommendation into the masters: the report printed after it shows no gap
// left to close.
TEST_F(GuiRun, VmetricsPrintsTheFamilyReportAndAppliesItsAdvice) {
  NEEDS_XVFB();
  // The final wait gives the French and the English title as alternatives, parted by a bar.
  const auto r = run({script("waitidle\n"
                             "action vmetrics\n"
                             "action vmetrics apply 1.5\n"
                             "action vmetrics info\n"
                             "waitfor \"MASTERS ET AXES | MASTERS & AXES\" 60\n"),
                      "--demo", "--screenshot=vm.png"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto first = r.err.find("vmetrics :\n  master ");
  ASSERT_NE(first, std::string::npos) << r.err;
  // The search starts at the first report and wants the second one directly after the line that
  // confirms the change.
  const auto applied = r.err.find("vmetrics : appliqué à 1 fonte\nvmetrics :\n  master ", first);
  ASSERT_NE(applied, std::string::npos) << r.err;
  // Searching from the confirmation onwards keeps the first report from supplying the figure: 1.5
  // was asked for, and 1.50 em must be read back afterwards.
  EXPECT_NE(r.err.find("(1.50 em)", applied), std::string::npos) << r.err;
  EXPECT_FALSE(script_missed(r.err)) << r.err;
}

// A Glyphs source whose instances name a second family: the Font info rows
// and the Preview's instance buttons name each instance with its family, in
// both languages, where the style names alone read twice.
TEST_F(GuiRun, InstancesOfASecondFamilyAreNamedWithTheirFamily) {
  NEEDS_XVFB();
  const std::string source = std::string(QUILLORA_TEST_DATA) + "/glyphs/SecondFamily.glyphs";
  struct Case {
    const char* lang;
    const char* remove;  // the delete button's name, up to the instance's
  };
  for (const Case& c : {Case{"fr_FR.UTF-8", "Supprimer l’instance "}, Case{"en_US.UTF-8", "Delete the instance "}}) {
    SCOPED_TRACE(c.lang);
    // The same source is opened twice per language, once on the instances tab and once in the
    // Preview, because each place names the instances with a different kind of control.
    const auto info = run({source, "--info=instances", script("waitidle\naction a11y\n"),
                           std::string("--screenshot=info-") + c.lang + ".png"},
                          {.lang = c.lang});
    ASSERT_EQ(info.exit_code, 0) << info.err;
    const auto preview = run({source, "--view=preview", script("waitidle\naction a11y\n"),
                              std::string("--screenshot=preview-") + c.lang + ".png"},
                             {.lang = c.lang});
    ASSERT_EQ(preview.exit_code, 0) << preview.err;
    for (const char* name : {"Second Family Regular", "Second Family Bold", "Second Family Negative Regular",
                             "Second Family Negative Bold", "Second Family Negative SemiBold"}) {
      EXPECT_NE(info.err.find(survey_control(c.lang, "button", c.remove + std::string(name))), std::string::npos)
          << name << info.err;
      EXPECT_NE(preview.err.find(survey_control(c.lang, "checkbox", name)), std::string::npos) << name << preview.err;
    }
    EXPECT_NE(info.err.find(survey_control(c.lang, "label", "Second Family Negative")), std::string::npos) << info.err;
    // Both families have a Regular, so a checkbox bearing the style alone would not say which one
    // it switches.
    EXPECT_EQ(preview.err.find(survey_control(c.lang, "checkbox", "Regular")), std::string::npos) << preview.err;
  }
}
