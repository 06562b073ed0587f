// The ink and letter tools over DejaVu Sans read with FreeType as a
// one-master font: the alignment zones, the letter rules, the redraw of the
// first 500 glyphs and the comparison of "b" with a mirrored "d". The overlap
// removal of the same glyphs, timed in the same run, is the yardstick
// (x_overlap: its median time per glyph over the redraw's). Times are
// processor time of the process.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <optional>
#include <vector>

#include "../tests/ink/ft_font.h"
#include "core/ink/compare.h"
#include "core/outline/overlap.h"
#include "core/rules/layer_redraw.h"
#include "core/rules/letter_rules.h"
#include "core/rules/rule_reports.h"
#include "core/rules/zones.h"

namespace quillora {
namespace {

const std::optional<Font>& dejavu() {
  static const std::optional<Font> font = testing::freetype_font(testing::kDejaVuSans);
  return font;
}

double median_of(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Runs the work once per iteration and reports the median in milliseconds.
template <class F>
void timed(benchmark::State& state, const char* counter, F&& work) {
  std::vector<double> ms;
  for (auto _ : state) {
    const std::clock_t start = std::clock();
    work();
    const double s = double(std::clock() - start) / CLOCKS_PER_SEC;
    state.SetIterationTime(s);
    ms.push_back(s * 1000);
  }
  state.counters[counter] = median_of(ms);
}

void BM_Zones(benchmark::State& state) {
  if (!dejavu()) return state.SkipWithError("DejaVu Sans is not installed");
  timed(state, "zones_ms", [] { benchmark::DoNotOptimize(measure_zones(*dejavu(), "m01")); });
}

void BM_Rules(benchmark::State& state) {
  if (!dejavu()) return state.SkipWithError("DejaVu Sans is not installed");
  const double tolerance = default_stem_tolerance(*dejavu());
  timed(state, "rules_ms", [&] { benchmark::DoNotOptimize(check_letter_rules(*dejavu(), "m01", tolerance, 0.93)); });
}

void BM_Redraw(benchmark::State& state) {
  if (!dejavu()) return state.SkipWithError("DejaVu Sans is not installed");
  const Font& font = *dejavu();
  std::vector<Layer> layers;
  for (const GlyphHandle& g : font.glyphs) {
    if (layers.size() == 500) break;
    if (!g->layers.at("m01").contours.empty()) layers.push_back(g->layers.at("m01"));
  }
  const double tolerance = default_redraw_tolerance(font);
  std::vector<double> redraw_ms, overlap_ms;
  for (auto _ : state) {
    redraw_ms.clear();
    overlap_ms.clear();
    double total = 0;
    for (const Layer& original : layers) {
      Layer work = original;
      std::clock_t start = std::clock();
      benchmark::DoNotOptimize(redraw_layer(work, {}, tolerance, font.info.upm));
      const double s = double(std::clock() - start) / CLOCKS_PER_SEC;
      redraw_ms.push_back(s * 1000);
      total += s;
      work = original;
      start = std::clock();
      benchmark::DoNotOptimize(remove_overlap(work));
      overlap_ms.push_back(double(std::clock() - start) / CLOCKS_PER_SEC * 1000);
    }
    state.SetIterationTime(total);
  }
  state.counters["glyphs"] = double(layers.size());
  state.counters["redraw_glyph_ms"] = median_of(redraw_ms);
  state.counters["overlap_glyph_ms"] = median_of(overlap_ms);
  state.counters["x_overlap"] = median_of(overlap_ms) / std::max(median_of(redraw_ms), 1e-9);
}

void BM_Compare(benchmark::State& state) {
  if (!dejavu()) return state.SkipWithError("DejaVu Sans is not installed");
  const auto b = glyph_ink_path(*dejavu(), "b", "m01");
  const auto d = glyph_ink_path(*dejavu(), "d", "m01");
  if (!b || !d) return state.SkipWithError("no b or d");
  const Path mirrored = transformed_path(*d, {-1, 0, 0, 1, 0, 0});
  std::optional<InkMatch> match;
  timed(state, "compare_ms", [&] { match = compare_ink(*b, mirrored); });
  if (match) state.counters["agreement"] = match->agreement;
}

BENCHMARK(BM_Zones)->Name("zones")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Rules)->Name("rules")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Redraw)->Name("redraw")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Compare)->Name("compare")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace quillora
