// The undo history and `touch` on a generated 3 000-glyph, 3-master font:
// 200 whole-font steps, each after a one-glyph edit, against 200 deep copies
// of the same font; the memory those 200 steps hold; and `touch` after a
// one-glyph edit against its passes run on that glyph alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "app/shell/app_state.h"
#include "app/shell/touch.h"
#include "app/shell/undo.h"

#include "sample_fonts.h"

using namespace quillora;
using bench_support::live_bytes;
using bench_support::sample_font;

namespace {

constexpr std::size_t kGlyphs = 3000;
constexpr int kMasters = 3, kSteps = 200, kDeepCopies = 4;

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

std::unique_ptr<AppState> app_with(Font font) {
  auto s = std::make_unique<AppState>();
  make_active_document(*s, std::make_shared<Font>(std::move(font)), std::nullopt);
  return s;
}

// The one-glyph edit each step records.
void nudge(Font& f, std::size_t glyph) { edit_glyph(f, glyph).layers.begin()->second.contours[0].nodes[0].x += 1; }

void record_steps(AppState& s) {
  for (int i = 0; i < kSteps; ++i) {
    const std::size_t g = std::size_t(i) * 97 % kGlyphs;
    recorded_font_edit(s, [&](Font& f) { nudge(f, g); });
  }
}

// What a whole-font step costs when nothing is shared: every glyph cloned.
Font deep_copy(const Font& font) {
  Font copy = font;
  for (GlyphHandle& g : copy.glyphs) g = Glyph(*g);
  return copy;
}

// Ours: 200 recorded steps (copy, edit, compare, push, touch). The peer in the
// same run: deep copies of the font (a few per round: each takes as long as
// thousands of steps), reported per copy beside the cost of one step.
void BM_WholeFontStepsAgainstDeepCopies(benchmark::State& state) {
  auto s = app_with(sample_font(kGlyphs, kMasters));
  double ours = 0, copies = 0;
  for (auto _ : state) {
    auto t = Clock::now();
    record_steps(*s);
    ours += seconds_since(t);
    state.PauseTiming();
    doc(*s).undo.clear();
    t = Clock::now();
    for (int i = 0; i < kDeepCopies; ++i) {
      Font copy = deep_copy(*doc(*s).font);
      benchmark::DoNotOptimize(copy.glyphs.data());
    }
    copies += seconds_since(t);
    state.ResumeTiming();
  }
  const double steps = double(state.iterations()) * kSteps, deep = double(state.iterations()) * kDeepCopies;
  state.counters["step_us"] = ours / steps * 1e6;
  state.counters["deep_copy_us"] = copies / deep * 1e6;
  state.counters["copy_over_step"] = (copies / deep) / (ours / steps);  // at least 20
}
BENCHMARK(BM_WholeFontStepsAgainstDeepCopies)->Unit(benchmark::kMillisecond)->Iterations(3);

// Live heap bytes of the font, and of the font with 200 recorded steps.
void BM_MemoryAfter200Steps(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const long long before = live_bytes.load();
    auto s = app_with(sample_font(kGlyphs, kMasters));
    const long long font = live_bytes.load() - before;
    state.ResumeTiming();
    record_steps(*s);
    state.PauseTiming();
    const long long all = live_bytes.load() - before;
    state.counters["font_MiB"] = double(font) / (1 << 20);
    state.counters["with_steps_MiB"] = double(all) / (1 << 20);
    state.counters["with_steps_over_font"] = double(all) / double(font);  // under 1.5
    s.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MemoryAfter200Steps)->Unit(benchmark::kMillisecond)->Iterations(3);

// Ours: touch after a one-glyph edit of the whole font. The peer in the same
// run: the same passes over a font holding that glyph alone.
void BM_TouchAfterOneGlyphEdit(benchmark::State& state) {
  Font big = sample_font(kGlyphs, kMasters);
  Font alone = big;
  alone.glyphs = {big.glyphs[1234]};
  auto s = app_with(std::move(big));
  auto t = app_with(std::move(alone));
  touch(*s);  // the first touch learns which glyphs follow others
  double ours = 0, peer = 0;
  for (auto _ : state) {
    nudge(*doc(*s).font, 1234);
    auto start = Clock::now();
    mark_glyph_edited(*s, 1234);
    touch(*s);
    ours += seconds_since(start);
    state.PauseTiming();
    nudge(*doc(*t).font, 0);
    start = Clock::now();
    touch(*t);
    peer += seconds_since(start);
    state.ResumeTiming();
  }
  state.counters["touch_us"] = ours / double(state.iterations()) * 1e6;
  state.counters["one_glyph_passes_us"] = peer / double(state.iterations()) * 1e6;
  state.counters["touch_over_passes"] = ours / peer;  // at most 3
}
BENCHMARK(BM_TouchAfterOneGlyphEdit)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
