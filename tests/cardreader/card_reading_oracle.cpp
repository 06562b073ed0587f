// A rendered A4 card read into a font, checked by outside tools: Python's
// json module rewrites the report byte for byte, the font saved as a project
// reopens equal, and its compiled TTF passes ots-sanitize with FreeType
// mapping A–Z, a–z and 0–9 to glyphs of those names. The card, its report and
// the compiled font are left in the build folder for review.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "card_failure_print.h"
#include "core/fontbuild/font_build.h"
#include "cardreader/card_page.h"
#include "core/cardreader/card_reading.h"
#include "core/cardreader/report.h"
#include "core/glyphdata/glyph_names.h"
#include "platform/process.h"
#include "core/project/project_file.h"
#include "python_oracle.h"
#include "test_support.h"

namespace quillora {
namespace {

using namespace testing_pages;

void write_file(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(CardReadingOracle, A4CardReportFontAndCompiledFont) {
  if (!font_present(kDejaVuSans)) GTEST_SKIP() << "DejaVu Sans is not installed";
  const DrawnCard card = draw_card({.a4 = true});
  const std::vector<std::uint8_t> png = card_png(card.page.scan);
  auto r = read_specimen_card(png, card.text, CardMetadata{"Carte lue", "Essai", "", "", ""}, VecParams{}, {}, Lang::Fr);
  ASSERT_TRUE(r.ok()) << r.error();
  const std::string report = specimen_report_text(specimen_report_json(r->reading, r->vectorised));
  const std::filesystem::path out = std::filesystem::current_path();
  write_file(out / "specimen-card.png", png);
  std::ofstream(out / "specimen-card.rapport.json", std::ios::binary) << report;

  // The report as Python writes it back.
  if (auto python = python_with("json")) {
    auto dumped = run_process({.program = *python,
                               .args = {"-c",
                                        "import json,sys; d=json.load(sys.stdin); "
                                        "sys.stdout.write(json.dumps(d, indent=2, sort_keys=True, ensure_ascii=False))"},
                               .stdin_data = report,
                               .time_limit = std::chrono::seconds(60)});
    ASSERT_TRUE(dumped && dumped->succeeded());
    EXPECT_EQ(dumped->out + "\n", report);
  }

  // Saved as a project, it reopens equal.
  TempDir dir;
  const auto project = dir.path() / "carte.quillora";
  ASSERT_TRUE(save_project(r->font, project, Lang::Fr).ok());
  auto reopened = open_project(project, Lang::Fr);
  ASSERT_TRUE(reopened.ok()) << reopened.error();
  EXPECT_TRUE(same_saved_fields(r->font, *reopened));

  // Compiled, sanitized, and mapped by FreeType.
  auto built = compile_ttf(r->font);
  ASSERT_TRUE(built.ok()) << built.error().message;
  const auto ttf = out / "specimen-card.ttf";
  write_file(ttf, built->bytes);
  if (find_program("ots-sanitize")) {
    auto ots = run_process({.program = "ots-sanitize", .args = {ttf.string()}, .time_limit = std::chrono::minutes(1)});
    ASSERT_TRUE(ots);
    EXPECT_TRUE(ots->succeeded()) << ots->out << ots->err;
  }
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  ASSERT_EQ(FT_New_Memory_Face(lib, built->bytes.data(), FT_Long(built->bytes.size()), 0, &face), 0);
  std::string wrong;
  for (const char* range : {"AZ", "az", "09"})
    for (char c = range[0]; c <= range[1]; ++c) {
      const FT_UInt gid = FT_Get_Char_Index(face, FT_ULong(c));
      const std::string name = gid < built->names.glyph_order.size() ? built->names.glyph_order[gid] : "";
      if (name != glyph_name_for_char(std::uint32_t(c))) wrong += c;
    }
  EXPECT_EQ(wrong, "");
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}

}  // namespace
}  // namespace quillora
