// Families moved between formats: the font information a UFO states survives
// a save as .glyphs and our own reading back, a features' GDEF block becomes
// glyph categories, and Glyphs sources name their glyphs for production as
// the Glyphs glyph data does.
#include <gtest/gtest.h>

#include "core/formats/glyphs/glyphs_file.h"
#include "core/formats/glyphs/glyphs_kept.h"
#include "core/formats/glyphs/glyphs_master_parameters.h"
#include "core/formats/glyphs/glyphs_production_names.h"
#include "core/formats/load_font_file.h"
#include "core/formats/ufo/ufo_sources.h"
#include "ufo/glif.h"
#include "ufo/ufo.h"
#include "core/glyphdata/glyph_names.h"
#include "core/model/glyph_set.h"
#include "platform/files.h"
#include "test_support.h"

using namespace quillora;
namespace fs = std::filesystem;

namespace {

ufo::FontInfo exported_info(const Font& font) {
  auto records = build_ufo_sources(font, false, Lang::Fr);
  EXPECT_TRUE(records) << (records ? "" : records.error());
  return records ? records->fonts.front().info : ufo::FontInfo{};
}

// A UFO, and compiled fonts whose tables hold the values, saved as .glyphs.
TEST(GlyphsConversion, AFontSavedAsGlyphsAndReadBackStatesTheSameFontInfo) {
  for (const char* name : {"StatedMetrics.ufo", "import/StatedMetrics.ttf", "import/StatedMetrics.otf"}) {
    SCOPED_TRACE(name);
    auto font = load_font_file(fs::path(QUILLORA_TEST_DATA) / name, Lang::Fr);
    ASSERT_TRUE(font) << font.error();
    TempDir dir;
    const fs::path saved = dir.path() / "Saved.glyphs";
    ASSERT_TRUE(write_glyphs_file(*font, saved, Lang::Fr));
    auto back = read_glyphs_file(saved, Lang::Fr);
    ASSERT_TRUE(back) << back.error();
    const ufo::FontInfo want = exported_info(*font), got = exported_info(*back);
    ASSERT_TRUE(want.openTypeOS2TypoLineGap && want.openTypeOS2WinAscent);  // values stated, not computed
#define SAME(field) EXPECT_EQ(got.field, want.field) << #field
    SAME(styleMapFamilyName);
    SAME(styleMapStyleName);
    SAME(openTypeOS2TypoAscender);
    SAME(openTypeOS2TypoDescender);
    SAME(openTypeOS2TypoLineGap);
    SAME(openTypeHheaAscender);
    SAME(openTypeHheaDescender);
    SAME(openTypeHheaLineGap);
    SAME(openTypeOS2WinAscent);
    SAME(openTypeOS2WinDescent);
    SAME(postscriptUnderlinePosition);
    SAME(postscriptUnderlineThickness);
    SAME(openTypeOS2StrikeoutPosition);
    SAME(openTypeOS2StrikeoutSize);
    SAME(openTypeOS2WeightClass);
    SAME(openTypeOS2WidthClass);
    SAME(openTypeOS2CodePageRanges);
    SAME(openTypeOS2UnicodeRanges);
    SAME(openTypeOS2Selection);
    SAME(openTypeOS2Panose);
    SAME(postscriptBlueValues);
    SAME(postscriptOtherBlues);
    SAME(postscriptFamilyBlues);
    SAME(postscriptFamilyOtherBlues);
    SAME(postscriptStemSnapH);
    SAME(postscriptStemSnapV);
#undef SAME
    // Saved again, the file states each parameter once.
    const std::string text = glyphs_file_text(*back);
    std::size_t count = 0;
    for (std::size_t at = 0; (at = text.find("name = typoLineGap;", at)) != std::string::npos; ++at) ++count;
    EXPECT_EQ(count, 1u);
  }
}

// The UFO, and the font its private dictionary was compiled from, state
// their own values.
TEST(GlyphsConversion, TheFixturesStateTheirOwnValues) {
  for (const char* name : {"StatedMetrics.ufo", "import/StatedMetrics.otf"}) {
    SCOPED_TRACE(name);
    auto font = load_font_file(fs::path(QUILLORA_TEST_DATA) / name, Lang::Fr);
    ASSERT_TRUE(font) << font.error();
    const ufo::FontInfo info = exported_info(*font);
    EXPECT_EQ(info.openTypeOS2TypoLineGap, 218);
    EXPECT_EQ(info.postscriptBlueValues, (std::vector<double>{-12, 0, 500, 512, 700, 712, 942, 950}));
    EXPECT_EQ(info.postscriptOtherBlues, (std::vector<double>{-466, -456, -260, -250}));
    EXPECT_EQ(info.postscriptFamilyBlues, (std::vector<double>{-12, 0, 500, 514}));
    EXPECT_EQ(info.postscriptStemSnapH, (std::vector<double>{80, 90}));
    EXPECT_EQ(info.postscriptStemSnapV, (std::vector<double>{100, 110}));
  }
}

// Readers of the format take a zone that rises (or sits at the baseline) as
// a blue zone and one that hangs as an other-blue zone: each stated zone
// hangs or rises as it must, on a metric where its edge meets one still free.
TEST(GlyphsConversion, StatedZonesSitOnTheMetricsTheyMeetOrStandAsTheirOwn) {
  auto font = load_font_file(fs::path(QUILLORA_TEST_DATA) / "StatedMetrics.ufo", Lang::Fr);
  ASSERT_TRUE(font) << font.error();
  Master& master = font->masters.front();  // ascender 750, cap height 700, x-height 500, descender -250
  ASSERT_EQ(master.descender, -250);
  struct Case {
    std::vector<double> blues, others;
    std::map<std::string, double> on_metrics;
    std::vector<std::pair<double, double>> own;
  };
  const Case cases[] = {
      {{-12, 0, 500, 512}, {}, {{"baseline", -12}, {"x-height", 12}}, {}},
      {{0, 10, 942, 950}, {}, {{"baseline", 10}}, {{942, 8}}},
      {{500, 512, 500, 520}, {}, {{"x-height", 12}}, {{500, 20}}},
      {{}, {-260, -250}, {{"descender", -10}}, {}},
      // Hung from the descender at its bottom it would read as a blue zone.
      {{}, {-250, -240, -466, -456}, {}, {{-240, -10}, {-456, -10}}},
  };
  for (const Case& c : cases) {
    KeptValue info = *master.kept.find("ufo.fontinfo");
    for (const auto& [key, list] : {std::pair{"postscriptBlueValues", &c.blues}, std::pair{"postscriptOtherBlues", &c.others}}) {
      info.erase(key);
      KeptValue numbers = KeptValue::array(key);
      for (double n : *list) numbers.items.push_back(KeptValue::number(n));
      if (!list->empty()) info.set(std::move(numbers));
    }
    master.kept.set("ufo.fontinfo", std::move(info));
    auto zones = zones_from_fontinfo(*font, master);
    ASSERT_TRUE(zones);
    std::map<std::string, double> on;
    for (const KeptValue& z : zones->on_metrics.items) on[z.key] = *z.as_number();
    EXPECT_EQ(on, c.on_metrics) << c.blues.size() << " " << c.others.size();
    EXPECT_EQ(zones->own, c.own) << c.blues.size() << " " << c.others.size();
  }
}

// Quadratic UFOs saved as .glyphs keep their curves quadratic, on the
// points they had, and read back to the outlines and backgrounds the UFOs
// give, which exported as UFOs again are drawn in quadratics as read; their
// lib keys are userData and their creation date the file's.
TEST(GlyphsConversion, AQuadraticDesignspaceSavedAsGlyphsReadsBackToItsOutlines) {
  auto font = load_font_file(fs::path(QUILLORA_TEST_DATA) / "lib_background" / "LibBackground.designspace", Lang::Fr);
  ASSERT_TRUE(font) << font.error();
  TempDir dir;
  ASSERT_TRUE(write_glyphs_file(*font, dir.path() / "Saved.glyphs", Lang::Fr));
  const std::string text = glyphs_file_text(*font);
  for (const char* part : {"(470,250,o),\n(470,500,o),\n(260,500,qs),", "(350,150,o),\n(200,300,o),",
                           "(190.25,0,l),", "date = \"2021-03-04 05:06:07 +0000\";",
                           "userData = {\ncom.example.family = \"designspace note\";\n",
                           "userData = {\ncom.example.glyphNote = \"round Light\";\n};",
                           "userData = {\ncom.example.master = {\nspacing = (10,60);\nweight = Bold;\n};\n"})
    EXPECT_NE(text.find(part), std::string::npos) << part;
  for (const char* absent : {"public.", "com.schriftgestaltung", ".3333", ".6666"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent;
  auto back = read_glyphs_file(dir.path() / "Saved.glyphs", Lang::Fr);
  ASSERT_TRUE(back) << back.error();
  ASSERT_EQ(back->masters.size(), font->masters.size());
  for (std::size_t m = 0; m < font->masters.size(); ++m)
    for (const char* name : {"o", "ring", "l"}) {
      SCOPED_TRACE(font->masters[m].name + " " + name);
      const Layer& want = glyph_by_name(*font, name)->layers.at(font->masters[m].id);
      const Layer& got = glyph_by_name(*back, name)->layers.at(back->masters[m].id);
      EXPECT_EQ(got.contours, want.contours);
      EXPECT_EQ(got.background, want.background);
      EXPECT_EQ(got.width, want.width);
    }
  // Exported again as UFOs, the packages' quadratic background draws what the
  // package read drew, point for point.
  auto outline = [](const ufo::Glif& glif) {
    ufo::Glif contours;
    contours.name = glif.name;
    contours.contours = glif.contours;
    auto text = ufo::write_glif(contours, Lang::Fr);
    return text ? *text : text.error();
  };
  auto records = build_ufo_sources(*back, false, Lang::Fr);
  ASSERT_TRUE(records) << records.error();
  ASSERT_EQ(records->file_names, (std::vector<std::string>{"LibBackground-Light.ufo", "LibBackground-Bold.ufo"}));
  for (std::size_t m = 0; m < records->fonts.size(); ++m) {
    auto before = ufo::read_ufo(fs::path(QUILLORA_TEST_DATA) / "lib_background" / records->file_names[m], Lang::Fr);
    ASSERT_TRUE(before) << before.error();
    const ufo::UfoLayer* want = ufo::find_layer(*before, "public.background");
    const ufo::UfoLayer* got = ufo::find_layer(records->fonts[m], "public.background");
    ASSERT_TRUE(want && got) << records->file_names[m];
    const ufo::Glif* written = ufo::find_glyph(*got, "o");
    ASSERT_TRUE(written && ufo::find_glyph(*want, "o"));
    EXPECT_EQ(outline(*written), outline(*ufo::find_glyph(*want, "o"))) << records->file_names[m];
  }
}

// "Use Typo Metrics = 0", which the writer states for a source without the
// flag, is off: the flag the font information sets for a silent source is
// not set.
TEST(GlyphsConversion, TheTypoMetricsFlagIsReadAsStated) {
  struct Case {
    const char* parameters;
    std::vector<int64_t> selection;
  };
  const Case cases[] = {
      {"customParameters = ({name = \"Use Typo Metrics\"; value = 0;});", {}},
      {"customParameters = ({name = \"Use Typo Metrics\"; value = 1;});", {7}},
      {"", {7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameters);
    TempDir dir;
    ASSERT_TRUE(write_file_safely(dir.path() / "Typo.glyphs",
                                  std::string("{\n.formatVersion = 3;\n") + c.parameters +
                                      "\nfontMaster = ({id = m; name = Regular;});\nglyphs = ();\nunitsPerEm = 1000;\n}"));
    auto font = read_glyphs_file(dir.path() / "Typo.glyphs", Lang::Fr);
    ASSERT_TRUE(font) << font.error();
    EXPECT_EQ(exported_info(*font).openTypeOS2Selection, c.selection);
  }
  // A UFO that sets no selection bit comes back from its .glyphs without one.
  TempDir dir;
  const fs::path ufo = dir.path() / "NoBits.ufo";
  fs::copy(fs::path(QUILLORA_TEST_DATA) / "StatedMetrics.ufo", ufo, fs::copy_options::recursive);
  auto info = read_file(ufo / "fontinfo.plist");
  ASSERT_TRUE(info);
  const std::string bits = "<key>openTypeOS2Selection</key>\n    <array>\n      <integer>8</integer>\n    </array>";
  ASSERT_NE(info->find(bits), std::string::npos);
  ASSERT_TRUE(write_file_safely(ufo / "fontinfo.plist",
                                info->replace(info->find(bits), bits.size(), "<key>openTypeOS2Selection</key><array/>")));
  auto font = load_font_file(ufo, Lang::Fr);
  ASSERT_TRUE(font) << font.error();
  ASSERT_EQ(exported_info(*font).openTypeOS2Selection, std::vector<int64_t>{});
  ASSERT_TRUE(write_glyphs_file(*font, dir.path() / "NoBits.glyphs", Lang::Fr));
  auto back = read_glyphs_file(dir.path() / "NoBits.glyphs", Lang::Fr);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(exported_info(*back).openTypeOS2Selection, std::vector<int64_t>{});
}

TEST(GlyphsConversion, AGdefBlockLeavesTheFeaturesForTheGlyphClasses) {
  struct Case {
    const char* code;
    const char* rest;
    std::map<std::string, int> classes;
    std::map<std::string, std::vector<double>> carets;
  };
  const Case cases[] = {
      {"@b = [A B];\ntable GDEF {\n  # base, ligature, mark, component\n  GlyphClassDef @b, [f_i], [acutecomb @m], ;\n} GDEF;\n"
       "@m = [gravecomb];\nfeature kern {\n} kern;\n",
       "@b = [A B];\n@m = [gravecomb];\nfeature kern {\n} kern;\n",
       {{"A", 1}, {"B", 1}, {"f_i", 2}, {"acutecomb", 3}, {"gravecomb", 3}}},
      // A block only named in a comment is no block.
      {"# table GDEF { } GDEF;\nfeature liga {\n} liga;\n", "# table GDEF { } GDEF;\nfeature liga {\n} liga;\n", {}},
      // A block without glyph classes goes all the same, its carets kept.
      {"@l = [f_l];\ntable GDEF {\n  LigatureCaretByPos f_i 250;\n  LigatureCaretByPos [f_f_i @l] 200 400;\n} GDEF;\n",
       "@l = [f_l];\n",
       {},
       {{"f_i", {250}}, {"f_f_i", {200, 400}}, {"f_l", {200, 400}}}},
  };
  for (const Case& c : cases) {
    const GdefSplit split = split_gdef_block(c.code);
    EXPECT_EQ(split.code, c.rest) << c.code;
    EXPECT_EQ(split.classes, c.classes) << c.code;
    EXPECT_EQ(split.carets, c.carets) << c.code;
  }
}

TEST(GlyphsConversion, ProductionNamesFollowTheGlyphsGlyphData) {
  const auto char_of = [](std::string_view name) -> std::optional<uint32_t> {
    if (name == "euro") return 0x20AC;
    if (name == "lam-ar") return 0x0644;
    if (name == "alef-ar") return 0x0627;
    return char_of_glyph_name(name);
  };
  struct Case {
    const char* name;
    std::vector<uint32_t> unicodes;
    const char* production;
  };
  const Case cases[] = {
      {"Abreveacute", {0x1EAE}, "uni1EAE"},  {"euro", {0x20AC}, "Euro"},       {"nbspace", {0xA0}, "uni00A0"},
      {"A", {0x41}, "A"},                    {"dotlessi", {0x131}, "dotlessi"}, {"micro", {0xB5}, "uni00B5"},
      {"euro.tf", {}, "Euro.tf"},            {"f_f", {}, "f_f"},                {"lam_alef-ar", {}, "uni06440627"},
      {"ornament", {}, "ornament"},          {"emoji", {0x1F600}, "u1F600"},
      // Ligatures: one part without a name of its own writes every part by its code point; a part the
      // glyph data does not name leaves the name as it is.
      {"brevecomb_acutecomb", {}, "uni03060301"}, {"brevecomb_acutecomb.case", {}, "uni03060301.case"},
      {"gravecomb_acutecomb", {}, "gravecomb_acutecomb"}, {"a_brevecomb", {}, "uni00610306"},
      {"nbspace_a", {}, "uni00A00061"},          {"brevecomb_foo", {}, "brevecomb_foo"},
      {"uni0306_acutecomb", {}, "uni0306_acutecomb"},
  };
  for (const Case& c : cases) EXPECT_EQ(glyphs_production_name(c.name, c.unicodes, char_of), c.production) << c.name;
}

}  // namespace

// A designspace's rules saved as .glyphs come back on reopening, every
// condition of every set; the one Glyphs can say as bracket layers (on the
// first axis, up to a value) is said so as well, its alternate's drawing in
// each master, and those layers are not read as layers of their own.
TEST(GlyphsConversion, RulesSavedAsGlyphsComeBack) {
  auto font = load_font_file(fs::path(QUILLORA_THIRD_PARTY_DATA) / "mutatorsans" / "MutatorSans.designspace", Lang::Fr);
  ASSERT_TRUE(font) << font.error();
  ASSERT_EQ(font->rules.size(), 2u);
  font->rules[1].other_sets = {{{"wght", 800, 1000}}};
  TempDir dir;
  const fs::path saved = dir.path() / "Rules.glyphs";
  ASSERT_TRUE(write_glyphs_file(*font, saved, Lang::Fr));
  auto written = read_file(saved);
  ASSERT_TRUE(written);
  const std::string text = *written;
  EXPECT_NE(text.find("axisRules = (\n{\nmax = 328;"), std::string::npos) << "fold_I_serifs: width up to 328";
  auto back = read_glyphs_file(saved, Lang::Fr);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->rules, font->rules);
  auto i = glyph_index(*back, "I");
  ASSERT_TRUE(i);
  const KeptValue* section = back->glyphs[*i]->kept.find(kGlyphsSection);
  EXPECT_FALSE(section && section->find("other_layers"));
  // Saved again, the same file.
  const fs::path again = dir.path() / "Again.glyphs";
  ASSERT_TRUE(write_glyphs_file(*back, again, Lang::Fr));
  auto rewritten = read_file(again);
  ASSERT_TRUE(rewritten);
  EXPECT_EQ(*rewritten, text);
}
