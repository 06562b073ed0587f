// WOFF 1.0 both ways with fontTools: it opens our files with the same tables,
// and we read the files it writes.
#include <gtest/gtest.h>

#include "core/binary/sfnt.h"
#include "core/binary/woff.h"
#include "binary_fixtures.h"
#include "font_corpus.h"
#include "fonttools_scripts.h"
#include "test_support.h"

using namespace quillora;
using namespace quillora::testing;

// Passes sample fonts between write_woff, read_woff and fontTools, which runs under Python, and
// compares the font tables at the end of each trip. Both tests skip rather than fail when Python
// with fontTools or the fonts are absent. Files go to a TempDir under the font's index, so two
// fonts with the same file name cannot overwrite each other.
TEST(WoffOracle, FontToolsOpensOurWoffWithTheSameTables) {
  if (!fonttools_python()) GTEST_SKIP() << "no Python with fontTools";
  auto fonts = sample_fonts(10);
  if (fonts.empty()) GTEST_SKIP() << "no .ttf or .otf font in the font folders";
  TempDir tmp;
  std::vector<std::pair<fs::path, fs::path>> pairs;
  for (size_t i = 0; i < fonts.size(); ++i) {
    auto woff = write_woff(read_bytes(fonts[i]), Lang::Fr);
    ASSERT_TRUE(woff) << fonts[i] << ": " << woff.error();
    fs::path target = tmp.path() / (std::to_string(i) + ".woff");
    ASSERT_TRUE(write_bytes(target, *woff));
    pairs.emplace_back(fonts[i], target);
  }
  expect_fonttools_sees_same_tables(pairs);
}

// One fontTools run converts the whole list: the flavour comes first in args, then input and
// output paths in pairs. The second loop rebuilds the same index names to find the results.
TEST(WoffOracle, WeReadTheWoffFontToolsWrites) {
  if (!fonttools_python()) GTEST_SKIP() << "no Python with fontTools";
  auto fonts = sample_fonts(10);
  if (fonts.empty()) GTEST_SKIP() << "no .ttf or .otf font in the font folders";
  TempDir tmp;
  std::vector<std::string> args = {"woff"};
  for (size_t i = 0; i < fonts.size(); ++i) {
    args.push_back(fonts[i].string());
    args.push_back((tmp.path() / (std::to_string(i) + ".woff")).string());
  }
  auto r = run_fonttools(kSaveFlavorScript, args);
  ASSERT_TRUE(r && r->succeeded()) << (r ? r->err : "python did not start");
  for (size_t i = 0; i < fonts.size(); ++i) {
    SCOPED_TRACE(fonts[i].string());
    auto font = read_woff(read_bytes(tmp.path() / (std::to_string(i) + ".woff")), Lang::Fr);
    ASSERT_TRUE(font) << font.error();
    // An sfnt holds an adjustment in its head table that makes the sum over the whole file equal
    // this constant, so a wrongly rebuilt header or directory shows here even if the tables match.
    EXPECT_EQ(sfnt_checksum(*font), kSfntChecksumMagic);
    auto ours = read_sfnt_tables(*font, Lang::Fr);
    ASSERT_TRUE(ours) << ours.error();
    auto original = read_sfnt_tables(read_bytes(fonts[i]), Lang::Fr);
    ASSERT_TRUE(original);
    // The original may store its tables in another order, so it is sorted before the comparison;
    // an empty string means no difference.
    EXPECT_EQ(table_difference(ours->tables, sorted_tables(original->tables)), "");
  }
}
