#include "core/fontbuild/font_build.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>

#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "core/binary/name_table.h"
#include "core/binary/sfnt.h"
#include "core/fontbuild/otf_build.h"
#include "build_fixtures.h"
#include "core/common/text.h"
#include "compiler/compiler.h"
#include "compiler/memory_input.h"
#include "core/formats/glyphs/glyphs_kept.h"
#include "core/formats/load_font_file.h"
#include "support/colour_glyph_font.h"
#include "test_support.h"

namespace quillora {
namespace {

using test::rect_glyph;
using test::small_font;

bool has_table(const Bytes& font, const char (&tag)[5]) { return find_sfnt_table(font, make_tag(tag)).has_value(); }

Font two_master_font(bool with_axis) {
  Font f = small_font();
  Master bold = f.masters.front();
  bold.id = "m02";
  bold.name = "Bold";
  if (with_axis) {
    f.axes.push_back(new_axis("wght", "Weight", 400, 400, 700));
    bold.location["wght"] = 700;
  }
  f.masters.push_back(bold);
  for (std::size_t i = 0; i < f.glyphs.size(); ++i) {
    Glyph& g = edit_glyph(f, i);
    g.layers["m02"] = g.layers["m01"];
  }
  return f;
}

TEST(FontBuild, StaticRoadForOneMasterOrNoAxis) {
  // One axis and one master, and three masters without an axis, build statically.
  Font one_axis = small_font();
  one_axis.axes.push_back(new_axis("wght", "Weight", 400, 400, 700));
  Font three = two_master_font(false);
  Master third = three.masters.front();
  third.id = "m03";
  three.masters.push_back(third);
  for (const Font* f : {&one_axis, &three}) {
    auto built = compile_ttf(*f);
    ASSERT_TRUE(built) << built.error().message;
    auto tables = read_sfnt_tables(built->bytes, Lang::Fr);
    ASSERT_TRUE(tables);
    EXPECT_TRUE(has_table(built->bytes, "glyf"));
    EXPECT_FALSE(has_table(built->bytes, "fvar"));
    EXPECT_EQ(built->names.glyph_order.front(), ".notdef");
  }
  // An axis and two masters take the variable road.
  auto variable = compile_ttf(two_master_font(true));
  ASSERT_TRUE(variable) << variable.error().message;
  EXPECT_TRUE(has_table(variable->bytes, "fvar"));
  EXPECT_TRUE(has_table(variable->bytes, "gvar"));
}

TEST(FontBuild, IncompatibleGlyphsAreListed) {
  for (int count : {10, 8}) {
    Font f = two_master_font(true);
    for (int i = 0; i < count; ++i) {
      Glyph g = rect_glyph(f, "g" + std::to_string(i), 0x100 + i);
      g.layers["m02"].contours.push_back(test::rect_contour(0, 0, 10, 10));
      f.glyphs.push_back(g);
    }
    reindex_glyphs(f);
    auto built = compile_ttf(f);
    ASSERT_FALSE(built);
    const std::string& m = built.error().message;
    EXPECT_EQ(m.rfind(std::to_string(count) + " glyphes non interpolables : g0 (Bold\u00A0: 1\u00A0contour contre 2), ", 0),
              0u)
        << m;
    EXPECT_NE(m.find("g7 (Bold\u00A0: 1\u00A0contour contre 2)"), std::string::npos);
    EXPECT_EQ(m.find("g8 ("), std::string::npos);
    EXPECT_EQ(m.ends_with("…"), count == 10) << m;
  }
}

TEST(FontBuild, ComponentCycleIsRefusedInBothLanguages) {
  Font f = small_font();
  auto add_component = [&](const char* from, const char* to) {
    edit_glyph(f, *glyph_index(f, from)).layers["m01"].components.push_back(new_component_at(to, 0, 0));
  };
  add_component("A", "B");
  add_component("B", "C");
  add_component("C", "A");
  auto fr = compile_ttf(f);
  ASSERT_FALSE(fr);
  EXPECT_NE(fr.error().message.find("composants en cycle : "), std::string::npos);
  EXPECT_NE(fr.error().message.find(" → "), std::string::npos);
  EXPECT_NE(fr.error().message.find("(un glyphe ne peut pas se contenir, même de proche en proche)"), std::string::npos);
  auto en = compile_master_ttf(f, "m01", {.lang = Lang::En});
  ASSERT_FALSE(en);
  EXPECT_EQ(en.error().message.rfind("component cycle: ", 0), 0u) << en.error().message;
}

TEST(FontBuild, ExportedGlyphChecks) {
  Font none = small_font();
  for (std::size_t i = 0; i < none.glyphs.size(); ++i) edit_glyph(none, i).export_ = false;
  auto refused = compile_ttf(none);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "la fonte ne contient aucun glyphe à exporter");
  auto refused_en = compile_ttf(none, {.lang = Lang::En});
  ASSERT_FALSE(refused_en);
  EXPECT_EQ(refused_en.error().message, "the font has no glyph to export");
  // .notdef alone passes.
  Font notdef = new_font();
  notdef.glyphs.push_back(rect_glyph(notdef, ".notdef", std::nullopt));
  reindex_glyphs(notdef);
  auto built = compile_ttf(notdef);
  EXPECT_TRUE(built) << built.error().message;
}

// What the compiled tables cannot hold fails the build, with the glyph and the
// value: every road, the variable one too.
TEST(FontBuild, ValuesBeyondTheFormatFailTheBuild) {
  Font wide = small_font();
  edit_glyph(wide, *glyph_index(wide, "A")).layers["m01"].contours[0].nodes[1].x = 40127;
  const std::string message = "glyphe A : coordonnée x 40127 hors des limites du format (-32768 à 32767)";
  for (const auto& built : {compile_ttf(wide), compile_master_ttf(wide, "m01"), compile_otf(wide)}) {
    ASSERT_FALSE(built);
    EXPECT_EQ(built.error().message, message);
  }
  Font moving = two_master_font(true);
  edit_glyph(moving, *glyph_index(moving, "B")).layers["m02"].width = 40000;
  auto variable = compile_ttf(moving);
  ASSERT_FALSE(variable);
  EXPECT_EQ(variable.error().message, "glyphe B : variation d'avance 39520 hors des limites du format (-32768 à 32767)");
}

// The vertical metrics that hhea and OS/2 hold in 16 bits, and the axis
// values fvar holds as 16.16 numbers, fail the build by their value, where
// they were clamped or shown as their single-precision conversion.
TEST(FontBuild, MetricsAndAxisValuesBeyondTheirTablesAreNamed) {
  struct Case {
    const char* what;
    std::function<void(Master&)> change;
    const char* message;
  } cases[] = {
      {"ascender", [](Master& m) { m.ascender = 1e9; },
       "master « Regular » : ascendante 1000000000 hors des limites des tables hhea et OS/2 (de -32768 à 32767)"},
      {"descender", [](Master& m) { m.descender = -32768.6; },
       "master « Regular » : descendante -32768.6 hors des limites des tables hhea et OS/2 (de -32768 à 32767)"},
      {"line gap", [](Master& m) { m.line_gap = 32767.5; },
       "master « Regular » : interligne 32767.5 hors des limites des tables hhea et OS/2 (de -32768 à 32767)"},
  };
  for (const Case& c : cases) {
    Font font = small_font();
    c.change(font.masters.front());
    for (const auto& built : {compile_ttf(font), compile_otf(font)}) {
      ASSERT_FALSE(built) << c.what;
      EXPECT_EQ(built.error().message, c.message) << c.what;
    }
  }
  Font edge = small_font();
  edge.masters.front().ascender = 32767.4;
  edge.masters.front().descender = -32768;
  EXPECT_TRUE(compile_ttf(edge)) << "the edges of the range build";
  {
    Font font = small_font();
    font.masters.front().ascender = 1e9;
    EXPECT_EQ(compile_ttf(font, {.lang = Lang::En}).error().message,
              "master “Regular”: ascender 1000000000 outside the range of the hhea and OS/2 tables (-32768 to 32767)");
  }

  Font axis = two_master_font(true);
  axis.axes[0].max = 1e43;
  auto variable = compile_ttf(axis);
  ASSERT_FALSE(variable);
  EXPECT_EQ(variable.error().message, "axe « wght » : maximum 1e+43 hors des limites de la table fvar (de -32768 à moins de 32768)");
  axis.axes[0].max = 32768;
  EXPECT_EQ(compile_ttf(axis).error().message, "axe « wght » : maximum 32768 hors des limites de la table fvar (de -32768 à moins de 32768)");
}

// Names too long for the 16-bit offsets of the name table are refused with the
// size of their texts and the limit.
TEST(FontBuild, NameTextsTooLongForTheNameTableAreRefused) {
  Font font = small_font();
  font.info.family = std::string(20000, 'a');
  auto built = compile_ttf(font);
  ASSERT_FALSE(built);
  EXPECT_TRUE(built.error().message.starts_with("table name : les textes des noms sont trop longs (")) << built.error().message;
  EXPECT_NE(built.error().message.find("octets en UTF-16 ; la table en place 65535 au plus) : raccourcissez la famille"),
            std::string::npos)
      << built.error().message;
  font.info.family = std::string(5000, 'a');
  EXPECT_TRUE(compile_ttf(font)) << "names within the table build";
}

// The embedding bits and the trademark a UFO states reach the font, read back
// with the program's own table readers.
TEST(FontBuild, UfoEmbeddingBitsAndTrademarkAreKept) {
  const auto fs_type = [](const Bytes& font) {
    auto os2 = find_sfnt_table(font, make_tag("OS/2"));
    return os2 && os2->size() > 9 ? std::optional<int>((*os2)[8] << 8 | (*os2)[9]) : std::nullopt;
  };
  struct Case {
    std::optional<std::vector<int64_t>> bits;
    int fs_type;
  };
  for (const Case& c : {Case{std::vector<int64_t>{}, 0}, Case{std::vector<int64_t>{1}, 2}, Case{std::vector<int64_t>{3, 8}, 0x108},
                        Case{std::nullopt, 4}}) {
    ufo::UfoFont source;
    source.info.familyName = "Essai";
    source.info.openTypeOS2Type = c.bits;
    source.info.trademark = "Essai est une marque déposée";
    ufo::UfoLayer layer;
    layer.name = "public.default";
    ufo::Glif space;
    space.name = "space";
    space.width = 250;
    space.unicodes = {0x20};
    layer.glyphs.emplace("space", space);
    source.layers.push_back(std::move(layer));
    auto input = compiler::open_compiler_input(std::move(source), {});
    ASSERT_TRUE(input);
    auto compiled = compiler::compile_font(*input, {});
    ASSERT_TRUE(compiled) << compiled.error().display(Lang::Fr);
    EXPECT_EQ(fs_type(compiled->bytes), c.fs_type);
    EXPECT_EQ(name_table_string(compiled->bytes, 7), "Essai est une marque déposée");
  }
}

// The rights and the vendor the model holds (Font info) reach the TrueType
// and OpenType fonts as they stand.
TEST(FontBuild, FontInfoRightsAndVendorAreWritten) {
  Font f = small_font();
  f.info.vendor_id = "QLRA";
  f.info.copyright = "© 2026 Essai";
  f.info.license = "Licence libre d'essai";
  f.info.license_url = "https://example.org/licence";
  for (const auto& built : {compile_master_ttf(f, "m01"), compile_otf(f)}) {
    ASSERT_TRUE(built) << built.error().message;
    auto os2 = find_sfnt_table(built->bytes, make_tag("OS/2"));
    ASSERT_TRUE(os2 && os2->size() > 61);
    EXPECT_EQ(std::string(os2->begin() + 58, os2->begin() + 62), "QLRA");
    EXPECT_EQ(name_table_string(built->bytes, 0), f.info.copyright);
    EXPECT_EQ(name_table_string(built->bytes, 13), f.info.license);
    EXPECT_EQ(name_table_string(built->bytes, 14), f.info.license_url);
  }
}

// A font made in the program keeps its own metrics (typographic metrics on,
// the line gap it holds); a master read from a source that states no
// vertical metrics takes those the open tool chain works out: the
// typographic line gap filling 120 % of the em, no USE_TYPO_METRICS.
TEST(FontBuild, UnstatedVerticalMetricsOfASourceAreWorkedOutAsFontmakeDoes) {
  auto read = load_font_file(std::filesystem::path(QUILLORA_TEST_DATA) / "glyphs" / "HandKern.glyphs", Lang::En);
  ASSERT_TRUE(read) << read.error();
  Font made = small_font();
  made.masters.front().line_gap = 120;
  struct Case {
    const Font* font;
    bool use_typo;
    int line_gap;
  };
  for (const Case& c : {Case{&*read, false, 300}, Case{&made, true, 120}}) {
    auto built = compile_master_ttf(*c.font, c.font->masters.front().id);
    ASSERT_TRUE(built) << built.error().message;
    auto os2 = find_sfnt_table(built->bytes, make_tag("OS/2"));
    ASSERT_TRUE(os2 && os2->size() > 73);
    EXPECT_EQ(((*os2)[63] & 0x80) != 0, c.use_typo);
    EXPECT_EQ(static_cast<int16_t>((*os2)[72] << 8 | (*os2)[73]), c.line_gap);
  }
}

TEST(FontBuild, CharacterMapEstimate) {
  Font consecutive = new_font();
  consecutive.glyphs.push_back(new_glyph(".notdef"));
  for (std::uint32_t i = 0; i < 40000; ++i) consecutive.glyphs.push_back(new_glyph("u" + std::to_string(i), 0x1000 + i));
  consecutive.glyphs.push_back(new_glyph("astral", 0x1F600));
  EXPECT_EQ(estimate_cmap_format4_size(consecutive), 4u);

  Font one = new_font();
  Glyph fallback = new_glyph("fallback");
  for (std::uint32_t i = 0; i < 33000; ++i) fallback.unicodes.push_back(0x100 + i);
  fallback.unicodes.push_back(0x10000);  // beyond the base plane: not counted
  one.glyphs.push_back(fallback);
  EXPECT_EQ(estimate_cmap_format4_size(one), 33000u);
  auto refused = compile_ttf(one);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().message.find("(fonte de repli couvrant tout Unicode)"), std::string::npos);

