// Each generative effect kind at its defaults on DejaVu Sans "a", "O" and "g"
// (median milliseconds a glyph), beside the expand offset of the same glyphs
// by 20 units with round joins, the outline operation most kinds are built
// from, as the yardstick: x_offset is the kind's time over the offset's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "../tests/effects/dejavu_glyphs.h"
#include "bench_support.h"
#include "effects/generate.h"
#include "outline/offset.h"

namespace quillora {
namespace {

const std::vector<std::vector<Contour>>& sample_glyphs() {
  static const std::vector<std::vector<Contour>> glyphs = [] {
    std::vector<std::vector<Contour>> out;
    geom::testing_outlines::FreeTypeLibrary lib;
    for (char32_t c : {U'a', U'O', U'g'})
      if (auto g = testing::dejavu_letter(lib, c)) out.push_back(std::move(*g));
    return out;
  }();
  return glyphs;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Median milliseconds of one call of `work` on a glyph, over every glyph and round.
template <class Work>
double median_ms(benchmark::State* state, Work work) {
  std::vector<double> times;
  auto once = [&] {
    for (const auto& g : sample_glyphs()) {
      const auto t0 = std::chrono::steady_clock::now();
      work(g);
      times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
  };
  if (state)
    for (auto _ : *state) once();
  else
    for (int i = 0; i < 5; ++i) once();
  return median(times);
}

void offset_glyph(const std::vector<Contour>& g) {
  Layer layer;
  layer.contours = g;
  benchmark::DoNotOptimize(offset_layer(layer, {}, 20, 20, OffsetMode::Expand, true));
}

// Measured beside each kind, so that both figures share the machine's load.
double offset_ms() { return median_ms(nullptr, offset_glyph); }

void BM_Kind(benchmark::State& state, EffectKind kind) {
  if (sample_glyphs().empty()) {
    state.SkipWithError("DejaVu Sans is not installed");
    return;
  }
  if (kind == EffectKind::Inflate) {
    state.SetLabel("Inflate is not built yet: no figure");
    for (auto _ : state) {}
    return;
  }
  const EffectParams p = effect_defaults(kind);
  const double ms = median_ms(&state, [&](const std::vector<Contour>& g) {
    benchmark::DoNotOptimize(generate_effect(g, p));
  });
  const double yardstick = offset_ms();
  state.counters["glyph_ms"] = ms;
  state.counters["offset_ms"] = yardstick;
  state.counters["x_offset"] = yardstick > 0 ? ms / yardstick : 0;
  state.counters["load"] = bench::load_average();
}

void BM_Offset(benchmark::State& state) {
  if (sample_glyphs().empty()) {
    state.SkipWithError("DejaVu Sans is not installed");
    return;
  }
  state.counters["glyph_ms"] = median_ms(&state, offset_glyph);
}

const bool registered = [] {
  for (std::size_t k = 0; k < kEffectKindCount; ++k) {
    const EffectKind kind = EffectKind(k);
    benchmark::RegisterBenchmark(("kind/" + std::string(effect_kind_name(kind))).c_str(), BM_Kind, kind)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
  }
  benchmark::RegisterBenchmark("offset/expand20", BM_Offset)->Unit(benchmark::kMillisecond)->Iterations(3);
  return true;
}();

}  // namespace
}  // namespace quillora
