// Glyph lookup cost by font size, whole-font copy cost, and the memory that
// 200 whole-font undo steps hold when each changes one glyph.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "model/font.h"
#include "model/glyph_set.h"

// Live heap bytes, counted by replacing the global allocation functions: each
// block carries its size in a header in front of it.
namespace {
std::atomic<long long> live_bytes{0};
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* counted_alloc(std::size_t n) {
  void* raw = std::malloc(n + kHeader);
  if (!raw) return nullptr;
  *static_cast<std::size_t*>(raw) = n;
  live_bytes.fetch_add(static_cast<long long>(n), std::memory_order_relaxed);
  return static_cast<char*>(raw) + kHeader;
}

void counted_free(void* p) {
  if (!p) return;
  void* raw = static_cast<char*>(p) - kHeader;
  live_bytes.fetch_sub(static_cast<long long>(*static_cast<std::size_t*>(raw)),
                       std::memory_order_relaxed);
  std::free(raw);
}
}  // namespace

void* operator new(std::size_t n) {
  if (void* p = counted_alloc(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return counted_alloc(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return counted_alloc(n); }
void operator delete(void* p) noexcept { counted_free(p); }
void operator delete[](void* p) noexcept { counted_free(p); }
void operator delete(void* p, std::size_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { counted_free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { counted_free(p); }

using namespace quillora;

namespace {

// A glyph as a drawn font has them: per master a layer of two closed contours
// of 24 nodes, two anchors and a component now and then.
Glyph sample_glyph(std::size_t i, const std::vector<std::string>& masters) {
  Glyph g = new_glyph("glyph" + std::to_string(i), static_cast<std::uint32_t>(0xE000 + i));
  for (const std::string& id : masters) {
    Layer& layer = g.layers[id];
    layer.width = 500 + static_cast<double>(i % 300);
    for (int c = 0; c < 2; ++c) {
      Contour contour;
      contour.closed = true;
      for (int n = 0; n < 24; ++n)
        contour.nodes.push_back({n * 10.0, c * 100.0 + n, n % 3 == 0 ? NodeKind::Curve : NodeKind::Off});
      layer.contours.push_back(std::move(contour));
    }
    layer.anchors = {{"top", 250, 700}, {"bottom", 250, 0}};
    if (i % 5 == 0) layer.components.push_back(new_component_at("glyph0", 0, 0));
  }
  return g;
}

Font sample_font(std::size_t glyphs, int masters) {
  Font font = new_font();
  for (int m = 1; m < masters; ++m) create_master(font, "Master " + std::to_string(m), "m01");
  std::vector<std::string> ids;
  for (const Master& m : font.masters) ids.push_back(m.id);
  font.glyphs.reserve(glyphs);
  for (std::size_t i = 0; i < glyphs; ++i) font.glyphs.emplace_back(sample_glyph(i, ids));
  reindex_glyphs(font);
  return font;
}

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
