// Real fonts through the containers, in process: every font of the system
// font folders (or of QUILLORA_FONT_CORPUS) is rewritten, a sample also goes
// through WOFF and back.
#include <gtest/gtest.h>

#include "core/binary/sfnt.h"
#include "core/binary/woff.h"
#include "binary_fixtures.h"
#include "font_corpus.h"

using namespace quillora;
using namespace quillora::testing;

TEST(FontCorpus, RewriteKeepsEveryTableOfEveryFont) {
  auto fonts = all_fonts();
  if (fonts.empty()) GTEST_SKIP() << "no .ttf or .otf font in the font folders";
  for (const auto& path : fonts) {
    SCOPED_TRACE(path.string());
    Bytes original = read_bytes(path);
    auto font = read_sfnt_tables(original, Lang::Fr);
    // ASSERT leaves the whole test, so the first unreadable font ends the run and the fonts sorted
    // after it go unchecked; the trace names its path.
    ASSERT_TRUE(font) << font.error();
    Bytes rewritten = write_sfnt(font->sfnt_version, font->tables);
    // Holds only if the adjustment in head was computed over the final bytes, directory and
    // padding included.
    EXPECT_EQ(sfnt_checksum(rewritten), kSfntChecksumMagic);
    auto again = read_sfnt_tables(rewritten, Lang::Fr);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(again->sfnt_version, font->sfnt_version);
    // The source may list its tables in another order, so they are sorted before the comparison.
    EXPECT_EQ(table_difference(again->tables, sorted_tables(font->tables)), "");
    // Writing what was just read back must give identical bytes: the writer's output is a fixed
    // point.
    EXPECT_EQ(write_sfnt(again->sfnt_version, again->tables), rewritten);
  }
}

TEST(FontCorpus, WoffRoundTripOfSampleFonts) {
  auto fonts = sample_fonts(12);
  if (fonts.empty()) GTEST_SKIP() << "no .ttf or .otf font in the font folders";
  for (const auto& path : fonts) {
    SCOPED_TRACE(path.string());
    Bytes original = read_bytes(path);
    auto woff = write_woff(original, Lang::Fr);
    ASSERT_TRUE(woff) << woff.error();
    EXPECT_LT(woff->size(), original.size());
    auto back = read_woff(*woff, Lang::Fr);
    ASSERT_TRUE(back) << back.error();
    // Compared with a rewrite of the source, not its own bytes, whose table order or padding may
    // differ from the writer's.
    EXPECT_EQ(*back, write_sfnt(read_sfnt_tables(original, Lang::Fr)->sfnt_version, read_sfnt_tables(original, Lang::Fr)->tables));
  }
}
