// The Preview view in the real window and without one:
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" ./build/bench/bench_preview_view
//
// BM_PreviewTextFrame: whole frames of the text mode on DejaVu Sans
// (fonts-dejavu-core) set with every test sentence, the preview font built
// before the timed frames; BM_PreviewSheetFrame: the specimen sheet of the
// same font on a 1 180 px page (its window 1 560 points wide, so that the
// central area gives the page its widest size); beside BM_DemoWindowFrame in
// the same run. Counters: cpu_ms (per frame, every thread of the process),
// tessellated_unchanged (glyph shapes made during the measured frames, whose
// inputs never change: 0 expected). Target: each ≤ 2× the demo frame.
// QUILLORA_BENCH_FRAMES sets the frames (240 by default).
//
// Headless, BM_SheetLayoutFirst: the first layout of that sheet (its key
// forgotten each time); BM_SheetLayoutUnchanged: the same call in a frame
// whose inputs did not change. Target: Unchanged ≤ 5 % of First.
#include <array>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "bench_support.h"
#include "window_session.h"

#include "app/services/preview_build.h"
#include "app/shell/app_state.h"
#include "app/shell/entry.h"
#include "app/ui/menu_bodies.h"
#include "app/ui/preview/preview_painters.h"
#include "../tests/installed_font.h"

namespace quillora {
namespace {

enum class PreviewSession : uint8_t { Demo, Text, Sheet };

constexpr float kSheetWindowWidth = 1560;

const Font* preview_bench_font() {
  static const std::optional<Font> font = test::installed_font(test::kDejaVuSansPath);
  return font ? &*font : nullptr;
}

void prepare_preview_state(AppState& s, bool sheet) {
  make_active_document(s, std::make_shared<Font>(*preview_bench_font()), std::nullopt);
  s.view = View::Preview;
  s.show_welcome = false;
  s.preview_text_override = ui::all_test_sentences(s.lang == Lang::En);
  s.preview_options.specimen_sheet = sheet;
}

struct PreviewMeasure {
  double cpu_ms = 0;
  double tessellated_unchanged = 0;
  bool done = false;
};

class PreviewBench final : public bench::MeasuredWindow {
 public:
  PreviewBench(GuiContext& ctx, PreviewSession session, PreviewMeasure& out)
      : MeasuredWindow(bench::bench_frames(240)), session_(session), out_(out) {
    state_ = new_app_state({"quillora"}, ctx);
    if (session_ != PreviewSession::Demo) prepare_preview_state(*state_, session_ == PreviewSession::Sheet);
  }

  // As the program's window: cleared to the central panel's fill.
  std::array<float, 4> clear_colour() const override {
    return state_ ? window_clear_colour(*state_) : Application::clear_colour();
  }

 private:
  // Until the preview font is built and drawn a few frames.
  bool warm_up() override {
    if (session_ == PreviewSession::Demo) return frame() < 20;
    if (state_->preview.building() || !state_->preview.preview_font) {
      ready_ = frame();
      return true;
    }
    return frame() < ready_ + 20;
  }
  void input(GuiContext& c, RawInput& in) override { quillora::input_hook(*state_, c, in); }
  void start() override { start_shapes_ = state_->preview_paint.shapes.tessellated; }
  void body(GuiContext& c) override {
    if (session_ == PreviewSession::Demo) bench::demo_window_body();
    else quillora::frame_update(*state_, c);
  }
  void finish() override {
    out_.cpu_ms = cpu_per_frame();
    out_.tessellated_unchanged = double(state_->preview_paint.shapes.tessellated - start_shapes_);
    out_.done = true;
  }

  PreviewSession session_;
  PreviewMeasure& out_;
  std::unique_ptr<AppState> state_;
  int ready_ = 0;
  uint64_t start_shapes_ = 0;
};

void run_preview_session(benchmark::State& state, PreviewSession session) {
  if (session != PreviewSession::Demo && !preview_bench_font()) {
    state.SkipWithError("DejaVu Sans is not installed (fonts-dejavu-core)");
    return;
  }
  bench::run_window_sessions<PreviewMeasure>(
      state, [&](GuiContext& ctx, PreviewMeasure& m) { return std::make_unique<PreviewBench>(ctx, session, m); },
      [&](const PreviewMeasure& m) {
        state.counters["cpu_ms"] = m.cpu_ms;
        if (session != PreviewSession::Demo) state.counters["tessellated_unchanged"] = m.tessellated_unchanged;
      },
      session == PreviewSession::Sheet ? kSheetWindowWidth : WindowOptions{}.inner_w);
}

void BM_PreviewTextFrame(benchmark::State& state) { run_preview_session(state, PreviewSession::Text); }
void BM_PreviewSheetFrame(benchmark::State& state) { run_preview_session(state, PreviewSession::Sheet); }
void BM_DemoWindowFrame(benchmark::State& state) { run_preview_session(state, PreviewSession::Demo); }

BENCHMARK(BM_PreviewTextFrame)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewSheetFrame)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoWindowFrame)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

// A state with the preview font of DejaVu Sans built, without a window.
std::unique_ptr<AppState> headless_preview_state() {
  auto s = std::make_unique<AppState>();
  prepare_preview_state(*s, true);
  start_preview_build(*s);
  while (s->preview.building()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    poll_preview_build(*s);
  }
  return s;
}

void run_sheet_layout(benchmark::State& state, bool first) {
  if (!preview_bench_font()) {
    state.SkipWithError("DejaVu Sans is not installed (fonts-dejavu-core)");
    return;
  }
  auto s = headless_preview_state();
  if (!s->preview.preview_font) {
    state.SkipWithError("the preview font did not build");
    return;
  }
  constexpr float kAvailable = 1180;
  std::size_t items = ui::current_specimen_sheet(*s, kAvailable).items.size();
  for (auto _ : state) {
    if (first) s->preview_paint.sheet_key.clear();
    items = ui::current_specimen_sheet(*s, kAvailable).items.size();
    benchmark::DoNotOptimize(items);
  }
  state.counters["items"] = double(items);
  state.counters["page_width"] = s->preview_paint.sheet.width;
}

void BM_SheetLayoutFirst(benchmark::State& state) { run_sheet_layout(state, true); }
void BM_SheetLayoutUnchanged(benchmark::State& state) { run_sheet_layout(state, false); }

BENCHMARK(BM_SheetLayoutFirst)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SheetLayoutUnchanged)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quillora

int main(int argc, char** argv) {
  return quillora::bench::run_with_ratios(argc, argv, [](const quillora::bench::CounterKeeper& k) {
    k.print_ratio("BM_PreviewTextFrame", "cpu_ms", "BM_DemoWindowFrame", "cpu_ms", "at most 2.00");
    k.print_ratio("BM_PreviewSheetFrame", "cpu_ms", "BM_DemoWindowFrame", "cpu_ms", "at most 2.00");
    k.print_ratio("BM_SheetLayoutUnchanged", "cpu_time", "BM_SheetLayoutFirst", "cpu_time", "at most 0.05");
  });
}
