// Outlines too large, or crossing themselves too often, to be filled by a
// frame: the cache gives none for them at first and has them filled on a
// thread, for the Font view's cells and for the plain fill the Edit view
// and the text lines draw; outlines quick to fill are filled at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "app/ui/glyph_mesh.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "core/model/outline.h"
#include "support/star_polygon.h"

using namespace quillora;

namespace {

Contour polygon(const std::vector<Point>& points) {
  Contour c;
  c.closed = true;
  for (Point p : points) c.nodes.push_back({p.x, p.y, NodeKind::Line});
  return c;
}

Contour square(double x, double y, double side) {
  return polygon({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}});
}

Contour ring(int points, int step) { return testing_shapes::star_polygon(points, step); }

Path path_of(const std::vector<Contour>& contours) {
  Layer layer;
  layer.contours = contours;
  return layer_outline_path(layer);
}

TEST(SlowFills, OutlinesTooLargeOrCrossingThemselvesOftenAreNotQuickToFill) {
  const struct Case {
    const char* name;
    std::vector<Contour> contours;
    bool quick;
  } cases[] = {
      {"square", {square(0, 0, 100)}, true},
      {"two squares overlapping", {square(0, 0, 100), square(50, 50, 100)}, true},
      {"disc of 5 000 points", {ring(5000, 1)}, true},
      {"disc of 20 000 points", {ring(20000, 1)}, false},
      {"star of 31 points", {ring(31, 15)}, false},
      {"star of 601 points", {ring(601, 300)}, false},
      {"forty squares crossing in a row", [] {
         std::vector<Contour> row;
         for (int i = 0; i < 40; ++i) row.push_back(square(i * 10, 0, 100));
         return row;
       }(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(fill_is_quick(path_of(c.contours)), c.quick) << c.name;
}

// A font of one glyph drawn with the contours.
Font font_of(const std::vector<Contour>& contours) {
  Font font;
  font.masters = {Master{}};
  Glyph g = new_glyph("O", 0x4F);
  g.layers[font.masters[0].id].contours = contours;
  g.layers[font.masters[0].id].width = 700;
  font.glyphs.push_back(std::move(g));
  reindex_glyphs(font);
  return font;
}

// Asks until the fill comes (at most a few minutes: a thread that never
// delivers fails the test rather than hanging it).
template <class Ask>
SharedTessellation fill_when_made(GlyphMeshCache& cache, const Ask& ask) {
  for (int i = 0; i < 60000; ++i) {
    // Read before asking: the thread may end between a fruitless ask and
    // the look at the workers, and then nothing runs though nothing came.
    const bool busy = glyph_fills_busy(cache);
    if (SharedTessellation fill = ask()) return fill;
    EXPECT_TRUE(busy);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return nullptr;
}

TEST(SlowFills, ASelfCrossingGlyphIsFilledOnAThreadForTheCellsAndThePlainFill) {
  const Font star = font_of({ring(601, 300)});
  const std::string master = star.masters[0].id;
  for (const bool cell : {true, false}) {
    GlyphMeshCache cache;
    const auto ask = [&] {
      return cell ? cached_glyph_fill_at(cache, star, 1, 0, master, 0.04) : cached_glyph_fill(cache, star, 1, 0, master);
    };
    EXPECT_EQ(ask(), nullptr) << cell;
    EXPECT_TRUE(glyph_fills_busy(cache)) << cell;
    if (!cell) {
      EXPECT_TRUE(glyph_fill_pending(cache, 0, master));
    }
    const SharedTessellation fill = fill_when_made(cache, ask);
    ASSERT_NE(fill, nullptr) << cell;
    EXPECT_GT(fill->triangle_count(), 0u) << cell;
    // Kept: asked again, the same fill, and nothing left running.
    EXPECT_EQ(ask(), fill);
    EXPECT_FALSE(glyph_fills_busy(cache));
  }
  // A square is filled at once.
  const Font plain = font_of({square(0, 0, 300)});
  GlyphMeshCache cache;
  const SharedTessellation fill = cached_glyph_fill(cache, plain, 1, 0, plain.masters[0].id);
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(fill->triangle_count(), 2u);
  EXPECT_FALSE(glyph_fills_busy(cache));
}

// The fill's area: the sum of its triangles' areas (each counted once).
double fill_area(const Tessellation& t) {
  double area = 0;
  for (std::size_t k = 0; k + 2 < t.indices.size(); k += 3) {
    const float* a = &t.xy[2 * t.indices[k]];
    const float* b = &t.xy[2 * t.indices[k + 1]];
    const float* c = &t.xy[2 * t.indices[k + 2]];
    area += std::abs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) / 2;
  }
  return area;
}

// A star crossing itself hundreds of thousands of times is filled as its
// coverage: a bounded number of triangles covering the star's outline (under
// the non-zero rule, a star of `n` tips on the circle of radius 300 whose
// valleys lie at the radius r below), on the grid of the cells and at full
// size alike (the grid's points moving the star's a little); a star crossing
// itself a few hundred times is still filled exactly.
TEST(SlowFills, AStarCrossingItselfEverywhereIsFilledInBoundedSize) {
  const auto star_area = [](int n, int k) {
    const double r = 300 * std::cos(M_PI * k / n) / std::cos(M_PI * (k - 1) / n);
    return n * 300 * r * std::sin(M_PI / n);
  };
  const struct Case {
    int points, step;
    double tolerance;  // of the area
  } cases[] = {{31, 15, 1e-3}, {301, 150, 0.05}, {1201, 600, 0.05}};
  for (const Case& c : cases) {
    const Path star = path_of({ring(c.points, c.step)});
    for (const bool on_grid : {false, true}) {
      const Tessellation t = on_grid ? tessellate_outline_on_grid(star, 4) : tessellate_outline(star, 0.25);
      const double expected = star_area(c.points, c.step);
      // Half a million rectangles at most, whatever the crossings.
      EXPECT_LE(t.triangle_count(), 1u << 20) << c.points << " " << on_grid;
      EXPECT_NEAR(fill_area(t), expected, (on_grid ? 0.1 + c.tolerance : c.tolerance) * expected)
          << c.points << " " << on_grid;
      for (float v : t.xy) EXPECT_TRUE(v >= 40 && v <= 660) << c.points;
    }
  }
}

// A view's own outline: filled at once when quick, else on a thread (none
// until then), and a job made for another outline under the same key is not
// taken for this one.
TEST(SlowFills, AViewsOwnOutlineSlowToFillComesFromAThread) {
  OutlineFillJobs jobs;
  const Path square_path = path_of({square(0, 0, 300)});
  const SharedTessellation at_once = outline_fill_off_thread(jobs, "carré", square_path, 0.25);
  ASSERT_NE(at_once, nullptr);
  EXPECT_EQ(at_once->triangle_count(), 2u);
  EXPECT_FALSE(outline_fills_pending(jobs));
  const Path star = path_of({ring(601, 300)});
  EXPECT_EQ(outline_fill_off_thread(jobs, "glyphe", star, 0.25), nullptr);
  EXPECT_TRUE(outline_fills_pending(jobs));
  // The key now stands for a square: filled at once, the star's job dropped.
  const SharedTessellation changed = outline_fill_off_thread(jobs, "glyphe", square_path, 0.25);
  ASSERT_NE(changed, nullptr);
  EXPECT_EQ(changed->triangle_count(), 2u);
  EXPECT_FALSE(outline_fills_pending(jobs));
  // Asked again for the star, until its fill comes.
  GlyphMeshCache cache;  // whose busy state counts the fills running
  const SharedTessellation fill =
      fill_when_made(cache, [&] { return outline_fill_off_thread(jobs, "glyphe", star, 0.25, OutlineFillKind::Reduced); });
  ASSERT_NE(fill, nullptr);
  EXPECT_GT(fill->triangle_count(), 0u);
  EXPECT_FALSE(outline_fills_pending(jobs));
}

// Contours laid face by face: apart in a grid, each is its own face however
// many there are; thousands lying over one another (nested squares, each
// box over every other) are left to the whole fill rather than checked pair
// by pair.
TEST(SlowFills, TheFacesOfManyContoursAreFoundWithoutCheckingEveryPair) {
  std::vector<Contour> apart, nested;
  for (int i = 0; i < 3000; ++i) {
    apart.push_back(square((i % 60) * 20, (i / 60) * 20, 10));
    nested.push_back(square(-i, -i, 10 + 2 * i));
  }
  uint64_t built = 0;
  auto faces = new_layer_faces();
  const auto fill = fill_by_faces(*faces, apart, 0.25, built);
  ASSERT_TRUE(fill.has_value());
  EXPECT_EQ(fill->triangle_count(), 2 * apart.size());
  EXPECT_EQ(built, apart.size());
  faces = new_layer_faces();
  EXPECT_FALSE(fill_by_faces(*faces, nested, 0.25, built).has_value());
  // A few nested ones are still filled face by face: a square in a square.
  faces = new_layer_faces();
  Contour hole = square(100, 100, 100);
  std::reverse(hole.nodes.begin(), hole.nodes.end());
  const auto framed = fill_by_faces(*faces, {square(0, 0, 300), hole}, 0.25, built);
  ASSERT_TRUE(framed.has_value());
  EXPECT_EQ(framed->triangle_count(), 8u);
}

}  // namespace
