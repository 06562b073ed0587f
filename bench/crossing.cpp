// Crossing two installed families glyph by glyph: the per-glyph cost on one
// worker (median, 99th percentile, the slowest glyph named), the scaling of
// the whole crossing on W workers, the extra time of the advised swaps that
// reuse the crossing's records, and how many crossed glyphs stay incompatible.
// Targets: median ≤ 5 ms, p99 ≤ 50 ms, no glyph over 1 s, scaling ≥ 0.6 × W,
// auto_swap_extra ≤ 0.2, incompatible = 0. `machine_scaling` is what W threads
// of plain arithmetic gain over one in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "../tests/installed_font.h"
#include "bench_support.h"
#include "core/interpolation/compatibility.h"
#include "core/interpolation/crossing.h"

namespace quillora {
namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// What W threads of plain arithmetic gain over one on this machine right
// now: the ceiling of `scaling` on a shared machine.
double machine_scaling(unsigned workers) {
  auto spin = [] {
    double s = 0;
    for (long i = 0; i < 100000000; ++i) s += static_cast<double>(i) * 1e-9;
    benchmark::DoNotOptimize(s);
  };
  auto start = Clock::now();
  spin();
  const double one = ms_since(start);
  start = Clock::now();
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < workers; ++t) threads.emplace_back(spin);
  for (std::thread& t : threads) t.join();
  return workers * one / ms_since(start);
}

void cross_pair(benchmark::State& state, const char* path_a, const char* path_b) {
  const std::optional<Font> a = test::installed_font(path_a);
  const std::optional<Font> b = test::installed_font(path_b);
  if (!a || !b) {
    state.SkipWithError("the fonts of the pair are not installed");
    return;
  }
  const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  for (auto _ : state) {
    // Each glyph alone on this thread.
    const CrossContext context = crossing_context(*a, *b);
    std::vector<std::pair<double, std::string>> times;
    for (const GlyphHandle& g : a->glyphs) {
      if (!g->export_) continue;
      const auto start = Clock::now();
      const std::optional<MorphRecord> record = morph_glyph_assembly(context, g->name);
      const double ms = ms_since(start);
      if (record) times.emplace_back(ms, g->name);
    }
    std::sort(times.begin(), times.end());
    const auto at = [&](double q) {
      return times[std::min(times.size() - 1, static_cast<std::size_t>(q * (times.size() - 1) + 0.5))];
    };

    auto start = Clock::now();
    const CrossResult one = cross_fonts(*a, *b, nullptr, 1);
    const double one_ms = ms_since(start);
    MorphRecords records;
    start = Clock::now();
    CrossResult many = cross_fonts(*a, *b, &records, workers);
    const double many_ms = ms_since(start);
    start = Clock::now();
    const std::vector<std::string> swapped = advise_swaps(many.font, kCrossStrainThreshold, &records);
    const double swap_ms = ms_since(start);
    benchmark::DoNotOptimize(swapped);

    unsigned incompatible = 0;
    for (const GlyphHandle& g : one.font.glyphs)
      if (compare_layers(g->layers.at("m01"), g->layers.at("m02"), Lang::En)) ++incompatible;

    state.counters["median_ms"] = at(0.5).first;
    state.counters["p99_ms"] = at(0.99).first;
    state.counters["max_ms"] = times.back().first;
    state.counters["workers"] = workers;
    state.counters["scaling"] = one_ms / many_ms;
    state.counters["machine_scaling"] = machine_scaling(workers);
    state.counters["auto_swap_extra"] = swap_ms / many_ms;
    state.counters["crossed"] = one.crossed;
    state.counters["incompatible"] = incompatible;
    state.counters["load_average"] = bench::load_average();
    state.SetLabel("slowest " + times.back().second);
  }
}

void CrossNoto(benchmark::State& state) {
  cross_pair(state, test::kNotoSansPath, test::kNotoSerifPath);
}
void CrossDejaVu(benchmark::State& state) {
  cross_pair(state, test::kDejaVuSansPath, test::kDejaVuSerifPath);
}

BENCHMARK(CrossNoto)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(CrossDejaVu)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillora
