// The Lab's generative mode, in the real window and without one:
//
//   xvfb-run -a ./build/bench/bench_lab
//
// BM_LabPreviewFrame: whole frames of the Lab's Generative mode on DejaVu
// Sans a–z A–Z, Inflate current, the variation changed every 15 frames so
// that preview jobs restart and run through every measured frame
// (QUILLORA_BENCH_FRAMES frames, 240 by default), beside BM_DemoWindowFrame
// (ImGui's demo window) in the same run. Interface-thread counters:
// wall_p95_ms and wall_max_ms of the frame routine, drive_max_ms (the frame's
// receiving, restarting and cancelling of the job), results received and
// restarts. Targets: wall_p95_ms ≤ 1.5× and wall_max_ms ≤ 3× the demo's,
// drive_max_ms ≤ 0.1× the demo's wall_p95_ms, results > 0.
//
// BM_PreviewJob/<Variant> (Stripes, Halftone, Inflate): one job as the Lab
// starts it, over DejaVu Sans a–z A–Z (52 glyphs) and the 17 vignettes of
// the first glyph, on the preview workers (processors − 1, 1 to 8), beside a
// one-thread loop of glyph_filled_contours + generate_effect over the same
// items. Counters: cpu_ratio (the CPU of every thread of the job over the
// loop's; target ≤ 1.3), speedup (the loop's wall time over the job's).
#include <array>
#include <benchmark/benchmark.h>

#include <chrono>

#include <algorithm>
#include <cstdlib>

#include "app/jobs/background_jobs.h"
#include "app/lab/lab.h"
#include "app/shell/app_state.h"
#include "app/ui/lab/lab_view.h"
#include "bench_support.h"
#include "window_session.h"
#include "effects/apply.h"
#include "effects/generate.h"
#include "../tests/installed_font.h"
#include "platform/thread_pool.h"

