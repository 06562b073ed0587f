// Loading compiled fonts for shaping, their metrics and names, and the rules
// by which shaping passes features, directions and contexts to the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "core/binary/loaded_font.h"
#include "core/binary/name_table.h"
#include "core/binary/sfnt.h"
#include "core/binary/shaping.h"
#include "binary_fixtures.h"
#include "font_corpus.h"

using namespace quillora;
using namespace quillora::testing;

namespace {

// The MutatorSans files sit under a data folder fixed when the tests are built, while the Noto
// files are looked for in a system folder and may be absent, which is what SKIP_WITHOUT is for.
const fs::path kMutatorTtf = fs::path(QUILLORA_THIRD_PARTY_DATA) / "mutatorsans/MutatorSans.ttf";
const fs::path kMutatorVF = fs::path(QUILLORA_THIRD_PARTY_DATA) / "mutatorsans/MutatorSans-VF.ttf";
const fs::path kNotoSansTtf = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
const fs::path kNotoArabic = "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf";
const fs::path kNotoHebrew = "/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf";

// A macro and not a function, because GTEST_SKIP returns from the function it stands in: it has to
// expand in the test body itself to end the test.
#define SKIP_WITHOUT(path) \
  if (!fs::exists(path)) GTEST_SKIP() << (path) << " is not installed"

// The font rebuilt with `edit` applied to its table list.
template <class Edit>
Bytes edited_font(const fs::path& path, Edit edit) {
  // The edit gets the table list by reference and may resize, drop or add tables freely, since
  // write_sfnt then lays out a new directory with fresh offsets and checksums.
  auto font = read_sfnt_tables(read_bytes(path), Lang::Fr);
  EXPECT_TRUE(font.ok());
  edit(font->tables);
  return write_sfnt(font->sfnt_version, font->tables);
}

void drop_table(std::vector<SfntTable>& tables, std::string_view tag) {
  // Removes each table with the tag, repeated ones included; a tag the font lacks changes nothing.
  std::erase_if(tables, [&](const SfntTable& t) { return tag_string(t.tag) == tag; });
}

void put_table(std::vector<SfntTable>& tables, std::string_view tag, Bytes data) {
  // Dropping first leaves exactly one table with this tag. Adding it at the end does no harm, as
  // write_sfnt sorts the tables by tag.
  drop_table(tables, tag);
  tables.push_back(table(tag, std::move(data)));
}

// A GSUB or GPOS table whose FeatureList holds the tags, each with no lookup.
Bytes layout_table_with_features(const std::vector<std::string>& tags) {
  Bytes out;
  // The header takes 4 + 2 + 2 + 2 = 10 bytes, which is why the FeatureList offset below is 10. An
  // offset of 0 marks a list as absent.
  put_u32(out, 0x00010000);
  put_u16(out, 0);   // no ScriptList
  put_u16(out, 10);  // FeatureList right after the header
  put_u16(out, 0);   // no LookupList
  put_u16(out, static_cast<uint16_t>(tags.size()));
  for (size_t i = 0; i < tags.size(); ++i) {
    out.insert(out.end(), tags[i].begin(), tags[i].end());
    // Offsets count from the start of the FeatureList: 2 bytes of count, 6 per record, then 4 per
    // Feature table. With two tags the Feature tables stand at 14 and 18. The sum holds only for
    // tags of exactly four characters.
    put_u16(out, static_cast<uint16_t>(2 + 6 * tags.size() + 4 * i));
  }
  for (size_t i = 0; i < tags.size(); ++i) put_u32(out, 0);  // params 0, no lookup
  return out;
}

Bytes utf16be(std::u16string_view s) {
  Bytes out;
  // Goes by UTF-16 code unit, so a character outside the basic plane would come out as its two
  // surrogates, as the format wants.
  for (char16_t c : s) put_u16(out, c);
  return out;
}

// A naming table of Windows Unicode records (language, name id, string).
Bytes name_table(const std::vector<std::tuple<uint16_t, uint16_t, std::u16string>>& records) {
  Bytes out, strings;
  put_u16(out, 0);
  put_u16(out, static_cast<uint16_t>(records.size()));
  // The strings start after the 6-byte header and 12 bytes per record: at 30 for two records.
  put_u16(out, static_cast<uint16_t>(6 + 12 * records.size()));
  for (const auto& [language, id, text] : records) {
    const Bytes s = utf16be(text);
    // Platform 3 with encoding 1 is Windows Unicode. The length is in bytes, not characters, and
    // the offset is the size of the string area before this string joins it, so put_bytes must
    // come after the loop. With "PoliceÉté" first (9 units, 18 bytes), an empty second string gets
    // length 0 and offset 18.
    for (uint16_t v : {uint16_t{3}, uint16_t{1}, language, id, static_cast<uint16_t>(s.size()),
                       static_cast<uint16_t>(strings.size())}) {
      put_u16(out, v);
    }
    put_bytes(strings, s);
  }
  put_bytes(out, strings);
  return out;
}

TEST(LoadBinaryFont, ReadsNamesTagsAxesAndMetrics) {
  auto font = load_binary_font(read_bytes(kMutatorVF), Lang::Fr);
  ASSERT_TRUE(font.ok()) << font.error();
  EXPECT_EQ(font->units_per_em, 1000);
  EXPECT_FALSE(font->has_color);
  ASSERT_GT(font->glyph_names.size(), 2u);
  EXPECT_NE(std::find(font->glyph_names.begin(), font->glyph_names.end(), "A"), font->glyph_names.end());
  ASSERT_EQ(font->axis_ranges.size(), 2u);
  EXPECT_EQ(font->axis_ranges[0], (AxisRange{"wdth", 0, 0, 1000}));
  EXPECT_EQ(font->axis_ranges[1], (AxisRange{"wght", 0, 0, 1000}));
  // The glyph count is the first id past the end, so this checks the boundary: an id out of range
  // gives an empty path, not an error.
  EXPECT_TRUE(compiled_glyph_path(*font, static_cast<uint32_t>(font->glyph_names.size()), {}).empty());
  // The overload on a loaded font and the one on raw bytes must draw the same outline at the same
  // location.
  EXPECT_EQ(compiled_glyph_path(*font, 1, {{"wght", 700}}), compiled_glyph_path(font->data(), 1, {{"wght", 700}}));

  // A copy shares the bytes and the shaping face and keeps working when the original is gone.
  LoadedFont copy = *font;
  // Storing an error in the result destroys the font it held, so the shaping below works only if
  // the copy keeps its own share of the data.
  font = fail(std::string("gone"));
  EXPECT_FALSE(shape_run(copy, "AB", {}, {}).empty());
}

// maxp declaring far more glyphs than the loca holds: one name slot per
// declared glyph, the glyphs the reader knows named as before, the rest empty.
TEST(LoadBinaryFont, GlyphCountPastTheOutlinesLeavesTheRestUnnamed) {
  auto plain = load_binary_font(read_bytes(kMutatorTtf), Lang::Fr);
  ASSERT_TRUE(plain.ok()) << plain.error();
  // The count before the edit marks where the named glyphs end and the empty slots must begin.
  const size_t known = plain->glyph_names.size();
  const Bytes bytes = edited_font(kMutatorTtf, [](std::vector<SfntTable>& tables) {
    for (SfntTable& t : tables) {
      // In maxp the glyph count is the 16-bit number at byte 4, after the version. Only the claim
      // changes; the outlines and loca stay as they were.
      if (tag_string(t.tag) == "maxp") store_u16(t.data.data() + 4, 60000);
    }
  });
  auto font = load_binary_font(bytes, Lang::Fr);
  ASSERT_TRUE(font.ok()) << font.error();
  ASSERT_EQ(font->glyph_names.size(), 60000u);
  // This form of std::equal takes its length from the first list alone, so the size assertion
  // above also guarantees that the second list is long enough.
  EXPECT_TRUE(std::equal(plain->glyph_names.begin(), plain->glyph_names.end(), font->glyph_names.begin()));
  EXPECT_TRUE(std::all_of(font->glyph_names.begin() + static_cast<std::ptrdiff_t>(known), font->glyph_names.end(),
                          [](const std::string& name) { return name.empty(); }));
}

TEST(LoadBinaryFont, CollectionGivesItsFirstFont) {
  const Bytes ttc = read_bytes(fs::path(QUILLORA_TEST_DATA) / "import/two_fonts.ttc");
  auto font = load_binary_font(ttc, Lang::Fr);
  ASSERT_TRUE(font.ok()) << font.error();
  auto first = read_sfnt_collection_font(ttc, 0, Lang::Fr);
  ASSERT_TRUE(first.ok());
  // The first member is written out as a font of its own and loaded by the ordinary path, which
  // gives an independent reference for names, em size and shaping.
  auto alone = load_binary_font(write_sfnt(first->sfnt_version, first->tables), Lang::Fr);
  ASSERT_TRUE(alone.ok());
  EXPECT_EQ(font->glyph_names, alone->glyph_names);
  EXPECT_EQ(font->units_per_em, alone->units_per_em);
  EXPECT_EQ(shape_run(*font, "ab", {}, {}), shape_run(*alone, "ab", {}, {}));
}

TEST(LoadBinaryFont, RefusalsCarryTheReadersText) {
  struct Case {
    const char* what;
    Bytes bytes;
  };
  const std::vector<Case> cases = {
      {"no font", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}},
      {"empty", Bytes{}},
      {"no maxp", edited_font(kMutatorTtf, [](auto& t) { drop_table(t, "maxp"); })},
      {"5-byte maxp", edited_font(kMutatorTtf, [](auto& t) {
         // Five bytes cut the glyph count in half, as it fills bytes 4 and 5.
         for (auto& x : t)
           if (tag_string(x.tag) == "maxp") x.data.resize(5);
       })},
      {"short head", edited_font(kMutatorTtf, [](auto& t) {
         // A full head table has 54 bytes, so this one is a single byte short.
         for (auto& x : t)
           if (tag_string(x.tag) == "head") x.data.resize(53);
       })},
  };
  for (const Case& c : cases) {
    auto font = load_binary_font(c.bytes, Lang::Fr);
    ASSERT_FALSE(font.ok()) << c.what;
    // Words say what is wrong, in the caller's language, not a bare code.
    EXPECT_TRUE(font.error().starts_with("fonte illisible : ")) << c.what << ": " << font.error();
    auto in_english = load_binary_font(c.bytes, Lang::En);
    ASSERT_FALSE(in_english.ok());
    EXPECT_TRUE(in_english.error().starts_with("unreadable font: ")) << c.what << ": " << in_english.error();
  }
  // The loop checks just the prefix; here the whole message is pinned down, reason and code. 142
  // is FreeType's error 0x8E, a missing table.
  auto missing = load_binary_font(edited_font(kMutatorTtf, [](auto& t) { drop_table(t, "maxp"); }), Lang::Fr);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "fonte illisible : table absente (erreur FreeType 142)");
}

