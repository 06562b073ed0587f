// The Export window and the Edit view's proof band, in the real window and
// without one:
//
//   xvfb-run -a ./build/bench/bench_export_dialog
//
// BM_ExportWindowFrame: whole frames with the Export window open on a
// synthetic 3 000-glyph, 4-master variable font, beside BM_DemoWindowFrame
// (target ≤ 1.5× the demo frame), and BM_FontViewFrame, the same Font view
// with the window closed, so that the window's own cost is the difference.
// BM_ProofBandFrame: the Edit view scene of edit_scene.h (3 000 glyphs in 3
// masters, a 30-glyph line, the first glyph's nodes moved by Shift+Right
// every frame) with the proof band and its spacing table on, two proof rows
// of 40 glyphs, beside BM_EditFrame, the same scene without them, in this run (target ≤ 1.2×). Counter: cpu_ms
// (per frame, every thread of the process). QUILLORA_BENCH_FRAMES sets the
// frames (240 by default).
//
// Headless, BM_ExportReportsFirst: the window's warnings of that font worked
// out (open contours, non-interpolable glyphs, stale anchors);
// BM_ExportReportsUnchanged: the same call for an unchanged generation
// (target ≤ 5 % of First).
#include <array>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_support.h"
#include "edit_scene.h"
#include "window_session.h"

#include "app/services/export_run.h"
#include "app/shell/app_state.h"
#include "app/shell/entry.h"
#include "core/unicode/unicode.h"

namespace quillora {
namespace {

enum class ExportSession : uint8_t { Demo, Export, FontView, Edit, ProofBand };

// The edit scene's glyphs in 4 masters along a weight axis, with instances.
std::shared_ptr<Font> export_bench_font() {
  auto font = bench::edit_bench_font(4);
  font->info.family = "Banc";
  font->axes.push_back(new_axis("wght", "Weight", 100, 100, 900));
  const char* names[] = {"Thin", "Regular", "Bold", "Black"};
  for (std::size_t m = 0; m < font->masters.size(); ++m) {
    font->masters[m].name = names[m];
    font->masters[m].location["wght"] = 100.0 + 800.0 * double(m) / 3;
  }
  for (const auto& [name, weight] : {std::pair{"Light", 300.0}, {"Medium", 500.0}, {"SemiBold", 600.0}}) {
    Instance i;
    i.name = name;
    i.location["wght"] = weight;
    font->instances.push_back(i);
  }
  return font;
}

// Two proof rows of 40 glyphs each: the class text and the word text.
void set_proof_texts(Settings& settings) {
  auto row = [](uint32_t first) {
    std::u32string text;
    for (uint32_t k = 0; k < 40; ++k) text.push_back(char32_t(0xE000 + first + k));
    return unicode::utf32_to_utf8(text);
  };
  for (std::string& t : settings.witness) t = row(100);
  settings.witness_word = row(200);
  settings.show_witness = true;
  settings.witness_table = true;
}

struct ExportMeasure {
  double cpu_ms = 0;
  bool done = false;
};

class ExportBench final : public bench::MeasuredWindow {
 public:
  ExportBench(GuiContext& ctx, ExportSession session, ExportMeasure& out)
      : MeasuredWindow(bench::bench_frames(240)), session_(session), out_(out) {
    state_ = new_app_state({"quillora"}, ctx, true);
    switch (session_) {
      case ExportSession::Demo: break;
      case ExportSession::Export:
      case ExportSession::FontView:
        make_active_document(*state_, export_bench_font(), std::nullopt);
        doc(*state_).view = View::Font;
        state_->show_welcome = false;
        if (session_ == ExportSession::Export) open_export_window(*state_);
        break;
      case ExportSession::Edit:
      case ExportSession::ProofBand:
        bench::prepare_edit_keys_scene(*state_);
        if (session_ == ExportSession::ProofBand) set_proof_texts(state_->settings);
        break;
    }
  }

  // As the program's window: cleared to the central panel's fill.
  std::array<float, 4> clear_colour() const override {
    return state_ ? window_clear_colour(*state_) : Application::clear_colour();
  }

 private:
  bool edit() const { return session_ == ExportSession::Edit || session_ == ExportSession::ProofBand; }
  void input(GuiContext& c, RawInput& in) override {
    if (session_ == ExportSession::Demo) return;
    if (edit()) bench::edit_keys_input(frame(), in);
    quillora::input_hook(*state_, c, in);
  }
  void body(GuiContext& c) override {
    if (session_ == ExportSession::Demo) bench::demo_window_body();
    else quillora::frame_update(*state_, c);
  }
  void finish() override {
    out_.cpu_ms = cpu_per_frame();
    out_.done = true;
  }

  ExportSession session_;
  ExportMeasure& out_;
  std::unique_ptr<AppState> state_;
};

void run_export_session(benchmark::State& state, ExportSession session) {
  bench::run_window_sessions<ExportMeasure>(
      state, [&](GuiContext& ctx, ExportMeasure& m) { return std::make_unique<ExportBench>(ctx, session, m); },
      [&](const ExportMeasure& m) { state.counters["cpu_ms"] = m.cpu_ms; });
}

void BM_ExportWindowFrame(benchmark::State& state) { run_export_session(state, ExportSession::Export); }
void BM_FontViewFrame(benchmark::State& state) { run_export_session(state, ExportSession::FontView); }
void BM_DemoWindowFrame(benchmark::State& state) { run_export_session(state, ExportSession::Demo); }
void BM_ProofBandFrame(benchmark::State& state) { run_export_session(state, ExportSession::ProofBand); }
void BM_EditFrame(benchmark::State& state) { run_export_session(state, ExportSession::Edit); }

BENCHMARK(BM_ExportWindowFrame)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FontViewFrame)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoWindowFrame)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProofBandFrame)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditFrame)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

void run_export_reports(benchmark::State& state, bool first) {
  const auto font = export_bench_font();
  ExportState export_state;
  std::size_t warnings = 0;
  uint64_t generation = 1;
  for (auto _ : state) {
    if (first) ++generation;
    const ExportReports& r = export_reports(export_state, *font, generation);
    warnings = r.open_contours.size() + r.non_interpolable.size() + r.stale_anchors.size();
    benchmark::DoNotOptimize(warnings);
  }
  state.counters["warnings"] = double(warnings);
}

void BM_ExportReportsFirst(benchmark::State& state) { run_export_reports(state, true); }
void BM_ExportReportsUnchanged(benchmark::State& state) { run_export_reports(state, false); }

BENCHMARK(BM_ExportReportsFirst)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExportReportsUnchanged)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quillora

int main(int argc, char** argv) {
  return quillora::bench::run_with_ratios(argc, argv, [](const quillora::bench::CounterKeeper& k) {
    k.print_ratio("BM_ExportWindowFrame", "cpu_ms", "BM_DemoWindowFrame", "cpu_ms", "at most 1.50");
    k.print_ratio("BM_ExportWindowFrame", "cpu_ms", "BM_FontViewFrame", "cpu_ms", "none: the window over the Font view alone");
    k.print_ratio("BM_ProofBandFrame", "cpu_ms", "BM_EditFrame", "cpu_ms", "at most 1.20");
    k.print_ratio("BM_ExportReportsUnchanged", "cpu_time", "BM_ExportReportsFirst", "cpu_time", "at most 0.05");
  });
}
