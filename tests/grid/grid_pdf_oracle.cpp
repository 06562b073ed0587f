// The grid PDF against outside tools: qpdf and pdfinfo check the file, and
// poppler's rendering of it, filled in and turned, is read back by the locator
// and the cell reader.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>

#include "core/grid/grid_pdf.h"
#include "core/grid/read_cells.h"
#include "platform/process.h"
#include "core/scan/scan_image.h"
#include "test_support.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

// Gives each tool 60 seconds. When run_process yields no outcome, a default ProcessOutcome comes
// back, so callers test the result instead of an optional.
ProcessOutcome run(const std::string& program, std::vector<std::string> args) {
  auto r = run_process({.program = program, .args = std::move(args), .time_limit = std::chrono::seconds(60)});
  return r ? *r : ProcessOutcome{};
}

// Both tests expect code 3439, which belongs to the sheet of this family name; another name here
// calls for new expected values.
WritingGridSheet abc_sheet() {
  Font font;
  font.info.family = "abc";
  return writing_grid_sheet(font, font.masters[0].id);
}

fs::path write_pdf(const TempDir& dir, const WritingGridSheet& sheet) {
  const auto bytes = writing_grid_pdf(sheet, "2025-01-31", Lang::En);
  const fs::path file = dir.path() / "grid.pdf";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before an outside program opens it.
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return file;
}

TEST(GridPdfOracle, QpdfAndPdfinfoAccept) {
  if (!find_program("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  if (!find_program("pdfinfo")) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
  TempDir dir;
  const fs::path file = write_pdf(dir, abc_sheet());
  const ProcessOutcome check = run("qpdf", {"--check", file.string()});
  EXPECT_TRUE(check.succeeded()) << check.out << check.err;
  // qpdf puts warnings on stderr too, so an empty one asks for more than a successful exit.
  EXPECT_EQ(check.err, "");
  const ProcessOutcome info = run("pdfinfo", {file.string()});
  EXPECT_TRUE(info.succeeded()) << info.err;
  // A4 in points: 210 mm / 25.4 * 72 = 595.28 and 297 mm / 25.4 * 72 = 841.89.
  EXPECT_TRUE(std::regex_search(info.out, std::regex(R"(Page size:\s+595\.28 x 841\.89 pts)"))) << info.out;
  EXPECT_TRUE(std::regex_search(info.out, std::regex(R"(Title:\s+Quillora grid 3439)"))) << info.out;
}

// Ink discs of 2.4 mm laid into cells of the rendered page.
void write_into(GreyScan& page, const WritingGridSheet& sheet, double px_per_mm, const std::vector<size_t>& cells) {
  for (size_t i : cells) {
    const GridCell& c = sheet.cells[i];
    // The rendering has no ground around the page, so sheet millimetres times the scale are pixels
    // directly. At 100 dpi the scale is 3.937 px/mm and the radius 4.72 px. The page must still be
    // upright and the whole disc must lie on it, as indices are not clamped.
    const double cx = (c.ix0 + c.ix1) / 2 * px_per_mm, cy = (c.iy0 + c.iy1) / 2 * px_per_mm, r = 1.2 * px_per_mm;
    for (long y = long(cy - r) - 1; y <= long(cy + r) + 1; ++y)
      for (long x = long(cx - r) - 1; x <= long(cx + r) + 1; ++x)
        if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r) page.pixels[size_t(y) * page.width + size_t(x)] = 15;
  }
}

TEST(GridPdfOracle, PopplerRenderingReadsBack) {
  if (!find_program("pdftoppm")) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  TempDir dir;
  const WritingGridSheet sheet = abc_sheet();
  const fs::path file = write_pdf(dir, sheet);
  // First and last of the 135 cells and two between, in ascending order because the indices read
  // back are compared as a sequence.
  const std::vector<size_t> cells = {0, 13, 77, 134};
  for (int dpi : {100, 200}) {
    for (bool half_turn : {false, true}) {
      SCOPED_TRACE(testing::Message() << dpi << " dpi" << (half_turn ? ", turned" : ""));
      const std::string stem = (dir.path() / ("page" + std::to_string(dpi))).string();
      // With -singlefile pdftoppm adds no page number, so the output is exactly stem.png.
      ASSERT_TRUE(run("pdftoppm", {"-r", std::to_string(dpi), "-gray", "-png", "-singlefile", file.string(), stem})
                      .succeeded());
      std::ifstream in(stem + ".png", std::ios::binary);
      const std::vector<std::uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // Loaded afresh on every pass, so neither the discs nor the half-turn of the pass before
      // remain.
      auto page = load_scan_image(png, Lang::Fr);
      ASSERT_TRUE(page.ok()) << page.error();
      const double px_per_mm = dpi / 25.4;
      write_into(*page, sheet, px_per_mm, cells);
      // Reversing a row-major image sends pixel (x, y) to (w-1-x, h-1-y), a half-turn that keeps
      // width and height. It has to follow the inking, which works in upright coordinates.
      if (half_turn) std::reverse(page->pixels.begin(), page->pixels.end());
      const auto found = locate_grid_markers(*page, Lang::Fr);
      ASSERT_TRUE(found.ok()) << found.error();
      EXPECT_EQ(found->rotation, half_turn ? 2u : 0u);
      ASSERT_TRUE(found->code);
      EXPECT_EQ(*found->code, 3439);
      // Compared as a ratio, so the tolerance is 1 % at both resolutions.
      EXPECT_NEAR(found->px_per_mm / px_per_mm, 1, 0.01);
      GridReadSettings settings;
      settings.threshold = found->threshold;
      Font font;
      const auto read = read_grid_cells(font, "m01", *page, *found, sheet, settings);
      std::vector<size_t> got;
      std::vector<std::string> names;
      for (const ReadCell& c : read) got.push_back(c.index), names.push_back(c.name);
      EXPECT_EQ(got, cells);
      EXPECT_EQ(names, (std::vector<std::string>{"A", "N", "bracketright", "germandbls"}));
    }
  }
}

}  // namespace
}  // namespace quillora