namespace quillora {
namespace {

const Font* lab_bench_font() {
  static const std::optional<Font> font = [] () -> std::optional<Font> {
    auto f = test::installed_font(test::kDejaVuSansPath);
    if (!f) return std::nullopt;
    return test::latin_letters(*f);
  }();
  return font ? &*font : nullptr;
}

// The job's items: every glyph with the current effect, then the vignettes
// of glyph 0 (the current kind with the current settings, the others with
// their defaults), as the Lab lists them.
std::vector<EffectGlyphJob> lab_bench_items(const Font& font, EffectKind kind) {
  std::vector<EffectGlyphJob> items;
  const EffectParams current = effect_defaults(kind);
  for (std::size_t g = 0; g < font.glyphs.size(); ++g)
    items.push_back({.key = PreviewKey::glyph(g), .glyph = g,
                     .params = vary_effect_params(current, font.glyphs[g]->name)});
  for (std::size_t k = 0; k < kEffectKindCount; ++k)
    items.push_back({.key = PreviewKey::vignette(EffectKind(k)), .glyph = 0,
                     .params = vary_effect_params(effect_defaults(EffectKind(k)), font.glyphs[0]->name)});
  return items;
}

void BM_PreviewJob(benchmark::State& state, EffectKind kind) {
  const Font* font = lab_bench_font();
  if (!font) {
    state.SkipWithError("DejaVu Sans is not installed (fonts-dejavu-core)");
    return;
  }
  auto shared = std::make_shared<const Font>(*font);
  const std::string master = font->masters[0].id;
  const std::vector<EffectGlyphJob> items = lab_bench_items(*font, kind);
  double job_cpu = 0, job_wall = 0, loop_cpu = 0, loop_wall = 0;
  std::size_t runs = 0;
  for (auto _ : state) {
    auto job = std::make_shared<EffectJob>();
    job->glyphs = items;
    job->font = shared;
    job->master = master;
    auto [sender, receiver] = make_channel<EffectGlyphResult>();
    job->sender.emplace(std::move(sender));
    const double c0 = bench::process_cpu_ms();
    const auto w0 = std::chrono::steady_clock::now();
    run_generative_workers(effect_worker_count(usable_core_count()), *job);
    job_wall += bench::ms_since(w0);
    job_cpu += bench::process_cpu_ms() - c0;
    std::size_t got = 0;
    while (receiver.try_receive().status == ReceiveStatus::Value) ++got;
    benchmark::DoNotOptimize(got);

    const double c1 = bench::process_cpu_ms();
    const auto w1 = std::chrono::steady_clock::now();
    std::size_t contours = 0;
    for (const EffectGlyphJob& item : items)
      contours += generate_effect(glyph_filled_contours(*font, item.glyph, master, false), item.params).contours.size();
    benchmark::DoNotOptimize(contours);
    loop_wall += bench::ms_since(w1);
    loop_cpu += bench::process_cpu_ms() - c1;
    ++runs;
  }
  if (runs == 0 || loop_cpu <= 0 || job_wall <= 0) return;
  state.counters["cpu_ratio"] = job_cpu / loop_cpu;
  state.counters["speedup"] = loop_wall / job_wall;
  state.counters["items"] = double(items.size());
}

constexpr int kLabWarmUp = 10;

struct LabMeasure {
  double cpu_ms = 0;
  double wall_p95_ms = 0, wall_max_ms = 0, drive_max_ms = 0;
  double drive_cpu_max_ms = 0;  // the same on the interface thread's CPU clock: what is not waiting
  double results = 0, restarts = 0;
  bool done = false;
};

class LabFrameBench final : public Application {
 public:
  LabFrameBench(GuiContext& ctx, bool lab, LabMeasure& out) : lab_(lab), out_(out) {
    state_ = new_app_state({"quillora"}, ctx);
    if (lab_ && lab_bench_font()) {
      make_active_document(*state_, std::make_shared<Font>(*lab_bench_font()), std::nullopt);
      state_->view = View::Lab;
      state_->show_welcome = false;
      state_->lab.mode = LabMode::Generative;
      state_->gen_params = effect_defaults(EffectKind::Inflate);
    }
  }
  void input_hook(GuiContext& c, RawInput& in) override { quillora::input_hook(*state_, c, in); }
  void frame_update(GuiContext& c) override {
    const int frames = bench::bench_frames(240);
    if (lab_ && frame_ % 15 == 0) state_->gen_params.variation = 0.01 * double((frame_ / 15) % 50 + 1);
    if (frame_ == kLabWarmUp) {
      start_cpu_ = bench::process_cpu_ms();
      start_results_ = state_->lab.results_received;
      start_restarts_ = state_->lab.restarts;
    }
    const auto t0 = std::chrono::steady_clock::now();
    if (lab_) {
      // The job's frame work, timed alone; the view then finds it done.
      const double c0 = bench::cpu_ms(CLOCK_THREAD_CPUTIME_ID);
      ui::lab_frame_start(*state_);
      const double drive = bench::ms_since(t0);
      if (frame_ >= kLabWarmUp) {
        drive_max_ = std::max(drive_max_, drive);
        drive_cpu_max_ = std::max(drive_cpu_max_, bench::cpu_ms(CLOCK_THREAD_CPUTIME_ID) - c0);
      }
      quillora::frame_update(*state_, c);
    } else {
      bench::demo_window_body();
    }
    if (frame_ >= kLabWarmUp) walls_.push_back(bench::ms_since(t0));
    ++frame_;
    if (frame_ == kLabWarmUp + frames) {
      std::sort(walls_.begin(), walls_.end());
      out_.wall_p95_ms = walls_[std::min(walls_.size() - 1, std::size_t(double(walls_.size()) * 0.95))];
      out_.wall_max_ms = walls_.back();
      out_.drive_max_ms = drive_max_;
      out_.drive_cpu_max_ms = drive_cpu_max_;
      out_.cpu_ms = (bench::process_cpu_ms() - start_cpu_) / frames;
      out_.results = double(state_->lab.results_received - start_results_);
      out_.restarts = double(state_->lab.restarts - start_restarts_);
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
  bool lab_;
  LabMeasure& out_;
  std::unique_ptr<AppState> state_;
  int frame_ = 0;
  double start_cpu_ = 0, drive_max_ = 0, drive_cpu_max_ = 0;
  std::uint64_t start_results_ = 0, start_restarts_ = 0;
  std::vector<double> walls_;
};

void run_lab_session(benchmark::State& state, bool lab) {
  if (lab && !lab_bench_font()) {
    state.SkipWithError("DejaVu Sans is not installed (fonts-dejavu-core)");
    return;
  }
  bench::run_window_sessions<LabMeasure>(
      state, [&](GuiContext& ctx, LabMeasure& m) { return std::make_unique<LabFrameBench>(ctx, lab, m); },
      [&](const LabMeasure& m) {
        state.counters["wall_p95_ms"] = m.wall_p95_ms;
        state.counters["wall_max_ms"] = m.wall_max_ms;
        if (!lab) return;
        state.counters["drive_max_ms"] = m.drive_max_ms;
        state.counters["drive_cpu_max_ms"] = m.drive_cpu_max_ms;
        state.counters["results"] = m.results;
        state.counters["restarts"] = m.restarts;
      });
}

void BM_LabPreviewFrame(benchmark::State& state) { run_lab_session(state, true); }
void BM_DemoWindowFrame(benchmark::State& state) { run_lab_session(state, false); }

BENCHMARK(BM_LabPreviewFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoWindowFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(BM_PreviewJob, Stripes, EffectKind::Stripes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_PreviewJob, Halftone, EffectKind::Halftone)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_PreviewJob, Inflate, EffectKind::Inflate)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace quillora
