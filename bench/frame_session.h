#pragma once
// The window-session runner of bench_frames, shared by every view: one real
// window (run under xvfb-run) per session, the program's own state in it, the
// view's scene prepared, then the session's input driven frame by frame:
//
//   Rest    the pointer still over the view, no other input;
//   Scroll  the wheel turned a notch a frame over the view's scroll area
//           (down for 60 frames, then up for 60, and so on);
//   Drag    the left button pressed on the view's grip and held while the
//           pointer travels: a circle of 60 points from the grip's centre, or
//           a sweep along a slider (or a scroll bar) to and fro.
//
// Over the measured frames it keeps the routine of each frame, on the
// interface thread's CPU clock, from the start of its input to the end of
// ImGui's render (the draw data made: an ImGui context hook marks it), its
// wall time beside it, the triangles of the draw data (index count / 3), and
// the process CPU per frame (every thread: workers and Mesa's software
// rasteriser included), from one frame's input to the next one's.
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "window_bench.h"

#include "app/shell/app_state.h"
#include "app/shell/png_image.h"
#include "app/ui/frame/main_panels.h"
#include "platform/files.h"

// Under callgrind, the counts of the measured frames alone are written (the
// counts are zeroed when they start and dumped when they end): a session's
// breakdown by function.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define QUILLORA_BENCH_COUNTS_START() CALLGRIND_ZERO_STATS
#define QUILLORA_BENCH_COUNTS_END() CALLGRIND_DUMP_STATS_AT("measured frames")
#else
#define QUILLORA_BENCH_COUNTS_START()
#define QUILLORA_BENCH_COUNTS_END()
#endif

namespace quillora::bench {

enum class Session : uint8_t { Rest, Scroll, Drag };

inline const char* session_name(Session s) {
  switch (s) {
    case Session::Rest: return "Rest";
    case Session::Scroll: return "Scroll";
    case Session::Drag: return "Drag";
  }
  return "Session";
}

// How the pointer travels while the button is held.
enum class DragPath : uint8_t { Circle, Sweep };

// What a view brings to the runner. Only `name` and `prepare` are needed.
struct ViewScene {
  std::string name;  // the <View> of BM_<View>_<Session>
  // Why the scene cannot run here (a font not installed), empty when it can.
  std::function<std::string()> missing;
  // The document and the view, before the first frame.
  std::function<void(AppState&)> prepare;
  // Whether the view's own start-up work is over (a build, a scan), asked
  // once a frame after the first 20 until true.
  std::function<bool(AppState&)> ready;
  // Where the pointer rests and the wheel turns; the central panel when unset
  // or when it gives none.
  std::function<std::optional<ui::Rect>(AppState&)> scroll_area;
  // What the drag presses (asked each frame until it gives one): the centre
  // of the rectangle for a circle, the rectangle itself for a sweep.
  std::function<std::optional<ui::Rect>(AppState&)> grip;
  DragPath path = DragPath::Circle;
  // Counts whose growth over the measured frames is reported as counters
  // (meshes built, previews received: what the session did).
  std::function<std::map<std::string, double>(const AppState&)> tally;
};

struct SessionFigures {
  std::vector<double> routine_ms, routine_wall_ms;
  double triangles = 0;     // the most of any measured frame
  double frame_cpu_ms = 0;  // process CPU per measured frame
  std::map<std::string, double> tallies;
  std::string failure;  // why the session did not measure
  bool done = false;
};

// The measured frames of a session: QUILLORA_BENCH_FRAMES when set, else 120.
inline int frames_per_session() {
  const char* v = std::getenv("QUILLORA_BENCH_FRAMES");
  const int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : 120;
}

inline double percentile_of(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, std::size_t(q * double(v.size() - 1) + 0.5))];
}

// The central panel of the main window for the view, in window points.
inline ui::Rect central_panel(const AppState& s) {
  const ImVec2 d = ImGui::GetIO().DisplaySize;
  return main_panel_layout(d.x, d.y, false, doc(s).view).central;
}

// One session of a view (or of the empty window, without a scene).
class FrameSessionApp final : public Application {
 public:
  FrameSessionApp(GuiContext& ctx, const ViewScene* scene, Session session, int frames, std::string capture_name,
                  SessionFigures& out)
      : scene_(scene), session_(session), frames_(frames), capture_name_(std::move(capture_name)), out_(out) {
    state_ = new_app_state({}, ctx, true);
    if (scene_) scene_->prepare(*state_);
    ImGuiContextHook hook;
    hook.Type = ImGuiContextHookType_RenderPost;
    hook.Callback = [](ImGuiContext*, ImGuiContextHook* h) { static_cast<FrameSessionApp*>(h->UserData)->rendered(); };
    hook.UserData = this;
    hook_ = ImGui::AddContextHook(ImGui::GetCurrentContext(), &hook);
    started_ = std::chrono::steady_clock::now();
  }
  ~FrameSessionApp() override {
    if (ImGui::GetCurrentContext()) ImGui::RemoveContextHook(ImGui::GetCurrentContext(), hook_);
  }