  // A code point carried twice counts once, for the earlier glyph.
  Font twice = new_font();
  twice.glyphs.push_back(new_glyph("a", 0x61));
  twice.glyphs.push_back(new_glyph("b", 0x61));
  twice.glyphs.push_back(new_glyph("c", 0x63));
  EXPECT_EQ(estimate_cmap_format4_size(twice), 2u);  // (0x61, 1) and (0x63, 3) are two runs
  twice.glyphs.push_back(new_glyph("d", 0x62));  // (0x62, 4) breaks no run into one
  EXPECT_EQ(estimate_cmap_format4_size(twice), 3u);
}

TEST(FontBuild, CodePointTwiceBuildsWithTheEarlierGlyph) {
  Font f = small_font();
  edit_glyph(f, *glyph_index(f, "B")).unicodes = {0x41};
  auto built = compile_ttf(f);
  ASSERT_TRUE(built) << built.error().message;
}

TEST(FontBuild, FontForMaster) {
  Font f = two_master_font(true);
  f.instances.push_back({"Bold", {{"wght", 700}}});
  f.rules.push_back({"alt", "wght", 600, 700, {{"A", "B"}}});
  Font bold = font_for_master(f, "m02");
  ASSERT_EQ(bold.masters.size(), 1u);
  EXPECT_EQ(bold.masters[0].id, "m02");
  EXPECT_TRUE(bold.masters[0].location.empty());
  EXPECT_TRUE(bold.axes.empty());
  EXPECT_TRUE(bold.instances.empty());
  EXPECT_TRUE(bold.rules.empty());
  const Glyph& a = *bold.glyphs[*glyph_index(bold, "A")];
  EXPECT_EQ(a.layers.size(), 1u);
  EXPECT_EQ(a.layers.at("m02").width, 480);  // B's drawing under the rule
  // An unknown identifier keeps the first master and applies no rule.
  Font unknown = font_for_master(f, "zz");
  ASSERT_EQ(unknown.masters.size(), 1u);
  EXPECT_EQ(unknown.masters[0].id, "m01");
  EXPECT_EQ(unknown.glyphs[*glyph_index(unknown, "A")]->layers.at("m01").width, 500);
  auto built = compile_master_ttf(f, "zz");
  EXPECT_TRUE(built) << built.error().message;
  // The caller's font is untouched.
  EXPECT_EQ(f.masters.size(), 2u);
  EXPECT_EQ(f.glyphs[*glyph_index(f, "A")]->layers.size(), 2u);
}

// The advance of a glyph in the hmtx table of a built font.
std::optional<int> built_advance(const BuiltFont& built, std::string_view glyph) {
  const auto& order = built.names.glyph_order;
  const auto at = std::find(order.begin(), order.end(), glyph);
  auto hhea = find_sfnt_table(built.bytes, make_tag("hhea"));
  auto hmtx = find_sfnt_table(built.bytes, make_tag("hmtx"));
  if (at == order.end() || !hhea || !hmtx || hhea->size() < 36) return std::nullopt;
  const std::size_t metrics = ((*hhea)[34] << 8) | (*hhea)[35];
  const std::size_t entry = std::min<std::size_t>(std::size_t(at - order.begin()), metrics - 1) * 4;
  if (metrics == 0 || hmtx->size() < entry + 2) return std::nullopt;
  return ((*hmtx)[entry] << 8) | (*hmtx)[entry + 1];
}

// A glyph marked to build without advance (a nonspacing mark of a Glyphs
// source) keeps its widths in the font and gets 0 in every build: the
// variable font, one master and an instance between the masters.
TEST(FontBuild, GlyphsBuiltWithoutAdvance) {
  Font f = two_master_font(true);
  Glyph& mark = edit_glyph(f, *glyph_index(f, "B"));
  mark.built_without_advance = true;
  mark.layers["m02"].width = 520;
  auto variable = compile_ttf(f);
  auto one = compile_master_ttf(f, "m02");
  auto instance = compile_instance_ttf(f, {{"wght", 550}}, "Medium");
  for (auto* built : {&variable, &one, &instance}) {
    ASSERT_TRUE(*built) << built->error().message;
    EXPECT_EQ(built_advance(**built, "B"), 0);
    EXPECT_EQ(built_advance(**built, "A"), 500);
  }
  EXPECT_EQ(f.glyphs[*glyph_index(f, "B")]->layers.at("m01").width, 480);
}

