// Variable fonts from designspaces handed over in memory: the tables a
// two-master font gets, instances outside the axes left out with a warning,
// and the designspaces and sources refused, with the message that names why.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <tuple>

#include <fmt/format.h>
#include <hb.h>

#include "compiler/compiler.h"
#include "compiler/memory_input.h"
#include "compiler/variable/layout_values.h"
#include "ufo/designspace.h"

using namespace quillora;
using namespace quillora::compiler;

namespace {

ufo::GlifContour box(double x0, double y0, double x1, double y1) {
  ufo::GlifContour c;
  c.points = {{x0, y0, ufo::PointType::Line}, {x1, y0, ufo::PointType::Line}, {x1, y1, ufo::PointType::Line},
              {x0, y1, ufo::PointType::Line}};
  return c;
}

// A master whose stem is `stem` wide: "I" a box, "space" empty.
ufo::UfoFont master(double stem, const std::string& style) {
  ufo::UfoFont f;
  f.info.familyName = "Essai";
  f.info.styleName = style;
  f.info.unitsPerEm = 1000;
  f.info.capHeight = 700 + stem / 10;
  ufo::UfoLayer layer;
  layer.name = "public.default";
  ufo::Glif i;
  i.name = "I";
  i.width = 100 + stem;
  i.unicodes = {0x49};
  i.contours.push_back(box(50, 0, 50 + stem, 700));
  layer.glyphs.emplace("I", i);
  ufo::Glif space;
  space.name = "space";
  space.width = 250;
  space.unicodes = {0x20};
  layer.glyphs.emplace("space", space);
  f.layers.push_back(std::move(layer));
  return f;
}

ufo::DsLocation at(double weight) { return {ufo::DsDimension{"weight", weight, std::nullopt, std::nullopt}}; }

ufo::Designspace two_masters() {
  ufo::Designspace d;
  d.format = "4.1";
  ufo::DsAxis a;
  a.name = "weight";
  a.tag = "wght";
  a.minimum = 100;
  a.maximum = 900;
  a.default_value = 100;
  d.axes.push_back(a);
  ufo::DsSource light;
  light.filename = "Light.ufo";
  light.location = at(100);
  ufo::DsSource bold;
  bold.filename = "Bold.ufo";
  bold.location = at(900);
  d.sources = {light, bold};
  ufo::DsInstance regular;
  regular.stylename = "Regular";
  regular.postscriptfontname = "Essai-Regular";
  regular.location = at(400);
  d.instances.push_back(regular);
  return d;
}

std::map<std::string, ufo::UfoFont> fonts() {
  std::map<std::string, ufo::UfoFont> f;
  f.emplace("Light.ufo", master(60, "Light"));
  f.emplace("Bold.ufo", master(200, "Bold"));
  return f;
}

uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
uint16_t be16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] << 8 | b[at + 1]); }

// Table tag → (offset, length) from the font's table directory.
std::map<std::string, std::pair<uint32_t, uint32_t>> tables_of(const std::vector<uint8_t>& font) {
  std::map<std::string, std::pair<uint32_t, uint32_t>> out;
  const uint16_t n = be16(font, 4);
  for (uint16_t i = 0; i < n; ++i) {
    const size_t rec = 12 + 16 * size_t(i);
    out[std::string(font.begin() + long(rec), font.begin() + long(rec) + 4)] = {be32(font, rec + 8), be32(font, rec + 12)};
  }
  return out;
}

Result<CompiledFont, CompileError> compile(ufo::Designspace d, std::map<std::string, ufo::UfoFont> f = fonts()) {
  auto input = open_compiler_input(std::move(d), std::move(f), {}, Lang::Fr);
  if (!input) return fail_with(input.error());
  return compile_font(*input, {});
}

}  // namespace