  void input_hook(GuiContext& c, RawInput& in) override {
    if (phase_ == Phase::Measure && measured_ == frames_) finish();
    if (phase_ == Phase::Capture && in.screenshot) {
      if (auto png = encode_png_rgba(*in.screenshot, Lang::En))
        (void)write_file_safely(std::filesystem::path(capture_folder()) / (capture_name_ + ".png"), *png);
      phase_ = Phase::Close;
    }
    in.screenshot.reset();
    if (phase_ == Phase::Warm && warm_done()) phase_ = Phase::LeadIn;
    if (phase_ == Phase::LeadIn && lead_in_ >= kLeadIn) {
      phase_ = Phase::Measure;
      QUILLORA_BENCH_COUNTS_START();
      cpu0_ = process_cpu_ms();
      if (scene_ && scene_->tally) tally0_ = scene_->tally(*state_);
    }
    this_measured_ = phase_ == Phase::Measure;
    t0_ = cpu_ms(CLOCK_THREAD_CPUTIME_ID);
    w0_ = std::chrono::steady_clock::now();
    const int step = lead_in_ + measured_;
    if (phase_ == Phase::LeadIn) ++lead_in_;
    if (!scene_) return;
    if (phase_ == Phase::LeadIn || phase_ == Phase::Measure) drive(in, step);
    quillora::input_hook(*state_, c, in);
  }

  void frame_update(GuiContext& c) override {
    if (scene_) {
      quillora::frame_update(*state_, c);
    } else {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
      ImGui::Begin("Empty window", nullptr, ImGuiWindowFlags_NoCollapse);
      ImGui::End();
    }
    ++frame_;
    if (phase_ == Phase::Warm && std::chrono::steady_clock::now() - started_ > std::chrono::seconds(120)) {
      out_.failure = "the view did not settle within two minutes";
      phase_ = Phase::Close;
    }
    if (phase_ == Phase::Done) {
      if (capture_folder()) {
        c.request_screenshot();
        phase_ = Phase::Capture;
      } else {
        phase_ = Phase::Close;
      }
    }
    if (phase_ == Phase::Close) c.close_window();
    else c.request_repaint();
  }

  void exit_hook() override {}

  // As the program's window: cleared to the central panel's fill.
  std::array<float, 4> clear_colour() const override {
    return scene_ && state_ ? window_clear_colour(*state_) : Application::clear_colour();
  }

 private:
  static constexpr int kLeadIn = 10;  // frames of the gesture before the measured ones
  enum class Phase : uint8_t { Warm, LeadIn, Measure, Done, Capture, Close };

  static const char* capture_folder() { return std::getenv("QUILLORA_BENCH_CAPTURE"); }

  bool warm_done() {
    if (frame_ < 20) return false;
    if (scene_ && scene_->ready && !scene_->ready(*state_)) return false;
    if (scene_ && session_ == Session::Drag && !grip_) {
      // The grip is taken once it stays in place for two frames: a panel
      // scrolled or a window placed moves it meanwhile.
      const std::optional<ui::Rect> seen = scene_->grip ? scene_->grip(*state_) : std::nullopt;
      if (seen && seen == last_grip_) grip_ = seen;
      last_grip_ = seen;
      if (!grip_) return false;
    }
    return true;
  }

  ui::Rect scroll_area() {
    if (scene_->scroll_area)
      if (auto r = scene_->scroll_area(*state_)) return *r;
    return central_panel(*state_);
  }

  // The session's input of this frame.
  void drive(RawInput& in, int step) {
    if (session_ == Session::Drag) {
      const ui::Rect& g = *grip_;
      if (scene_->path == DragPath::Sweep) {
        // To and fro along the longer side, from a quarter to three quarters.
        const float t = 0.25f + 0.5f * float(0.5 - 0.5 * std::cos(step * 0.07));
        if (g.width() >= g.height())
          pointer_input(in, g.min.x + g.width() * t, g.centre().y, true);
        else
          pointer_input(in, g.centre().x, g.min.y + g.height() * t, true);
      } else {
        const ui::Point2 c = g.centre();
        const float a = float(std::max(0, step - 2)) * 0.05f;
        pointer_input(in, c.x + 60 * std::sin(a), c.y - 60 + 60 * std::cos(a), true);
      }
      return;
    }
    const ui::Point2 c = scroll_area().centre();
    pointer_input(in, c.x, c.y);
    if (session_ == Session::Scroll) ImGui::GetIO().MouseWheel = (step / 60) % 2 ? 1.0f : -1.0f;
  }

  // ImGui has made the draw data: the frame's routine ends here.
  void rendered() {
    if (!this_measured_) return;
    this_measured_ = false;
    out_.routine_ms.push_back(cpu_ms(CLOCK_THREAD_CPUTIME_ID) - t0_);
    out_.routine_wall_ms.push_back(ms_since(w0_));
    if (const ImDrawData* d = ImGui::GetDrawData()) out_.triangles = std::max(out_.triangles, double(d->TotalIdxCount) / 3);
    ++measured_;
  }

  // The measured frames have been drawn and shown.
  void finish() {
    out_.frame_cpu_ms = (process_cpu_ms() - cpu0_) / frames_;
    QUILLORA_BENCH_COUNTS_END();
    if (scene_ && scene_->tally)
      for (const auto& [name, value] : scene_->tally(*state_)) out_.tallies[name] = value - tally0_[name];
    out_.done = true;
    phase_ = Phase::Done;
  }

  const ViewScene* scene_;
  Session session_;
  int frames_;
  std::string capture_name_;
  SessionFigures& out_;
  std::unique_ptr<AppState> state_;
  ImGuiID hook_ = 0;
  Phase phase_ = Phase::Warm;
  int frame_ = 0, lead_in_ = 0, measured_ = 0;
  bool this_measured_ = false;
  std::optional<ui::Rect> grip_, last_grip_;
  double t0_ = 0, cpu0_ = 0;
  std::chrono::steady_clock::time_point w0_, started_;
  std::map<std::string, double> tally0_;
};

// Runs one session in a window; false (the reason in `out.failure`) when it
// did not measure.
inline bool run_frame_session(const ViewScene* scene, Session session, SessionFigures& out) {
  const std::string name = scene ? scene->name + "_" + session_name(session) : std::string("EmptyWindow_Rest");
  const int frames = frames_per_session();
  WindowOptions o;
  o.vsync = false;
  o.scripted = true;
  // A window opened right after another one closed is now and then refused
  // by the display: such a session is tried again.
  Result<int> r = fail("");
  for (int attempt = 0; attempt < 3 && !out.done && out.failure.empty(); ++attempt) {
    out = SessionFigures{};
    r = gui::sdl_window_layer().run(o, [&](GuiContext& ctx) {
      return std::make_unique<FrameSessionApp>(ctx, scene, session, frames, name, out);
    });
  }
  if (!out.done && out.failure.empty())
    out.failure = r ? "the session ended early" : "no window (run under xvfb-run): " + r.error();
  return out.done;
}

// The whole-frame CPU of the empty window, measured once per run (at the
// first session that needs it).
inline const SessionFigures& empty_window_figures() {
  static const SessionFigures figures = [] {
    SessionFigures f;
    run_frame_session(nullptr, Session::Rest, f);
    return f;
  }();
  return figures;
}

// The benchmark of one session: its counters, the iteration's time the
// process CPU per frame.
inline void frame_benchmark(benchmark::State& state, const ViewScene* scene, Session session) {
  if (!prepare_window_benchmark(state)) return;
  if (scene && scene->missing) {
    const std::string why = scene->missing();
    if (!why.empty()) {
      state.SkipWithError(why.c_str());
      return;
    }
  }
  const SessionFigures& empty = empty_window_figures();
  if (!empty.done) {
    state.SkipWithError(("the empty window: " + empty.failure).c_str());
    return;
  }
  for (auto _ : state) {
    SessionFigures f;
    if (scene) {
      if (!run_frame_session(scene, session, f)) {
        state.SkipWithError(f.failure.c_str());
        return;
      }
    } else {
      f = empty;
    }
    state.SetIterationTime(f.frame_cpu_ms / 1e3);
    state.counters["routine_p50_ms"] = percentile_of(f.routine_ms, 0.5);
    state.counters["routine_p95_ms"] = percentile_of(f.routine_ms, 0.95);
    state.counters["routine_max_ms"] = percentile_of(f.routine_ms, 1);
    state.counters["routine_wall_p95_ms"] = percentile_of(f.routine_wall_ms, 0.95);
    state.counters["triangles"] = f.triangles;
    state.counters["frame_cpu_ms"] = f.frame_cpu_ms;
    state.counters["cpu_vs_empty"] = empty.frame_cpu_ms > 0 ? f.frame_cpu_ms / empty.frame_cpu_ms : 0;
    for (const auto& [name, value] : f.tallies) state.counters[name] = value;
  }
}

}  // namespace quillora::bench
