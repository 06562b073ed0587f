#pragma once
// Helpers of the whole-frame benchmarks that run the real window layer
// (under xvfb-run): a letter-like contour and the window session runner.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "app/gui/sdl_window.h"
#include "app/shell/entry.h"
#include "app/shell/window_layer.h"
#include "model/layer.h"
#include "platform/files.h"

namespace quillora::bench {

// A round-cornered box, so that fills have curves to flatten.
inline Contour rounded_box(double x0, double y0, double x1, double y1, double r) {
  Contour c;
  c.closed = true;
  auto corner = [&](double ax, double ay, double hx, double hy, double bx, double by) {
    c.nodes.push_back({ax, ay, NodeKind::Curve, true});
    c.nodes.push_back({hx, hy, NodeKind::Off});
    c.nodes.push_back({hx, hy, NodeKind::Off});
    c.nodes.push_back({bx, by, NodeKind::Curve, true});
  };
  corner(x0 + r, y0, x1, y0, x1, y0 + r);
  corner(x1, y1 - r, x1, y1, x1 - r, y1);
  corner(x0 + r, y1, x0, y1, x0, y1 - r);
  corner(x0, y0 + r, x0, y0, x0 + r, y0);
  return c;
}

// The yardstick of the whole-frame figures: ImGui's demo window over most of
// the window.
inline void demo_window_body() {
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(1360, 860));
  ImGui::ShowDemoWindow();
}

// Gives the program a private home, so that no preference of the user is
// read or written, and the scripted mode; false (the state skipped) when no
// temporary folder could be made.
inline bool prepare_window_benchmark(benchmark::State& state) {
  static const auto home = make_private_temp_dir("quillora-bench-");
  if (!home) {
    state.SkipWithError("no temporary folder");
    return false;
  }
  setenv("HOME", home->c_str(), 1);
  setenv("XDG_CONFIG_HOME", (*home / "config").c_str(), 1);
  set_scripted_mode();
  return true;
}

// Runs one window session of the application `make` builds until it sets
// `done`; false (the state skipped) when no window opened or it closed early.
inline bool run_window_session(benchmark::State& state,
                               const std::function<std::unique_ptr<Application>(GuiContext&)>& make,
                               const bool& done) {
  WindowOptions o;
  o.vsync = false;
  o.scripted = true;
  // A window opened right after another one closed is now and then refused
  // by the display: such a session is tried again.
  Result<int> r = fail("");
  for (int attempt = 0; attempt < 3 && !done; ++attempt) r = gui::sdl_window_layer().run(o, make);
  if (!r || !done) {
    state.SkipWithError(r ? "the session ended early" : ("no window (run under xvfb-run): " + r.error()).c_str());
    return false;
  }
  return true;
}

}  // namespace quillora::bench