TEST(VariableFont, TwoMastersMakeOneVariableFont) {
  auto font = compile(two_masters());
  ASSERT_TRUE(font) << font.error().display(Lang::Fr);
  const auto tables = tables_of(font->bytes);
  for (const char* tag : {"fvar", "gvar", "HVAR", "MVAR", "STAT", "glyf", "name"}) EXPECT_TRUE(tables.count(tag)) << tag;
  EXPECT_FALSE(tables.count("avar"));  // no map: no avar
  const auto [fvar, fvar_size] = tables.at("fvar");
  EXPECT_EQ(be16(font->bytes, fvar + 8), 1);   // one axis
  EXPECT_EQ(be16(font->bytes, fvar + 12), 1);  // one instance
  EXPECT_EQ(be32(font->bytes, fvar + 16), 0x77676874u);  // wght
  EXPECT_EQ(be32(font->bytes, fvar + 16 + 4), 100u << 16);
  EXPECT_EQ(be32(font->bytes, fvar + 16 + 12), 900u << 16);
  EXPECT_EQ(be16(font->bytes, fvar + 14), 4 + 4 + 2);  // coordinates and a PostScript name ID
  EXPECT_TRUE(font->warnings.empty());
  // OS/2 weight class from the default location.
  const auto [os2, os2_size] = tables.at("OS/2");
  EXPECT_EQ(be16(font->bytes, os2 + 4), 100);
}

TEST(VariableFont, MapsMakeAvarAndInstancesOutsideAreWarnings) {
  ufo::Designspace d = two_masters();
  d.axes[0].map = {{100, 20}, {400, 80}, {900, 200}};
  d.sources[0].location = at(20);
  d.sources[1].location = at(200);
  d.instances[0].location = at(80);  // design 80 is user 400
  ufo::DsInstance outside;
  outside.stylename = "Black";
  outside.location = at(260);
  d.instances.push_back(outside);
  auto font = compile(d);
  ASSERT_TRUE(font) << font.error().display(Lang::Fr);
  const auto tables = tables_of(font->bytes);
  ASSERT_TRUE(tables.count("avar"));
  const auto [fvar, size] = tables.at("fvar");
  EXPECT_EQ(be16(font->bytes, fvar + 12), 1);                 // Black left out
  EXPECT_EQ(be32(font->bytes, fvar + 16 + 20 + 4), 400u << 16);  // Regular at user 400
  ASSERT_EQ(font->warnings.size(), 1u);
  EXPECT_NE(font->warnings[0].find("Black"), std::string::npos);
  // avar: -1, 0, the map's 400 → design 80 (0.375 → 0.3333), 1.
  const auto [avar, avar_size] = tables.at("avar");
  EXPECT_EQ(be16(font->bytes, avar + 8), 4);
  EXPECT_EQ(static_cast<int16_t>(be16(font->bytes, avar + 10 + 8)), 6144);  // 0.375
  EXPECT_EQ(static_cast<int16_t>(be16(font->bytes, avar + 10 + 10)), 5461);  // 1/3
}

TEST(VariableFont, RefusalsNameWhatIsWrong) {
  struct Case {
    const char* what;
    std::function<void(ufo::Designspace&, std::map<std::string, ufo::UfoFont>&)> change;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"no source at the default", [](auto& d, auto&) { d.sources[0].location = at(300); },
       "aucune source à l'emplacement par défaut des axes (weight 100)"},
      {"a source outside the range", [](auto& d, auto&) { d.sources[1].location = at(1000); },
       "la source Bold.ufo est hors de l'axe weight (1000 pour 100 à 900)"},
      {"two sources at one location", [](auto& d, auto&) { d.sources[1].location = at(100); },
       "les sources Light.ufo et Bold.ufo sont au même emplacement (weight 100)"},
      {"a layer source outside the range",
       [](auto& d, auto&) {
         ufo::DsSource s;
         s.filename = "Bold.ufo";
         s.layer = "public.default";
         s.location = at(50);
         d.sources.push_back(s);
       },
       "la source Bold.ufo (calque public.default) est hors de l'axe weight (50 pour 100 à 900)"},
      {"a map that turns back", [](auto& d, auto&) { d.axes[0].map = {{100, 100}, {500, 700}, {900, 600}}; },
       "la correspondance de l'axe weight n'est pas croissante (500 → 700 puis 900 → 600)"},
      {"a discrete axis", [](auto& d, auto&) { d.axes[0].values = {100, 900}; },
       "l'axe discret weight n'est pas pris en charge dans une fonte variable"},
      {"a missing source", [](auto&, auto& f) { f.erase("Bold.ufo"); }, "la source Bold.ufo manque"},
      {"a glyph with another point count",
       [](auto&, auto& f) {
         auto& c = f.at("Bold.ufo").layers[0].glyphs.at("I").contours[0].points;
         c.push_back({50, 350, ufo::PointType::Line});
       },
       "le glyphe I n'est pas compatible entre les sources Light.ufo et Bold.ufo : contour 1 : 4 points contre 5"},
      {"a glyph with a curve for a line",
       [](auto&, auto& f) { f.at("Bold.ufo").layers[0].glyphs.at("I").contours[0].points[2].type = ufo::PointType::QCurve; },
       "le glyphe I n'est pas compatible entre les sources Light.ufo et Bold.ufo : contour 1, point 3 : line contre qcurve"},
      {"a glyph with another component",
       [](auto&, auto& f) {
         ufo::GlifComponent c;
         c.base = "space";
         f.at("Bold.ufo").layers[0].glyphs.at("I").components.push_back(c);
       },
       "le glyphe I n'est pas compatible entre les sources Light.ufo et Bold.ufo : 0 composants contre 1"},
      // Values the variation tables cannot hold.
      {"an axis maximum beyond 16.16", [](auto& d, auto&) { d.axes[0].maximum = std::numeric_limits<float>::max(); },
       "fvar : maximum de l'axe wght 3.4028235e+38 hors des limites du format (-32768 à moins de 32768)"},
      {"a point moving further than 16 bits",
       [](auto&, auto& f) {
         f.at("Light.ufo").layers[0].glyphs.at("I").contours[0] = box(-30000, 0, -29800, 700);
         f.at("Bold.ufo").layers[0].glyphs.at("I").contours[0] = box(30000, 0, 30200, 700);
       },
       "glyphe I : variation x d'un point 60000 hors des limites du format (-32768 à 32767)"},
      {"an advance changing by more than 16 bits", [](auto&, auto& f) { f.at("Bold.ufo").layers[0].glyphs.at("I").width = 40000; },
       "glyphe I : variation d'avance 39840 hors des limites du format (-32768 à 32767)"},
  };
  for (const auto& c : cases) {
    ufo::Designspace d = two_masters();
    auto f = fonts();
    c.change(d, f);
    auto font = compile(d, f);
    ASSERT_FALSE(font) << c.what;
    EXPECT_EQ(font.error().message, c.message) << c.what;
    EXPECT_EQ(font.error().kind, CompileError::Kind::Source) << c.what;
  }
}

