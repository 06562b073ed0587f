// Glyph outlines of compiled fonts at variation locations, and the painted
// outlines of colour glyphs built from them.
#include <gtest/gtest.h>

#include <string>

#include "core/binary/colr.h"
#include "core/binary/cpal.h"
#include "core/binary/colr_paint.h"
#include "core/binary/compiled_glyph.h"
#include "core/binary/sfnt.h"
#include "binary_fixtures.h"
#include "font_corpus.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"

using namespace quillora;
using namespace quillora::testing;

namespace {

const fs::path kDejaVuSansTtf = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Two axes, wdth and wght, both 0 to 1000 with the default at 0 (the light
// condensed master); no avar. Glyph 11 is "I", glyph 4 "B"; 49 glyphs.
const fs::path kMutatorVf = fs::path(QUILLORA_THIRD_PARTY_DATA) / "mutatorsans" / "MutatorSans-VF.ttf";
constexpr uint32_t kMutatorI = 11, kMutatorB = 4;

// A closed path of straight lines through the points, as the font reader
// draws a contour of on-curve points: back to the start, then closed.
Path polygon(std::vector<Point> points) {
  Path p;
  p.move_to(points[0]);
  for (size_t i = 1; i < points.size(); ++i) p.line_to(points[i]);
  p.line_to(points[0]);
  p.close();
  return p;
}

// "I" of the light condensed master, and of the bold condensed one (wght 1000).
Path light_i() {
  Path p = polygon({{140, 0}, {180, 0}, {180, 700}, {140, 700}});
  append_path(p, polygon({{60, 664}, {260, 664}, {260, 700}, {60, 700}}));
  append_path(p, polygon({{60, 0}, {260, 0}, {260, 36}, {60, 36}}));
  return p;
}
Path bold_i() {
  Path p = polygon({{120, 0}, {440, 0}, {440, 800}, {120, 800}});
  append_path(p, polygon({{30, 520}, {530, 520}, {530, 800}, {30, 800}}));
  append_path(p, polygon({{30, 0}, {530, 0}, {530, 280}, {30, 280}}));
  return p;
}

void expect_path_near(const Path& got, const Path& want, double tolerance) {
  ASSERT_EQ(got.elements.size(), want.elements.size());
  for (size_t i = 0; i < got.elements.size(); ++i) {
    const PathElement &g = got.elements[i], &w = want.elements[i];
    ASSERT_EQ(g.verb, w.verb) << "element " << i;
    for (int k = 0; k < verb_point_count(g.verb); ++k) {
      EXPECT_NEAR(g.pt(k).x, w.pt(k).x, tolerance) << "element " << i << " point " << k;
      EXPECT_NEAR(g.pt(k).y, w.pt(k).y, tolerance) << "element " << i << " point " << k;
    }
  }
}

// The font with an avar table mapping the normalised weight 0.5 to 0.8 (the
// width left as it is).
Bytes with_weight_avar(const Bytes& font) {
  auto f2dot14 = [](Bytes& out, double v) { put_u16(out, static_cast<uint16_t>(static_cast<int16_t>(v * 16384))); };
  Bytes avar;
  put_u16(avar, 1);
  put_u16(avar, 0);
  put_u16(avar, 0);
  put_u16(avar, 2);  // axes, in fvar order: wdth, wght
  put_u16(avar, 3);
  for (double v : {-1.0, -1.0, 0.0, 0.0, 1.0, 1.0}) f2dot14(avar, v);
  put_u16(avar, 4);
  for (double v : {-1.0, -1.0, 0.0, 0.0, 0.5, 0.8, 1.0, 1.0}) f2dot14(avar, v);
  auto tables = read_sfnt_tables(font, Lang::Fr);
  tables->tables.push_back(table("avar", std::move(avar)));
  return write_sfnt(tables->sfnt_version, tables->tables);
}

// Every point of the path, control points included, inside and reaching each
// side of the glyph's glyf box: the outline is the glyph's own, unscaled and
// not moved.
std::optional<Rect> control_box(const Path& p) {
  std::optional<Rect> box;
  for (const PathElement& e : p.elements) {
    for (int k = 0; k < verb_point_count(e.verb); ++k) {
      const Point q = e.pt(k);
      if (!box) box = Rect{q.x, q.y, q.x, q.y};
      box = Rect{std::min(box->x_min, q.x), std::min(box->y_min, q.y), std::max(box->x_max, q.x),
                 std::max(box->y_max, q.y)};
    }
  }
  return box;
}

}  // namespace

TEST(CompiledGlyph, VariableOutlinesFollowTheLocation) {
  ASSERT_TRUE(fs::exists(kMutatorVf)) << kMutatorVf << " is missing: it belongs to the repository";
  const Bytes font = read_bytes(kMutatorVf);
  expect_path_near(compiled_glyph_path(font, kMutatorI, {}), light_i(), 0);
  expect_path_near(compiled_glyph_path(font, kMutatorI, {{"wght", 1000}}), bold_i(), 1e-9);
  expect_path_near(compiled_glyph_path(font, kMutatorI, {{"wght", 5000}}), bold_i(), 1e-9);  // clamped
  Path half = compiled_glyph_path(font, kMutatorI, {{"wght", 500}});
  EXPECT_NEAR(half.elements[1].p1.x, 310, 1e-9);  // halfway between 180 and 440
  EXPECT_NEAR(half.elements[2].p1.y, 750, 1e-9);

  // Settings that name no axis of the font, or whose tag is unusable, change nothing.
  for (const std::vector<AxisSetting>& loc : std::vector<std::vector<AxisSetting>>{
           {{"slnt", 10}}, {{"wgh", 1000}}, {{"wghtt", 1000}}, {{"wg t", 1000}}, {{" wgh", 1000}}, {{"", 1000}},
           {{"wght", std::numeric_limits<float>::quiet_NaN()}}}) {
    EXPECT_EQ(compiled_glyph_path(font, kMutatorI, loc), compiled_glyph_path(font, kMutatorI, {}))
        << "tag '" << loc[0].tag << "'";
  }
  // Of two settings of one axis the last holds; the other axis stays at its default.
  EXPECT_EQ(compiled_glyph_path(font, kMutatorI, {{"wght", 0}, {"wght", 1000}}),
            compiled_glyph_path(font, kMutatorI, {{"wght", 1000}, {"wdth", 0}}));
  EXPECT_NE(compiled_glyph_path(font, kMutatorI, {{"wdth", 1000}}), compiled_glyph_path(font, kMutatorI, {}));

  // avar reshapes the axis: weight 500 now draws what weight 800 drew.
  const Bytes reshaped = with_weight_avar(font);
  expect_path_near(compiled_glyph_path(reshaped, kMutatorI, {{"wght", 500}}),
                   compiled_glyph_path(font, kMutatorI, {{"wght", 800}}), 0.05);
  EXPECT_EQ(compiled_glyph_path(reshaped, kMutatorI, {{"wght", 1000}}), compiled_glyph_path(font, kMutatorI, {{"wght", 1000}}));
}

TEST(CompiledGlyph, KeptFacesDrawWhatFreshFacesDraw) {
  ASSERT_TRUE(fs::exists(kMutatorVf)) << kMutatorVf << " is missing: it belongs to the repository";
  const Bytes font = read_bytes(kMutatorVf);
  const Bytes reshaped = with_weight_avar(font);
  const std::vector<std::vector<AxisSetting>> locations = {{}, {{"wght", 1000}}, {{"wght", 500}}, {}};
  std::vector<Path> fresh;
  for (const auto& loc : locations)
    for (const Bytes* bytes : {&font, &reshaped})
      for (uint32_t id : {kMutatorI, kMutatorB, 9999u}) fresh.push_back(compiled_glyph_path(*bytes, id, loc));
  std::vector<Path> kept;
  {
    const GlyphFaceScope outer;
    const GlyphFaceScope inner;  // scopes nest: the faces stay until the outer one ends
    for (int round = 0; round < 2; ++round) {
      kept.clear();
      for (const auto& loc : locations)
        for (const Bytes* bytes : {&font, &reshaped})
          for (uint32_t id : {kMutatorI, kMutatorB, 9999u}) kept.push_back(compiled_glyph_path(*bytes, id, loc));
      EXPECT_EQ(kept, fresh) << "round " << round;
    }
    EXPECT_TRUE(compiled_glyph_path(Bytes{1, 2, 3}, 1, {}).empty());
  }
  EXPECT_EQ(compiled_glyph_path(font, kMutatorB, {{"wght", 1000}}), fresh[7]);
}

TEST(CompiledGlyph, OutlinesAreTheGlyphsOwnInFontUnits) {
  if (!fs::exists(kDejaVuSansTtf)) GTEST_SKIP() << "DejaVu Sans is not installed";
  const Bytes font = read_bytes(kDejaVuSansTtf);
  const ByteView glyf = *find_sfnt_table(font, make_tag("glyf"));
  const ByteView loca = *find_sfnt_table(font, make_tag("loca"));
  const bool long_loca = load_u16(find_sfnt_table(font, make_tag("head"))->data() + 50) == 1;
  // Simple and composite glyphs, quadratic curves among them: each reaches its glyf box exactly.
  std::vector<uint32_t> ids;
  for (uint32_t id = 1; id < 400; id += 3) ids.push_back(id);
  const std::vector<Path> paths = compiled_glyph_paths(font, ids, {});
  int drawn = 0, curved = 0;
  for (size_t i = 0; i < ids.size(); ++i) {
    const uint32_t id = ids[i];
    const uint32_t at = long_loca ? load_u32(loca.data() + 4 * id) : 2u * load_u16(loca.data() + 2 * id);
    const uint32_t end = long_loca ? load_u32(loca.data() + 4 * id + 4) : 2u * load_u16(loca.data() + 2 * id + 2);
    if (at == end) {
      EXPECT_TRUE(paths[i].empty()) << "glyph " << id;
      continue;
    }
    const uint8_t* g = glyf.data() + at;
    auto i16 = [&](int k) { return static_cast<double>(static_cast<int16_t>(load_u16(g + 2 * k))); };
    const auto box = control_box(paths[i]);
    ASSERT_TRUE(box) << "glyph " << id;
    EXPECT_EQ(*box, (Rect{i16(1), i16(2), i16(3), i16(4)})) << "glyph " << id;
    EXPECT_EQ(paths[i], compiled_glyph_path(font, id, {})) << "glyph " << id;
    if (const int16_t contours = static_cast<int16_t>(load_u16(g)); contours > 0) {
      EXPECT_EQ(std::count_if(paths[i].elements.begin(), paths[i].elements.end(),
                              [](const PathElement& e) { return e.verb == PathVerb::Move; }),
                contours)
          << "glyph " << id;
      EXPECT_EQ(paths[i].elements.back().verb, PathVerb::Close);
    }
    ++drawn;
    curved += std::any_of(paths[i].elements.begin(), paths[i].elements.end(),
                          [](const PathElement& e) { return e.verb == PathVerb::Quad; });
  }
  EXPECT_GT(drawn, 100);
  EXPECT_GT(curved, 50);
}

TEST(CompiledGlyph, UnreadableFontsAndGlyphsGiveEmptyPaths) {
  ASSERT_TRUE(fs::exists(kMutatorVf)) << kMutatorVf << " is missing: it belongs to the repository";
  const Bytes font = read_bytes(kMutatorVf);
  EXPECT_TRUE(compiled_glyph_path(font, 49, {}).empty());  // numGlyphs
  EXPECT_TRUE(compiled_glyph_path(font, 0xFFFFFFFF, {}).empty());
  const Bytes head_only = write_sfnt(kSfntVersionTrueType, {head_table()});
  for (const Bytes& bad : {Bytes{}, Bytes(64, 0xAB), Bytes(font.begin(), font.begin() + 300), head_only}) {
    EXPECT_TRUE(compiled_glyph_path(bad, 1, {{"wght", 500}}).empty()) << bad.size() << " bytes";
    EXPECT_TRUE(compiled_glyph_paths(bad, {1, 2}, {}) == std::vector<Path>(2));
  }
}

namespace {

// MutatorSans with colour tables: its glyph "A" (1) of a base "I" in the
// text colour and a "B" in entry 1 of palette 0; "B" of an "I" in an entry
// past the end of palette 0.
Bytes with_colour_tables(const Bytes& plain) {
  auto font = read_sfnt_tables(plain, Lang::Fr);
  EXPECT_TRUE(font);
  if (!font) return {};
  const std::vector<ColrBaseGlyph> records = {{1, {{kMutatorI, kTextColorEntry}, {kMutatorB, 1}}},
                                              {kMutatorB, {{kMutatorI, 7}}}};
  const std::vector<CpalPalette> palettes = {{{0x4A, 0xDE, 0x80, 255}, {255, 0, 0, 128}}, {{0, 0, 255, 255}}};
  font->tables.push_back({make_tag("COLR"), *write_colr_table(records, Lang::Fr)});
  font->tables.push_back({make_tag("CPAL"), *write_cpal_table(palettes, Lang::Fr)});
  return write_sfnt(font->sfnt_version, font->tables);
}

}  // namespace

TEST(ColorGlyphOutlines, LayersOfABuiltColourFontAtALocation) {
  ASSERT_TRUE(fs::exists(kMutatorVf)) << kMutatorVf << " is missing: it belongs to the repository";
  const Bytes font = with_colour_tables(read_bytes(kMutatorVf));
  constexpr uint16_t kA = 1;

  auto light = color_glyph_outlines(font, kA, {});
  ASSERT_TRUE(light);
  ASSERT_EQ(light->size(), 2u);
  expect_path_near((*light)[0].outline, light_i(), 0);
  EXPECT_FALSE((*light)[0].color);  // the text colour
  EXPECT_EQ((*light)[1].outline, compiled_glyph_path(font, kMutatorB, {}));
  EXPECT_EQ((*light)[1].color, (CpalColor{255, 0, 0, 128}));

  auto bold = color_glyph_outlines(font, kA, {{"wght", 1000}});
  ASSERT_TRUE(bold && bold->size() == 2);
  expect_path_near((*bold)[0].outline, bold_i(), 1e-9);
  EXPECT_EQ((*bold)[1].outline, compiled_glyph_path(font, kMutatorB, {{"wght", 1000}}));
  EXPECT_NE((*bold)[1].outline, (*light)[1].outline);
  EXPECT_EQ((*bold)[1].color, (*light)[1].color);

  // An entry past the end of palette 0 is opaque black.
  auto b = color_glyph_outlines(font, kMutatorB, {});
  ASSERT_TRUE(b && b->size() == 1);
  EXPECT_EQ((*b)[0].color, (CpalColor{0, 0, 0, 255}));
}

TEST(ColorGlyphOutlines, NothingForPlainGlyphsAndBadBytes) {
  ASSERT_TRUE(fs::exists(kMutatorVf)) << kMutatorVf << " is missing: it belongs to the repository";
  const Bytes plain = read_bytes(kMutatorVf);
  const Bytes font = with_colour_tables(plain);
  EXPECT_FALSE(color_glyph_outlines(font, kMutatorI, {}));  // not a colour glyph
  EXPECT_FALSE(color_glyph_outlines(plain, 1, {}));         // no COLR
  // COLR cut to 13 bytes, and bytes that are no font.
  auto tables = read_sfnt_tables(font, Lang::Fr);
  for (SfntTable& t : tables->tables) {
    if (t.tag == make_tag("COLR")) t.data.resize(13);
  }
  EXPECT_FALSE(color_glyph_outlines(write_sfnt(tables->sfnt_version, tables->tables), 1, {}));
  EXPECT_FALSE(color_glyph_outlines(Bytes{}, 1, {}));
  EXPECT_FALSE(color_glyph_outlines(Bytes(font.begin(), font.begin() + 200), 1, {}));
}
