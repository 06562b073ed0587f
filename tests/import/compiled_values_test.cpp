// A compiled font imported and built again states the values of its OS/2,
// hhea and post tables that the model has no field for: its vertical
// metrics, its selection flags, panose, ranges and underline, as the font had
// them, not worked out anew.
#include <gtest/gtest.h>

#include "core/binary/byte_io.h"
#include "core/binary/sfnt.h"
#include "core/fontbuild/font_build.h"
#include "installed_font.h"
#include "platform/files.h"

using namespace quillora;

namespace {

struct TableValues {
  std::vector<int64_t> os2, hhea, post;
  bool operator==(const TableValues&) const = default;
};

int64_t s16(ByteView t, std::size_t at) { return int16_t(load_u16(t.data() + at)); }

// The values compared: OS/2 typo and win metrics, fsSelection's typo-metrics
// bit, panose, the Unicode and code-page ranges, strikeout; hhea's metrics
// and caret; post's underline.
TableValues values_of(ByteView font) {
  TableValues v;
  auto os2 = find_sfnt_table(font, {'O', 'S', '/', '2'});
  auto hhea = find_sfnt_table(font, {'h', 'h', 'e', 'a'});
  auto post = find_sfnt_table(font, {'p', 'o', 's', 't'});
  EXPECT_TRUE(os2 && os2->size() >= 86 && hhea && post);
  if (!os2 || os2->size() < 86 || !hhea || !post) return v;
  for (std::size_t at : {68, 70, 72, 74, 76, 26, 28}) v.os2.push_back(s16(*os2, at));
  v.os2.push_back(load_u16(os2->data() + 62) >> 7 & 1);
  for (std::size_t at = 32; at < 42; ++at) v.os2.push_back((*os2)[at]);
  for (std::size_t at = 42; at < 58; at += 4) v.os2.push_back(load_u32(os2->data() + at));
  for (std::size_t at : {78, 82}) v.os2.push_back(load_u32(os2->data() + at));
  for (std::size_t at : {4, 6, 8, 18, 20, 22}) v.hhea.push_back(s16(*hhea, at));
  for (std::size_t at : {8, 10}) v.post.push_back(s16(*post, at));
  return v;
}

TEST(CompiledValues, AnImportedFontBuiltAgainStatesItsTables) {
  for (const char* path : {test::kNotoSansPath, test::kDejaVuSansPath}) {
    auto font = test::installed_font(path);
    if (!font) GTEST_SKIP() << path << " is not installed";
    auto original = read_file(path);
    ASSERT_TRUE(original);
    const ByteView original_bytes(reinterpret_cast<const uint8_t*>(original->data()), original->size());
    auto built = compile_ttf(*font);
    ASSERT_TRUE(built) << built.error().message;
    EXPECT_EQ(values_of(built->bytes), values_of(original_bytes)) << path;
  }
}

}  // namespace