// Where several things are wrong at once, the build names the same one
// however its passes are spread over threads: a source other than the default
// that cannot be compiled before the default's feature code, and among the
// anchors the first glyph in glyph order.
TEST(VariableFont, OfSeveralFaultsTheSameOneIsNamed) {
  {
    // Bold's outline leaves glyf's 16 bits.
    auto f = fonts();
    f.at("Bold.ufo").layers[0].glyphs.at("I").contours[0] = box(40000, 0, 40200, 700);
    auto alone = compile(two_masters(), f);
    ASSERT_FALSE(alone);
    EXPECT_EQ(alone.error().kind, CompileError::Kind::Source) << alone.error().display(Lang::Fr);
    f.at("Light.ufo").features = "feature liga { sub I by nosuchglyph; } liga;";
    for (int run = 0; run < 10; ++run) {
      auto font = compile(two_masters(), f);
      ASSERT_FALSE(font);
      EXPECT_EQ(font.error().display(Lang::Fr), alone.error().display(Lang::Fr));
    }
  }
  // Three hundred glyphs with a top anchor, two neighbours out of range in
  // Bold (so that another thread may well reach the later one first): the
  // earlier in glyph order is named, run after run.
  auto f = fonts();
  for (auto& [file, font] : f) {
    auto& glyphs = font.layers.front().glyphs;
    for (int k = 0; k < 300; ++k) {
      ufo::Glif g;
      g.name = fmt::format("g{:03}", k);
      g.width = 500;
      g.contours.push_back(box(0, 0, 400, 700));
      const bool out = file == "Bold.ufo" && (k == 118 || k == 119);
      g.anchors.push_back({"top", out ? 40000.0 : 200.0 + k, 700, std::nullopt, std::nullopt});
      glyphs.emplace(g.name, g);
    }
  }
  for (int run = 0; run < 10; ++run) {
    auto font = compile(two_masters(), f);
    ASSERT_FALSE(font);
    EXPECT_NE(font.error().message.find("g118"), std::string::npos) << font.error().display(Lang::Fr);
  }
  // Two of them made not to interpolate as well: the first of those in glyph
  // order is named, before any anchor.
  for (int k : {46, 47}) f.at("Bold.ufo").layers[0].glyphs.at(fmt::format("g{:03}", k)).contours.push_back(box(0, 0, 10, 10));
  for (int run = 0; run < 10; ++run) {
    auto font = compile(two_masters(), f);
    ASSERT_FALSE(font);
    EXPECT_EQ(font.error().message.rfind("le glyphe g046 n'est pas compatible", 0), 0u) << font.error().display(Lang::Fr);
  }
}

