// A font opened in a tab, edited, undone, saved, closed and opened again, as
// a user drives the real program.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "gui_harness.h"
#include "core/model/font.h"
#include "platform/files.h"
#include "core/project/project_file.h"

using namespace quillora;

namespace {

using DocumentRun = GuiRun;

// Shared test data that the tests below open but do not save to: each savefont goes to a path
// under dir.path(), so the edits stay out of the source font.
const std::string kUfo =
    (std::filesystem::path(QUILLORA_THIRD_PARTY_DATA) / "mutatorsans" / "MutatorSansLightCondensed.ufo").string();

}  // namespace

// The state asked for with --dump is read from r.out, while history lines, save results, refusals
// and the control survey are read from r.err. With no language given, the expected reports are in
// French.
TEST_F(DocumentRun, AFontNamedOnTheCommandLineShowsItsGlyph) {
  NEEDS_XVFB();
  const auto r = run({kUfo, "--text=A", "--screenshot=out.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // One closed contour of A, written as its line nodes in order. A change in the source's
  // coordinates, the node order or the report's number format breaks this match.
  EXPECT_NE(r.out.find("fermé L20,0 L60,0 L200,700 L165,700\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("chasse 396 · sélection [] · glyphe actif A (0) · texte [\"A\"]\n"), std::string::npos)
      << r.out;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "out.png"));
  EXPECT_EQ(fake_calls(), "");
}

// The first run records how A looks when freshly opened. The second does the whole round trip in
// one process, and its final glyph lines are compared with that record.
TEST_F(DocumentRun, EditUndoRedoSaveCloseAndOpenAgain) {
  NEEDS_XVFB();
  const auto first = run({kUfo, "--text=A", "--screenshot=first.png", "--dump"});
  ASSERT_EQ(first.exit_code, 0) << first.err;
  const auto saved = dir.path() / "Mutator.quillora";
  // Order matters here: history 0 steps back before both edits, history 1 redoes the first, and
  // the save then happens at that position. Saving before the moves would put B.alt in the file
  // too. The tab is closed before the file is opened again, so the last dump shows what was read
  // back from disk.
  const auto r = run({kUfo,
                      script("action addglyph A.alt\n"
                             "action addglyph B.alt\n"
                             "action history\n"
                             "action history 0\n"
                             "action history 1\n"
                             "action savefont " + saved.string() + "\n"
                             "action tab close\n"
                             "action open " + saved.string() + "\n"
                             "action text A\n"
                             "waitidle\n"),
                      "--screenshot=out.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The history lists the newest edit first. Both edits carry the same label, so the number and
  // the state in brackets are what tell them apart.
  EXPECT_NE(r.err.find("historique 2 (courant) : Ajouter des glyphes\nhistorique 1 : Ajouter des glyphes\n"), std::string::npos)
      << r.err;
  // At position 1 the second edit stays listed as undone, still available to redo, rather than
  // being dropped.
  EXPECT_NE(r.err.find("historique 2 (annulé) : Ajouter des glyphes\nhistorique 1 (courant) : Ajouter des glyphes\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("savefont " + saved.string() + " : ok\n"), std::string::npos) << r.err;
  // The saved file holds the first added glyph, not the undone second one.
  auto reopened = open_project(saved, Lang::Fr);
  ASSERT_TRUE(reopened) << reopened.error();
  size_t alt = 0, balt = 0;
  // Counting instead of searching also catches a glyph saved twice: alt would then be 2 and the
  // check below would fail.
  for (const auto& g : reopened->glyphs) alt += g->name == "A.alt", balt += g->name == "B.alt";
  EXPECT_EQ(alt, 1u);
  EXPECT_EQ(balt, 0u);
  // The reopened A is the A first shown.
  EXPECT_FALSE(glyph_lines(first.out).empty());
  // The emptiness check before this one matters, since two reports without glyph lines would
  // compare equal.
  EXPECT_EQ(glyph_lines(r.out), glyph_lines(first.out)) << r.out;
}

// Changing the family is what marks the document modified. In a scripted run the question is
// reported instead of opened and is answered Cancel, so the close is abandoned; the survey taken
// afterwards must still list the tab, under its new name and selected.
TEST_F(DocumentRun, ClosingAModifiedTabAsksAndKeepsIt) {
  NEEDS_XVFB();
  GuiRunOptions english;
  english.lang = "en_GB.UTF-8";
  const auto r = run({kUfo,
                      script("action family Changed\n"
                             "action tab close\n"
                             "waitidle\n"
                             "action a11y\n"
                             "waitidle\n"),
                      "--screenshot=out.png", "--dump"},
                     english);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("\u201CSave changes to “Changed”?\u201D is not opened (answer: Cancel)"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("button \u201CChanged (modified)\u201D [selected]"), std::string::npos) << r.err;
}

// The test writes its own newer project by setting the format to quillora/2 before saving. The
// program must open it with a warning, then refuse to save onto the same path.
TEST_F(DocumentRun, ANewerProjectOpensWithAWarningAndIsNeverWrittenOver) {
  NEEDS_XVFB();
  Font font;
  font.format = "quillora/2";
  font.info.family = "Future";
  const auto path = dir.path() / "Future.quillora";
  ASSERT_TRUE(save_project(font, path, Lang::Fr));
  const auto before = read_file(path);
  ASSERT_TRUE(before);
  const auto r = run({path.string(), script("action savefont " + path.string() + "\n" + "waitidle\n"),
                      "--screenshot=out.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The literal is split before "Future" because F is a hexadecimal digit: unsplit, the escape
  // would read on as \xA0F. The closing no-break space needs no split, as no hexadecimal digit
  // follows it.
  EXPECT_NE(r.err.find("erreur : «\xC2\xA0" "Future.quillora\xC2\xA0» a été écrit par une version plus récente de "
                       "Quillora."),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("erreur : Impossible d’enregistrer «\xC2\xA0" "Future.quillora\xC2\xA0» : "),
            std::string::npos)
      << r.err;
  // A refused save is reported as a failed action and does not end the run, which is why the exit
  // code above is still 0.
  EXPECT_NE(r.err.find("savefont " + path.string() + " : échec\n"), std::string::npos) << r.err;
  // Compared byte for byte, so even a rewrite with equivalent content would fail.
  EXPECT_EQ(read_file(path).value(), before.value());
}

TEST_F(DocumentRun, TheEditMenuAndItsKeysUndoAndRedo) {
  NEEDS_XVFB();
  // The #1 picks one control among those sharing a name, as the Edit view's tab is also called
  // Édition. The menu item is waited for before it is clicked, and each undo or redo is followed
  // by a history report.
  const auto r = run({kUfo,
                      script("action addglyph A.alt\n"
                             "action addglyph B.alt\n"
                             "waitidle\n"
                             "click \"Édition\"#1\n"
                             "waitfor \"Annuler\" 60\n"
                             "click \"Annuler\"\n"
                             "waitidle\n"
                             "action history\n"
                             "key Z cmd\n"
                             "waitidle\n"
                             "action history\n"
                             "key Z cmd shift\n"
                             "waitidle\n"
                             "action history\n"),
                      "--screenshot=out.png"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Three reports in one string, so they must follow each other directly. After two edits, the
  // menu's undo leaves position 1, Ctrl+Z leaves 0 with both edits undone, and Ctrl+Shift+Z
  // returns to 1.
  EXPECT_NE(r.err.find("historique 2 (annulé) : Ajouter des glyphes\nhistorique 1 (courant) : Ajouter des glyphes\n"
                       "historique 2 (annulé) : Ajouter des glyphes\nhistorique 1 (annulé) : Ajouter des glyphes\n"
                       "historique 2 (annulé) : Ajouter des glyphes\nhistorique 1 (courant) : Ajouter des glyphes\n"),
            std::string::npos)
      << r.err;
}

// The window's two roads of opening (the background one of File › Open and
// the one of a scripted run) refuse a named pipe and a link to a device by
// name, and the window goes on.
TEST_F(DocumentRun, APipeOrADeviceIsRefusedByNameAndTheWindowGoesOn) {
  NEEDS_XVFB();
  const auto pipe = dir.path() / "pipe.ttf";
  // Nothing writes to this pipe, so a plain blocking open for reading would wait forever;
  // /dev/zero, linked below, has no end to read to.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const auto zero = dir.path() / "zero.otf";
  std::filesystem::create_symlink("/dev/zero", zero);
  GuiRunOptions o;
  // Bounds the run, since the failure this test looks for is a hang rather than a wrong message.
  o.time_limit = std::chrono::seconds(60);
  const auto r = run({kUfo, "--text=A", script("action openasync " + pipe.string() + "\n"
                                   "waitidle\n"
                                   "action open " + zero.string() + "\n"
                                   "waitidle\n"),
                      "--screenshot=out.png", "--dump"},
                     o);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The window opens a file by its canonical path: the link's target is named.
  for (const std::string name : {"pipe.ttf", "zero"})
    EXPECT_NE(r.err.find("erreur : Impossible d’ouvrir «\u00a0" + name + "\u00a0» : «\u00a0" + name +
                         "\u00a0» n’est ni un fichier ordinaire ni un dossier\u00a0: il n’est pas lu\n"),
              std::string::npos)
        << r.err;
  // The font opened first is still there, in its tab.
  EXPECT_NE(r.out.find("fermé L20,0 L60,0 L200,700 L165,700\n"), std::string::npos) << r.out;
}

// A project's tab reads as its family, as a source's does, and a source and
// its copy, of one family, read apart by their file names: in the tab's name,
// and in what the tab shows where it has the room.
TEST_F(DocumentRun, TabsReadAsTheirFamilyAndTwoOfOneFamilyByTheirFiles) {
  NEEDS_XVFB();
  Font font;
  font.info.family = "Crossing Sans";
  font.masters = {Master{}};
  const auto project = dir.path() / "cross.quillora";
  ASSERT_TRUE(save_project(font, project, Lang::Fr));
  // Two identical files under different names: the family read from them is the same, which leaves
  // the file name as the difference a tab can show.
  const auto source = dir.path() / "KeptFamily.glyphs", copy = dir.path() / "KeptFamily-copy.glyphs";
  std::filesystem::copy_file(std::filesystem::path(QUILLORA_TEST_DATA) / "glyphs" / "KeptFamily.glyphs", source);
  std::filesystem::copy_file(source, copy);
  const std::string steps = "waitidle\naction open " + source.string() + "\nwaitidle\naction open " + copy.string() +
                            "\nwaitidle\naction a11y\n";
  for (const char* lang : {"en_US.UTF-8", "fr_FR.UTF-8"}) {
    SCOPED_TRACE(lang);
    // The project is named on the command line and the two sources are opened after it, which
    // gives the tab order expected below. The language in the screenshot's name keeps the second
    // run from overwriting the first.
    const auto r = run({project.string(), script(steps), std::string("--screenshot=tabs-") + lang + ".png"}, {.lang = lang});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The tabs' lines of the survey, each followed by the line of its painted text.
    std::vector<std::string> names, shown;
    const std::vector<std::string> lines = text_lines(r.err);
    // Written as i + 1 < size because each step reads the following line too; size - 1 would wrap
    // around on an empty report.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
      for (const char* name : {"Crossing Sans", "Kept Family"}) {
        const std::string tab = survey_control(lang, "button", name);
        // The closing quote is cut off so that the family works as a prefix: “Kept Family must
        // also match a tab that goes on with a file name.
        const std::string start = "  " + tab.substr(0, tab.size() - std::string(run_words(lang).close_quote).size());
        if (lines[i].rfind(start, 0) == 0 && lines[i + 1].rfind("  text ", 0) == 0) {
          // Drops the trailing state, such as [selected]. On a line without one, find gives npos
          // and substr keeps the whole line.
          names.push_back(lines[i].substr(0, lines[i].find(" [")));
          shown.push_back(lines[i + 1].substr(0, lines[i + 1].find(" [")));
        }
      }
    // A family open once stands alone; one open twice gets its file name appended in both tabs,
    // including the one opened first.
    const std::vector<std::string> expected = {
        "  " + survey_control(lang, "button", "Crossing Sans"),
        "  " + survey_control(lang, "button", "Kept Family \u00b7 KeptFamily.glyphs"),
        "  " + survey_control(lang, "button", "Kept Family \u00b7 KeptFamily-copy.glyphs")};
    EXPECT_EQ(names, expected) << r.err;
    // In English the default window leaves the tabs room to show what differs.
    if (std::string(lang).rfind("en", 0) == 0) {
      // Must stop the test here if it fails, because the next line indexes the second and third
      // entries.
      ASSERT_EQ(shown.size(), 3u) << r.err;
      EXPECT_NE(shown[1], shown[2]) << r.err;
    }
  }
}
