// WOFF2 both ways with the reference tools: a woff2_compress file read by us
// matches woff2_decompress glyph for glyph, and woff2_decompress gives our
// files back with every table intact.
#include <gtest/gtest.h>

#include "core/binary/sfnt.h"
#include "core/binary/woff2.h"
#include "binary_fixtures.h"
#include "font_corpus.h"
#include "fonttools_scripts.h"
#include "test_support.h"

using namespace quillora;
using namespace quillora::testing;

namespace {

// WOFF2 at quality 11 is slow: the default sample is one text font with many
// composite glyphs and a few small fonts.
std::vector<fs::path> woff2_sample() {
  if (corpus_folder()) return all_fonts();
  std::vector<fs::path> out;
  for (const auto& p : sample_fonts(12)) {
    std::error_code ec;
    const auto size = fs::file_size(p, ec);
    if ((p.filename() == "NotoSans-Regular.ttf" || size <= 150 * 1024) && out.size() < 5) out.push_back(p);
  }
  return out;
}

const SfntTable* find_table(const std::vector<SfntTable>& tables, const std::array<uint8_t, 4>& tag) {
  for (const auto& t : tables) {
    if (t.tag == tag) return &t;
  }
  return nullptr;
}

std::string read_text(const fs::path& p) {
  auto r = read_file(p);
  return r ? *r : std::string();
}

// Every table but the rebuilt ones is byte for byte the same; head differs at
// most in checkSumAdjustment and indexToLocFormat (our loca is always long).
void expect_same_apart_from_rebuilt_tables(const Bytes& ours, const Bytes& theirs) {
  auto a = read_sfnt_tables(ours, Lang::Fr);
  auto b = read_sfnt_tables(theirs, Lang::Fr);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(tag_list(a->tables), tag_list(b->tables));
  for (const auto& t : a->tables) {
    const std::string tag = tag_string(t.tag);
    if (tag == "glyf" || tag == "loca" || tag == "hmtx") continue;
    const SfntTable* other = find_table(b->tables, t.tag);
    ASSERT_TRUE(other) << tag;
    Bytes x = t.data, y = other->data;
    if (tag == "head" && x.size() >= 52 && y.size() >= 52) {
      for (size_t k : {8, 9, 10, 11, 50, 51}) x[k] = y[k] = 0;
    }
    EXPECT_EQ(x, y) << "table " << tag;
  }
}

// ttx's text of glyf and hmtx is the same for each pair (ours, theirs).
void expect_same_ttx(const fs::path& dir, const std::vector<std::pair<fs::path, fs::path>>& pairs) {
  std::vector<std::string> args = {"-m", "fontTools.ttx", "-q", "-t", "glyf", "-t", "hmtx", "-d", dir.string()};
  for (const auto& [ours, theirs] : pairs) {
    args.push_back(ours.string());
    args.push_back(theirs.string());
  }
  auto ttx = run_tool(*fonttools_python(), args);
  ASSERT_TRUE(ttx && ttx->succeeded()) << (ttx ? ttx->err : "");
  for (const auto& [ours, theirs] : pairs) {
    const std::string a = read_text(dir / fs::path(ours).filename().replace_extension(".ttx"));
    const std::string b = read_text(dir / fs::path(theirs).filename().replace_extension(".ttx"));
    EXPECT_FALSE(a.empty());
    EXPECT_TRUE(a == b) << ours << " and " << theirs << " give different glyf or hmtx";
  }
}

}  // namespace

TEST(Woff2Oracle, TheirWoff2ReadsLikeWoff2Decompress) {
  if (!find_program("woff2_compress") || !find_program("woff2_decompress")) {
    GTEST_SKIP() << "woff2_compress or woff2_decompress is not installed";
  }
  if (!fonttools_python()) GTEST_SKIP() << "no Python with fontTools (for ttx)";
  auto fonts = woff2_sample();
  if (fonts.empty()) GTEST_SKIP() << "no .ttf or .otf font in the font folders";
  TempDir tmp;
  std::vector<std::pair<fs::path, fs::path>> pairs;
  for (size_t i = 0; i < fonts.size(); ++i) {
    SCOPED_TRACE(fonts[i].string());
    const fs::path work = tmp.path() / std::to_string(i);
    fs::create_directories(work / "theirs");
    const fs::path ttf = work / "font.ttf";
    ASSERT_TRUE(write_bytes(ttf, read_bytes(fonts[i])));
    auto compressed = run_tool("woff2_compress", {ttf.string()});
    ASSERT_TRUE(compressed && compressed->succeeded()) << (compressed ? compressed->err : "");
    const fs::path woff2 = work / "theirs" / "font.woff2";
    fs::rename(work / "font.woff2", woff2);
    auto decompressed = run_tool("woff2_decompress", {woff2.string()});
    ASSERT_TRUE(decompressed && decompressed->succeeded()) << (decompressed ? decompressed->err : "");
    const fs::path theirs = tmp.path() / ("theirs-" + std::to_string(i) + ".ttf");
    fs::rename(work / "theirs" / "font.ttf", theirs);

    auto ours_bytes = read_woff2(read_bytes(woff2), Lang::Fr);
    ASSERT_TRUE(ours_bytes) << ours_bytes.error();
    EXPECT_EQ(sfnt_checksum(*ours_bytes), kSfntChecksumMagic);
    const fs::path ours = tmp.path() / ("ours-" + std::to_string(i) + ".ttf");
    ASSERT_TRUE(write_bytes(ours, *ours_bytes));

    expect_same_apart_from_rebuilt_tables(*ours_bytes, read_bytes(theirs));
    pairs.emplace_back(ours, theirs);
  }
  expect_same_ttx(tmp.path(), pairs);
}

// fontTools also transforms hmtx (and marks overlapping contours), which the
// Debian woff2 tools do not. Its own decoder rebuilds hmtx short for fonts with
// few horizontal metrics, so ours is compared with the source font instead.
TEST(Woff2Oracle, FontToolsTransformedWoff2ReadsAsTheSourceFont) {
  if (!fonttools_python()) GTEST_SKIP() << "no Python with fontTools";
  auto probe = run_fonttools("import brotli", {});
  if (!probe || !probe->succeeded()) GTEST_SKIP() << "fontTools has no Brotli module for WOFF2";
  auto fonts = woff2_sample();
  if (fonts.empty()) GTEST_SKIP() << "no .ttf or .otf font in the font folders";
  TempDir tmp;
  std::vector<std::string> args;
  for (size_t i = 0; i < fonts.size(); ++i) {
    args.push_back(fonts[i].string());
    args.push_back((tmp.path() / (std::to_string(i) + ".woff2")).string());
  }
  auto r = run_fonttools(kWoff2TransformScript, args);
  ASSERT_TRUE(r && r->succeeded()) << (r ? r->err : "python did not start");
  std::vector<std::pair<fs::path, fs::path>> pairs;
  for (size_t i = 0; i < fonts.size(); ++i) {
    SCOPED_TRACE(fonts[i].string());
    auto ours_bytes = read_woff2(read_bytes(tmp.path() / (std::to_string(i) + ".woff2")), Lang::Fr);
    ASSERT_TRUE(ours_bytes) << ours_bytes.error();
    const Bytes source_bytes = read_bytes(fonts[i]);
    const fs::path source = tmp.path() / ("source-" + std::to_string(i) + ".ttf");
    const fs::path ours = tmp.path() / ("ours-" + std::to_string(i) + ".ttf");
    ASSERT_TRUE(write_bytes(source, source_bytes));
    ASSERT_TRUE(write_bytes(ours, *ours_bytes));
    // fontTools leaves out DSIG, whose signature no longer holds, and sets
    // bit 11 of head.flags for a transformed font.
    auto expected = read_sfnt_tables(source_bytes, Lang::Fr);
    ASSERT_TRUE(expected);
    std::erase_if(expected->tables, [](const SfntTable& t) { return t.tag == make_tag("DSIG"); });
    for (auto& t : expected->tables) {
      if (t.tag == make_tag("head") && t.data.size() >= 18) t.data[16] |= 0x08;
    }
    expect_same_apart_from_rebuilt_tables(*ours_bytes, write_sfnt(expected->sfnt_version, expected->tables));
    pairs.emplace_back(ours, source);
  }
  expect_same_ttx(tmp.path(), pairs);
}