// A layer source that lacks a glyph leaves that glyph to the other masters.
namespace {

// A source in the middle of the axis from a layer of the light master.
void add_support_layer(ufo::Designspace& d, std::map<std::string, ufo::UfoFont>& f) {
  ufo::UfoLayer mid;
  mid.name = "support";
  ufo::Glif i = f.at("Light.ufo").layers[0].glyphs.at("I");
  i.contours[0].points[1].x += 30;
  mid.glyphs.emplace("I", i);
  f.at("Light.ufo").layers.push_back(mid);
  ufo::DsSource s;
  s.filename = "Light.ufo";
  s.layer = "support";
  s.location = at(500);
  d.sources.push_back(s);
}

}  // namespace

TEST(VariableFont, SparseLayerSources) {
  ufo::Designspace d = two_masters();
  auto f = fonts();
  add_support_layer(d, f);
  auto font = compile(d, f);
  ASSERT_TRUE(font) << font.error().display(Lang::Fr);
  EXPECT_TRUE(tables_of(font->bytes).count("gvar"));
}

// An input given up to the compile frees its outlines once read: the font is
// byte for byte the one of an input kept, also where two sources read one
// layer (which is then read twice and kept whole), and for a static master.
TEST(VariableFont, ASpentInputGivesTheFontOfAKeptOne) {
  struct Case {
    const char* what;
    std::function<void(ufo::Designspace&, std::map<std::string, ufo::UfoFont>&)> change;
  };
  const Case cases[] = {
      {"two fonts", [](ufo::Designspace&, std::map<std::string, ufo::UfoFont>&) {}},
      {"a sparse layer", add_support_layer},
      {"two sources of one layer",
       [](ufo::Designspace& d, std::map<std::string, ufo::UfoFont>&) {
         ufo::DsSource s;
         s.filename = "Light.ufo";
         s.location = at(500);
         d.sources.push_back(s);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ufo::Designspace d = two_masters();
    auto f = fonts();
    c.change(d, f);
    auto kept = open_compiler_input(d, f, {}, Lang::Fr);
    auto spent = open_compiler_input(d, f, {}, Lang::Fr);
    ASSERT_TRUE(kept && spent);
    auto from_kept = compile_font(*kept, {});
    ASSERT_TRUE(from_kept) << from_kept.error().display(Lang::Fr);
    auto from_spent = compile_font(std::move(*spent), {});
    ASSERT_TRUE(from_spent) << from_spent.error().display(Lang::Fr);
    EXPECT_EQ(from_spent->bytes, from_kept->bytes);
    EXPECT_EQ(from_spent->glyph_order, from_kept->glyph_order);
  }
  auto kept = open_compiler_input(master(60, "Light"), {});
  auto spent = open_compiler_input(master(60, "Light"), {});
  ASSERT_TRUE(kept && spent);
  auto from_kept = compile_font(*kept, {});
  auto from_spent = compile_font(std::move(*spent), {});
  ASSERT_TRUE(from_kept && from_spent);
  EXPECT_EQ(from_spent->bytes, from_kept->bytes);
}

namespace {

// x advances and x offsets of the text shaped at a location (axis tag, user
// value), with the features given on top of the defaults.
std::vector<std::pair<int, int>> shaped_at(const std::vector<uint8_t>& bytes, const std::vector<hb_variation_t>& where,
                                           const char* text, const char* features = "") {
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* font = hb_font_create(face);
  hb_font_set_variations(font, where.data(), static_cast<unsigned>(where.size()));
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf8(buffer, text, -1, 0, -1);
  hb_buffer_guess_segment_properties(buffer);
  std::vector<hb_feature_t> on;
  for (const char* tag : {features}) {
    hb_feature_t f;
    if (*tag && hb_feature_from_string(tag, -1, &f)) on.push_back(f);
  }
  hb_shape(font, buffer, on.data(), static_cast<unsigned>(on.size()));
  unsigned n = 0;
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &n);
  std::vector<std::pair<int, int>> out;
  for (unsigned i = 0; i < n; ++i) out.emplace_back(pos[i].x_advance, pos[i].x_offset);
  hb_buffer_destroy(buffer);
  hb_font_destroy(font);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  return out;
}

std::vector<std::pair<int, int>> shaped(const std::vector<uint8_t>& bytes, float weight, const char* text,
                                        const char* features = "") {
  return shaped_at(bytes, {{HB_TAG('w', 'g', 'h', 't'), weight}}, text, features);
}

}  // namespace

// Kerning, anchors and variable scalars of the feature code vary with the
// location: GDEF carries their deltas, value records and anchors point to them.
TEST(VariableFont, KerningAnchorsAndFeatureScalarsVary) {
  std::map<std::string, ufo::UfoFont> f = fonts();
  for (auto& [file, font] : f) {
    const bool bold = file == "Bold.ufo";
    ufo::Glif v;
    v.name = "V";
    v.width = 500;
    v.unicodes = {0x56};
    v.contours.push_back(box(0, 0, 500, 700));
    ufo::Glif acute;
    acute.name = "acutecomb";
    acute.unicodes = {0x301};
    acute.contours.push_back(box(0, 750, 80, 800));
    acute.anchors.push_back({"_top", 40, 700, std::nullopt, std::nullopt});
    auto& glyphs = font.layers.front().glyphs;
    glyphs.at("I").anchors.push_back({"top", bold ? 150.0 : 80.0, 700, std::nullopt, std::nullopt});
    glyphs.emplace("V", v);
    glyphs.emplace("acutecomb", acute);
    if (bold) {
      // Written through a group in one source only: read there through it.
      font.groups["public.kern1.I"] = {"I"};
      font.kerning["public.kern1.I"]["V"] = -60;
      // A pair the other source does not write: 0 there.
      font.kerning["V"]["I"] = -30;
    } else {
      font.kerning["I"]["V"] = -20;
    }
    font.features = "feature cpsp { pos V (wght=100:5 wght=900:25); } cpsp;";
  }
  auto font = compile(two_masters(), f);
  ASSERT_TRUE(font) << font.error().display(Lang::Fr);
  const auto tables = tables_of(font->bytes);
  ASSERT_TRUE(tables.count("GDEF"));
  EXPECT_EQ(be32(font->bytes, tables.at("GDEF").first), 0x00010003u);  // with an item variation store

  // Light: I is 160 wide, Bold 300; halfway (500) the kerning is -40.
  EXPECT_EQ(shaped(font->bytes, 100, "IV")[0].first, 160 - 20);
  EXPECT_EQ(shaped(font->bytes, 900, "IV")[0].first, 300 - 60);
  EXPECT_EQ(shaped(font->bytes, 500, "IV")[0].first, 230 - 40);
  EXPECT_EQ(shaped(font->bytes, 100, "VI")[0].first, 500);
  EXPECT_EQ(shaped(font->bytes, 900, "VI")[0].first, 500 - 30);
  EXPECT_EQ(shaped(font->bytes, 500, "VI")[0].first, 500 - 15);
  // The mark sits on I's top anchor, which moves from 80 to 150 (its offset
  // counts from the end of I's advance).
  EXPECT_EQ(shaped(font->bytes, 100, "I\u0301")[1].second, 80 - 160 - 40);
  EXPECT_EQ(shaped(font->bytes, 900, "I\u0301")[1].second, 150 - 300 - 40);
  EXPECT_EQ(shaped(font->bytes, 500, "I\u0301")[1].second, 115 - 230 - 40);
  // The feature code's own scalar.
  EXPECT_EQ(shaped(font->bytes, 900, "V", "cpsp")[0].first, 525);
  EXPECT_EQ(shaped(font->bytes, 500, "V", "cpsp")[0].first, 515);
}

TEST(VariableFont, FeatureScalarsOutsideTheSpaceAreRefused) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"pos I (wdth=100:5 wght=900:25);", "l'axe wdth n'existe pas"},
      {"pos I (wght=400:5 wght=900:25);", "aucune valeur à l'emplacement par défaut"},
      {"pos I (wght=100:5 wght=1200:25);", "hors de l'axe"},
      {"pos I (wght=100:5 wght=100:25);", "deux valeurs au même emplacement"},
  };
  for (const auto& [rule, message] : cases) {
    std::map<std::string, ufo::UfoFont> f = fonts();
    for (auto& [file, font] : f) font.features = std::string("feature cpsp { ") + rule + " } cpsp;";
    auto font = compile(two_masters(), f);
    ASSERT_FALSE(font) << rule;
    EXPECT_NE(font.error().display(Lang::Fr).find(message), std::string::npos) << rule << ": " << font.error().display(Lang::Fr);
  }
}

