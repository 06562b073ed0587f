// Quadratic sources built as TrueType: every curve written as the quadratic it
// was drawn as, implied on-curve points left implied, loops of off-curve points
// kept; in the static and the variable build, unedited, edited and
// interpolated, and in the OTF build for the loops.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "build_fixtures.h"
#include "core/binary/compiled_glyph.h"
#include "core/fontbuild/font_build.h"
#include "core/fontbuild/otf_build.h"
#include "core/formats/glyphs/glyphs_to_ufo.h"
#include "core/formats/load_font_file.h"
#include "core/model/glyph_set.h"
#include "core/model/outline.h"
#include "core/project/project_file.h"
#include "glyf_points.h"
#include "test_support.h"
#include "ufo/ufo.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using test::GlyfContours;
using test::GlyfPoint;

const fs::path kQuadraticOutlines = fs::path(QUILLORA_TEST_DATA) / "quadratic_outlines";
const char* const kQuadraticGlyphs[] = {"o", "period", "D", "ring"};

Font quadratic_font(const fs::path& path) {
  auto font = load_font_file(path, Lang::En);
  if (!font) throw std::runtime_error(font.error());
  return std::move(font).value();
}

// The glyph's contours as glyf holds them once built from the source: the
// source's points and flags, shifted by (dx, dy), each contour turned round
// from its first point (TrueType draws outer contours clockwise).
GlyfContours source_points(const std::string& ufo, const std::string& glyph, int dx = 0, int dy = 0) {
  auto source = ufo::read_ufo(kQuadraticOutlines / ufo, Lang::En);
  if (!source) throw std::runtime_error(source.error());
  GlyfContours out;
  for (const auto& c : ufo::find_glyph(source->layers.front(), glyph)->contours) {
    std::vector<GlyfPoint> points;
    for (const auto& p : c.points)
      points.push_back({int(p.x) + dx, int(p.y) + dy, p.type != ufo::PointType::OffCurve});
    std::reverse(points.begin() + 1, points.end());
    out.push_back(std::move(points));
  }
  return out;
}

uint32_t built_glyph_id(const BuiltFont& built, const std::string& name) {
  const auto& order = built.names.glyph_order;
  return uint32_t(std::find(order.begin(), order.end(), name) - order.begin());
}

GlyfContours glyf_of(const BuiltFont& built, const std::string& name) {
  auto contours = test::glyf_contours(built.bytes, built_glyph_id(built, name));
  if (!contours) throw std::runtime_error("glyf unreadable for " + name);
  return *contours;
}

// The contour's points but its on-curve points midway between two off-curve
// points (which an outline may write out or leave implied).
std::vector<GlyfPoint> without_midpoints(const std::vector<GlyfPoint>& c) {
  std::vector<GlyfPoint> out;
  for (size_t i = 0; i < c.size(); ++i) {
    const GlyfPoint& prev = c[(i + c.size() - 1) % c.size()];
    const GlyfPoint& next = c[(i + 1) % c.size()];
    if (!(c[i].on && !prev.on && !next.on && prev.x + next.x == 2 * c[i].x && prev.y + next.y == 2 * c[i].y))
      out.push_back(c[i]);
  }
  return out;
}

// Whether a built glyph draws the outline of `source`: contour by contour the
// same points in the same cyclic order, turned the same way, but for
// on-curve points left implied or written out.
bool same_quadratic_outline(const GlyfContours& built, const GlyfContours& source) {
  if (built.size() != source.size()) return false;
  for (size_t c = 0; c < built.size(); ++c) {
    std::vector<GlyfPoint> kept = without_midpoints(built[c]);
    const std::vector<GlyfPoint> needed = without_midpoints(source[c]);
    if (kept.size() != needed.size()) return false;
    bool found = false;
    for (size_t shift = 0; shift < kept.size() && !found; ++shift) {
      std::rotate(kept.begin(), kept.begin() + 1, kept.end());
      found = kept == needed;
    }
    if (!found) return false;
  }
  return true;
}

const Master& master_called(const Font& font, std::string_view name) {
  return *std::find_if(font.masters.begin(), font.masters.end(), [&](const Master& m) { return m.name == name; });
}

TEST(QuadraticBuild, StaticTtfKeepsEveryPointOfTheSource) {
  // Each master read alone, and the family's masters built one at a time;
  // the Light package also through a saved project.
  TempDir dir;
  Font light = quadratic_font(kQuadraticOutlines / "QuadOutlines-Light.ufo");
  ASSERT_TRUE(save_project(light, dir.path() / "light.quillora", Lang::En));
  auto reopened = open_project(dir.path() / "light.quillora", Lang::En);
  ASSERT_TRUE(reopened) << reopened.error();
  const Font family = quadratic_font(kQuadraticOutlines / "QuadOutlines.designspace");
  struct Case {
    const char* name;
    BuildResult built;
    const char* source;
  };
  Case cases[] = {
      {"light package", compile_ttf(light), "QuadOutlines-Light.ufo"},
      {"light project", compile_ttf(*reopened), "QuadOutlines-Light.ufo"},
      {"bold package", compile_ttf(quadratic_font(kQuadraticOutlines / "QuadOutlines-Bold.ufo")), "QuadOutlines-Bold.ufo"},
      {"bold master", compile_master_ttf(family, master_called(family, "Bold").id), "QuadOutlines-Bold.ufo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.built) << c.built.error().message;
    for (const char* glyph : kQuadraticGlyphs) EXPECT_EQ(glyf_of(*c.built, glyph), source_points(c.source, glyph)) << glyph;
  }
}

TEST(QuadraticBuild, VariableTtfKeepsThePointsOfEveryMaster) {
  const Font family = quadratic_font(kQuadraticOutlines / "QuadOutlines.designspace");
  auto variable = compile_ttf(family);
  ASSERT_TRUE(variable) << variable.error().message;
  auto bold = compile_master_ttf(family, master_called(family, "Bold").id);
  ASSERT_TRUE(bold) << bold.error().message;
  for (const char* glyph : kQuadraticGlyphs) {
    SCOPED_TRACE(glyph);
    EXPECT_EQ(glyf_of(*variable, glyph), source_points("QuadOutlines-Light.ufo", glyph));
    // At the Bold master the variable font draws the Bold master's points.
    const Path at_bold = compiled_glyph_path(variable->bytes, built_glyph_id(*variable, glyph), {{"wght", 700}});
    EXPECT_EQ(at_bold, compiled_glyph_path(bold->bytes, built_glyph_id(*bold, glyph), {}));
  }
}

TEST(QuadraticBuild, EditedAndInterpolatedGlyphsStayQuadratic) {
  // Moved in the program, the glyphs no longer match their files: their
  // quadratics are recovered from the model's cubics.
  Font moved = quadratic_font(kQuadraticOutlines / "QuadOutlines-Light.ufo");
  for (const char* name : {"o", "period", "ring"}) {
    for (auto& [key, layer] : edit_glyph(moved, *glyph_index(moved, name)).layers)
      for (auto& c : layer.contours)
        for (auto& n : c.nodes) n.x += 7, n.y += 3;
  }
  auto built = compile_ttf(moved);
  ASSERT_TRUE(built) << built.error().message;
  for (const char* name : {"o", "period", "ring"})
    EXPECT_TRUE(same_quadratic_outline(glyf_of(*built, name), source_points("QuadOutlines-Light.ufo", name, 7, 3)))
        << name;

  // An instance midway between the masters draws their points midway, rounded.
  const Font family = quadratic_font(kQuadraticOutlines / "QuadOutlines.designspace");
  auto instance = compile_instance_ttf(family, {{"wght", 500}}, "Regular");
  ASSERT_TRUE(instance) << instance.error().message;
  for (const char* glyph : kQuadraticGlyphs) {
    GlyfContours midway = source_points("QuadOutlines-Light.ufo", glyph);
    const GlyfContours bold = source_points("QuadOutlines-Bold.ufo", glyph);
    for (size_t c = 0; c < midway.size(); ++c)
      for (size_t k = 0; k < midway[c].size(); ++k) {
        midway[c][k].x = int(std::round((midway[c][k].x + bold[c][k].x) / 2.0));
        midway[c][k].y = int(std::round((midway[c][k].y + bold[c][k].y) / 2.0));
      }
    EXPECT_TRUE(same_quadratic_outline(glyf_of(*instance, glyph), midway)) << glyph;
  }

  // One handle of the Bold "o" moved off its quadratic: that curve becomes
  // cubic in both masters, which still interpolate, and the variable font
  // still draws each master.
  Font bent = family;
  Glyph& o = edit_glyph(bent, *glyph_index(bent, "o"));
  Layer& bold_o = o.layers.at(master_called(bent, "Bold").id);
  auto handle = std::find_if(bold_o.contours[0].nodes.begin(), bold_o.contours[0].nodes.end(),
                             [](const Node& n) { return n.kind == NodeKind::Off; });
  handle->x += 9;
  auto variable = compile_ttf(bent);
  ASSERT_TRUE(variable) << variable.error().message;
  auto bold = compile_master_ttf(bent, master_called(bent, "Bold").id);
  ASSERT_TRUE(bold) << bold.error().message;
  const double bold_area = path_area(compiled_glyph_path(bold->bytes, built_glyph_id(*bold, "o"), {}));
  EXPECT_NEAR(path_area(compiled_glyph_path(variable->bytes, built_glyph_id(*variable, "o"), {{"wght", 700}})), bold_area,
              std::abs(bold_area) * 1e-3);
  EXPECT_NEAR(std::abs(bold_area), std::abs(path_area(contours_path(bold_o))), std::abs(bold_area) * 1e-3);
}

TEST(QuadraticBuild, LoopsOfOffCurvePointsAreDrawnEverywhere) {
  // Read from a file, and as a project saved before such loops were raised
  // holds them: the nodes as written.
  Font read = quadratic_font(kQuadraticOutlines / "QuadOutlines-Light.ufo");
  Font held = read;
  {
    auto source = ufo::read_ufo(kQuadraticOutlines / "QuadOutlines-Light.ufo", Lang::En);
    ASSERT_TRUE(source) << source.error();
    Layer& layer = edit_glyph(held, *glyph_index(held, "period")).layers.begin()->second;
    layer.contours.assign(1, Contour{.closed = true});
    for (const auto& p : ufo::find_glyph(source->layers.front(), "period")->contours.front().points)
      layer.contours.front().nodes.push_back({.x = p.x, .y = p.y, .kind = NodeKind::Off});
  }
  const Layer& drawn = read.glyphs[*glyph_index(read, "period")]->layers.begin()->second;
  const double area = path_area(contours_path(drawn));
  EXPECT_GT(std::abs(area), 12000);  // the editor draws the circle
  for (const Font* font : {&read, &held}) {
    SCOPED_TRACE(font == &read ? "read" : "held");
    auto ttf = compile_ttf(*font);
    ASSERT_TRUE(ttf) << ttf.error().message;
    EXPECT_EQ(glyf_of(*ttf, "period"), source_points("QuadOutlines-Light.ufo", "period"));
    auto otf = compile_otf(*font);
    ASSERT_TRUE(otf) << otf.error().message;
    for (const char* name : {"period", "ring"}) {
      const double ttf_area = path_area(compiled_glyph_path(ttf->bytes, built_glyph_id(*ttf, name), {}));
      EXPECT_NEAR(std::abs(path_area(compiled_glyph_path(otf->bytes, built_glyph_id(*otf, name), {}))), std::abs(ttf_area),
                  std::abs(ttf_area) * 5e-3)
          << name;
    }
  }
}

// A Glyphs source's quadratic glyph with bracket layers: the alternate the
// variable build makes of them keeps its points as the glyph does, the
// on-curve point between two handles left implied, in both masters.
TEST(QuadraticBuild, BracketAlternatesKeepTheirPoints) {
  const Font font = quadratic_font(fs::path(QUILLORA_TEST_DATA) / "glyphs" / "QuadraticBrackets.glyphs");
  auto variable = compile_ttf(font);
  ASSERT_TRUE(variable) << variable.error().message;
  // The source's loop, from its first on-curve point, in glyf's order.
  auto loop = [](int dx, int w) {
    return GlyfContours{{{250 + dx, 0, true}, {100 + dx, 0, false}, {50 + dx, 150, false}, {50 + dx, 350, true},
                         {50 + dx, 700, false}, {250 + dx, 700, true}, {450 + dx + w, 700, false},
                         {450 + dx + w, 380, true}, {450 + dx + w, 0, false}}};
  };
  EXPECT_EQ(glyf_of(*variable, "o"), loop(0, 0));
  EXPECT_EQ(glyf_of(*variable, "o.BRACKET.500"), loop(20, 200));
  // At the Bold master, the Bold bracket layer's outline.
  const GlyphsBrackets brackets = glyphs_bracket_glyphs(font);
  ASSERT_EQ(brackets.glyphs.size(), 1u);
  const double area = path_area(contours_path(brackets.glyphs[0].layers[1].first));
  EXPECT_NEAR(path_area(compiled_glyph_path(variable->bytes, built_glyph_id(*variable, "o.BRACKET.500"), {{"wght", 900}})),
              -area, std::abs(area) * 1e-3);
}

}  // namespace
}  // namespace quillora