TEST(FontBuild, ColorLayerGlyphsExportedOnTheCopyOnly) {
  Font f = small_font();
  f.palettes = {{Rgba{255, 0, 0, 255}, Rgba{0, 0, 255, 255}}};
  Glyph layer = rect_glyph(f, "A.layer0", std::nullopt);
  layer.export_ = false;
  f.glyphs.push_back(layer);
  Glyph& a = edit_glyph(f, *glyph_index(f, "A"));
  a.color_layers = {{"A.layer0", 0}, {"missing.layer", 1}};
  reindex_glyphs(f);
  auto built = compile_ttf(f);
  ASSERT_TRUE(built) << built.error().message;
  EXPECT_TRUE(has_table(built->bytes, "COLR"));
  EXPECT_TRUE(has_table(built->bytes, "CPAL"));
  EXPECT_EQ(built->dropped_color_layers, std::vector<std::string>{"missing.layer"});
  EXPECT_FALSE(f.glyphs[*glyph_index(f, "A.layer0")]->export_);
}

TEST(FontBuild, FeatureCodeErrorsNameTheirLineInOneForm) {
  struct Case {
    const char* what;
    std::string features;
    std::string line;
    std::string fr, en;
  };
  const Case cases[] = {
      {"a syntax error", "feature liga {\n  sub A B by C by D;\n} liga;\n", "sub A B by C by D;",
       "code de features, ligne 2 : ", "feature code, line 2: "},
      // Found against the glyph set once the code is read.
      {"a glyph the font lacks", "feature liga {\n  sub A B by Z;\n} liga;\n", "sub A B by Z;",
       "code de features, ligne 2 : Le glyphe « Z » n’est pas dans le jeu de glyphes — « sub A B by Z; »",
       "feature code, line 2: Glyph \"Z\" is not in the glyph set — “sub A B by Z;”"},
  };
  for (const Case& c : cases) {
    Font f = small_font();
    f.features = c.features;
    for (const Lang lang : {Lang::Fr, Lang::En}) {
      auto built = compile_ttf(f, {.lang = lang});
      ASSERT_FALSE(built) << c.what;
      EXPECT_EQ(built.error().message.rfind(lang == Lang::Fr ? c.fr : c.en, 0), 0u) << c.what << ": " << built.error().message;
      EXPECT_NE(built.error().message.find(c.line), std::string::npos) << built.error().message;
    }
  }
}