// A STAT the feature code defines replaces the one made from the axes, which
// names the axes only.
TEST(VariableFont, StatOfTheFeatureCodeWins) {
  auto plain = compile(two_masters());
  ASSERT_TRUE(plain) << plain.error().display(Lang::Fr);
  const auto [stat0, size0] = tables_of(plain->bytes).at("STAT");
  EXPECT_EQ(be16(plain->bytes, stat0 + 12), 0);  // no axis values
  std::map<std::string, ufo::UfoFont> f = fonts();
  for (auto& [file, font] : f)
    font.features = R"(table STAT {
    ElidedFallbackName { name "Regular"; };
    DesignAxis wght 0 { name "Weight"; };
    AxisValue { location wght 100; name "Thin"; };
    AxisValue { location wght 400; name "Regular"; flag ElidableAxisValueName; };
    AxisValue { location wght 900; name "Black"; };
} STAT;)";
  auto font = compile(two_masters(), f);
  ASSERT_TRUE(font) << font.error().display(Lang::Fr);
  const auto [stat, size] = tables_of(font->bytes).at("STAT");
  EXPECT_EQ(be16(font->bytes, stat + 12), 3);
}

namespace {

// A raised cancel flag stops the build, static or variable, with the
// cancelled result and no bytes; a flag left down changes nothing.
TEST(CompileCancel, ARaisedFlagGivesTheCancelledResult) {
  for (bool variable : {false, true}) {
    for (bool raised : {false, true}) {
      std::atomic<bool> cancel{raised};
      CompileOptions options;
      options.cancel = &cancel;
      auto input = variable ? open_compiler_input(two_masters(), fonts(), {}, Lang::Fr)
                            : open_compiler_input(master(60, "Light"), {});
      ASSERT_TRUE(input) << input.error().display(Lang::Fr);
      auto built = compile_font(*input, options);
      if (raised) {
        ASSERT_FALSE(built) << "variable " << variable;
        EXPECT_EQ(built.error().kind, CompileError::Kind::Cancelled);
        EXPECT_EQ(built.error().display(Lang::Fr), "compilation annulée");
      } else {
        EXPECT_TRUE(built) << built.error().display(Lang::Fr);
      }
    }
  }
}

}  // namespace

