// Glyph rasters for screen rendering: the layout at a pixel size, hinted and
// unhinted placement, right alignment, refusals, and coverage against
// FreeType's own anti-aliased rendering.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <numeric>

#include "core/binary/glyph_raster.h"
#include "core/common/text.h"
#include "font_corpus.h"
#include "core/outline/path.h"

using namespace quillora;
using namespace quillora::testing;

namespace {

const fs::path kRasterDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const fs::path kRasterNoto = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";

double sum(const std::vector<float>& v) { return std::accumulate(v.begin(), v.end(), 0.0); }

struct Fixture {
  Bytes bytes;
  LoadedFont font;
};

std::optional<Fixture> open_font(const fs::path& path) {
  if (!fs::exists(path)) return std::nullopt;
  Bytes bytes = read_bytes(path);
  auto font = load_binary_font(bytes, Lang::Fr);
  if (!font) return std::nullopt;
  return Fixture{std::move(bytes), std::move(*font)};
}

TEST(RasterLayout, ConstantsAtSmallSizes) {
  struct Case {
    double ppem, margin, line_height;
  };
  for (const Case& c : std::vector<Case>{{12, 12, 16}, {10, 10, 13}, {4, 4, 6}, {2, 4, 6}, {200, 96, 125}, {11.5, 12, 15}}) {
    const RasterLayout l = raster_layout(c.ppem, 9.2);
    EXPECT_EQ(l.margin, c.margin) << c.ppem;
    EXPECT_EQ(l.line_height, c.line_height) << c.ppem;
    EXPECT_EQ(l.first_baseline, c.margin + 10) << c.ppem;
  }
}

TEST(GlyphRaster, EmptyImagesRefusalsAndClampedSizes) {
  auto f = open_font(kRasterDejaVu);
  if (!f) GTEST_SKIP() << kRasterDejaVu << " is not installed";
  FT_Library library;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face;
  ASSERT_EQ(FT_New_Memory_Face(library, f->bytes.data(), static_cast<FT_Long>(f->bytes.size()), 0, &face), 0);
  for (auto [asked, m] : std::vector<std::pair<float, uint64_t>>{{2, 4}, {12, 12}, {200, 96}}) {
    auto r = render_glyph_raster(f->bytes, {}, {}, asked, {}, 0, false, Lang::Fr);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->width, m) << asked;
    FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(m * 64), 72, 72);
    const double ascent = face->size->metrics.ascender / 64.0, descent = face->size->metrics.descender / 64.0;
    EXPECT_EQ(r->height, static_cast<uint64_t>(std::ceil(ascent) + 2 * m - std::floor(descent))) << asked;
    EXPECT_EQ(r->coverage.size(), r->width * r->height);
    EXPECT_EQ(sum(r->coverage), 0);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  auto bad = render_glyph_raster(Bytes{1, 2, 3, 4}, {}, {}, 12, {}, 0, true, Lang::Fr);
  ASSERT_FALSE(bad.ok());
  EXPECT_TRUE(bad.error().starts_with("fonte illisible")) << bad.error();

