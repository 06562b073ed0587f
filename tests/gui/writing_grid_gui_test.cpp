// The writing grid as a user meets it, through the scenario words: the sheet
// printed to PDF, a filled and half-turned sheet imported and read back, the
// glyphs created, and the sheet filled in the app.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "core/formats/load_font_file.h"
#include "grid/grid_fixtures.h"
#include "gui_harness.h"
#include "platform/files.h"
#include "support/jpeg_file.h"

using namespace quillora;

namespace {

namespace fs = std::filesystem;

const std::string kMutator = std::string(QUILLORA_THIRD_PARTY_DATA) + "/mutatorsans/MutatorSansLightCondensed.ufo";

using WritingGridRun = GuiRun;

TEST_F(WritingGridRun, PrintImportAndCreate) {
  NEEDS_XVFB();
  auto font = load_font_file(kMutator, Lang::Fr);
  ASSERT_TRUE(font) << font.error();
  const WritingGridSheet sheet = writing_grid_sheet(*font, font->masters.front().id);
  grid_test::SheetPicture picture;
  picture.quarter_turns = 2;
  picture.ink = grid_test::bar_and_ring_ink(sheet);
  const auto png = grid_test::sheet_png(grid_test::draw_sheet(sheet, picture));
  const fs::path filled = dir.path() / "filled sheet.png";
  ASSERT_TRUE(write_file_safely(filled, std::string_view(reinterpret_cast<const char*>(png.data()), png.size())));

  // The window's picture stays in the test's folder, to be looked at.
  fs::create_directories(fs::current_path() / "writing-grid");
  const fs::path pdf = dir.path() / "grille.pdf", shot = fs::current_path() / "writing-grid" / "imported.png";
  fs::remove(shot);
  const auto r = run({kMutator,
                      script("waitidle\naction grid pdf " + pdf.string() + "\nwaitidle\naction grid import " +
                             filled.string() + "\nwaitidle\naction a11y\nwaitidle\naction shot " + shot.string() +
                             "\nwaitidle\naction grid apply\nwaitidle\n"),
                      "--screenshot=end.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto bytes = read_file(pdf);
  ASSERT_TRUE(bytes) << r.err;
  EXPECT_EQ(bytes->rfind("%PDF-1.4", 0), 0u);
  const std::string code = fmt::format("{:03}", sheet.code);
  EXPECT_NE(r.out.find("grille : repères trouvés, 5.0 px/mm, tournée de 180°, code " + code + " (attendu " + code + ")"),
            std::string::npos)
      << r.out;
  // One line per written cell, and only those.
  std::size_t lines = 0;
  for (std::size_t at = r.out.find("\ncase "); at != std::string::npos; at = r.out.find("\ncase ", at + 1)) ++lines;
  EXPECT_EQ(lines, 2u) << r.out;
  EXPECT_NE(r.out.find("case 0 A : "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("case 30 e : "), std::string::npos) << r.out;
  // The window was shown with the picture, every control named.
  EXPECT_TRUE(fs::exists(shot));
  EXPECT_NE(r.err.find(", 0 sans nom,"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("« Créer les glyphes (2) »"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("« Grille de cette fonte (" + code + ") »"), std::string::npos) << r.err;
  // Created: the Edit view on the two glyphs, the window closed.
  EXPECT_NE(r.out.find("vue Édition\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("texte [\"A\", \"e\"]"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("grille fenêtre fermée, 2 cases lues"), std::string::npos) << r.out;
  // No dialog was opened in the scripted run.
  EXPECT_EQ(fake_calls().find("zenity"), std::string::npos);
}

TEST_F(WritingGridRun, FillingACompleteFontRecordsNoStep) {
  NEEDS_XVFB();
  const std::string steps = "waitidle\naction grid fill\nwaitidle\naction history\naction grid fill\nwaitidle\naction history\n";
  const auto r = run({kMutator, script(steps), "--screenshot=end.png", "--dump"}, GuiRunOptions{.lang = "en_US.UTF-8"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The first fill adds the missing glyphs in one step, the second adds none.
  const std::size_t first = r.err.find("history 1 (current)");
  ASSERT_NE(first, std::string::npos) << r.err;
  EXPECT_NE(r.err.find("history 1 (current)", first + 1), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("history 2"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("view edit\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("text [\"A\", \"B\", \"C\""), std::string::npos) << r.out;
}

// A photo of the sheet cut short is read as far as it goes, and the window
// says so beside the picture, in the interface's language.
TEST_F(WritingGridRun, ACutPhotoSaysItWasReadInPart) {
  NEEDS_XVFB();
  auto font = load_font_file(kMutator, Lang::Fr);
  ASSERT_TRUE(font) << font.error();
  const WritingGridSheet sheet = writing_grid_sheet(*font, font->masters.front().id);
  grid_test::SheetPicture picture;
  picture.ink = grid_test::bar_and_ring_ink(sheet);
  const GreyScan drawn = grid_test::draw_sheet(sheet, picture);
  auto jpeg = testing_pages::jpeg_of(GreyImage{drawn.width, drawn.height, drawn.pixels, {}}, false, 90);
  jpeg.resize(jpeg.size() * 9 / 10);
  const fs::path cut = dir.path() / "cut sheet.jpg";
  ASSERT_TRUE(write_file_safely(cut, std::string_view(reinterpret_cast<const char*>(jpeg.data()), jpeg.size())));
  fs::create_directories(fs::current_path() / "writing-grid");
  const fs::path shot = fs::current_path() / "writing-grid" / "cut.png";
  fs::remove(shot);
  const auto r = run({kMutator,
                      script("waitidle\naction grid import " + cut.string() + "\nwaitidle\naction a11y\nwaitidle\naction shot " +
                             shot.string() + "\nwaitidle\n"),
                      "--screenshot=end.png"},
                     GuiRunOptions{.lang = "en_US.UTF-8"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(fs::exists(shot));
  EXPECT_NE(r.err.find("\u201CJPEG file cut short: only part of the picture is read, the rest is left white\u201D"),
            std::string::npos)
      << r.err;
}

}  // namespace

// The window chosen again from the File menu while it is open behind Font
// info, or after a click in the main window beside it, comes to the front
// with the focus: the Escape pressed next closes it, and only it.
TEST_F(WritingGridRun, EscapeReachesTheWindowChosenAgainFromTheMenu) {
  NEEDS_XVFB();
  struct Case {
    const char *lang, *file, *grid, *import, *info;
    std::string before;  // what stands between the first opening and the second
  };
  const Case cases[] = {
      {"fr_FR.UTF-8", "Fichier", "Grille d\u2019\u00E9criture*", "« Importer une photo ou un scan… »", "« INSTANCES »",
       "key I cmd\nwaitidle\n"},
      {"en_US.UTF-8", "File", "Writing grid*", "\u201CImport a photo or a scan…\u201D", "\u201CINSTANCES\u201D",
       "key I cmd\nwaitidle\n"},
      {"fr_FR.UTF-8", "Fichier", "Grille d\u2019\u00E9criture*", "« Importer une photo ou un scan… »", "« INSTANCES »",
       "click 20 400\nwaitidle\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lang) + " " + c.before);
    const std::string open = std::string("click \"") + c.file + "\"\nwaitidle\nclick \"" + c.grid + "\"\nwaitidle\n";
    const auto r = run({kMutator, script("waitidle\n" + open + c.before + open +
                                         "action a11y\nwaitidle\nkey Escape\nwaitidle\naction a11y\nwaitidle\n"),
                        "--screenshot=escape.png"},
                       {.lang = c.lang});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(script_missed(r.err)) << r.err;
    const std::string survey = run_words(c.lang).survey;
    const auto second = r.err.find(survey, r.err.find(survey) + 1);
    ASSERT_NE(second, std::string::npos) << r.err;
    EXPECT_NE(r.err.substr(0, second).find(c.import), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(c.import, second), std::string::npos) << "the grid stayed open\n" << r.err;
    // Font info, opened beside it, stays.
    EXPECT_EQ(r.err.substr(0, second).find(c.info) != std::string::npos, r.err.find(c.info, second) != std::string::npos)
        << r.err;
  }
}
