// Modular glyphs. preview: the live preview of a 5 × 8 glyph of round
// modules (module_outline_single), beside overlap removal of the same module
// and bridge polygons alone (x_union). rebuild: every drawn glyph of a
// 52-glyph, two-master font whose masters have module sizes 0.8 and 1.2, on
// the path that keeps the masters compatible.
#include <benchmark/benchmark.h>

#include <chrono>

#include "core/model/font.h"
#include "core/modules/modules.h"
#include "core/outline/overlap.h"

using namespace quillora;

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

const std::vector<std::string> kLetter = {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#", "#...#"};

void BM_Preview(benchmark::State& state) {
  ModuleGrid grid;
  grid.cell = 100;
  const std::vector<ModuleCell> cells = parse_module_rows(kLetter);
  double ours = 0, peer = 0;
  for (auto _ : state) {
    auto t = Clock::now();
    auto out = module_outline_single(grid, grid.style, grid.cell, cells);
    benchmark::DoNotOptimize(out);
    ours += ms_since(t);
    state.PauseTiming();
    Layer polygons;
    polygons.contours = module_polygon_contours(grid, grid.style, grid.cell, cells);
    state.ResumeTiming();
    t = Clock::now();
    benchmark::DoNotOptimize(remove_overlap(polygons));
    peer += ms_since(t);
  }
  const double n = double(state.iterations());
  state.counters["preview_ms"] = ours / n;
  state.counters["x_union"] = peer / n;
}
BENCHMARK(BM_Preview)->Name("preview")->Unit(benchmark::kMillisecond);

// 52 glyphs: the letter above with one cell more or less each time.
Font modular_font() {
  Font font;
  font.masters.clear();
  for (const char* id : {"m01", "m02"}) {
    Master m;
    m.id = id;
    font.masters.push_back(m);
  }
  ModuleGrid grid;
  grid.per_master["m01"].size = {0.8, 0.8, 0.8, 0.8};
  grid.per_master["m02"].size = {1.2, 1.2, 1.2, 1.2};
  font.modules = grid;
  for (int g = 0; g < 52; ++g) {
    Glyph glyph = new_glyph("m" + std::to_string(g));
    std::vector<std::string> rows = kLetter;
    char& c = rows[std::size_t(g % 8)][std::size_t(g / 8 % 5)];
    c = c == '#' ? '.' : '#';
    glyph.modules = parse_module_rows(rows);
    font.glyphs.push_back(glyph);
  }
  return font;
}

void BM_Rebuild(benchmark::State& state) {
  const Font base = modular_font();
  double ours = 0;
  std::size_t written = 0;
  for (auto _ : state) {
    Font font = base;
    const auto t = Clock::now();
    written = rebuild_module_glyphs(font, "m01") + rebuild_module_glyphs(font, "m02");
    ours += ms_since(t);
  }
  state.counters["rebuild_ms"] = ours / double(state.iterations());
  state.counters["glyphs_written"] = double(written);
}
BENCHMARK(BM_Rebuild)->Name("rebuild")->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
