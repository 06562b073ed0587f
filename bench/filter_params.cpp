// The filters without a window (the Filters window's live preview is in
// bench_frames): BM_FilterParams/<Kind>, apply_filter_params of each of the
// ten filters on DejaVu Sans's "at" (fonts-dejavu-core) split to about
// 1 500 nodes; call_ms, the figure later work compares with.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench_support.h"
#include "view_scenes.h"

#include "app/commands/filters.h"

namespace quillora {
namespace {

void BM_FilterParams(benchmark::State& state, FilterKind kind) {
  const Font* font = bench::filter_bench_font();
  if (!font) {
    state.SkipWithError("DejaVu Sans is not installed (fonts-dejavu-core)");
    return;
  }
  const Layer& layer = font->glyphs[0]->layers.begin()->second;
  const FilterParams params;
  double ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Layer copy = layer;
    state.ResumeTiming();
    const auto t = std::chrono::steady_clock::now();
    apply_filter_params(kind, params, copy, {}, font->info.upm);
    ms += bench::ms_since(t);
    benchmark::DoNotOptimize(copy.contours.data());
  }
  state.counters["call_ms"] = ms / double(state.iterations());
  state.counters["nodes"] = double(bench::layer_node_count(layer));
}

BENCHMARK_CAPTURE(BM_FilterParams, RoundCorners, FilterKind::RoundCorners)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FilterParams, Offset, FilterKind::Offset)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FilterParams, FitCurve, FilterKind::FitCurve)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FilterParams, Simplify, FilterKind::Simplify)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FilterParams, Redraw, FilterKind::Redraw)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FilterParams, Transform, FilterKind::Transform)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FilterParams, Interpolate, FilterKind::Interpolate)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FilterParams, BgVectorize, FilterKind::BgVectorize)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FilterParams, Warp, FilterKind::Warp)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FilterParams, Envelope, FilterKind::Envelope)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillora
