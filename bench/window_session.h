#pragma once
// The window sessions of the whole-frame benchmarks: one real window per
// iteration (run under xvfb-run), in a private home.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/gui/sdl_window.h"
#include "app/shell/entry.h"
#include "platform/files.h"

namespace quillora::bench {

// Runs `make_app(ctx, measure)` in a window once per iteration, until the
// application sets `measure.done`; the iteration's time is `measure.cpu_ms`,
// and `report(measure)` sets the counters.
template <class Measure, class MakeApp, class Report>
void run_window_sessions(benchmark::State& state, MakeApp&& make_app, Report&& report) {
  // A private home, so that no preference of the user is read or written.
  static const auto home = make_private_temp_dir("quillora-bench-");
  if (!home) {
    state.SkipWithError("no temporary folder");
    return;
  }
  setenv("HOME", home->c_str(), 1);
  setenv("XDG_CONFIG_HOME", (*home / "config").c_str(), 1);
  set_scripted_mode();
  for (auto _ : state) {
    Measure m;
    WindowOptions o;
    o.vsync = false;
    o.scripted = true;
    // A window opened right after another one closed is now and then refused
    // by the display: such a session is tried again.
    Result<int> r = fail("");
    for (int attempt = 0; attempt < 3 && !m.done; ++attempt)
      r = gui::sdl_window_layer().run(o, [&](GuiContext& ctx) { return make_app(ctx, m); });
    if (!r || !m.done) {
      state.SkipWithError(r ? "the session ended early" : ("no window (run under xvfb-run): " + r.error()).c_str());
      return;
    }
    state.SetIterationTime(m.cpu_ms / 1e3);
    report(m);
  }
}

}  // namespace quillora::bench