TEST(LoadBinaryFont, FeatureTagsOfBothTablesSortedOnce) {
  const Bytes bytes = edited_font(kMutatorTtf, [](auto& t) {
    // Five records over the two tables, out of order and with "kern" twice in GPOS, must come down
    // to two sorted tags.
    put_table(t, "GSUB", layout_table_with_features({"liga", "kern"}));
    put_table(t, "GPOS", layout_table_with_features({"kern", "liga", "kern"}));
  });
  auto font = load_binary_font(bytes, Lang::Fr);
  ASSERT_TRUE(font.ok()) << font.error();
  EXPECT_EQ(font->feature_tags, (std::vector<std::string>{"kern", "liga"}));
  // A FeatureList that claims more records than the table holds gives what fits.
  Bytes cut = layout_table_with_features({"liga", "kern"});
  // Keeps the 10-byte header, the count and one 6-byte record, while the count still says 2. GPOS
  // is dropped below so that no tag can come from there.
  cut.resize(10 + 2 + 6);
  auto partial = load_binary_font(edited_font(kMutatorTtf, [&](auto& t) {
    put_table(t, "GSUB", cut);
    drop_table(t, "GPOS");
  }), Lang::Fr);
  ASSERT_TRUE(partial.ok());
  EXPECT_EQ(partial->feature_tags, (std::vector<std::string>{"liga"}));
}

