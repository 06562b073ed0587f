// Whole frames of the Poster view in the real window (input, the frame
// routine, ImGui's render, the GL draw and the swap), measured by the process
// CPU clock, beside ImGui's own demo window in the same run. Run it under
// xvfb-run with Mesa's software renderer:
//
//   xvfb-run -a ./build/bench/bench_poster_view
//
// BM_PosterFrame: an A4 poster of 50 text frames set in DejaVu Sans (the
// caption face, regular and bold) and 20 shapes, the first frame selected and
// moved 1 mm a frame with the arrow keys (right, then down, so that it never
// comes back to a place it had). Every move is an edit of the document that
// changes posters only, so the build made before the moves stays current.
// Counters: cpu_ms (per frame, every thread of the process: the builds and
// Mesa's software rasteriser included), frame_routine_ms (the frame routine
// alone on the interface thread), relayouts (text frames laid out per
// frame) and relayouts_unchanged (frames laid out again from the very same
// frame, page and build during the measured frames: 0 expected). The run
// ends with the ratio of BM_PosterFrame's cpu_ms to the demo window's.
#include <array>
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "bench_support.h"
#include "window_session.h"

#include "app/gui/sdl_window.h"
#include "app/shell/app_state.h"
#include "app/shell/entry.h"
#include "app/shell/settings.h"
#include "model/font.h"
#include "model/glyph_set.h"
#include "platform/files.h"

namespace quillora {
namespace {

constexpr int kPosterWarmUp = 20;
constexpr int kPosterFrames = 240;

// The document: a few box glyphs, so that the preview builds stay small.
std::shared_ptr<Font> poster_bench_font() {
  auto font = std::make_shared<Font>();
  for (char c = 'a'; c <= 'z'; ++c) {
    Glyph g = new_glyph(std::string(1, c), uint32_t(c));
    Layer l;
    l.width = 560;
    Contour box;
    box.closed = true;
    for (auto [x, y] : {std::pair{40.0, 0.0}, {520.0, 0.0}, {520.0, 700.0}, {40.0, 700.0}}) box.nodes.push_back(Node{x, y});
    l.contours.push_back(box);
    g.layers[font->masters[0].id] = std::move(l);
    font->glyphs.push_back(std::move(g));
  }
  reindex_glyphs(*font);
  return font;
}

// A4, 5 × 10 text frames of about sixty letters, a headline every fifth one,
// and 20 shapes (rectangles, ellipses and rules) between them.
Poster bench_poster() {
  Poster p;
  p.name = "Banc";
  for (int i = 0; i < 50; ++i) {
    TextFrame f;
    f.x = 15 + 36.5 * (i % 5);
    f.y = 20 + 26 * (i / 5);
    f.w = 34;
    f.h = 22;
    f.text = "Frame " + std::to_string(i) + ": the quick brown fox jumps over the lazy dog, 0123456789.";
    f.size = i % 5 == 0 ? 11 : 8;
    f.face = i % 5 == 0 ? Face::LabelBold : Face::Label;
    p.items.push_back(std::move(f));
  }
  for (int i = 0; i < 20; ++i) {
    ShapeItem s;
    s.kind = i % 3 == 0 ? ShapeKind::Rect : i % 3 == 1 ? ShapeKind::Ellipse : ShapeKind::Line;
    s.x = 15 + 9 * i;
    s.y = 280;
    s.w = 7;
    s.h = s.kind == ShapeKind::Line ? 0 : 7;
    if (s.kind == ShapeKind::Line) {
      s.fill.reset();
      s.stroke = Rgb{17, 17, 17};
    }
    p.items.push_back(std::move(s));
  }
  return p;
}

struct PosterMeasure {
  double cpu_ms = 0;
  double frame_routine_ms = 0;  // the frame routine alone, on the interface thread
  double relayouts = 0;
  double relayouts_unchanged = 0;
  bool done = false;
};

// Drives one window session: warm-up frames, then the measured ones.
class PosterFrameBench final : public Application {
 public:
  PosterFrameBench(GuiContext& ctx, bool poster, PosterMeasure& out) : poster_(poster), out_(out) {
    state_ = new_app_state({"--view=poster"}, ctx);
    if (poster_) {
      auto font = poster_bench_font();
      font->posters = {bench_poster()};
      make_active_document(*state_, font, std::nullopt);
      state_->view = View::Poster;
      state_->show_welcome = false;
      state_->poster.selection = 0;
    }
  }
  void input_hook(GuiContext& c, RawInput& in) override {
    if (!poster_) return;
    // Right on even frames, Down on odd ones: each frame presses one arrow.
    if (frame_ >= 2) {
      for (const int key : {79, 81}) {  // Right, Down
        InputEvent e;
        e.kind = InputEvent::Kind::Key;
        e.key = key;
        e.pressed = (key == 79) == (frame_ % 2 == 0);
        in.events.push_back(e);
      }
    }
    quillora::input_hook(*state_, c, in);
  }
  void frame_update(GuiContext& c) override {
    if (frame_ == kPosterWarmUp) {
      start_ms_ = bench::process_cpu_ms();
      start_relayouts_ = state_->poster.relayouts;
      start_unchanged_ = state_->poster.relayouts_unchanged;
    }
    const double t0 = bench::cpu_ms(CLOCK_THREAD_CPUTIME_ID);
    if (poster_) {
      quillora::frame_update(*state_, c);
    } else {
      bench::demo_window_body();
    }
    if (frame_ >= kPosterWarmUp) routine_ms_ += bench::cpu_ms(CLOCK_THREAD_CPUTIME_ID) - t0;
    ++frame_;
    if (frame_ == kPosterWarmUp + kPosterFrames + 1) {
      out_.frame_routine_ms = routine_ms_ / (kPosterFrames + 1);
      out_.cpu_ms = (bench::process_cpu_ms() - start_ms_) / (kPosterFrames + 1);
      out_.relayouts = double(state_->poster.relayouts - start_relayouts_) / (kPosterFrames + 1);
      out_.relayouts_unchanged = double(state_->poster.relayouts_unchanged - start_unchanged_);
      out_.done = true;
      c.close_window();
    } else {
      c.request_repaint();
    }
  }
  void exit_hook() override {}

