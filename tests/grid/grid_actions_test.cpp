// The writing grid's actions on an application state: the PDF, filling the
// sheet in the app, importing a picture, re-reading it and creating glyphs.
#include <gtest/gtest.h>

#include <filesystem>

#include <fmt/format.h>

#include "app/app_fixture.h"
#include "app/services/grid_actions.h"
#include "grid/grid_fixtures.h"
#include "core/model/glyph_set.h"
#include "platform/files.h"
#include "test_support.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

class GridActions : public AppFixture {
 protected:
  // A picture of the current master's sheet with a bar in A and a ring in e.
  fs::path filled_picture(unsigned turns, const std::string& name = "sheet.png") {
    sheet = current_grid_sheet(s());
    grid_test::SheetPicture p;
    p.quarter_turns = turns;
    p.ink = grid_test::bar_and_ring_ink(sheet);
    const auto png = grid_test::sheet_png(grid_test::draw_sheet(sheet, p));
    const fs::path path = dir.path() / name;
    EXPECT_TRUE(write_file_safely(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size())));
    return path;
  }
  std::vector<std::size_t> read_indices() const {
    std::vector<std::size_t> v;
    for (const ReadCell& c : state->grid.cells) v.push_back(c.index);
    return v;
  }
  WritingGridSheet sheet;
  TempDir dir;
};

TEST(GridActionTexts, FileNamesDatesAndPreviewSteps) {
  EXPECT_EQ(grid_pdf_file_name("A/B:C", Lang::En), "Grid A-B-C.pdf");
  EXPECT_EQ(grid_pdf_file_name("Ma\\fonte", Lang::Fr), "Grille Ma-fonte.pdf");
  const std::pair<int64_t, const char*> dates[] = {
      {0, "1970-01-01"}, {-86400 * 3, "1970-01-01"}, {951782400, "2000-02-29"}, {1738367999, "2025-01-31"}};
  for (auto [seconds, text] : dates) EXPECT_EQ(grid_date_text(seconds), text) << seconds;

  struct Case {
    uint32_t w, h;
    unsigned step;
    uint32_t pw, ph;
  };
  for (const Case c : {Case{4200, 2900, 3, 1400, 966}, Case{800, 600, 1, 800, 600}, Case{1400, 3000, 3, 466, 1000}}) {
    GreyScan scan;
    scan.width = c.w;
    scan.height = c.h;
    scan.pixels.assign(size_t(c.w) * c.h, 40);
    const GridPreview p = grid_preview_pixels(scan);
    EXPECT_EQ(p.step, c.step);
    EXPECT_EQ(p.width, c.pw);
    EXPECT_EQ(p.height, c.ph);
    EXPECT_EQ(p.pixels.size(), size_t(c.pw) * c.ph);
  }
  // A negative picture is shown with its ink dark; one pixel per step, no averaging.
  GreyScan negative;
  negative.width = negative.height = 2;
  negative.pixels = {10, 200, 200, 200};
  negative.light_ink = true;
  EXPECT_EQ(grid_preview_pixels(negative).pixels, (std::vector<uint8_t>{245, 55, 55, 55}));
}

TEST_F(GridActions, PdfIsWrittenWholeOrNotAtAll) {
  const fs::path path = dir.path() / "grille.pdf";
  ASSERT_TRUE(write_file_safely(path, "old sheet"));
  EXPECT_FALSE(write_writing_grid_pdf(s(), path.string()));
  const auto bytes = read_file(path);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->rfind("%PDF-1.4", 0), 0u);
  EXPECT_NE(bytes->find("%%EOF"), std::string::npos);
  // Into a folder that does not exist: the system's text, nothing written.
  const fs::path missing = dir.path() / "absent" / "grille.pdf";
  const auto error = write_writing_grid_pdf(s(), missing.string());
  ASSERT_TRUE(error);
  EXPECT_FALSE(error->empty());
  EXPECT_FALSE(fs::exists(missing));
  // The scenario word reports a failure with the path, and a success on the status line.
  grid_command(s(), {"pdf", missing.string()});
  EXPECT_EQ(s().status_text.rfind(missing.string() + " : ", 0), 0u) << s().status_text;
  s().lang = Lang::En;
  grid_command(s(), {"pdf", path.string()});
  EXPECT_EQ(s().status_text, "Grid saved: " + path.string());
}