// Rules of several conditions, of two condition sets and of sets overlapping
// one another (sixteen boxes, past the combinations one record per
// overlap could list): at every place of a grid, every rule one of whose
// sets holds there substitutes its glyph. The fixture's alternates are twice
// as wide as their glyphs; the weight's conditions are design values under
// an axis map.
TEST(VariableFont, EveryRuleThatHoldsApplies) {
  const std::string ds = std::string(QUILLORA_TEST_DATA) + "/RulesVariable/Rules.designspace";
  auto doc = ufo::read_designspace(ds, Lang::Fr);
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->rules.size(), 10u);
  auto input = open_compiler_input(ds, Lang::Fr);
  ASSERT_TRUE(input) << input.error().display(Lang::Fr);
  auto font = compile_font(*input, {});
  ASSERT_TRUE(font) << font.error().display(Lang::Fr);
  // The weight's design value through the map (100 → 20, 400 → 45, 900 → 90).
  auto design_weight = [](double user) { return user <= 400 ? 20 + (user - 100) * 25 / 300 : 45 + (user - 400) * 45 / 500; };
  size_t wrong = 0;
  for (double weight : {100.0, 180.0, 250.0, 300.0, 400.0, 500.0, 550.0, 700.0, 800.0, 900.0})
    for (double width : {75.0, 87.5, 90.0, 95.0, 100.0, 105.0, 110.0, 112.5, 115.0, 120.0, 125.0}) {
      std::vector<int> expected;
      for (const auto& rule : doc->rules) {
        bool holds = false;
        for (const auto& set : rule.conditionsets) {
          bool all = true;
          for (const auto& c : set.conditions) {
            const double v = c.name == "Weight" ? design_weight(weight) : width;
            all = all && (!c.minimum || *c.minimum <= v + 1e-9) && (!c.maximum || v <= *c.maximum + 1e-9);
          }
          holds = holds || all;
        }
        expected.push_back(holds ? 600 : 300);
      }
      std::vector<int> got;
      for (const auto& [advance, offset] :
           shaped_at(font->bytes, {{HB_TAG('w', 'g', 'h', 't'), float(weight)}, {HB_TAG('w', 'd', 't', 'h'), float(width)}},
                     "abcdefghij"))
        got.push_back(advance);
      if (got != expected && ++wrong <= 5) {
        std::string text;
        for (int a : got) text += ' ' + std::to_string(a);
        ADD_FAILURE() << "wght=" << weight << " wdth=" << width << ":" << text;
      }
    }
  EXPECT_EQ(wrong, 0u);
}