  // As the program's window: cleared to the central panel's fill.
  std::array<float, 4> clear_colour() const override {
    return state_ ? window_clear_colour(*state_) : Application::clear_colour();
  }

 private:
  bool poster_;
  PosterMeasure& out_;
  std::unique_ptr<AppState> state_;
  int frame_ = 0;
  double start_ms_ = 0;
  double routine_ms_ = 0;
  uint64_t start_relayouts_ = 0;
  uint64_t start_unchanged_ = 0;
};

void run_poster_session(benchmark::State& state, bool poster) {
  bench::run_window_sessions<PosterMeasure>(
      state, [&](GuiContext& ctx, PosterMeasure& m) { return std::make_unique<PosterFrameBench>(ctx, poster, m); },
      [&](const PosterMeasure& m) {
        state.counters["cpu_ms"] = m.cpu_ms;
        state.counters["frame_routine_ms"] = m.frame_routine_ms;
        if (!poster) return;
        state.counters["relayouts"] = m.relayouts;
        state.counters["relayouts_unchanged"] = m.relayouts_unchanged;
      });
}

void BM_PosterFrame(benchmark::State& state) { run_poster_session(state, true); }
void BM_DemoWindowFrame(benchmark::State& state) { run_poster_session(state, false); }

BENCHMARK(BM_PosterFrame)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoWindowFrame)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillora

int main(int argc, char** argv) {
  return quillora::bench::run_with_ratios(argc, argv, [](const quillora::bench::CounterKeeper& k) {
    k.print_ratio("BM_PosterFrame", "cpu_ms", "BM_DemoWindowFrame", "cpu_ms", "at most 1.00");
  });
}