TEST(FontBuild, IncludesResolveBelowTheProjectFolder) {
  TempDir project;
  { std::ofstream(project.path() / "kern.fea") << "feature liga { sub A B by C; } liga;\n"; }
  Font f = small_font();
  f.features = "include(kern.fea);\n";
  // A font never saved has no folder to include from.
  auto unsaved = compile_ttf(f);
  ASSERT_FALSE(unsaved);
  EXPECT_EQ(unsaved.error().message.rfind("code de features, ligne 1 : Impossible d'inclure « kern.fea » : la fonte n'a jamais "
                                  "été enregistrée", 0), 0u) << unsaved.error().message;
  auto saved = compile_ttf(f, {.project_folder = project.path()});
  ASSERT_TRUE(saved) << saved.error().message;
  EXPECT_TRUE(has_table(saved->bytes, "GSUB"));
  // An error inside the included file names that file and its line.
  { std::ofstream(project.path() / "broken.fea") << "# kerning\nfeature liga { sub A B by Z; } liga;\n"; }
  f.features = "\ninclude(broken.fea);\n";
  auto broken = compile_ttf(f, {.project_folder = project.path(), .lang = Lang::En});
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().message, "feature code, broken.fea, line 2: Glyph \"Z\" is not in the glyph set — "
                            "“feature liga { sub A B by Z; } liga;”");
  f.features = "include(kern.fea);\n";
  // Absolute names and ".." never leave the folder.
  for (std::string name : {(project.path() / "kern.fea").string(), std::string("../kern.fea")}) {
    f.features = "include(" + name + ");\n";
    auto refused = compile_ttf(f, {.project_folder = project.path() / "sub"});
    EXPECT_FALSE(refused) << name;
  }
}

