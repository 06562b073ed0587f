// The effects on the letters of DejaVu Sans against FreeType's rasteriser:
// the filled area of a result equals the raster of the glyph combined, pixel
// by pixel, with the effect's own bars, rings or cells. Also: the same seed
// gives the same JSON, and a contact sheet of every kind renders as SVG.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "dejavu_glyphs.h"
#include "core/effects/effect_kinds.h"
#include "core/effects/generate.h"
#include "core/json/records/glyph_json.h"
#include "core/json/mapping.h"
#include "core/outline/combine.h"
#include "core/outline/path.h"
#include "platform/process.h"

namespace quillora {
namespace {

using geom::testing_outlines::FreeTypeLibrary;

enum class Combine { And, AndNot };

// The coverage of a combined with b, summed: min(a, b) or min(a, 1 − b).
double combined_area(const testing::Coverage& a, const testing::Coverage& b, Combine how) {
  double total = 0;
  for (std::size_t i = 0; i < a.cells.size(); ++i)
    total += std::min(a.cells[i], how == Combine::And ? b.cells[i] : 1.0f - b.cells[i]);
  return total;
}

double filled_area(const testing::Coverage& a) {
  double total = 0;
  for (float c : a.cells) total += c;
  return total;
}

// Every letter from `first` to `last`.
void check_letters(char32_t first, char32_t last) {
  FreeTypeLibrary lib;
  if (!testing::dejavu_letter(lib, 'a')) GTEST_SKIP() << "DejaVu Sans is not installed";
  struct Kind {
    EffectKind kind;
    Combine how;
  } kinds[] = {{EffectKind::Stripes, Combine::And},
               {EffectKind::Stencil, Combine::AndNot},
               {EffectKind::Hatch, Combine::And},
               {EffectKind::Truchet, Combine::And},
               {EffectKind::Voronoi, Combine::And}};
  for (char32_t letter = first; letter <= last; ++letter) {
    const std::vector<Contour> glyph = *testing::dejavu_letter(lib, letter);
    const Path glyph_path = contour_list_path(glyph);
    const Rect box = path_bounds(glyph_path).value_or(Rect{});
    const int x0 = int(std::floor(box.x_min)) - 4, y0 = int(std::floor(box.y_min)) - 4;
    const int w = int(std::ceil(box.x_max)) + 4 - x0, h = int(std::ceil(box.y_max)) + 4 - y0;
    const testing::Coverage ink = testing::coverage_of(lib, glyph_path, x0, y0, w, h);
    testing::Coverage mask = ink, drawn = ink;
    for (const Kind& k : kinds) {
      const EffectParams p = effect_defaults(k.kind);
      const std::optional<EffectFrame> frame = prepared_effect_frame(glyph, p);
      ASSERT_TRUE(frame);
      std::vector<Contour> shapes = k.kind == EffectKind::Truchet   ? truchet_tiles(*frame, p)
                                    : k.kind == EffectKind::Voronoi ? voronoi_cells(*frame, p)
                                                                    : effect_bars(*frame, p);
      // The shapes overlap one another (crossing bars, overlapping ring ends): their own union.
      testing::render_coverage(lib, contour_list_path(effect_boolean(shapes, {}, 0)), mask);
      const double want = combined_area(ink, mask, k.how);
      const std::vector<Contour> result = generate_effect(glyph, p).contours;
      testing::render_coverage(lib, contour_list_path(result), drawn);
      const double got = filled_area(drawn);
      EXPECT_NEAR(got, want, 0.02 * want)
          << effect_kind_name(k.kind) << " on " << char(letter);
    }
  }
}

// Four parts of the alphabet, so that each test stays short on a busy machine.
TEST(EffectsOracle, ResultsMatchTheRasterOfGlyphAndShapesAToG) { check_letters('a', 'g'); }
TEST(EffectsOracle, ResultsMatchTheRasterOfGlyphAndShapesHToN) { check_letters('h', 'n'); }
TEST(EffectsOracle, ResultsMatchTheRasterOfGlyphAndShapesOToT) { check_letters('o', 't'); }
TEST(EffectsOracle, ResultsMatchTheRasterOfGlyphAndShapesUToZ) { check_letters('u', 'z'); }

TEST(EffectsOracle, SameSeedGivesTheSameJson) {
  FreeTypeLibrary lib;
  const auto g = testing::dejavu_letter(lib, 'g');
  if (!g) GTEST_SKIP() << "DejaVu Sans is not installed";
  for (std::size_t k = 0; k < kEffectKindCount; ++k) {
    EffectParams p = effect_defaults(EffectKind(k));
    p.seed = 1234;
    const std::string once = write_json_text(generate_effect(*g, p).contours);
    const std::string twice = write_json_text(generate_effect(*g, p).contours);
    EXPECT_EQ(once, twice) << effect_kind_name(EffectKind(k));
  }
}

TEST(EffectsOracle, ContactSheetOfEveryKindRenders) {
  FreeTypeLibrary lib;
  const auto a = testing::dejavu_letter(lib, 'a');
  if (!a) GTEST_SKIP() << "DejaVu Sans is not installed";
  const auto rsvg = find_program("rsvg-convert");
  if (!rsvg) GTEST_SKIP() << "rsvg-convert is not installed";
  // Six letters a row, 1600 units a cell, y flipped for SVG.
  std::string body;
  for (std::size_t k = 0; k < kEffectKindCount; ++k) {
    const std::vector<Contour> r = generate_effect(*a, effect_defaults(EffectKind(k))).contours;
    const double tx = double(k % 6) * 1600 + 300, ty = double(k / 6) * 1900 + 1600;
    body += "<g transform=\"translate(" + std::to_string(tx) + " " + std::to_string(ty) +
            ") scale(1 -1)\"><path fill-rule=\"nonzero\" d=\"" + geom::path_to_svg(contour_list_path(r)) +
            "\"/></g>\n<text x=\"" + std::to_string(tx) + "\" y=\"" + std::to_string(ty + 250) +
            "\" font-size=\"160\">" + std::string(effect_kind_name(EffectKind(k))) + "</text>\n";
  }
  const std::filesystem::path svg = std::filesystem::current_path() / "effects-contact-sheet.svg";
  {
    std::ofstream out(svg);
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 9600 5800\" width=\"960\" height=\"580\">\n"
        << "<rect width=\"9600\" height=\"5800\" fill=\"white\"/>\n" << body << "</svg>\n";
  }
  const std::filesystem::path png = std::filesystem::current_path() / "effects-contact-sheet.png";
  auto r = run_process({.program = rsvg->string(), .args = {"-o", png.string(), svg.string()},
                        .time_limit = std::chrono::seconds(60)});
  ASSERT_TRUE(r && r->succeeded()) << (r ? r->err : "did not run");
  EXPECT_GT(std::filesystem::file_size(png), 1000u);
}

}  // namespace
}  // namespace quillora