TEST_F(GridActions, FillingInTheAppAddsWhatIsMissingOnce) {
  doc(s()).font = drawn_font(3);
  doc(s()).current_master = doc(s()).font->masters[0].id;
  s().grid.window_open = true;
  s().lang = Lang::En;
  start_writing_grid_on_screen(s());
  EXPECT_EQ(doc(s()).undo.size(), 1u);
  EXPECT_TRUE(doc(s()).modified);
  EXPECT_EQ(doc(s()).editor.tabs.size(), kGridCellCount);
  EXPECT_TRUE(doc(s()).editor.writing_grid);
  EXPECT_EQ(doc(s()).view, View::Edit);
  EXPECT_FALSE(s().grid.window_open);
  // The font's own glyph of a character keeps its name: g0 carries "a".
  EXPECT_EQ(doc(s()).editor.tabs[26], "g0");
  for (char32_t c : writing_grid_chars()) EXPECT_TRUE(glyph_index_by_unicode(*doc(s()).font, c)) << uint32_t(c);
  EXPECT_EQ(s().status_text.rfind("Writing grid: zoom where you like", 0), 0u);

  // On a complete font: no undo step, the document stays unmodified.
  doc(s()).modified = false;
  const uint64_t generation = s().edit_generation;
  start_writing_grid_on_screen(s());
  EXPECT_EQ(doc(s()).undo.size(), 1u);
  EXPECT_FALSE(doc(s()).modified);
  EXPECT_EQ(s().edit_generation, generation);
  s().lang = Lang::Fr;
  start_writing_grid_on_screen(s());
  EXPECT_NE(s().status_text.find("Maj+Tab"), std::string::npos);
  EXPECT_NE(s().status_text.find("d\u2019écriture\u00A0:"), std::string::npos);
}