  const std::vector<std::vector<ShapedGlyph>> line = {shape_run(f->font, "Hi", {}, {})};
  for (auto [size, spacing] : std::vector<std::pair<float, float>>{{NAN, 0}, {INFINITY, 0}, {12, NAN}, {12, -INFINITY}}) {
    auto r = render_glyph_raster(f->bytes, line, {}, size, {}, spacing, false, Lang::Fr);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "taille de pixel ou approche non finie");
    EXPECT_EQ(render_glyph_raster(f->bytes, line, {}, size, {}, spacing, false, Lang::En).error(),
              "pixel size or letter spacing not finite");
  }
  // Axis values that are not numbers are ignored; glyph ids the font lacks leave a gap.
  auto with_nan = render_glyph_raster(f->bytes, line, {}, 12, {{"wght", NAN}}, 0, false, Lang::Fr);
  auto plain = render_glyph_raster(f->bytes, line, {}, 12, {}, 0, false, Lang::Fr);
  ASSERT_TRUE(with_nan.ok() && plain.ok());
  EXPECT_EQ(with_nan->coverage, plain->coverage);
  std::vector<std::vector<ShapedGlyph>> gap = line;
  gap[0].insert(gap[0].begin(), ShapedGlyph{0xFFFFFF, 0, 600, 0, 0});
  auto gapped = render_glyph_raster(f->bytes, gap, {}, 12, {}, 0, false, Lang::Fr);
  ASSERT_TRUE(gapped.ok());
  EXPECT_NEAR(sum(gapped->coverage), sum(plain->coverage), 1e-3);
  EXPECT_GT(gapped->width, plain->width);
  // Absurd advances are clipped to the largest image.
  gap[0][0].x_advance = 1e30;
  auto huge = render_glyph_raster(f->bytes, gap, {}, 12, {}, 0, false, Lang::Fr);
  ASSERT_TRUE(huge.ok());
  EXPECT_EQ(huge->width, 4096u);
  // A smaller view asks for a smaller largest image: the same picture cut at
  // its edge, never one drawn at another scale; limits of 0 count as 1.
  auto cut = render_glyph_raster(f->bytes, gap, {}, 12, {}, 0, false, Lang::Fr, {64, 8});
  ASSERT_TRUE(cut.ok());
  EXPECT_EQ(cut->width, 64u);
  EXPECT_EQ(cut->height, 8u);
  ASSERT_EQ(cut->coverage.size(), 64u * 8u);
  for (uint64_t y = 0; y < 8; ++y) {
    for (uint64_t x = 0; x < 64; ++x) EXPECT_EQ(cut->coverage[y * 64 + x], huge->coverage[y * 4096 + x]) << x << "," << y;
  }
  auto dot = render_glyph_raster(f->bytes, gap, {}, 12, {}, 0, false, Lang::Fr, {0, 0});
  ASSERT_TRUE(dot.ok());
  EXPECT_EQ(dot->width * dot->height, 1u);
}

// Whether every row of the image repeats with the period over the glyph span.
bool periodic(const TextRaster& r, uint64_t from, uint64_t period, uint64_t count) {
  for (uint64_t y = 0; y < r.height; ++y) {
    for (uint64_t x = from; x + period < from + count * period && x + period < r.width; ++x) {
      if (r.coverage[y * r.width + x] != r.coverage[y * r.width + x + period]) return false;
    }
  }
  return true;
}

TEST(GlyphRaster, HintedGlyphsSitOnWholePixels) {
  auto f = open_font(kRasterDejaVu);
  if (!f) GTEST_SKIP() << kRasterDejaVu << " is not installed";
  const std::vector<std::vector<ShapedGlyph>> line = {shape_run(f->font, "llllll", {}, {})};
  // An "l" of DejaVu Sans advances 569/2048 em: 3.33 pixels at 12 ppem, 3 when
  // hinted; the image has the 12-pixel margin on both sides.
  auto hinted = render_glyph_raster(f->bytes, line, {}, 12, {}, 0, true, Lang::Fr);
  auto unhinted = render_glyph_raster(f->bytes, line, {}, 12, {}, 0, false, Lang::Fr);
  ASSERT_TRUE(hinted.ok() && unhinted.ok());
  EXPECT_EQ(hinted->width, 2 * 12u + 6 * 3);
  EXPECT_TRUE(periodic(*hinted, 12, 3, 6));
  EXPECT_EQ(unhinted->width, static_cast<uint64_t>(std::ceil(2 * 12 + 6 * 569 * 12 / 2048.0)));
  EXPECT_FALSE(periodic(*unhinted, 12, 3, 6));
  // A letter spacing is added unrounded after every glyph.
  auto spaced = render_glyph_raster(f->bytes, line, {}, 12, {}, 1024, true, Lang::Fr);
  ASSERT_TRUE(spaced.ok());
  EXPECT_EQ(spaced->width, 2 * 12u + 6 * 3 + 6 * 6);
}

