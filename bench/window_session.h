#pragma once
// The window sessions of the whole-frame benchmarks that keep their figures
// in a measure of their own: one real window per iteration (run under
// xvfb-run), in a private home.
#include <benchmark/benchmark.h>

#include "window_bench.h"

namespace quillora::bench {

// Runs `make_app(ctx, measure)` in a window once per iteration, until the
// application sets `measure.done`; the iteration's time is `measure.cpu_ms`,
// and `report(measure)` sets the counters.
template <class Measure, class MakeApp, class Report>
void run_window_sessions(benchmark::State& state, MakeApp&& make_app, Report&& report,
                         float window_width = WindowOptions{}.inner_w) {
  if (!prepare_window_benchmark(state)) return;
  for (auto _ : state) {
    Measure m;
    if (!run_window_session(state, [&](GuiContext& ctx) { return make_app(ctx, m); }, m.done, window_width)) return;
    state.SetIterationTime(m.cpu_ms / 1e3);
    report(m);
  }
}

}  // namespace quillora::bench