TEST_F(GridActions, ImportReadsTheWrittenCellsOfAHalfTurnedSheet) {
  s().dump_requested = true;
  testing::internal::CaptureStdout();
  grid_command(s(), {"import", filled_picture(2).string()});
  const std::string out = testing::internal::GetCapturedStdout();
  const GridState& g = s().grid;
  ASSERT_TRUE(g.markers);
  EXPECT_EQ(g.markers->rotation, 2u);
  EXPECT_TRUE(g.window_open);
  EXPECT_EQ(g.file_name, "sheet.png");
  EXPECT_EQ(g.settings.threshold, g.markers->threshold);
  EXPECT_EQ(g.live_threshold, float(g.markers->threshold));
  EXPECT_EQ(read_indices(), (std::vector<std::size_t>{0, 30}));
  EXPECT_FALSE(g.reading);
  const std::string code = fmt::format("{:03}", sheet.code);
  EXPECT_NE(out.find("grille : repères trouvés, 5.0 px/mm, tournée de 180°, code " + code + " (attendu " + code + ")"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("case 0 A : "), std::string::npos) << out;
  EXPECT_NE(out.find("case 0 A : 1 trait de squelette, 2 nœuds, "), std::string::npos) << out;
  EXPECT_NE(out.find("case 30 e : "), std::string::npos) << out;
  EXPECT_EQ(grid_report_line(s()), fmt::format("grille fenêtre ouverte, 2 cases lues, seuil {}, squelettes oui, pose directe",
                                               g.settings.threshold));

  // Outlines instead of skeletons: no brush on the read layers.
  grid_command(s(), {"import", "contours", filled_picture(0, "flat.png").string()});
  ASSERT_EQ(read_indices(), (std::vector<std::size_t>{0, 30}));
  EXPECT_FALSE(g.settings.skeletons);
  for (const ReadCell& c : g.cells) EXPECT_FALSE(c.layer.ink);
}

TEST_F(GridActions, AFailedImportKeepsThePictureAndASheetWithoutMarkersDropsTheCells) {
  grid_command(s(), {"import", filled_picture(0).string()});
  ASSERT_EQ(read_indices().size(), 2u);
  const auto image = s().grid.image;
  const fs::path text = dir.path() / "notes.png";
  ASSERT_TRUE(write_file_safely(text, "not a picture at all"));
  const auto error = import_filled_grid(s(), text.string());
  ASSERT_TRUE(error);
  EXPECT_FALSE(error->empty());
  EXPECT_EQ(s().grid.image, image);
  EXPECT_EQ(read_indices().size(), 2u);
  EXPECT_TRUE(import_filled_grid(s(), (dir.path() / "absent.png").string()));
  EXPECT_EQ(read_indices().size(), 2u);

  // A blank grey picture: the import stands, the markers do not; the old cells go.
  grid_test::SheetPicture blank;
  blank.squares.clear();
  blank.draw_strip = false;
  const auto png = grid_test::sheet_png(grid_test::draw_sheet(sheet, blank));
  const fs::path empty = dir.path() / "blank.png";
  ASSERT_TRUE(write_file_safely(empty, std::string_view(reinterpret_cast<const char*>(png.data()), png.size())));
  s().lang = Lang::En;  // the marker fault speaks the window's language
  EXPECT_FALSE(import_filled_grid(s(), empty.string()));
  finish_writing_grid_read(s());
  EXPECT_TRUE(s().grid.cells.empty());
  EXPECT_FALSE(s().grid.markers);
  ASSERT_TRUE(s().grid.marker_error);
  EXPECT_EQ(*s().grid.marker_error, "marker missing in the top-left corner");
  EXPECT_EQ(s().grid.file_name, "blank.png");
}

TEST_F(GridActions, ReadingAgainOnlyWhenWhatItReadsChanges) {
  grid_command(s(), {"import", filled_picture(0).string()});
  ASSERT_EQ(read_indices().size(), 2u);
  const std::string key = s().grid.read_key;
  // An edit of a glyph the sheet does not name: nothing is read again.
  touch(s());
  reread_writing_grid(s());
  EXPECT_FALSE(s().grid.reading);
  EXPECT_EQ(s().grid.read_key, key);

  // A new threshold starts a reading; changed again before it ends, the first
  // answer is dropped and the cells follow the last settings.
  s().grid.settings.threshold = 40;
  reread_writing_grid(s());
  EXPECT_TRUE(s().grid.reading);
  s().grid.settings.threshold = 200;
  finish_writing_grid_read(s());
  EXPECT_EQ(s().grid.read_key, grid_read_key(s()));
  EXPECT_NE(s().grid.read_key.find("200|"), std::string::npos);
  EXPECT_EQ(read_indices().size(), 2u);
}

TEST_F(GridActions, CreatingTwiceWritesTheSameCellsTwice) {
  grid_command(s(), {"import", filled_picture(0).string()});
  ASSERT_EQ(read_indices().size(), 2u);
  const std::size_t before = doc(s()).undo.size();
  s().lang = Lang::En;
  grid_command(s(), {"apply"});
  EXPECT_EQ(doc(s()).undo.size(), before + 1);
  EXPECT_EQ(s().status_text, "2 glyphs drawn from sheet.png");
  EXPECT_EQ(doc(s()).editor.tabs, (std::vector<std::string>{"A", "e"}));
  EXPECT_FALSE(doc(s()).editor.writing_grid);
  EXPECT_EQ(doc(s()).view, View::Edit);
  EXPECT_FALSE(s().grid.window_open);
  const auto a = glyph_index(*doc(s()).font, "A");
  ASSERT_TRUE(a);
  EXPECT_FALSE(doc(s()).font->glyphs[*a]->layers.at(doc(s()).current_master).contours.empty());
  // The cells stay: a second creation writes them again, as ghosts this time.
  ASSERT_EQ(read_indices().size(), 2u);
  s().lang = Lang::Fr;
  grid_command(s(), {"apply", "ghost"});
  EXPECT_EQ(doc(s()).undo.size(), before + 2);
  EXPECT_EQ(s().status_text, "2 fantômes scan tirés de sheet.png");
  EXPECT_FALSE(s().grid.direct);
  std::size_t ghosts = 0;
  for (const ScanGlyph& g : doc(s()).font->scans) ghosts += g.name == "A" || g.name == "e";
  EXPECT_GE(ghosts, 2u);
  // Without read cells nothing happens.
  s().grid.cells.clear();
  create_glyphs_from_grid(s());
  EXPECT_EQ(doc(s()).undo.size(), before + 2);
}

}  // namespace
}  // namespace quillora
