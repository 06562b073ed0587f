#pragma once
// Helpers of the whole-frame benchmarks that run the real window layer
// (under xvfb-run): a letter-like contour and the window session runner.
#include <benchmark/benchmark.h>
#include <imgui.h>


#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <memory>
#include <string>
#include <vector>

#include "bench_ratios.h"
#include "bench_support.h"

#include "app/gui/sdl_window.h"
#include "app/shell/entry.h"
#include "app/shell/window_layer.h"
#include "app/ui/widget_record.h"
#include "core/model/layer.h"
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
  return true;
}

// Runs one window session of the application `make` builds until it sets
// `done`, in a window `window_width` points wide; false (the state skipped)
// when no window opened or it closed early.
inline bool run_window_session(benchmark::State& state,
                               const std::function<std::unique_ptr<Application>(GuiContext&)>& make,
                               const bool& done, float window_width = WindowOptions{}.inner_w) {
  WindowOptions o;
  o.vsync = false;
  o.scripted = true;
  o.inner_w = window_width;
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

// The rectangle of the control of that role the last frame recorded under
// one of the labels (a label in each language), none before it was drawn.
inline std::optional<ui::Rect> recorded_control(ui::WidgetRole role, std::initializer_list<std::string_view> labels) {
  for (const ui::RecordedWidget& w : ui::last_widget_record())
    if (w.role == role)
      for (std::string_view l : labels)
        if (w.label == l) return w.rect;
  return std::nullopt;
}

// The pointer moved to (x, y), with the left button's state when given.
inline void pointer_input(RawInput& in, float x, float y, std::optional<bool> button = std::nullopt) {
  InputEvent move;
  move.kind = InputEvent::Kind::PointerMoved;
  move.x = x, move.y = y;
  in.events.push_back(move);
  if (!button) return;
  InputEvent b;
  b.kind = InputEvent::Kind::PointerButton;
  b.pressed = *button;
  b.x = x, b.y = y;
  in.events.push_back(b);
}

// The measured frames of a window benchmark: QUILLORA_BENCH_FRAMES when set,
// else `fallback`.
inline int bench_frames(int fallback) {
  const char* v = std::getenv("QUILLORA_BENCH_FRAMES");
  const int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : fallback;
}

// One window session counted in frames: the warm-up frames (as many as
// warm_up() asks), then `frames` measured ones, then the window closes. Over
// the measured frames it keeps the process CPU (every thread: workers and
// Mesa's software rasteriser included), the interface thread's CPU and wall
// time of the frame routine. A subclass draws the frame in body() and reads
// the figures in finish().
class MeasuredWindow : public Application {
 public:
  explicit MeasuredWindow(int frames) : frames_(frames) {}
  void input_hook(GuiContext& c, RawInput& in) override { input(c, in); }
  void frame_update(GuiContext& c) final {
    if (!measuring_ && !warm_up()) {
      measuring_ = true;
      start_cpu_ = process_cpu_ms();
      start();
    }
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = cpu_ms(CLOCK_THREAD_CPUTIME_ID);
    body(c);
    if (measuring_) {
      routine_cpu_ms_ += cpu_ms(CLOCK_THREAD_CPUTIME_ID) - c0;
      walls_.push_back(ms_since(t0));
    }
    ++frame_;
    if (measuring_ && int(walls_.size()) == frames_) {
      cpu_per_frame_ = (process_cpu_ms() - start_cpu_) / frames_;
      std::sort(walls_.begin(), walls_.end());
      finish();
      c.close_window();
    } else {
      c.request_repaint();
    }
  }
  void exit_hook() override {}

 protected:
  // True while the session still warms up (called once a frame until false).
  virtual bool warm_up() { return frame_ < 20; }
  virtual void input(GuiContext&, RawInput&) {}
  virtual void start() {}
  virtual void body(GuiContext& c) = 0;
  virtual void finish() = 0;

  int frame() const { return frame_; }
  // Measured frames drawn so far.
  int measured() const { return int(walls_.size()); }
  bool measuring() const { return measuring_; }
  int frames() const { return frames_; }
  double cpu_per_frame() const { return cpu_per_frame_; }
  double routine_cpu_per_frame() const { return routine_cpu_ms_ / frames_; }
  double wall_p95() const {
    return walls_.empty() ? 0 : walls_[std::min(walls_.size() - 1, std::size_t(double(walls_.size()) * 0.95))];
  }
  double wall_max() const { return walls_.empty() ? 0 : walls_.back(); }

 private:
  int frames_;
  int frame_ = 0;
  bool measuring_ = false;
  double start_cpu_ = 0, routine_cpu_ms_ = 0, cpu_per_frame_ = 0;
  std::vector<double> walls_;
};

}  // namespace quillora::bench
