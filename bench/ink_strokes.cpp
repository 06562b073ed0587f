// Inking of stroke drawings beside FreeType's stroker (round caps and joins)
// on the same centre lines: a live pen stroke merged into a glyph as the brush
// tool draws it, and the export inking of a whole font, cold and warm.
// The *_ms counters are wall-clock times; the *_cpu_ms ones the CPU time of
// the benchmark's thread, which a loaded machine (`load`, the 1-minute load
// average) leaves unchanged.
#include <benchmark/benchmark.h>

#include "bench_support.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <vector>

#include "../tests/effects/dejavu_glyphs.h"
#include "../tests/strokes/glyph_strokes.h"
#include "core/model/brush.h"
#include "core/stroke/ink_layer.h"
#include "core/stroke/inking.h"

namespace quillora {
namespace {

namespace to = geom::testing_outlines;
using Clock = std::chrono::steady_clock;

using bench::cpu_ms;
using bench::median;
using bench::ms_since;

// The name must match a preset exactly, accents included; an unknown name raises no error and
// yields a default Brush.
Brush preset(const char* name) {
  for (const Brush& b : brush_presets())
    if (b.name == name) return b;
  return Brush{};
}

// A 300-sample pen stroke across the "O": a wandering line with pressure and pen angle.
std::vector<StrokeSample> pen_stroke() {
  std::vector<StrokeSample> s;
  // Dividing by 299 makes u run from 0 to exactly 1 over the 300 samples: the second value goes
  // from -100 to 1500, and the last one from 0.4 up to about 1 midway and back to 0.4.
  for (int i = 0; i < 300; ++i) {
    const double u = i / 299.0;
    s.push_back({20 + 40 * u, -100 + 1600 * u, 700 + 300 * std::sin(u * 5), 0.4 + 0.6 * std::sin(u * M_PI)});
  }
  return s;
}

// Joins the samples into one open polyline, 300 samples giving a move and 299 lines. Only x and y
// are kept. The first sample is read unchecked, so the list must not be empty.
Path centre_line(const std::vector<StrokeSample>& s) {
  Path p;
  p.move_to({s[0].x, s[0].y});
  for (std::size_t i = 1; i < s.size(); ++i) p.line_to({s[i].x, s[i].y});
  return p;
}

void BM_LiveStroke(benchmark::State& state, const char* brush_name) {
  to::FreeTypeLibrary lib;
  const auto o = testing::dejavu_letter(lib, U'O');
  if (!o) {
    state.SkipWithError("DejaVu Sans is not installed");
    return;
  }
  Layer glyph;
  glyph.contours = *o;
  const Brush brush = preset(brush_name);
  const std::vector<StrokeSample> samples = pen_stroke();
  const Path centre = centre_line(samples);
  std::vector<double> ours, ours_cpu, peer, peer_cpu;
  for (auto _ : state) {
    // Every run starts from the bare letter, so strokes do not pile up from run to run; the copy
    // is made before the clocks start.
    Layer layer = glyph;
    auto start = Clock::now();
    double cpu = cpu_ms(CLOCK_THREAD_CPUTIME_ID);
    // The live figure covers both calls, the inking into the layer and the fit of the same
    // samples.
    benchmark::DoNotOptimize(ink_drawn_stroke(layer, brush, samples, true));
    benchmark::DoNotOptimize(fit_drawn_stroke(brush, samples));
    ours.push_back(ms_since(start));
    ours_cpu.push_back(cpu_ms(CLOCK_THREAD_CPUTIME_ID) - cpu);
    start = Clock::now();
    cpu = cpu_ms(CLOCK_THREAD_CPUTIME_ID);
    // FreeType gets a single size for the whole line, half the brush's widest, so pressure and pen
    // angle play no part in its work.
    benchmark::DoNotOptimize(testing::ft_stroke_outline(lib, centre, brush_widest(brush) / 2));
    peer.push_back(ms_since(start));
    peer_cpu.push_back(cpu_ms(CLOCK_THREAD_CPUTIME_ID) - cpu);
  }
  // The benchmark's own time column spans both sides and the layer copy, so the two are told apart
  // only by these counters.
  state.counters["live_ms"] = median(ours);
  state.counters["live_cpu_ms"] = median(ours_cpu);
  state.counters["ftstroker_ms"] = median(peer);
  state.counters["ftstroker_cpu_ms"] = median(peer_cpu);
  // Above 1 means ours is slower: 6 ms against 3 ms gives 2. A zero peer time reports 0 instead of
  // dividing by it.
  state.counters["x_ftstroker"] = median(peer) > 0 ? median(ours) / median(peer) : 0;
  state.counters["load"] = bench::load_average();
}
BENCHMARK_CAPTURE(BM_LiveStroke, Pinceau, "Pinceau")->Name("live_stroke/Pinceau")->Iterations(20)->Unit(benchmark::kMillisecond);
// The quoted string is what preset() looks up, so it keeps its accent and space; the bare word
// before it is only a label, which Name() replaces.
BENCHMARK_CAPTURE(BM_LiveStroke, PlumeBiseautee, "Plume biseautée")
    ->Name("live_stroke/Plume biseautée")
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

void BM_ExportFont(benchmark::State& state, const char* brush_name) {
  if (!std::filesystem::exists(testing::kStrokeFont)) {
    state.SkipWithError("DejaVu Sans is not installed");
    return;
  }
  to::FreeTypeLibrary lib;
  std::vector<Layer> layers = testing::glyph_stroke_drawings(lib, 300);
  const Brush brush = preset(brush_name);
  for (Layer& l : layers) l.ink = brush;
  // Plain values, not lists: each iteration overwrites them, so the last one is reported.
  double cold = 0, cold_cpu = 0, warm = 0, peer = 0;
  for (auto _ : state) {
    // Emptying the cache first makes the next pass cold, whatever ran earlier; the second pass
    // over the same unchanged layers is then the warm one. The order of the passes matters.
    clear_ink_cache();
    auto start = Clock::now();
    const double cpu = cpu_ms(CLOCK_THREAD_CPUTIME_ID);
    for (const Layer& l : layers) benchmark::DoNotOptimize(ink_layer_for_export(l));
    cold = ms_since(start);
    cold_cpu = cpu_ms(CLOCK_THREAD_CPUTIME_ID) - cpu;
    start = Clock::now();
    for (const Layer& l : layers) benchmark::DoNotOptimize(ink_layer_for_export(l));
    warm = ms_since(start);
    start = Clock::now();
    // The conversion of each layer to a path counts in FreeType's time.
    for (const Layer& l : layers)
      benchmark::DoNotOptimize(testing::ft_stroke_outline(lib, contours_path(l), brush_widest(brush) / 2));
    peer = ms_since(start);
  }
  state.counters["glyphs"] = double(layers.size());
  state.counters["cold_ms"] = cold;
  state.counters["cold_cpu_ms"] = cold_cpu;
  state.counters["warm_ms"] = warm;
  // Share of the cold time that a repeat costs: 5 ms after 100 ms gives 0.05.
  state.counters["warm_share"] = cold > 0 ? warm / cold : 0;
  state.counters["ftstroker_ms"] = peer;
  state.counters["x_ftstroker"] = peer > 0 ? cold / peer : 0;
  state.counters["load"] = bench::load_average();
}
BENCHMARK_CAPTURE(BM_ExportFont, Feutre, "Feutre")->Name("export_font/Feutre")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExportFont, Pinceau, "Pinceau")->Name("export_font/Pinceau")->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillora
