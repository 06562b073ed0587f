// The values a UFO source states reach the compiled tables as stated; those
// it leaves unstated are worked out as the open tool chain works them out.
// Read back with the project's own table readers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/binary/byte_io.h"
#include "core/binary/name_table.h"
#include "core/binary/sfnt.h"
#include "compiler/compiler.h"
#include "compiler/tables/tables.h"
#include "compiler/ttf/build_static.h"

using namespace quillora;
using namespace quillora::compiler;

namespace {

const std::filesystem::path kItalicFamily = std::filesystem::path(QUILLORA_TEST_DATA) / "italic_family";

std::vector<uint8_t> compile_source(const std::filesystem::path& path) {
  auto input = open_compiler_input(path, Lang::Fr);
  if (!input) throw std::runtime_error(input.error().display(Lang::Fr));
  auto font = compile_font(*input, CompileOptions::from_word(132));
  if (!font) throw std::runtime_error(font.error().display(Lang::Fr));
  return font->bytes;
}

std::vector<uint8_t> sfnt_table_of(const std::vector<uint8_t>& font, const char (&tag)[5]) {
  auto sfnt = read_sfnt_tables(font, Lang::Fr);
  if (sfnt)
    for (const auto& t : sfnt->tables)
      if (t.tag == make_tag(tag)) return t.data;
  return {};
}

int i16_at(const std::vector<uint8_t>& t, size_t at) { return static_cast<int16_t>(load_u16(t.data() + at)); }
unsigned u16_at(const std::vector<uint8_t>& t, size_t at) { return load_u16(t.data() + at); }
uint32_t u32_at(const std::vector<uint8_t>& t, size_t at) { return load_u32(t.data() + at); }

// The values the tables are read for, by their place in each table.
struct Expected {
  const char* source;
  int weight_class;
  int typo_ascender, typo_descender, typo_line_gap;
  int hhea_ascender, hhea_descender, hhea_line_gap;
  unsigned win_ascent, win_descent;
  unsigned fs_selection, mac_style;
  std::array<uint8_t, 10> panose;
  uint32_t unicode_range1, code_page1;
  int strikeout_size, underline_position, underline_thickness;
  const char *name1, *name2, *name16, *name17;
};

}  // namespace

TEST(SourceValues, StatedValuesAreWrittenTheUnstatedWorkedOut) {
  const Expected cases[] = {
      // Every value stated: typo, hhea and Windows metrics, USE_TYPO_METRICS,
      // panose, ranges, underline, style-map names.
      {"FidelitySans-LightItalic.ufo", 300, 800, -200, 200, 1055, -264, 0, 1055, 264, 0x81, 2,
       {2, 11, 3, 2, 4, 5, 4, 9, 2, 4}, 0x203, 0x5, 42, -120, 42,
       "Fidelity Sans Light", "Italic", "Fidelity Sans", "Light Italic"},
      // Only the ascender and descender: typo from them with 120 % of the em,
      // hhea and Windows take the line gap; no USE_TYPO_METRICS; the ranges
      // from the characters (Basic Latin, combining marks, Cyrillic).
      {"FidelitySans-BoldItalic.ufo", 700, 750, -250, 200, 950, -250, 0, 950, 250, 0x21, 3,
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0x241, 0x1, 50, -75, 50,
       "Fidelity Sans", "Bold Italic", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const auto font = compile_source(kItalicFamily / c.source);
    const auto os2 = sfnt_table_of(font, "OS/2"), hhea = sfnt_table_of(font, "hhea"), post = sfnt_table_of(font, "post"),
               head = sfnt_table_of(font, "head");
    ASSERT_GE(os2.size(), 96u);
    ASSERT_GE(hhea.size(), 36u);
    ASSERT_GE(post.size(), 32u);
    ASSERT_GE(head.size(), 54u);
    EXPECT_EQ(u16_at(os2, 4), c.weight_class);
    EXPECT_EQ(i16_at(os2, 68), c.typo_ascender);
    EXPECT_EQ(i16_at(os2, 70), c.typo_descender);
    EXPECT_EQ(i16_at(os2, 72), c.typo_line_gap);
    EXPECT_EQ(u16_at(os2, 74), c.win_ascent);
    EXPECT_EQ(u16_at(os2, 76), c.win_descent);
    EXPECT_EQ(i16_at(hhea, 4), c.hhea_ascender);
    EXPECT_EQ(i16_at(hhea, 6), c.hhea_descender);
    EXPECT_EQ(i16_at(hhea, 8), c.hhea_line_gap);
    EXPECT_EQ(u16_at(os2, 62), c.fs_selection);
    EXPECT_EQ(u16_at(head, 44), c.mac_style);
    EXPECT_TRUE(std::equal(c.panose.begin(), c.panose.end(), os2.begin() + 32));
    EXPECT_EQ(u32_at(os2, 42), c.unicode_range1);
    EXPECT_EQ(u32_at(os2, 78), c.code_page1);
    EXPECT_EQ(i16_at(os2, 26), c.strikeout_size);
    // Italic: the angle leans right (negative), the caret with it; sub- and
    // superscripts shift along it.
    EXPECT_EQ(static_cast<int32_t>(u32_at(post, 4)), -12 * 65536);
    EXPECT_EQ(i16_at(hhea, 18), 1000);
    EXPECT_EQ(i16_at(hhea, 20), 213);
    EXPECT_EQ(i16_at(os2, 14), -16);
    EXPECT_EQ(i16_at(os2, 22), 74);
    EXPECT_EQ(i16_at(post, 8), c.underline_position);
    EXPECT_EQ(i16_at(post, 10), c.underline_thickness);
    EXPECT_EQ(name_table_string(font, 1), c.name1);
    EXPECT_EQ(name_table_string(font, 2), c.name2);
    EXPECT_EQ(name_table_string(font, 16), c.name16 ? std::optional<std::string>(c.name16) : std::nullopt);
    EXPECT_EQ(name_table_string(font, 17), c.name17 ? std::optional<std::string>(c.name17) : std::nullopt);
  }
}

TEST(SourceValues, StyleMapNamesWhenUnstated) {
  struct Case {
    const char* style;
    std::optional<std::string> map_family, map_style;
    const char *name1, *name2, *name16, *name17, *style_map;
  };
  const Case cases[] = {
      // A style of the four names itself.
      {"Bold Italic", std::nullopt, std::nullopt, "Test Sans", "Bold Italic", nullptr, nullptr, "bold italic"},
      // Any other style goes into the style-map family, linked as regular.
      {"Semibold Italic", std::nullopt, std::nullopt, "Test Sans Semibold Italic", "Regular", "Test Sans",
       "Semibold Italic", "regular"},
      // Stated names are kept; the typographic ones only where they differ.
      {"Oblique", "Test Sans", "italic", "Test Sans", "Italic", nullptr, "Oblique", "italic"},
      {"Regular", "Test Sans Light", "regular", "Test Sans Light", "Regular", "Test Sans", nullptr, "regular"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    StaticFontInput in;
    in.names.family = "Test Sans";
    in.names.style = c.style;
    in.names.style_map_family = c.map_family;
    in.names.style_map_style = c.map_style;
    EXPECT_EQ(style_map_style(in.names), c.style_map);
    std::map<uint16_t, std::string> names;
    for (const auto& [id, text] : font_name_records(in).entries) names[id] = text;
    EXPECT_EQ(names[1], c.name1);
    EXPECT_EQ(names[2], c.name2);
    EXPECT_EQ(names.count(16) ? names[16] : "", c.name16 ? c.name16 : "");
    EXPECT_EQ(names.count(17) ? names[17] : "", c.name17 ? c.name17 : "");
  }
}

TEST(SourceValues, StatedCaretSlopeAndSubscriptsWin) {
  StaticFontInput in;
  in.italic_angle = -12;
  in.caret_slope_rise = 900;
  in.caret_slope_run = 150;
  EXPECT_EQ(caret_slope(in, Lang::Fr), (std::pair<int16_t, int16_t>{900, 150}));
  in.caret_slope_rise.reset();
  in.caret_slope_run.reset();
  EXPECT_EQ(caret_slope(in, Lang::Fr), (std::pair<int16_t, int16_t>{1000, 213}));
  in.italic_angle = 0;
  EXPECT_EQ(caret_slope(in, Lang::Fr), (std::pair<int16_t, int16_t>{1, 0}));
}

// The head flags and lowest recommended size a source states are written;
// unstated, bits 0 and 1 and 6 pixels. A size beyond the field is refused by name.
TEST(SourceValues, StatedHeadFlagsAndLowestSizeAreWritten) {
  const std::filesystem::path values = std::filesystem::path(QUILLORA_TEST_DATA) / "build_values";
  struct Case {
    std::filesystem::path source;
    unsigned flags, lowest;
  };
  for (const Case& c : {Case{values / "Mono.ufo", 11, 9}, Case{kItalicFamily / "FidelitySans-LightItalic.ufo", 3, 6}}) {
    SCOPED_TRACE(c.source.filename().string());
    const auto head = sfnt_table_of(compile_source(c.source), "head");
    ASSERT_GE(head.size(), 54u);
    EXPECT_EQ(u16_at(head, 16), c.flags);
    EXPECT_EQ(u16_at(head, 46), c.lowest);
  }
  StaticFontInput in;
  in.glyphs.push_back({".notdef", {}, 500, {}, {}});
  in.lowest_rec_ppem = 70000;
  auto font = build_static_ttf(in, {.lang = Lang::En});
  ASSERT_FALSE(font);
  EXPECT_NE(font.error().find("openTypeHeadLowestRecPPEM"), std::string::npos) << font.error();
}

// A font of more glyphs than a format 2 post table can name (258 standard
// names and 16-bit indices) is written with post format 3, and says so.
TEST(SourceValues, TooManyGlyphNamesGivePostFormat3) {
  for (size_t count : {size_t{65535}, size_t{1000}}) {
    SCOPED_TRACE(count);
    StaticFontInput in;
    in.names.family = "Many Glyphs";
    in.glyphs.reserve(count);
    in.glyphs.push_back({".notdef", {}, 500, {}, {}});
    for (size_t i = 1; i < count; ++i) in.glyphs.push_back({"cid" + std::to_string(i), {}, 1000, {}, {}});
    BuildReport report;
    auto font = build_static_ttf(in, {}, &report);
    ASSERT_TRUE(font) << font.error();
    const auto post = sfnt_table_of(*font, "post");
    ASSERT_GE(post.size(), 32u);
    const bool too_many = count == 65535;
    EXPECT_EQ(report.post_without_names, too_many);
    EXPECT_EQ(u32_at(post, 0), too_many ? 0x00030000u : 0x00020000u);
    EXPECT_EQ(post.size() == 32, too_many);
  }
}