TEST(LoadedFontExtents, HheaElseEmDefaults) {
  auto font = load_binary_font(read_bytes(kMutatorTtf), Lang::Fr);
  ASSERT_TRUE(font.ok());
  const auto hhea = find_sfnt_table(font->data(), make_tag("hhea"));
  ASSERT_TRUE(hhea);
  // Ascender and descender are signed 16-bit numbers at bytes 4 and 6. load_u16 returns them
  // unsigned, so without the cast a descender of -200 would read as 65336.
  EXPECT_EQ(loaded_font_extents(*font), (std::pair<double, double>{static_cast<int16_t>(load_u16(hhea->data() + 4)),
                                                                   static_cast<int16_t>(load_u16(hhea->data() + 6))}));
  LoadedFont bare = *font;
  // Only the copy's pointer is replaced, so `font` keeps its bytes. The extents are read from
  // these bytes at call time, which lets the test take hhea away after loading.
  bare.bytes = std::make_shared<const Bytes>(edited_font(kMutatorTtf, [](auto& t) { drop_table(t, "hhea"); }));
  EXPECT_EQ(loaded_font_extents(bare), (std::pair<double, double>{800, -200}));
  // Bytes too short for even an sfnt header give the same defaults as a missing hhea.
  bare.bytes = std::make_shared<const Bytes>(Bytes{1, 2, 3});
  EXPECT_EQ(loaded_font_extents(bare), (std::pair<double, double>{800, -200}));
}

TEST(NameTableString, FrenchOnlyRecordAndEmptyString) {
  const Bytes bytes = edited_font(kMutatorTtf, [](auto& t) {
    // Name 6 exists only in French (0x040C) and must still be found with no English record. Name 7
    // exists in US English (0x0409) but is empty, which counts as no name, just like name 8, which
    // has no record.
    put_table(t, "name", name_table({{0x040C, 6, u"PoliceÉté"}, {0x0409, 7, u""}}));
  });
  EXPECT_EQ(name_table_string(bytes, 6), "PoliceÉté");
  EXPECT_EQ(name_table_string(bytes, 7), std::nullopt);
  EXPECT_EQ(name_table_string(bytes, 8), std::nullopt);
  EXPECT_EQ(name_table_string(Bytes{0, 1}, 6), std::nullopt);
}

TEST(Shaping, ClustersDirectionsAndEmptyText) {
  SKIP_WITHOUT(kNotoHebrew);
  auto latin = load_binary_font(read_bytes(kNotoSansTtf), Lang::Fr);
  auto hebrew = load_binary_font(read_bytes(kNotoHebrew), Lang::Fr);
  ASSERT_TRUE(latin.ok() && hebrew.ok());
  const auto three = shape_run(*latin, "abc", {}, {});
  ASSERT_EQ(three.size(), 3u);
  EXPECT_EQ((std::vector<uint32_t>{three[0].cluster, three[1].cluster, three[2].cluster}),
            (std::vector<uint32_t>{0, 1, 2}));

  // "ab שכ": the Hebrew run comes last, its glyphs right to left: clusters 5 then 3.
  const ShapedParagraph p = shape_paragraph(*hebrew, "ab \u05E9\u05DB", {}, {}, std::nullopt, 0);
  // Direction 0 takes the paragraph's direction from the text, and its first strong letter is the
  // Latin "a".
  EXPECT_FALSE(p.rtl);
  ASSERT_EQ(p.glyphs.size(), 5u);
  // Clusters are UTF-8 byte offsets, not character numbers: "ab " fills bytes 0 to 2 and each
  // Hebrew letter takes two, so the letters start at 3 and 5.
  EXPECT_EQ(p.glyphs[3].cluster, 5u);
  EXPECT_EQ(p.glyphs[4].cluster, 3u);

  // Empty text has no letter to decide by: direction 0 falls back to left to right, and only an
  // explicit 2 reports right to left.
  for (int direction : {0, 1, 2}) {
    const ShapedParagraph empty = shape_paragraph(*latin, "", {}, {}, std::nullopt, direction);
    EXPECT_TRUE(empty.glyphs.empty());
    EXPECT_EQ(empty.rtl, direction == 2);
  }
  EXPECT_TRUE(shape_run(*latin, "", {}, {}).empty());
}

TEST(Shaping, FeatureRules) {
  SKIP_WITHOUT(kNotoArabic);
  auto arabic = load_binary_font(read_bytes(kNotoArabic), Lang::Fr);
  auto latin = load_binary_font(read_bytes(kNotoSansTtf), Lang::Fr);
  ASSERT_TRUE(arabic.ok() && latin.ok());
  const std::string word = "\u0628\u0628\u0628";  // three beh: initial, medial, final forms
  const auto plain = shape_run(*arabic, word, {}, {});
  EXPECT_EQ(shape_run(*arabic, word, {{"init", true}}, {}), plain);  // the engine applies it already
  EXPECT_NE(shape_run(*arabic, word, {{"init", false}}, {}), plain);  // switched off
  // A tag that is not four characters long is dropped on its own, and the valid setting beside it
  // still applies.
  EXPECT_EQ(shape_run(*arabic, word, {{"init", false}}, {}),
            shape_run(*arabic, word, {{"init", false}, {"lig a", true}, {"", true}, {"toolong", false}}, {}));

  const auto fi = shape_run(*latin, "fi", {}, {});
  const auto fi_no_liga = shape_run(*latin, "fi", {{"liga", false}}, {});
  // Two glyphs show that switching "liga" off reaches the engine and leaves the letters apart.
  ASSERT_EQ(fi_no_liga.size(), 2u);
  EXPECT_EQ(shape_run(*latin, "fi", {{"liga", false}, {"liga", true}}, {}), fi);  // the later setting wins
  EXPECT_EQ(shape_run(*latin, "fi", {{"lig a", false}}, {}), fi);                  // dropped
}