TEST(FontBuild, ConcurrentBuildsGiveIdenticalBytes) {
  const Font f = small_font();
  BuildResult a = fail(""), b = fail("");
  std::thread ta([&] { a = compile_ttf(f); });
  std::thread tb([&] { b = compile_ttf(f); });
  ta.join();
  tb.join();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->bytes, b->bytes);
}

TEST(FontBuild, OpenContourWarning) {
  Font f = small_font();
  for (int i = 0; i < 9; ++i) {
    Glyph g = rect_glyph(f, "o" + std::to_string(i), std::nullopt);
    g.layers["m01"].contours.front().closed = false;
    f.glyphs.push_back(g);
  }
  reindex_glyphs(f);
  const auto list = open_contour_glyphs(f);
  ASSERT_EQ(list.size(), 9u);
  auto warning = open_contour_warning(f, Lang::Fr);
  ASSERT_TRUE(warning);
  EXPECT_EQ(warning->rfind("9 contours ouverts non encrés dans 9 glyphes (o0 o1 o2 o3 o4 o5 o6 o7 …) : ", 0), 0u)
      << *warning;
  EXPECT_FALSE(open_contour_warning(small_font(), Lang::Fr));
}

// Every road of the build, stopped by its cancel flag: raised before the
// build, or a moment into the build of a font of 3 000 glyphs in 3 masters.
// Each gives the cancelled result, and a flag left down changes nothing.
TEST(FontBuild, ACancelFlagStopsEveryRoad) {
  Font big = two_master_font(true);
  Master third = big.masters.back();
  third.id = "m03";
  third.name = "Semibold";
  third.location["wght"] = 550;
  big.masters.push_back(third);
  for (std::size_t i = 0; i < big.glyphs.size(); ++i) {
    Glyph& g = edit_glyph(big, i);
    g.layers["m03"] = g.layers["m01"];
  }
  for (int i = 0; i < 3000; ++i) {
    Glyph g = rect_glyph(big, "g" + std::to_string(i), static_cast<std::uint32_t>(0xE000 + i), i % 90, 0, 300 + i % 100);
    big.glyphs.push_back(std::move(g));
  }
  reindex_glyphs(big);
  const Font one = font_for_master(big, "m01");
  using Build = std::function<BuildResult(const BuildContext&)>;
  const std::pair<const char*, Build> roads[] = {
      {"static", [&](const BuildContext& c) { return compile_ttf(one, c); }},
      {"variable", [&](const BuildContext& c) { return compile_ttf(big, c); }},
      {"master", [&](const BuildContext& c) { return compile_master_ttf(big, "m02", c); }},
      {"instance", [&](const BuildContext& c) { return compile_instance_ttf(big, {{"wght", 600}}, "Demi", c); }},
      {"otf", [&](const BuildContext& c) { return compile_otf(one, c); }},
  };
  for (const auto& [road, build] : roads) {
    std::atomic<bool> cancel{true};
    BuildContext context;
    context.cancel = &cancel;
    auto stopped = build(context);
    EXPECT_TRUE(build_was_cancelled(stopped, context)) << road << ": " << (stopped ? "built" : stopped.error().message);
    if (!stopped) {
      // Said in the build's language.
      EXPECT_EQ(stopped.error().message, "construction annulée") << road;
      BuildContext english = context;
      english.lang = Lang::En;
      EXPECT_EQ(build(english).error().message, "build cancelled") << road;
    }
    cancel = false;
    auto built = build(context);
    EXPECT_TRUE(built) << road << ": " << built.error().message;
    EXPECT_FALSE(build_was_cancelled(built, context)) << road;
    // Raised from another thread while the build runs. On a loaded machine
    // the raiser may only run once the build is over, so a build that ends
    // first is tried again: one of the tries must stop.
    bool stopped_midway = false;
    std::string last;
    for (int attempt = 0; attempt < 20 && !stopped_midway; ++attempt) {
      cancel = false;
      std::thread raiser([&cancel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        cancel = true;
      });
      auto midway = build(context);
      raiser.join();
      stopped_midway = build_was_cancelled(midway, context);
      last = midway ? "built" : midway.error().message;
    }
    EXPECT_TRUE(stopped_midway) << road << ": " << last;
  }
}