// Our files with glyf and loca transformed: woff2_decompress and our reader
// give every other table back byte for byte, and the same glyphs and metrics
// as the source by ttx (the decoders lay glyf and loca out their own way).
TEST(Woff2Oracle, Woff2DecompressGivesOurTablesBack) {
  if (!find_program("woff2_decompress")) GTEST_SKIP() << "woff2_decompress is not installed";
  if (!fonttools_python()) GTEST_SKIP() << "no Python with fontTools (for ttx)";
  auto fonts = woff2_sample();
  if (fonts.empty()) GTEST_SKIP() << "no .ttf or .otf font in the font folders";
  TempDir tmp;
  std::vector<std::pair<fs::path, fs::path>> pairs;
  for (size_t i = 0; i < fonts.size(); ++i) {
    SCOPED_TRACE(fonts[i].string());
    const std::string n = std::to_string(i);
    Bytes original = read_bytes(fonts[i]);
    auto woff2 = write_woff2(original, Lang::Fr);
    ASSERT_TRUE(woff2) << woff2.error();
    const fs::path file = tmp.path() / ("theirs-" + n + ".woff2");
    ASSERT_TRUE(write_bytes(file, *woff2));
    auto r = run_tool("woff2_decompress", {file.string()});
    ASSERT_TRUE(r && r->succeeded()) << (r ? r->out + r->err : "");
    const Bytes theirs = read_bytes(fs::path(file).replace_extension(".ttf"));
    auto ours = read_woff2(*woff2, Lang::Fr);
    ASSERT_TRUE(ours) << ours.error();
    EXPECT_EQ(sfnt_checksum(*ours), kSfntChecksumMagic);
    ASSERT_TRUE(write_bytes(tmp.path() / ("ours-" + n + ".ttf"), *ours));
    // ttx writes one text per input file name, so each comparison has its own copy of the source.
    ASSERT_TRUE(write_bytes(tmp.path() / ("source-" + n + ".ttf"), original));
    ASSERT_TRUE(write_bytes(tmp.path() / ("source-again-" + n + ".ttf"), original));
    const Bytes source = write_sfnt(read_sfnt_tables(original, Lang::Fr)->sfnt_version, read_sfnt_tables(original, Lang::Fr)->tables);
    expect_same_apart_from_rebuilt_tables(theirs, source);
    expect_same_apart_from_rebuilt_tables(*ours, source);
    pairs.emplace_back(tmp.path() / ("theirs-" + n + ".ttf"), tmp.path() / ("source-" + n + ".ttf"));
    pairs.emplace_back(tmp.path() / ("ours-" + n + ".ttf"), tmp.path() / ("source-again-" + n + ".ttf"));
  }
  expect_same_ttx(tmp.path(), pairs);
}

// Stored as they are, every table comes back byte for byte.
TEST(Woff2Oracle, Woff2DecompressGivesUntransformedTablesBack) {
  if (!find_program("woff2_decompress")) GTEST_SKIP() << "woff2_decompress is not installed";
  auto fonts = woff2_sample();
  if (fonts.empty()) GTEST_SKIP() << "no .ttf or .otf font in the font folders";
  TempDir tmp;
  for (size_t i = 0; i < fonts.size(); ++i) {
    SCOPED_TRACE(fonts[i].string());
    Bytes original = read_bytes(fonts[i]);
    auto woff2 = write_woff2(original, Lang::Fr, Woff2Glyf::AsStored);
    ASSERT_TRUE(woff2) << woff2.error();
    const fs::path file = tmp.path() / (std::to_string(i) + ".woff2");
    ASSERT_TRUE(write_bytes(file, *woff2));
    auto r = run_tool("woff2_decompress", {file.string()});
    ASSERT_TRUE(r && r->succeeded()) << (r ? r->out + r->err : "");
    auto theirs = read_sfnt_tables(read_bytes(fs::path(file).replace_extension(".ttf")), Lang::Fr);
    ASSERT_TRUE(theirs) << theirs.error();
    auto source = read_sfnt_tables(original, Lang::Fr);
    ASSERT_TRUE(source);
    EXPECT_EQ(table_difference(sorted_tables(theirs->tables), sorted_tables(source->tables)), "");
    auto ours = read_woff2(*woff2, Lang::Fr);
    ASSERT_TRUE(ours) << ours.error();
    EXPECT_EQ(table_difference(read_sfnt_tables(*ours, Lang::Fr)->tables, sorted_tables(source->tables)), "");
  }
}