TEST(GlyphRaster, RightAlignedLineMovesByTheRoundedDifference) {
  auto f = open_font(kRasterDejaVu);
  if (!f) GTEST_SKIP() << kRasterDejaVu << " is not installed";
  const double upem = f->font.units_per_em, ppem = 12, scale = ppem / upem;
  const uint32_t l = shape_run(f->font, "l", {}, {})[0].glyph_id;
  // The first line is 30.4 pixels wider than the second, which holds one "l".
  const double second = 569;
  const std::vector<std::vector<ShapedGlyph>> lines = {{{l, 0, second + 30.4 / scale, 0, 0}}, {{l, 0, second, 0, 0}}};
  auto left = render_glyph_raster(f->bytes, lines, {}, 12, {}, 0, false, Lang::Fr);
  auto right = render_glyph_raster(f->bytes, lines, {false, true}, 12, {}, 0, false, Lang::Fr);
  ASSERT_TRUE(left.ok() && right.ok());
  ASSERT_EQ(left->width, right->width);
  const uint64_t w = left->width;
  const uint64_t second_top = static_cast<uint64_t>(12 + 16);  // the second line's band starts below the first baseline
  double moved = 0;
  for (uint64_t y = second_top; y < left->height; ++y) {
    for (uint64_t x = 0; x + 30 < w; ++x) {
      EXPECT_EQ(right->coverage[y * w + x + 30], left->coverage[y * w + x]) << x << "," << y;
      moved += right->coverage[y * w + x + 30];
    }
  }
  EXPECT_GT(moved, 5);
}

// The coverage FreeType's own anti-aliased renderer gives an unhinted glyph.
double freetype_coverage(FT_Face face, FT_UInt id) {
  if (FT_Load_Glyph(face, id, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return -1;
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return -1;
  if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return -1;
  const FT_Bitmap& b = face->glyph->bitmap;
  double total = 0;
  for (unsigned y = 0; y < b.rows; ++y) {
    for (unsigned x = 0; x < b.width; ++x) total += b.buffer[y * b.pitch + x] / 255.0;
  }
  return total;
}

// Four samples a pixel row place a horizontal edge to within an eighth of a
// pixel in every column it crosses: the most the coverage can differ by is an
// eighth of the outline's horizontal extent, summed over its pieces.
double sampling_bound(const LoadedFont& font, uint32_t id, double scale) {
  double extent = 0;
  for (const geom::Polyline& line : geom::flatten_path(compiled_glyph_path(font, id, {}), 0.1 / scale)) {
    for (size_t i = 0; i < line.points.size(); ++i) {
      const Point a = line.points[i], b = line.points[(i + 1) % line.points.size()];
      extent += std::abs(b.x - a.x);
    }
  }
  return 0.125 * extent * scale;
}

TEST(GlyphRaster, CoverageMatchesFreeTypeOnEveryGlyph) {
  FT_Library library;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  int fonts = 0;
  for (const fs::path& path : {kRasterDejaVu, kRasterNoto}) {
    auto f = open_font(path);
    if (!f) continue;
    ++fonts;
    FT_Face face;
    ASSERT_EQ(FT_New_Memory_Face(library, f->bytes.data(), static_cast<FT_Long>(f->bytes.size()), 0, &face), 0);
    const double upem = f->font.units_per_em;
    for (double ppem : {12.0, 24.0, 96.0}) {
      FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(ppem * 64), 72, 72);
      int compared = 0, off = 0;
      for (uint32_t id = 0; id < f->font.glyph_names.size(); ++id) {
        const double expected = freetype_coverage(face, id);
        if (expected < 1) continue;  // no outline, or too little ink to weigh
        // The image reaches one em past the advance: an advance up to the ink's
        // right edge keeps the whole glyph inside.
        const double right = std::max(0, face->glyph->bitmap_left + static_cast<int>(face->glyph->bitmap.width));
        auto r = render_glyph_raster(f->bytes, {{{id, 0, right * upem / ppem, 0, 0}}}, {}, static_cast<float>(ppem),
                                     {}, 0, false, Lang::Fr);
        ASSERT_TRUE(r.ok());
        ++compared;
        const double got = sum(r->coverage);
        const double diff = std::abs(got - expected);
        if (diff > 0.02 * expected && diff > sampling_bound(f->font, id, ppem / upem)) {
          if (++off <= 5) ADD_FAILURE() << path.filename() << " glyph " << id << " at " << ppem << ": " << got << " against " << expected;
        }
      }
      EXPECT_EQ(off, 0) << path.filename() << " at " << ppem << " of " << compared;
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  if (fonts == 0) GTEST_SKIP() << "neither DejaVu Sans nor Noto Sans is installed";
}

}  // namespace