// A default-master reading of a Glyphs file skims the other masters' layers:
// the default master's build is the full reading's, byte for byte, and the
// other masters come without outlines.
TEST(FontBuild, DefaultMasterReadingBuildsAsTheFullReading) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  for (const fs::path& dir : {fs::path(QUILLORA_TEST_DATA) / "glyphs", fs::path(QUILLORA_THIRD_PARTY_DATA) / "glyphs"})
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".glyphs") files.push_back(e.path());
  ASSERT_GE(files.size(), 5u);
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    auto full = load_font_file(file, Lang::Fr);
    auto skimmed = load_font_file(file, Lang::Fr, {.default_master_only = true});
    ASSERT_TRUE(full && skimmed);
    ASSERT_EQ(full->masters.size(), skimmed->masters.size());
    const std::string id = full->masters.front().id;
    const Font a = font_for_master(*full, id), b = font_for_master(*skimmed, id);
    ASSERT_EQ(a.glyphs.size(), b.glyphs.size());
    for (std::size_t i = 0; i < a.glyphs.size(); ++i) EXPECT_TRUE(*a.glyphs[i] == *b.glyphs[i]) << a.glyphs[i]->name;
    EXPECT_EQ(a.features, b.features);
    EXPECT_EQ(a.groups, b.groups);
    auto built_a = compile_master_otf(*full, id, {}), built_b = compile_master_otf(*skimmed, id, {});
    ASSERT_EQ(bool(built_a), bool(built_b));
    if (built_a) { EXPECT_TRUE(built_a->bytes == built_b->bytes); }
    if (full->masters.size() < 2) continue;
    const std::string other = full->masters.back().id;
    std::size_t drawn_full = 0, drawn_skimmed = 0;
    for (std::size_t i = 0; i < full->glyphs.size(); ++i) {
      drawn_full += full->glyphs[i]->layers.at(other).contours.size();
      drawn_skimmed += skimmed->glyphs[i]->layers.at(other).contours.size();
    }
    EXPECT_GT(drawn_full, 0u);
    EXPECT_EQ(drawn_skimmed, 0u);
  }
}

// A reading that is never saved leaves out what a UFO keeps only for a save
// (images, data files, the glyphs of the layers no master reads): the build is
// the full reading's, byte for byte, and a package with an image it cannot
// take is refused all the same.
TEST(FontBuild, ReadingWithoutPackageFilesBuildsAsTheFullReading) {
  namespace fs = std::filesystem;
  const fs::path mutator = fs::path(QUILLORA_THIRD_PARTY_DATA) / "mutatorsans";
  for (const fs::path& file : {mutator / "MutatorSansLightCondensed.ufo", mutator / "MutatorSans.designspace"}) {
    SCOPED_TRACE(file.filename().string());
    auto full = load_font_file(file, Lang::Fr);
    auto lean = load_font_file(file, Lang::Fr, {.package_files = false});
    ASSERT_TRUE(full && lean);
    ASSERT_EQ(full->glyphs.size(), lean->glyphs.size());
    for (std::size_t i = 0; i < full->glyphs.size(); ++i)
      EXPECT_TRUE(*full->glyphs[i] == *lean->glyphs[i]) << full->glyphs[i]->name;
    EXPECT_EQ(full->opening_repairs, lean->opening_repairs);
    auto built_full = compile_ttf(*full), built_lean = compile_ttf(*lean);
    ASSERT_TRUE(built_full && built_lean);
    EXPECT_TRUE(built_full->bytes == built_lean->bytes);
  }
  // The single package does keep images and layers of its own: the lean
  // reading is smaller, not the same font.
  auto full = load_font_file(mutator / "MutatorSansLightCondensed.ufo", Lang::Fr);
  auto lean = load_font_file(mutator / "MutatorSansLightCondensed.ufo", Lang::Fr, {.package_files = false});
  ASSERT_TRUE(full && lean);
  EXPECT_FALSE(full->masters.front().kept == lean->masters.front().kept);

  TempDir dir;
  const fs::path copy = dir.path() / "Copy.ufo";
  fs::copy(mutator / "MutatorSansLightCondensed.ufo", copy, fs::copy_options::recursive);
  // An image past the size a package may hold (a sparse file: nothing is written).
  std::ofstream(copy / "images" / "big.png").close();
  fs::resize_file(copy / "images" / "big.png", std::uintmax_t{65} << 20);
  auto refused_full = load_font_file(copy, Lang::Fr);
  auto refused_lean = load_font_file(copy, Lang::Fr, {.package_files = false});
  ASSERT_FALSE(refused_full);
  ASSERT_FALSE(refused_lean);
  EXPECT_EQ(refused_full.error(), refused_lean.error());
}

