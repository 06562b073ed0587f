// The memory the glyph fills take for a glyph whose outline crosses itself
// everywhere: a star polygon of N points on a circle, each joined to the one
// `step` places further (1 201 points with a step of 600 cross 719 399 times),
// filled as the Font view's cells and the Edit view ask for it (a cell's
// coarse fill, then the plain one), beside a disc of 40 000 points that
// crosses nothing. A figure to read, not a timed test: `added_mb`, the peak of
// resident memory the fills add, must stay below `bound_mb` whatever the
// crossings; `before_mb` is what the window reached before (2.5 GB in 20 s for
// 1 201 points, 6 GB for 3 001, growing until the kernel ended it).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>

#include "app/ui/glyph_mesh.h"
#include "../tests/support/star_polygon.h"
#include "bench_support.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"

namespace {

using namespace quillora;

void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

Font star_font(int points, int step) {
  Font font = new_font();
  Glyph g = new_glyph("star", std::nullopt);
  Layer& layer = g.layers[font.masters[0].id];
  layer.width = 700;
  layer.contours.push_back(testing_shapes::star_polygon(points, step));
  font.glyphs.emplace_back(std::move(g));
  reindex_glyphs(font);
  return font;
}

constexpr double kBoundMb = 256;

void BM_StarFill_Memory(benchmark::State& state) {
  const int points = int(state.range(0)), step = int(state.range(1));
  const Font font = star_font(points, step);
  const std::string master = font.masters[0].id;
  double added = 0, seconds = 0;
  std::size_t cell_triangles = 0, plain_triangles = 0;
  bool filled = false;
  for (auto _ : state) {
    GlyphMeshCache cache;
    const double before = bench::status_mb("VmRSS");
    reset_peak();
    const auto start = std::chrono::steady_clock::now();
    SharedTessellation cell, plain;
    // The frames of an idle window, every few milliseconds, for at most five minutes.
    while (bench::ms_since(start) < 300000 && (!cell || !plain)) {
      if (!cell) cell = cached_glyph_fill_at(cache, font, 1, 0, master, 0.06);
      if (!plain) plain = cached_glyph_fill(cache, font, 1, 0, master);
      if (!cell || !plain) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    seconds = bench::ms_since(start) / 1000;
    added = bench::status_mb("VmHWM") - before;
    filled = cell && plain;
    cell_triangles = filled ? cell->triangle_count() : 0;
    plain_triangles = filled ? plain->triangle_count() : 0;
  }
  state.counters["points"] = points;
  state.counters["step"] = step;
  state.counters["filled"] = filled;
  state.counters["cell_triangles"] = double(cell_triangles);
  state.counters["plain_triangles"] = double(plain_triangles);
  state.counters["seconds"] = seconds;
  state.counters["added_mb"] = added;
  state.counters["bound_mb"] = kBoundMb;
  state.counters["within_bound"] = added <= kBoundMb;
  if (points == 1201 && step == 600) state.counters["before_mb"] = 2500;
  if (points == 3001 && step == 1500) state.counters["before_mb"] = 6000;
}

BENCHMARK(BM_StarFill_Memory)
    ->Args({1201, 600})
    ->Args({3001, 1500})
    ->Args({1201, 7})
    ->Args({40000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