namespace {

// A name record: platform, encoding, language, name ID and its bytes.
using NameRow = std::tuple<uint16_t, uint16_t, uint16_t, uint16_t, std::string>;

std::vector<NameRow> name_records(const std::vector<uint8_t>& b) {
  const uint32_t name = tables_of(b).at("name").first;
  const uint16_t count = be16(b, name + 2), strings = be16(b, name + 4);
  std::vector<NameRow> out;
  for (uint16_t i = 0; i < count; ++i) {
    const size_t r = name + 6 + 12 * size_t(i);
    const size_t at = name + strings + be16(b, r + 10);
    out.emplace_back(be16(b, r), be16(b, r + 2), be16(b, r + 4), be16(b, r + 6),
                     std::string(b.begin() + long(at), b.begin() + long(at + be16(b, r + 8))));
  }
  return out;
}

// UTF-16BE of an ASCII text.
std::string utf16be(std::string_view ascii) {
  std::string out;
  for (char c : ascii) out += std::string{'\0', c};
  return out;
}

}  // namespace

// fvar names an axis by its label names in every language, Windows' and the
// Macintosh's records each in its own encoding, else by the registered name
// of an axis named "weight"; STAT names it by the same record where its own
// name or English label name agrees with fvar's, else by a record of its
// own. A language the Macintosh has no encoding for is a Unicode record whose
// language the ltag table names.
TEST(VariableFont, AxisNamesInEveryLanguageOfTheirLabels) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> labels;
    std::vector<std::tuple<uint16_t, uint16_t, uint16_t, std::string>> fvar_records;  // platform, encoding, language, bytes
    const char* stat_english;  // the Windows English name of STAT's record, nullptr for fvar's record
  } cases[] = {
      {"no labels", {}, {{3, 1, 0x409, utf16be("Weight")}, {1, 0, 0, "Weight"}}, "weight"},
      {"labels with English",
       {{"fr", "Graisse"}, {"en", "Heaviness"}, {"de", "St\xC3\xA4rke"}, {"ru", "\xD0\x92\xD0\xB5\xD1\x81"}},
       {{3, 1, 0x409, utf16be("Heaviness")}, {3, 1, 0x40C, utf16be("Graisse")}, {3, 1, 0x407, std::string("\0S\0t\0\xE4\0r\0k\0e", 12)},
        {3, 1, 0x419, std::string("\x04\x12\x04\x35\x04\x41", 6)}, {1, 0, 0, "Heaviness"}, {1, 0, 1, "Graisse"},
        {1, 0, 2, "St\x8A" "rke"}, {1, 7, 32, "\x82\xE5\xF1"}},
       nullptr},
      {"labels without English", {{"fr", "Graisse"}}, {{3, 1, 0x409, utf16be("Weight")}, {3, 1, 0x40C, utf16be("Graisse")}}, "weight"},
      {"a language of no Macintosh encoding", {{"en", "Weight"}, {"he", "\xD7\x9E"}},
       {{3, 1, 0x40D, std::string("\x05\xDE", 2)}, {0, 4, 0, std::string("\x05\xDE", 2)}}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto d = two_masters();
    d.axes[0].label_names = c.labels;
    auto font = compile(d);
    ASSERT_TRUE(font) << font.error().display(Lang::Fr);
    const auto& b = font->bytes;
    const auto tables = tables_of(b);
    const uint32_t fvar = tables.at("fvar").first, stat = tables.at("STAT").first;
    const uint16_t fvar_id = be16(b, fvar + be16(b, fvar + 4) + 18);
    const uint16_t stat_id = be16(b, stat + be32(b, stat + 8) + 4);
    const auto records = name_records(b);
    for (const auto& [platform, encoding, language, bytes] : c.fvar_records)
      EXPECT_NE(std::find(records.begin(), records.end(), NameRow{platform, encoding, language, fvar_id, bytes}), records.end())
          << platform << " " << encoding << " " << language;
    if (!c.stat_english) {
      EXPECT_EQ(stat_id, fvar_id);
    } else {
      EXPECT_NE(stat_id, fvar_id);
      EXPECT_NE(std::find(records.begin(), records.end(), NameRow{3, 1, 0x409, stat_id, utf16be(c.stat_english)}), records.end());
    }
    // The ltag table exactly when a Unicode record needs it: one tag, "he".
    const bool unicode = std::any_of(records.begin(), records.end(), [](const NameRow& r) { return std::get<0>(r) == 0; });
    ASSERT_EQ(tables.count("ltag") == 1, unicode);
    if (unicode) {
      const uint32_t ltag = tables.at("ltag").first;
      EXPECT_EQ(be32(b, ltag + 8), 1u);
      EXPECT_EQ(std::string(b.begin() + long(ltag + be16(b, ltag + 12)), b.begin() + long(ltag + be16(b, ltag + 12) + be16(b, ltag + 14))), "he");
    }
  }
}

