// What a source states reaches the built tables: the kerning beside a kern
// feature of the code's own (as the source's writer settings and the marker
// say), a character map past 64 KiB of format 4, the special glyphs' names,
// the fixed pitch, includes from the family's folders, feature names of
// every platform.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "compiler/compiler.h"
#include "compiler/fea/parser.h"
#include "compiler/layout/layout_build.h"
#include "compiler/ttf/build_static.h"
#include "core/binary/sfnt.h"
#include "test_support.h"

using namespace quillora;
using namespace quillora::compiler;

namespace {

namespace fs = std::filesystem;
const fs::path kValues = fs::path(QUILLORA_TEST_DATA) / "build_values";

// The language goes both to the opening step and to the compile options, so a failure of either
// step comes back as the same error type and can be displayed in the language asked for.
Result<CompiledFont, CompileError> compile_path(const fs::path& source, Lang lang = Lang::En) {
  auto input = open_compiler_input(source, lang);
  if (!input) return fail_with(input.error());
  CompileOptions options = CompileOptions::from_word(132);
  options.lang = lang;
  return compile_font(*input, options);
}

// Font tables are big-endian: the bytes 01 2C read as 300. Nothing here checks the length, so a
// caller must know that the two bytes exist, which is why tests assert that a table is not empty
// before reading it.
uint16_t u16_at(ByteView b, size_t at) { return static_cast<uint16_t>(b[at] << 8 | b[at + 1]); }
// The high half is widened before the shift; as a promoted int, a value of 0x8000 or more would be
// shifted into the sign bit.
uint32_t u32_at(ByteView b, size_t at) { return uint32_t{u16_at(b, at)} << 16 | u16_at(b, at + 2); }

// The array reference takes a four-letter literal with its terminator, so a tag of another length
// does not compile. A missing table gives an empty view rather than a failure. The view does not
// own its bytes: the font must outlive it.
ByteView table_of(const std::vector<uint8_t>& font, const char (&tag)[5]) {
  auto t = find_sfnt_table(ByteView(font.data(), font.size()), make_tag(tag));
  return t ? *t : ByteView();
}

// The subtable of cmap for this platform and encoding.
ByteView cmap_subtable(ByteView cmap, uint16_t platform, uint16_t encoding) {
  for (uint16_t i = 0; i < u16_at(cmap, 2); ++i) {
    const size_t rec = 4 + 8 * size_t{i};
    // Offsets count from the start of cmap. The view returned runs on to the end of the whole
    // table, so its size is not the subtable's length; that has to be read from the subtable's own
    // field.
    if (u16_at(cmap, rec) == platform && u16_at(cmap, rec + 2) == encoding) return cmap.subspan(u32_at(cmap, rec + 4));
  }
  return {};
}

// The glyph a format 4 subtable gives a code point, read as a shaper reads it.
uint16_t format4_glyph(ByteView t, uint32_t cp) {
  const size_t segs = u16_at(t, 6) / 2;
  // The extra 2 steps over the padding word between the end codes and the start codes. With 3
  // segments the four arrays begin at 14, 22, 28 and 34.
  const size_t ends = 14, starts = ends + 2 * segs + 2, deltas = starts + 2 * segs, offsets = deltas + 2 * segs;
  for (size_t i = 0; i < segs; ++i) {
    // Segments are sorted by end code, so the first one ending at or after cp is the one that can
    // hold it. If it starts later, cp lies in a gap and has no glyph.
    if (cp > u16_at(t, ends + 2 * i)) continue;
    if (cp < u16_at(t, starts + 2 * i)) return 0;
    const uint16_t offset = u16_at(t, offsets + 2 * i);
    // The sum is meant to wrap at 65536: U+4E01 with a delta of 0xB200 gives 0x10001, which the
    // cast cuts to glyph 1.
    if (offset == 0) return static_cast<uint16_t>(cp + u16_at(t, deltas + 2 * i));
    // The stored offset counts in bytes from its own position in the offsets array, hence the
    // address beginning at offsets + 2 * i.
    const uint16_t g = u16_at(t, offsets + 2 * i + offset + 2 * (cp - u16_at(t, starts + 2 * i)));
    // A zero in the glyph array means no glyph, and the delta must not be added to it.
    return g ? static_cast<uint16_t>(g + u16_at(t, deltas + 2 * i)) : 0;
  }
  return 0;
}

uint16_t format12_glyph(ByteView t, uint32_t cp) {
  // The group count is at byte 12 and the groups follow from byte 16, each of 12 bytes: first
  // code, last code, glyph of the first code.
  for (uint32_t i = 0; i < u32_at(t, 12); ++i) {
    const size_t g = 16 + 12 * size_t{i};
    if (cp >= u32_at(t, g) && cp <= u32_at(t, g + 4)) return static_cast<uint16_t>(u32_at(t, g + 8) + cp - u32_at(t, g));
  }
  return 0;
}

// A font of `count` glyphs after .notdef, glyph i mapped from `code(i)`.
StaticFontInput mapped_font(uint32_t count, const std::function<uint32_t(uint32_t)>& code) {
  StaticFontInput in;
  in.names.family = "Large Map";
  in.glyphs.push_back({".notdef", {}, 500, {}, {}});
  // Since .notdef takes index 0, glyph i lands at index i, which lets a test compare a looked-up
  // glyph directly with its loop counter.
  for (uint32_t i = 1; i <= count; ++i) in.glyphs.push_back({"cid" + std::to_string(i), {code(i)}, 1000, {}, {}});
  return in;
}

}  // namespace

TEST(BuildValues, KerningBesideTheCodesKernBlockFollowsTheSource) {
  struct Case {
    const char* ufo;
    bool left_out;
  };
  for (const Case c : {Case{"KernAppend.ufo", false}, Case{"KernMarker.ufo", false}, Case{"KernSkip.ufo", true}}) {
    SCOPED_TRACE(c.ufo);
    auto font = compile_path(kValues / c.ufo);
    ASSERT_TRUE(font) << font.error().display(Lang::En);
    const bool noted = std::any_of(font->warnings.begin(), font->warnings.end(), [](const std::string& w) {
      return w.find("8 kerning pairs left out") != std::string::npos && w.find("kern block") != std::string::npos;
    });
    // Compared both ways: a missing warning fails the case that leaves pairs out, and a stray one
    // fails the other two.
    EXPECT_EQ(noted, c.left_out) << testing::PrintToString(font->warnings);
    // The hand rules are there whatever the settings; the pairs of the plist
    // add a lookup of their own beside them.
    const ByteView gpos = table_of(font->bytes, "GPOS");
    ASSERT_FALSE(gpos.empty());
    // Byte 8 of the GPOS header holds the offset of the lookup list, whose first word is the
    // number of lookups.
    const ByteView lookups = gpos.subspan(u16_at(gpos, 8));
    EXPECT_EQ(u16_at(lookups, 0), c.left_out ? 1 : 2);
  }
}

TEST(BuildValues, GeneratedKerningGoesWhereTheSourceSays) {
  auto map = fea::make_glyph_map({".notdef", "A", "V", "T", "o"});
  ASSERT_TRUE(map);
  layout::KerningInput kerning;
  // The pair starts with A while the hand-written rules use T and o, so a first glyph of A tells a
  // generated block from a written one below.
  kerning.kerning["A"]["V"] = -80;
  struct Case {
    const char* code;
    layout::KerningInput::Mode mode;
    layout::KernOutcome outcome;
    int kern_blocks;       // top-level kern blocks afterwards
    int generated_at;      // index of the generated block among them (-1: none)
  };
  // The first and third rows differ by the marker alone: under Skip it turns LeftOut into Written,
  // with the generated block placed ahead of the hand-written one. The last row shows that Skip
  // holds back nothing when the code has no kern block.
  const Case cases[] = {
      {"feature kern { pos T o -10; } kern;", layout::KerningInput::Mode::Skip, layout::KernOutcome::LeftOut, 1, -1},
      {"feature kern { pos T o -10; } kern;", layout::KerningInput::Mode::Append, layout::KernOutcome::Appended, 2, 1},
      {"feature kern { pos T o -10;\n# Automatic Code\n} kern;", layout::KerningInput::Mode::Skip,
       layout::KernOutcome::Written, 2, 0},
      {"feature liga { sub T o by T; } liga;", layout::KerningInput::Mode::None, layout::KernOutcome::NoWriter, 0, -1},
      {"feature liga { sub T o by T; } liga;", layout::KerningInput::Mode::Skip, layout::KernOutcome::Written, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    fea::ParseOptions po;
    po.glyph_map = &*map;
    auto parsed = fea::parse_feature_text(c.code, "features.fea", po);
    ASSERT_TRUE(parsed.document);
    kerning.mode = c.mode;
    EXPECT_EQ(layout::add_kern_feature(*parsed.document, kerning, *map), c.outcome);
    // The pointers lead into the document's statements, so they are gathered after
    // add_kern_feature has changed it; an insertion made later could leave them dangling.
    std::vector<const fea::FeatureBlock*> blocks;
    for (const auto& s : parsed.document->statements)
      if (const auto* f = std::get_if<fea::FeatureBlock>(&s.node); f && f->tag == "kern") blocks.push_back(f);
    // This must stop the test on a mismatch, because the loop below indexes blocks up to the
    // expected count.
    ASSERT_EQ(static_cast<int>(blocks.size()), c.kern_blocks);
    for (int i = 0; i < c.kern_blocks; ++i) {
      const bool generated = std::any_of(blocks[i]->statements.begin(), blocks[i]->statements.end(), [](const auto& s) {
        const auto* p = std::get_if<fea::PairPos>(&s.node);
        const auto* first = p ? std::get_if<fea::GlyphName>(&p->first) : nullptr;
        return first && first->name == "A";
      });
      // With generated_at at -1 no index matches, so a generated pair in any block fails.
      EXPECT_EQ(generated, i == c.generated_at) << i;
    }
  }
}

TEST(BuildValues, Format4CutsRunsWhereGlyphsLeaveOrderAndKeepsWithinItsSize) {
  struct Case {
    const char* name;
    uint32_t count;
    std::function<uint32_t(uint32_t)> code;
    bool format4_whole;  // format 4 holds every code point
  };
  // Both maps stay below U+10000, so format 4 could address all their code points. What stops the
  // second is the 16-bit length field: 40000 array entries of two bytes make 80000 bytes, past
  // 65535.
  const Case cases[] = {
      // A run from U+4E00 with two glyphs swapped: delta segments around them.
      {"two out of order", 33000, [](uint32_t i) { return 0x4E00 + (i == 700 ? 701 : i == 701 ? 700 : i); }, true},
      // Glyphs in the reverse of their code points: every code point in the
      // glyph array, more than 64 KiB of it.
      {"reversed", 40000, [](uint32_t i) { return 0x4E00 + 40000 - i; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto font = build_static_ttf(mapped_font(c.count, c.code), {});
    ASSERT_TRUE(font) << font.error();
    const ByteView cmap = table_of(*font, "cmap");
    const ByteView f4 = cmap_subtable(cmap, 3, 1);
    ASSERT_FALSE(f4.empty());
    EXPECT_EQ(u16_at(f4, 0), 4);
    const ByteView f12 = cmap_subtable(cmap, 3, 10);
    EXPECT_EQ(f12.empty(), c.format4_whole);
    size_t in_format4 = 0;
    for (uint32_t i = 1; i <= c.count; ++i) {
      const uint16_t g = format4_glyph(f4, c.code(i));
      // A code point may be absent from format 4, but one that is present must give the right
      // glyph.
      if (g == 0) continue;
      ++in_format4;
      ASSERT_EQ(g, i) << std::hex << c.code(i);
    }
    if (c.format4_whole) {
      EXPECT_EQ(in_format4, c.count);
      // An array entry for each of the 33000 glyphs would take 66000 bytes, so a length under 1000
      // shows that the long runs are stored as deltas.
      EXPECT_LT(f4.size() >= 4 ? u16_at(f4, 2) : 0, 1000);  // two small array segments, no more
    } else {
      // At two bytes a code point, fewer than 32768 array entries fit; the bound asks that a good
      // part of them be kept, not an exact cut.
      EXPECT_GT(in_format4, 20000u);
      for (uint32_t i = 1; i <= c.count; ++i) ASSERT_EQ(format12_glyph(f12, c.code(i)), i) << std::hex << c.code(i);
    }
  }
}

TEST(BuildValues, SpecialGlyphsKeepTheirNamesAndFixedPitchIsFlagged) {
  auto font = compile_path(kValues / "Mono.ufo");
  ASSERT_TRUE(font) << font.error().display(Lang::En);
  EXPECT_EQ(font->production_names.at(".null"), ".null");
  const ByteView post = table_of(font->bytes, "post");
  EXPECT_EQ(u32_at(post, 12), 1u);  // isFixedPitch
  const ByteView os2 = table_of(font->bytes, "OS/2");
  // The whole field is compared, so any other code page bit set beside this one fails too.
  EXPECT_EQ(u32_at(os2, 78), 1u << 29);  // ulCodePageRange1: the Macintosh character set
  auto proportional = compile_path(kValues / "KernAppend.ufo");
  ASSERT_TRUE(proportional);
  EXPECT_EQ(u32_at(table_of(proportional->bytes, "post"), 12), 0u);
}

TEST(BuildValues, IncludesReadTheFamilysFoldersAndNothingBeyond) {
  auto sibling = compile_path(kValues / "family" / "Sibling.designspace");
  ASSERT_TRUE(sibling) << sibling.error().display(Lang::En);
  EXPECT_FALSE(table_of(sibling->bytes, "GSUB").empty());
  for (Lang lang : {Lang::Fr, Lang::En}) {
    auto outside = compile_path(kValues / "family" / "Outside.designspace", lang);
    ASSERT_FALSE(outside);
    const std::string message = outside.error().display(lang);
    EXPECT_NE(message.find((kValues / "beyond.fea").string()), std::string::npos) << message;
    EXPECT_NE(message.find(lang == Lang::Fr ? "hors du dossier de la famille" : "outside the family's folder"),
              std::string::npos)
        << message;
  }
  // A link inside the family that leads out of it is refused as well.
  TempDir dir;
  fs::copy(kValues / "family", dir.path() / "family", fs::copy_options::recursive);
  // The link takes a temporary name because create_symlink fails while shared.fea exists. A
  // relative target would be resolved from the link's own folder, so this relies on the test data
  // path being absolute.
  fs::create_symlink(kValues / "beyond.fea", dir.path() / "family" / "features" / "shared.fea.link");
  fs::remove(dir.path() / "family" / "features" / "shared.fea");
  fs::rename(dir.path() / "family" / "features" / "shared.fea.link", dir.path() / "family" / "features" / "shared.fea");
  // The same family compiled above; here its path to shared.fea still lies inside the folder, so
  // the refusal has to come from where the link leads.
  auto linked = compile_path(dir.path() / "family" / "Sibling.designspace");
  ASSERT_FALSE(linked);
  EXPECT_NE(linked.error().display(Lang::En).find("outside the family's folder"), std::string::npos)
      << linked.error().display(Lang::En);
}

TEST(BuildValues, FeatureNamesOfEveryPlatformBecomeTheirOwnRecords) {
  auto font = compile_path(kValues / "Hints.ufo");
  ASSERT_TRUE(font) << font.error().display(Lang::En);
  const ByteView name = table_of(font->bytes, "name");
  std::vector<std::tuple<uint16_t, uint16_t, std::string>> labels;  // platform, id, text (ASCII)
  const size_t storage = u16_at(name, 4);
  for (uint16_t i = 0; i < u16_at(name, 2); ++i) {
    const size_t rec = 6 + 12 * size_t{i};
    const uint16_t platform = u16_at(name, rec), id = u16_at(name, rec + 6);
    // Name ids below 256 are reserved for the standard names; feature labels are numbered from 256
    // up.
    if (id < 256) continue;
    std::string text;
    const size_t at = storage + u16_at(name, rec + 10), length = u16_at(name, rec + 8);
    // Platform 3 stores UTF-16 big-endian, so reading starts at the low byte and moves by two:
    // "Open forms" is 20 bytes there and 10 on platform 1, where each character is one byte.
    for (size_t k = platform == 3 ? 1 : 0; k < length; k += platform == 3 ? 2 : 1) text += static_cast<char>(name[at + k]);
    labels.emplace_back(platform, id, text);
  }
  // The labels are compared in table order, so this also checks that records are sorted by
  // platform and then id, and that both platforms share the same five ids.
  const std::vector<std::tuple<uint16_t, uint16_t, std::string>> expected = {
      {1, 256, "Open forms"}, {1, 257, "Round o"}, {1, 258, "Straight T"}, {1, 259, "Flat A"}, {1, 260, "Wide V"},
      {3, 256, "Open forms"}, {3, 257, "Round o"}, {3, 258, "Straight T"}, {3, 259, "Flat A"}, {3, 260, "Wide V"}};
  EXPECT_EQ(labels, expected);
}
