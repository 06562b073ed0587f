// Pencil fitting of 500-point freehand traces (a drawing stroke must fit well
// within one 16 ms frame) and simplification of every glyph of DejaVu Sans
// with the default tolerance, timed per stroke and per glyph.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "../tests/outline/ft_outlines.h"
#include "core/model/outline.h"
#include "core/outline/pencil_stroke.h"
#include "core/outline/simplify.h"

namespace quillora {
namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Hand-like strokes: 500 pointer positions along wandering curves with a
// little jitter, some open, some ending on their start.
std::vector<std::vector<Point>> traces() {
  // Built from sines of the indices rather than random numbers, so each run fits the same 16
  // strokes. Odd k gives a loop, even k an open stroke.
  std::vector<std::vector<Point>> out;
  for (int k = 0; k < 16; ++k) {
    std::vector<Point> t;
    const bool loop = k % 2 == 1;
    for (int i = 0; i < 500; ++i) {
      // Dividing by 499 makes u reach exactly 1 at the last of the 500 points, so a loop turns the
      // full 2π.
      const double u = double(i) / 499;
      const double a = (loop ? 2 * M_PI : 3.0) * u;
      // The factor 2 + k % 3 is a whole number, so on a loop the 60-unit wave ends where it began
      // and only the jitter (at most 0.6 either way) parts the two ends.
      const double r = 200 + 60 * std::sin(a * (2 + k % 3)) + 0.6 * std::sin(i * 1.7 + k);
      t.push_back(loop ? Point{r * std::cos(a), r * std::sin(a)}
                       : Point{u * 900, r * std::sin(a * 1.3) + 0.5 * std::cos(i * 2.3)});
    }
    out.push_back(std::move(t));
  }
  return out;
}

void BM_PencilStroke500(benchmark::State& state) {
  const auto strokes = traces();
  std::size_t i = 0, nodes = 0, fitted = 0;
  for (auto _ : state) {
    // The strokes are built before the loop and taken in turn, so the timing covers fitting alone.
    const auto c = fit_freehand_stroke(strokes[i++ % strokes.size()], 2.5);
    // A stroke without a fit is left out of the node mean, and the division below is guarded in
    // case none fitted.
    if (c) {
      nodes += c->nodes.size();
      ++fitted;
    }
    benchmark::DoNotOptimize(c);
  }
  state.counters["nodes_per_stroke"] = fitted ? double(nodes) / double(fitted) : 0;
  state.counters["strokes_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PencilStroke500)->Unit(benchmark::kMillisecond);

void BM_SimplifyFont(benchmark::State& state) {
  if (!std::filesystem::exists(kDejaVu)) {
    state.SkipWithError("DejaVu Sans is not installed");
    return;
  }
  geom::testing_outlines::FreeTypeLibrary lib;
  std::vector<Layer> layers;
  for (const auto& g : geom::testing_outlines::load_font_outlines(lib, kDejaVu)) {
    Layer layer;
    layer.contours = contours_from_path(g.path);
    layers.push_back(std::move(layer));
  }
  SimplifyCounts total;
  for (auto _ : state) {
    // Reset so that the counters describe one pass over the font.
    total = {};
    for (const Layer& source : layers) {
      // Simplify a copy, so that a further pass would start from the same source outlines; the
      // copy is part of the time.
      Layer layer = source;
      const SimplifyCounts c = simplify_layer(layer, {}, 2, false);
      total.simplified += c.simplified;
      total.left += c.left;
      total.skipped += c.skipped;
    }
  }
  state.counters["glyphs"] = double(layers.size());
  // The inverted rate is time divided by thousands of glyphs, which is milliseconds per glyph:
  // 5000 glyphs in 2 s give 5 / 2 = 2.5, inverted 0.4.
  state.counters["ms_per_glyph"] = benchmark::Counter(
      double(layers.size()) * double(state.iterations()) / 1000.0,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["simplified"] = double(total.simplified);
  state.counters["left"] = double(total.left);
  state.counters["skipped"] = double(total.skipped);
}
BENCHMARK(BM_SimplifyFont)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace quillora