// A Glyphs source's stylistic set named by its labels carries that name in
// the built font, static and variable; a font whose features give no labels
// has no feature name.
TEST(FontBuild, StylisticSetLabelsOfAGlyphsSourceNameTheSet) {
  auto font = load_font_file(std::filesystem::path(QUILLORA_TEST_DATA) / "glyphs" / "SecondFamily.glyphs", Lang::En);
  ASSERT_TRUE(font) << font.error();
  auto variable = compile_ttf(*font);
  ASSERT_TRUE(variable) << variable.error().message;
  EXPECT_EQ(name_table_string(variable->bytes, 256).value_or(""), "Single-storey a");
  auto master = compile_master_ttf(*font, font->masters.back().id);
  ASSERT_TRUE(master) << master.error().message;
  EXPECT_EQ(name_table_string(master->bytes, 256).value_or(""), "Single-storey a");
  auto plain = load_font_file(std::filesystem::path(QUILLORA_TEST_DATA) / "glyphs" / "HandKern.glyphs", Lang::En);
  ASSERT_TRUE(plain) << plain.error();
  auto unnamed = compile_master_ttf(*plain, plain->masters.front().id);
  ASSERT_TRUE(unnamed) << unnamed.error().message;
  EXPECT_FALSE(name_table_string(unnamed->bytes, 256));
}

// A font handed over to the build gives the bytes, notes and refusals of the
// build that leaves the caller's font alone: sources of several masters (a
// Glyphs family with hand-written kerning, one naming a stylistic set, two
// whose layers hold entries the build takes out, two designspaces), a single
// master, a colour family, and fonts the checks refuse.
TEST(FontBuild, HandedOverFontBuildsAsTheKeptOne) {
  namespace fs = std::filesystem;
  const fs::path data = QUILLORA_TEST_DATA;
  Font incompatible = two_master_font(true);
  edit_glyph(incompatible, 0).layers["m02"].contours.clear();
  struct Case {
    std::string name;
    std::optional<fs::path> source;
    Font font;
    bool glyphs_file_layers = false;  // its layers hold entries the model does not (propagated anchors, hints)
  };
  const Case cases[] = {
      {"Glyphs, hand kern", data / "glyphs" / "HandKern.glyphs", {}},
      {"Glyphs, named set", data / "glyphs" / "SecondFamily.glyphs", {}},
      {"Glyphs, stacked marks", data / "glyphs" / "StackedMarks.glyphs", {}, true},
      {"Glyphs, kept keys", data / "glyphs" / "KeptFamily.glyphs", {}, true},
      {"designspace", data / "kern_append" / "KernAppend.designspace", {}},
      {"designspace, mark classes", data / "MarkClassesVariable" / "MarkClasses.designspace", {}},
      {"single-master UFO", data / "StatedMetrics.ufo", {}},
      {"colour family", std::nullopt, testing_colour::two_colour_font(true)},
      {"no glyph", std::nullopt, new_font()},
      {"masters that do not interpolate", std::nullopt, incompatible},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Font font = c.font;
    BuildContext context;
    if (c.source) {
      auto read = load_font_file(*c.source, Lang::Fr, {.package_files = false});
      ASSERT_TRUE(read) << read.error();
      font = std::move(*read);
      context.project_folder = c.source->parent_path();
    }
    // The layers holding entries of the Glyphs file's own section, which a
    // handed-over build takes out of a font of its own.
    const auto glyphs_file_layers = [](const Font& f) {
      std::size_t n = 0;
      for (const GlyphHandle& g : f.glyphs)
        for (const auto& [key, layer] : g->layers) n += layer.kept.find(kGlyphsSection) != nullptr;
      return n;
    };
    const std::size_t layers_before = glyphs_file_layers(font);
    if (c.glyphs_file_layers) EXPECT_GT(layers_before, 0u);
    const auto kept = compile_ttf(font, context);
    // Handed over twice: as a copy sharing every glyph with `font`, which the
    // build must leave as it is, and, for a file, as a font read again, all
    // its own.
    std::vector<std::pair<const char*, BuildResult>> handed;
    handed.emplace_back("copy", compile_handed_over_ttf(Font(font), context));
    EXPECT_EQ(glyphs_file_layers(font), layers_before);
    if (c.source) {
      auto again = load_font_file(*c.source, Lang::Fr, {.package_files = false});
      ASSERT_TRUE(again) << again.error();
      handed.emplace_back("read again", compile_handed_over_ttf(std::move(*again), context));
    }
    for (const auto& [how, built] : handed) {
      SCOPED_TRACE(how);
      ASSERT_EQ(bool(kept), bool(built)) << (kept ? built.error().message : kept.error().message);
      if (!kept) {
        EXPECT_EQ(built.error().message, kept.error().message);
        continue;
      }
      EXPECT_TRUE(kept->bytes == built->bytes);
      EXPECT_EQ(build_notes(*built, Lang::Fr), build_notes(*kept, Lang::Fr));
      EXPECT_EQ(built->names.glyph_order, kept->names.glyph_order);
    }
  }
}

}  // namespace
}  // namespace quillora
