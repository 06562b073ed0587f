// Glyph lookup cost by font size, whole-font copy cost, and the memory that
// 200 whole-font undo steps hold when each changes one glyph.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "core/model/font.h"
#include "core/model/glyph_set.h"

#include "sample_fonts.h"

using namespace quillora;
using bench_support::live_bytes;
using bench_support::sample_font;

namespace {

// Looks up names of the font's glyphs in random order, one per iteration.
void lookup_random_names(benchmark::State& state, const Font& font, std::size_t n) {
  std::vector<std::string> names;
  std::mt19937 rng(1);
  for (int i = 0; i < 4096; ++i) names.push_back("glyph" + std::to_string(rng() % n));
  std::size_t k = 0;
  for (auto _ : state) benchmark::DoNotOptimize(glyph_index(font, names[k++ & 4095]));
}

void BM_GlyphLookup(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  Font font = sample_font(n, 1);
  lookup_random_names(state, font, n);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_GlyphLookup)->RangeMultiplier(4)->Range(1000, 64000);

// The same lookups without an index (a stale or empty map): the scan that the
// index saves, for comparison.
void BM_GlyphLookupScan(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  Font font = sample_font(n, 1);
  font.name_index.clear();
  lookup_random_names(state, font, n);
}
BENCHMARK(BM_GlyphLookupScan)->RangeMultiplier(4)->Range(1000, 64000)->Unit(benchmark::kMicrosecond);

void BM_CopyFont(benchmark::State& state) {
  Font font = sample_font(20000, 3);
  for (auto _ : state) {
    Font copy = font;
    benchmark::DoNotOptimize(copy.glyphs.data());
  }
}
BENCHMARK(BM_CopyFont)->Unit(benchmark::kMicrosecond);

// The same copy with every glyph cloned: what a font without shared glyphs costs.
void BM_CopyFontDeep(benchmark::State& state) {
  Font font = sample_font(20000, 3);
  for (auto _ : state) {
    Font copy = font;
    for (GlyphHandle& g : copy.glyphs) g = Glyph(*g);
    benchmark::DoNotOptimize(copy.glyphs.data());
  }
}
BENCHMARK(BM_CopyFontDeep)->Unit(benchmark::kMillisecond);

void BM_UndoStepsMemory(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const long long before = live_bytes.load();
    std::vector<Font> steps;
    steps.reserve(201);
    steps.push_back(sample_font(20000, 3));
    const long long one_font = live_bytes.load() - before;
    state.ResumeTiming();
    for (int s = 0; s < 200; ++s) {
      Font next = steps.back();
      edit_glyph(next, static_cast<std::size_t>(s) * 97 % next.glyphs.size()).layers.begin()->second.width += 1;
      steps.push_back(std::move(next));
    }
    state.PauseTiming();
    const long long all = live_bytes.load() - before;
    state.counters["font_MiB"] = static_cast<double>(one_font) / (1 << 20);
    state.counters["200_steps_MiB"] = static_cast<double>(all - one_font) / (1 << 20);
    state.counters["steps_over_font"] = static_cast<double>(all - one_font) / static_cast<double>(one_font);
    steps.clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_UndoStepsMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