// Each instance's style and PostScript names have records of their own on
// both platforms; two instances of one style share theirs.
TEST(VariableFont, InstanceNamesOnBothPlatforms) {
  auto d = two_masters();
  ufo::DsInstance again = d.instances[0];
  again.postscriptfontname.reset();
  again.location = at(500);
  d.instances.push_back(again);
  auto font = compile(d);
  ASSERT_TRUE(font) << font.error().display(Lang::Fr);
  const auto& b = font->bytes;
  const uint32_t fvar = tables_of(b).at("fvar").first;
  const uint32_t first = fvar + be16(b, fvar + 4) + 20 * be16(b, fvar + 8), size = be16(b, fvar + 14);
  const uint16_t style = be16(b, first), ps = be16(b, first + 4 + 4), style2 = be16(b, first + size);
  EXPECT_EQ(style2, style);
  EXPECT_GE(style, 256);
  const auto records = name_records(b);
  for (const auto& r : {NameRow{1, 0, 0, style, "Regular"}, NameRow{3, 1, 0x409, style, utf16be("Regular")},
                        NameRow{1, 0, 0, ps, "Essai-Regular"}, NameRow{3, 1, 0x409, ps, utf16be("Essai-Regular")}})
    EXPECT_NE(std::find(records.begin(), records.end(), r), records.end()) << std::get<3>(r) << " " << std::get<4>(r);
}

// A scalar met again resolves to the row it had, without a row of its own;
// scalars that differ in one value or one location keep rows of their own;
// a refused scalar is refused each time.
TEST(LayoutValueStore, AScalarMetAgainGetsItsRowAgain) {
  using Scalar = fea::VariableScalar;
  auto scalar = [](std::vector<std::pair<double, int>> masters) {
    Scalar s;
    for (auto [wght, value] : masters) s.masters.push_back({{{"wght", wght}}, value});
    return s;
  };
  const std::vector<Scalar> distinct = {
      scalar({{200, 10}, {1000, 50}}), scalar({{200, 10}, {1000, 60}}), scalar({{200, 10}, {600, 50}}),
      scalar({{200, 12}, {1000, 50}}), scalar({{200, 10}, {600, 30}, {1000, 50}})};
  const std::vector<var::AxisSpace> axes = {{"Weight", "wght", false, 200, 200, 1000, 200, 200, 1000, {}}};
  var::LayoutValueStore once(axes, Lang::En), twice(axes, Lang::En);
  std::vector<layout::VariableValue> first;
  for (const auto& s : distinct) {
    auto v = once.resolve(s);
    ASSERT_TRUE(v) << v.error();
    first.push_back(*v);
  }
  for (int round = 0; round < 2; ++round)
    for (size_t i = 0; i < distinct.size(); ++i) {
      auto v = twice.resolve(distinct[i]);
      ASSERT_TRUE(v) << v.error();
      EXPECT_EQ(v->default_value, first[i].default_value) << i;
      EXPECT_EQ(v->row, first[i].row) << i;
    }
  for (size_t i = 0; i < first.size(); ++i)
    for (size_t j = i + 1; j < first.size(); ++j) EXPECT_NE(first[i].row, first[j].row) << i << " " << j;
  EXPECT_EQ(twice.store(), once.store());
  auto flat = twice.resolve(scalar({{200, 7}, {1000, 7}}));
  ASSERT_TRUE(flat);
  EXPECT_EQ(flat->row, layout::no_variation);
  const Scalar no_default = scalar({{400, 1}, {1000, 5}});
  for (int round = 0; round < 2; ++round) {
    auto refused = twice.resolve(no_default);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("no value at the axes' default location"), std::string::npos) << refused.error();
  }
}