TEST(Shaping, LocationsAndLayoutTable) {
  auto font = load_binary_font(read_bytes(kMutatorVF), Lang::Fr);
  ASSERT_TRUE(font.ok());
  const auto base = shape_run(*font, "AVA", {}, {});
  // An axis the font lacks and a value that is not a number are both ignored, so the run equals
  // the default one.
  EXPECT_EQ(shape_run(*font, "AVA", {}, {{"zzzz", 300}, {"wght", NAN}}), base);
  EXPECT_NE(shape_run(*font, "AVA", {}, {{"wdth", 1000}}), base);
  // Text of a single direction must shape alike through the paragraph and the run, location
  // included.
  EXPECT_EQ(shape_paragraph(*font, "AVA", {}, {{"wdth", 1000}}, std::nullopt, 0).glyphs,
            shape_run(*font, "AVA", {}, {{"wdth", 1000}}));

  auto shared = std::make_shared<const LoadedFont>(*font);
  // Each operation is held against the free function, or a value found with it, on the same font.
  const TextLayoutOps ops = text_layout_ops(shared);
  EXPECT_EQ(ops.units_per_em(), 1000);
  EXPECT_EQ(ops.extents(), loaded_font_extents(*font));
  EXPECT_EQ(ops.shape_run("AVA", {}, {}), base);
  EXPECT_EQ(ops.glyph_path(base[0].glyph_id, {}), compiled_glyph_path(*font, base[0].glyph_id, {}));
  EXPECT_TRUE(ops.supports_char(U'A', {}));
  EXPECT_FALSE(ops.supports_char(U'\u05D0', {}));

  // The engine font kept for the last location gives way to the next one.
  const std::vector<AxisSetting> wide = {{"wdth", 1000}};
  // Going round three times brings each location back after others have displaced it; an engine
  // font kept by mistake would show in the glyphs of the next call.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ops.shape_run("AVA", {}, wide), shape_run(*font, "AVA", {}, wide));
    EXPECT_EQ(ops.shape_run("AVA", {}, {{"wght", 1000}}), shape_run(*font, "AVA", {}, {{"wght", 1000}}));
    EXPECT_EQ(ops.shape_run("AVA", {}, {}), base);
  }
  // Drawn characters, blank space and .notdef at a location as at none.
  for (const std::vector<AxisSetting>& location : {std::vector<AxisSetting>{}, wide}) {
    EXPECT_TRUE(ops.supports_char(U'A', location));
    // A space has a glyph but draws nothing, so an empty outline alone must not count as
    // unsupported.
    EXPECT_TRUE(ops.supports_char(U' ', location));
    EXPECT_FALSE(ops.supports_char(U'\u05D0', location));
  }
}

}  // namespace

namespace {

TEST(Shaping, OneLoadedFontSharedByThreads) {
  auto font = load_binary_font(read_bytes(kMutatorVF), Lang::Fr);
  ASSERT_TRUE(font.ok());
  const auto shared = std::make_shared<const LoadedFont>(std::move(*font));
  const std::string text = "AVATAR WAVE HANDS";
  // Both reference runs are shaped before any thread starts, so they cannot be disturbed by the
  // sharing under test.
  const auto plain = shape_run(*shared, text, {}, {});
  const auto bold = shape_run(*shared, text, {}, {{"wght", 1000}});
  std::vector<std::thread> threads;
  std::atomic<int> mismatches = 0;
  for (int t = 0; t < 4; ++t) {
    // `t` is captured by value because the loop changes it while threads run; the rest is captured
    // by reference and outlives the threads thanks to the joins below.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        // Every thread switches location at each call, and neighbouring threads start on opposite
        // ones, so threads keep asking the shared font for different locations.
        const bool heavy = (i + t) % 2;
        if (shape_run(*shared, text, {}, heavy ? std::vector<AxisSetting>{{"wght", 1000}} : std::vector<AxisSetting>{}) !=
            (heavy ? bold : plain)) {
          // Threads only count mismatches; the count is judged once, after all have been joined.
          ++mismatches;
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(mismatches, 0);
  // If both weights shaped alike, a mix-up between them would go unseen and the zero above would
  // prove nothing.
  EXPECT_NE(plain, bold);
}

}  // namespace
