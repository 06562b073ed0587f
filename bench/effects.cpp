// Each generative effect kind at its defaults on DejaVu Sans "a", "O" and "g"
// (median milliseconds a glyph), beside the expand offset of the same glyphs
// by 20 units with round joins, the outline operation most kinds are built
// from, as the yardstick: x_offset is the kind's time over the offset's.
// The inflating effect also under its Flop model, with the peak heap bytes
// per pixel of its grid; and its distance field on the glyphs' ink masks
// beside scipy.ndimage.distance_transform_edt on the same masks, timed inside
// Python: x_edt is scipy's time over ours.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "../tests/effects/dejavu_glyphs.h"
#include "bench_support.h"
#include "core/effects/generate.h"
#include "core/inflate/inflate.h"
#include "core/outline/offset.h"
#include "platform/process.h"
#include "sample_fonts.h"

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

void BM_Inflate(benchmark::State& state, InflateModel model) {
  if (sample_glyphs().empty()) {
    state.SkipWithError("DejaVu Sans is not installed");
    return;
  }
  EffectParams p = effect_defaults(EffectKind::Inflate);
  p.inflate = inflate_preset(model);
  // Peak working bytes over the grid's pixels, for the largest glyph.
  double per_px = 0;
  for (const auto& g : sample_glyphs()) {
    const InkRaster ink = ink_raster(g, p.inflate);
    const double px = double(ink.grid.width * ink.grid.height);
    release_grid_buffers();  // the arrays kept from earlier glyphs would hide the working set
    bench_support::reset_peak_bytes();
    const long long before = bench_support::live_bytes.load();
    benchmark::DoNotOptimize(generate_effect(g, p));
    if (px > 0) per_px = std::max(per_px, double(bench_support::peak_bytes.load() - before) / px);
  }
  state.counters["glyph_ms"] = median_ms(&state, [&](const std::vector<Contour>& g) {
    benchmark::DoNotOptimize(generate_effect(g, p));
  });
  state.counters["bytes_per_px"] = per_px;
  state.counters["load"] = bench::load_average();
}

// Each mask as "w h" and its bytes; scipy's distances to the empty pixels of
// the complement are ours to the set pixels, with the nearest indices.
constexpr const char* kEdtTiming = R"PY(
import sys, time, numpy as np
from scipy import ndimage
data = sys.stdin.buffer.read()
masks, at = [], 0
while at < len(data):
    nl = data.index(b'\n', at)
    w, h = map(int, data[at:nl].split())
    masks.append(np.frombuffer(data, np.uint8, w * h, nl + 1).reshape(h, w) == 0)
    at = nl + 1 + w * h
def once():
    for m in masks: ndimage.distance_transform_edt(m, return_indices=True)
best = 1e30
for _ in range(7):
    t = time.perf_counter(); once(); best = min(best, time.perf_counter() - t)
print(best * 1000 / len(masks))
)PY";

void BM_DistanceField(benchmark::State& state) {
  if (sample_glyphs().empty()) {
    state.SkipWithError("DejaVu Sans is not installed");
    return;
  }
  std::vector<InkRaster> masks;
  for (const auto& g : sample_glyphs()) masks.push_back(ink_raster(g, InflateSettings{}));
  double best = 1e30;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    for (const InkRaster& m : masks) benchmark::DoNotOptimize(distance_field(m.grid.width, m.grid.height, m.mask));
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  const double ours = best / double(masks.size());
  state.counters["mask_ms"] = ours;
  const auto python = bench::python_with_module("scipy.ndimage");
  if (!python) {
    state.SetLabel("scipy is not installed (python3-scipy): no peer figure");
    return;
  }
  std::string input;
  for (const InkRaster& m : masks) {
    input += std::to_string(m.grid.width) + " " + std::to_string(m.grid.height) + "\n";
    input.append(m.mask.begin(), m.mask.end());
  }
  auto r = run_process({.program = *python, .args = {"-c", kEdtTiming}, .stdin_data = input,
                        .time_limit = std::chrono::minutes(2)});
  double theirs = 0;
  if (r && r->succeeded()) std::istringstream(r->out) >> theirs;
  if (!(theirs > 0)) {
    state.SetLabel("scipy did not run: no peer figure");
    return;
  }
  state.counters["edt_ms"] = theirs;
  state.counters["x_edt"] = theirs / ours;
}

const bool registered = [] {
  for (std::size_t k = 0; k < kEffectKindCount; ++k) {
    const EffectKind kind = EffectKind(k);
    benchmark::RegisterBenchmark(("kind/" + std::string(effect_kind_name(kind))).c_str(), BM_Kind, kind)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
  }
  for (InflateModel model : {InflateModel::RubberFlop, InflateModel::Flop})
    benchmark::RegisterBenchmark(("inflate/" + std::string(inflate_model_name(model))).c_str(), BM_Inflate, model)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
  benchmark::RegisterBenchmark("distance_field", BM_DistanceField)->Unit(benchmark::kMillisecond)->Iterations(10);
  benchmark::RegisterBenchmark("offset/expand20", BM_Offset)->Unit(benchmark::kMillisecond)->Iterations(3);
  return true;
}();

}  // namespace
}  // namespace quillora
