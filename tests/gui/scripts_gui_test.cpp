// Scripts and the command console as a user meets them: console commands,
// a script of the scripts folder answered by prepared answers, the dialog of
// a script left to ask, the Scripts window and the state report's lines.
#include <fstream>

#include "gui_harness.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

// Gives each test a configuration folder holding one loose script and one plugin, so that the
// Scripts menu has an entry of both kinds. The files are written before any run starts.
class ScriptsGui : public GuiRun {
 protected:
  void SetUp() override {
    GuiRun::SetUp();
    scripts = config_dir() / "scripts";
    fs::create_directories(scripts);
    // copy_file throws if the source is missing or the target already exists, so a wrong test data
    // path stops the test here and not later in a puzzling menu check.
    fs::copy_file(fs::path(QUILLORA_TEST_DATA) / "scripts" / "largeur.lua", scripts / "largeur.lua");
    const fs::path plugin = config_dir() / "plugins" / "Outils";
    fs::create_directories(plugin);
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the program reads it. The menu shows the name given here, "Outils de contour", and not the
    // folder's name, "Outils".
    std::ofstream(plugin / "plugin.txt") << "name = Outils de contour\nscript = compter.lua = Compter\n";
    std::ofstream(plugin / "compter.lua") << "print(#font.glyphs)\n";
  }
  // Returns the whole lines that begin with the prefix, in their order and without their newline.
  // With the prefix "console ", the text "console a\nx\nconsole b" gives "console a" and "console
  // b": a last line without a newline counts too.
  static std::vector<std::string> lines_starting(const std::string& text, const std::string& prefix) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
      const auto end = text.find('\n', at);
      const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
      // Without this break, npos + 1 would wrap to 0 and the loop would start over at the
      // beginning of the text for ever.
      if (end == std::string::npos) break;
      at = end + 1;
    }
    return out;
  }
  fs::path scripts;
};

TEST_F(ScriptsGui, ConsoleCommandsAndAPreparedScriptGiveTwoSteps) {
  NEEDS_XVFB();
  // What follows the path is the prepared answers, separated by bars; the first two come back in
  // the script's output line checked below. The waitfor holds the history request back until the
  // script has changed the font.
  const auto r = run({"--demo", "--view=edit", "--text=n",
                      script("waitidle\naction cmd select n\naction cmd round 12\naction cmd bogus\n"
                             "action script " + (scripts / "largeur.lua").string() + " Oui | 2 | -\n"
                             "waitfor \"largeur.lua\u00a0: fonte modifiée\" 600\naction history\n"),
                      "--screenshot=out.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Four actions leave two steps: selecting a glyph and the unknown command add none, while the
  // rounding and the script add one each.
  EXPECT_EQ(lines_starting(r.err, "historique").size(), 2u) << r.err;
  EXPECT_EQ(r.err.find("(annulé)"), std::string::npos) << r.err;
  // The same n is still 660 wide in the next test, where the script has not been answered, so 777
  // comes from the script.
  EXPECT_NE(r.out.find("chasse 777"), std::string::npos) << r.out;
  // n's first contour has its corners rounded: curve nodes.
  const auto contours = lines_starting(r.out, "fermé ");
  // An assertion that stops the test, because contours[0] is read just after it.
  ASSERT_FALSE(contours.empty()) << r.out;
  EXPECT_NE(contours[0].find(" C"), std::string::npos) << contours[0];
  EXPECT_NE(r.out.find("menu scripts : Fenêtre Scripts… | Exécuter un script Lua… | largeur | Outils de contour › Compter | "
                       "Ouvrir le dossier des greffons\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("scripts : fenêtre fermée · aucun script\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("sortie du script : réponse\tOui\tforme\t2\n"), std::string::npos) << r.out;
  // The whole list is compared, so a missing, extra or reordered console line fails. Each command
  // is echoed after ">", and "!" marks the refused one.
  EXPECT_EQ(lines_starting(r.out, "console "),
            (std::vector<std::string>{"console > select n", "console 1 glyphe visé", "console > round 12",
                                      "console 1 calque, coins arrondis à 12", "console > bogus",
                                      "console ! commande inconnue : bogus"}));
}

TEST_F(ScriptsGui, AScriptLeftToAskShowsItsDialogAndTheWindowNamesEveryControl) {
  NEEDS_XVFB();
  // No answers follow the path this time, so the script stops at its question. The Scripts window
  // is then opened while that question is still pending.
  const auto r = run({"--demo", "--view=edit", "--text=n",
                      script("waitidle\naction script " + (scripts / "largeur.lua").string() +
                             "\nwaitfor \"Appliquer la nouvelle chasse ?\" 600\naction script window\nwaitidle\n"
                             "click \"Aide de l'API\"\nwaitidle\naction a11y\nwaitidle\n"),
                      "--screenshot=out.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("scripts : fenêtre ouverte · script en cours\n"), std::string::npos) << r.out;
  // The leading comma is part of the check: without it, "10 sans nom" would match as well.
  EXPECT_NE(r.err.find(", 0 sans nom,"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("« Arrêter le script »"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("« Code Lua du script »"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("chasse 660"), std::string::npos) << r.out;  // nothing applied while it asks
}

TEST_F(ScriptsGui, TheScriptWordAloneSaysWhatItExpects) {
  NEEDS_XVFB();
  const auto r = run({script("action script\nwaitidle\n"), "--screenshot=out.png"}, {.lang = "en_US.UTF-8"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("script: path, window or stop expected\n"), std::string::npos) << r.err;
}

// Escape in the console: a typed command is cleared first, the console
// closes at the next one.
TEST_F(ScriptsGui, ConsoleEscapeClearsTheCommandThenCloses) {
  // The dump describes only the state at the end of a run, so each stage needs a run of its own:
  // the same opening steps, followed by no Escape, one, then two.
  NEEDS_XVFB();
  const std::string opened = "waitidle\nkey K cmd shift\nwaitidle\ntype sel\nwaitidle\n";
  const auto typed = run({"--demo", "--view=edit", script(opened), "--screenshot=typed.png", "--dump"});
  ASSERT_EQ(typed.exit_code, 0) << typed.err;
  EXPECT_NE(typed.out.find("saisie de commandes ouverte « sel »\n"), std::string::npos) << typed.out;
  const auto cleared =
      run({"--demo", "--view=edit", script(opened + "key Escape\nwaitidle\n"), "--screenshot=cleared.png", "--dump"});
  ASSERT_EQ(cleared.exit_code, 0) << cleared.err;
  EXPECT_NE(cleared.out.find("saisie de commandes ouverte «  »\n"), std::string::npos) << cleared.out;
  const auto closed = run({"--demo", "--view=edit", script(opened + "key Escape\nwaitidle\nkey Escape\nwaitidle\n"),
                           "--screenshot=closed.png", "--dump"});
  ASSERT_EQ(closed.exit_code, 0) << closed.err;
  // The search stops before the quoted text, so an open console fails the test whatever it
  // contains.
  EXPECT_EQ(closed.out.find("saisie de commandes ouverte"), std::string::npos) << closed.out;
}

}  // namespace
}  // namespace quillora
