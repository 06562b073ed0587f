// Glyphs of DejaVu Sans rendered by FreeType at 200 pixels per em, their pixel
// boundaries traced and fitted back with the precise fitter, compared with
// FreeType's own outline scaled to the same pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <utility>
#include <vector>

#include "outline/ft_outlines.h"
#include "core/outline/precise_fit.h"

namespace quillora {
namespace {

using namespace geom::testing_outlines;

const char* const kFitDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Bitmap {
  int width = 0, rows = 0;
  std::vector<bool> ink;
  bool at(int c, int r) const { return c >= 0 && r >= 0 && c < width && r < rows && ink[std::size_t(r * width + c)]; }
};

// The closed 4-connected boundaries of the ink, with ink on the left of each
// walk. Pixel (c, r) covers x from c to c + 1 and y from −r − 1 to −r (y up).
std::vector<std::vector<Point>> trace_boundaries(const Bitmap& bm) {
  using Corner = std::pair<int, int>;
  std::map<Corner, std::vector<Corner>> out;  // corner → ends of the unit edges leaving it
  for (int r = 0; r < bm.rows; ++r)
    for (int c = 0; c < bm.width; ++c) {
      if (!bm.at(c, r)) continue;
      if (!bm.at(c, r + 1)) out[{c, -r - 1}].push_back({c + 1, -r - 1});
      if (!bm.at(c + 1, r)) out[{c + 1, -r - 1}].push_back({c + 1, -r});
      if (!bm.at(c, r - 1)) out[{c + 1, -r}].push_back({c, -r});
      if (!bm.at(c - 1, r)) out[{c, -r}].push_back({c, -r - 1});
    }
  std::vector<std::vector<Point>> loops;
  for (auto& [start, ends] : out) {
    while (!ends.empty()) {
      std::vector<Point> loop;
      Corner from = start, to = ends.back();
      ends.pop_back();
      loop.push_back({double(from.first), double(from.second)});
      while (to != start) {
        loop.push_back({double(to.first), double(to.second)});
        auto& next = out[to];
        // At a corner shared by two diagonal pixels, turn left: the walk stays
        // around one pixel, keeping only edge-connected ink together.
        const int dx = to.first - from.first, dy = to.second - from.second;
        std::size_t pick = 0;
        for (std::size_t i = 0; i < next.size(); ++i) {
          const int ex = next[i].first - to.first, ey = next[i].second - to.second;
          if (dx * ey - dy * ex > 0) pick = i;
        }
        from = to;
        to = next[pick];
        next.erase(next.begin() + std::ptrdiff_t(pick));
      }
      loops.push_back(std::move(loop));
    }
  }
  return loops;
}

// The largest distance from points along `from` to the path `to`.
double farthest(const Path& from, const Path& to) {
  double worst = 0;
  for (const geom::PathSegment& s : geom::path_segments(from, true))
    for (int k = 0; k < 16; ++k) {
      const auto near = geom::nearest_point(to, geom::segment_point(s, k / 16.0));
      worst = std::max(worst, near ? near->distance : 1e9);
    }
  return worst;
}

TEST(PreciseFitOracle, DejaVuSansAt200PixelsPerEm) {
  if (!std::filesystem::exists(kFitDejaVuSans))
    GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
  FreeTypeLibrary lib;
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Face(lib.get(), kFitDejaVuSans, 0, &face), 0);
  ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 200), 0);
  FT_Outline_Funcs funcs{};
  funcs.move_to = detail::ft_move;
  funcs.line_to = detail::ft_line;
  funcs.conic_to = detail::ft_conic;
  funcs.cubic_to = detail::ft_cubic;

  for (const char ch : std::string("aoegsSRQ8&@%kwxz")) {
    SCOPED_TRACE(std::string("glyph ") + ch);
    ASSERT_EQ(FT_Load_Char(face, FT_ULong(ch), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
    Path outline26;
    detail::DecomposeState state{&outline26};
    ASSERT_EQ(FT_Outline_Decompose(&face->glyph->outline, &funcs, &state), 0);
    if (state.open) outline26.close();
    ASSERT_EQ(FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL), 0);
    const FT_Bitmap& ft = face->glyph->bitmap;
    Bitmap bm{int(ft.width), int(ft.rows), {}};
    for (int r = 0; r < bm.rows; ++r)
      for (int c = 0; c < bm.width; ++c) bm.ink.push_back(ft.buffer[r * ft.pitch + c] >= 128);
    // The outline in the pixels of the trace: 26.6 units, bitmap origin at its top left.
    const double left = face->glyph->bitmap_left, top = face->glyph->bitmap_top;
    Path outline = outline26;
    transform_path(outline, Affine{1.0 / 64, 0, 0, 1.0 / 64, -left, -top});

    Path fitted;
    std::size_t boundaries = 0;
    for (const auto& loop : trace_boundaries(bm)) {
      if (loop.size() < 16) continue;  // specks of the anti-aliasing threshold
      const auto path = precise_fit_driver(loop, 1.0);
      ASSERT_TRUE(path) << "boundary of " << loop.size() << " points";
      append_path(fitted, *path, Affine{});
      ++boundaries;
    }
    ASSERT_GT(boundaries, 0u);
    EXPECT_LT(farthest(fitted, outline), 1.5);
    EXPECT_LT(farthest(outline, fitted), 1.5);
  }
  FT_Done_Face(face);
}

}  // namespace
}  // namespace quillora
