// Rewritten system fonts checked by outside readers: fontTools finds the same
// tables and no checksum problem, ots-sanitize accepts what it accepted before.
#include <gtest/gtest.h>

#include "core/binary/sfnt.h"
#include "font_corpus.h"
#include "fonttools_scripts.h"
#include "test_support.h"

using namespace quillora;
using namespace quillora::testing;

namespace {

// The rewrite of each font, written into `dir`; pairs (original, rewrite).
std::vector<std::pair<fs::path, fs::path>> rewrite_into(const fs::path& dir, const std::vector<fs::path>& fonts) {
  std::vector<std::pair<fs::path, fs::path>> out;
  for (size_t i = 0; i < fonts.size(); ++i) {
    auto font = read_sfnt_tables(read_bytes(fonts[i]), Lang::Fr);
    if (!font) {
      // An unreadable font fails the test but does not stop it: it gets no pair, and the remaining
      // fonts are still rewritten and checked.
      ADD_FAILURE() << fonts[i] << ": " << font.error();
      continue;
    }
    // The index in front keeps fonts with the same file name in different folders from overwriting
    // each other.
    fs::path target = dir / (std::to_string(i) + "-" + fonts[i].filename().string());
    EXPECT_TRUE(write_bytes(target, write_sfnt(font->sfnt_version, font->tables)));
    out.emplace_back(fonts[i], target);
  }
  return out;
}

}  // namespace

TEST(SfntOracle, FontToolsReadsTheSameTablesWithGoodChecksums) {
  if (!fonttools_python()) GTEST_SKIP() << "no Python with fontTools";
  auto fonts = sample_fonts(10);
  if (fonts.empty()) GTEST_SKIP() << "no .ttf or .otf font in the font folders";
  // The folder object has to live until the outside reader is done with the rewrites in it.
  TempDir tmp;
  expect_fonttools_sees_same_tables(rewrite_into(tmp.path(), fonts));
}

TEST(SfntOracle, OtsAcceptsTheRewriteWhereItAcceptsTheOriginal) {
  if (!find_program("ots-sanitize")) GTEST_SKIP() << "ots-sanitize is not installed";
  auto fonts = sample_fonts(10);
  if (fonts.empty()) GTEST_SKIP() << "no .ttf or .otf font in the font folders";
  TempDir tmp;
  size_t accepted = 0;
  for (const auto& [original, rewrite] : rewrite_into(tmp.path(), fonts)) {
    auto before = run_tool("ots-sanitize", {original.string()});
    ASSERT_TRUE(before);
    // A font refused in its original form says nothing about the rewrite, so it is passed over.
    // The assertion before this is separate: it fails when the tool gave no result at all.
    if (!before->succeeded()) continue;
    ++accepted;
    auto after = run_tool("ots-sanitize", {rewrite.string()});
    ASSERT_TRUE(after);
    EXPECT_TRUE(after->succeeded()) << original << ": " << after->out << after->err;
  }
  // Without this the test would pass with nothing compared if each original were refused.
  EXPECT_GT(accepted, 0u) << "ots-sanitize accepted none of the original fonts";
}
