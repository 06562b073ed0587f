// Whole frames of the Liquid view in the real window, measured by the process
// CPU clock, beside ImGui's demo window in the same run. Run it under
// xvfb-run with Mesa's software renderer:
//
//   xvfb-run -a ./build/bench/bench_liquid_view
//
// A 200-glyph font, 100 of its glyphs with 5 liquid strokes of 8 nodes; the
// Liquid view on g0 with the dock's Glyphs tab open.
// BM_LiquidWheel: Alt+wheel over the canvas every frame, every node of g0
// selected (their radii grow). BM_LiquidMeltDrag: the Melt slider of the
// matter panel held and dragged back and forth every frame.
// Counters: cpu_ms (per frame, every thread), ratio (to the demo window's
// cpu_ms, printed at the end), rebuilt_unchanged (previews built during the
// measured frames whose inputs had not changed: builds beyond the previews
// whose hash moved), undo_steps (recorded since the gesture started, ten
// frames before the measured ones: one gesture each), triangles (sent to the
// toolkit's renderer per frame). QUILLORA_BENCH_FRAMES sets the frames (240 by
// default). With QUILLORA_BENCH_CAPTURE naming a folder, a frame near the end
// of each session is written there as <session>.png, to compare two builds.
// Targets: ratio ≤ 1.5 for both, rebuilt_unchanged 0, one undo step per drag.
#include <array>
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "bench_support.h"
#include "edit_scene.h"
#include "window_session.h"

#include "app/dock/dock_state.h"
#include "app/liquid/liquid_preview.h"
#include "app/shell/app_state.h"
#include "app/shell/entry.h"
#include "app/shell/png_image.h"
#include "app/ui/liquid/liquid_view.h"
#include "platform/files.h"

namespace quillora {
namespace {

enum class LiquidSession : uint8_t { Demo, Wheel, MeltDrag };

const char* liquid_session_name(LiquidSession s) {
  switch (s) {
    case LiquidSession::Demo: return "demo";
    case LiquidSession::Wheel: return "wheel";
    case LiquidSession::MeltDrag: return "melt-drag";
  }
  return "session";
}

std::shared_ptr<Font> liquid_bench_font() {
  auto font = bench::edit_bench_font(1, 200);
  for (std::size_t g = 0; g < 100; ++g) {
    std::vector<LiquidStroke> strokes(5);
    for (std::size_t k = 0; k < strokes.size(); ++k)
      for (int n = 0; n < 8; ++n)
        strokes[k].nodes.push_back({80.0 + 50 * n, 80.0 + 120 * double(k) + 10 * std::sin(n + double(g)), 30});
    edit_glyph(*font, g).liquid = std::move(strokes);
  }
  return font;
}

struct LiquidMeasure {
  double cpu_ms = 0;
  double rebuilt_unchanged = 0;
  double undo_steps = 0;
  double triangles = 0;
  bool done = false;
};

class LiquidBench final : public bench::MeasuredWindow {
 public:
  LiquidBench(GuiContext& ctx, LiquidSession session, LiquidMeasure& out)
      : MeasuredWindow(bench::bench_frames(240)), session_(session), out_(out) {
    state_ = new_app_state({"quillora"}, ctx);
    if (session_ == LiquidSession::Demo) return;
    make_active_document(*state_, liquid_bench_font(), std::nullopt);
    AppState& s = *state_;
    s.view = View::Edit;
    s.show_welcome = false;
    open_glyph_tab(s.editor, {"g0"});
    s.editor.tool = Tool::Liquid;
    s.liquid.glyph = 0;
    s.dock_top_tab[dock_slot(View::Edit)] = 1;  // Glyphs
    if (session_ == LiquidSession::Wheel)
      for (std::size_t k = 0; k < 5; ++k)
        for (std::size_t n = 0; n < 8; ++n) s.liquid.selection.insert({k, n});
  }

  // As the program's window: cleared to the central panel's fill.
  std::array<float, 4> clear_colour() const override {
    return state_ ? window_clear_colour(*state_) : Application::clear_colour();
  }

 private:
  bool warm_up() override { return frame() < 30; }
  void input(GuiContext& c, RawInput& in) override {
    // The draw data is still the last frame's: its triangles are counted.
    if (measuring())
      if (const ImDrawData* d = ImGui::GetDrawData()) triangles_ += double(d->TotalIdxCount) / 3;
    if (in.screenshot)
      if (const char* folder = std::getenv("QUILLORA_BENCH_CAPTURE"))
        if (auto png = encode_png_rgba(*in.screenshot))
          (void)write_file_safely(std::filesystem::path(folder) / (std::string(liquid_session_name(session_)) + ".png"), *png);
    if (session_ == LiquidSession::Demo) return;
    if (frame() == 20) start_steps_ = state_->undo.size();  // the gesture starts
    if (frame() >= 20) {
      if (session_ == LiquidSession::Wheel) wheel_input(in);
      else drag_input(in);
    }
    quillora::input_hook(*state_, c, in);
  }
  // The pointer over the canvas's centre, Alt held and the wheel turned a notch.
  void wheel_input(RawInput& in) {
    const auto canvas = bench::recorded_control(ui::WidgetRole::Button,
                                                {ui::liquid_canvas_label(Lang::Fr), ui::liquid_canvas_label(Lang::En)});
    if (!canvas) return;
    bench::pointer_input(in, (canvas->min.x + canvas->max.x) / 2, (canvas->min.y + canvas->max.y) / 2);
    in.modifiers = Modifiers{true, false, false, false, false};
    ImGui::GetIO().MouseWheel = frame() % 2 ? 0.25f : 0.3f;
  }
  // The Melt slider pressed at its left quarter, then held and moved along it.
  void drag_input(RawInput& in) {
    if (!slider_) slider_ = bench::recorded_control(ui::WidgetRole::TextField, {"Fusion", "Melt"});
    if (slider_) bench::slider_drag_input(in, *slider_, frame());
  }
  void start() override {
    start_builds_ = liquid_previews_built();
  }
  void body(GuiContext& c) override {
    if (measured() == frames() - 3 && std::getenv("QUILLORA_BENCH_CAPTURE")) c.request_screenshot();
    if (session_ == LiquidSession::Demo) {
      bench::demo_window_body();
      return;
    }
    std::map<std::size_t, uint64_t> before;
    if (measuring())
      for (const auto& [g, entry] : state_->liquid.previews) before[g] = entry.hash;
    quillora::frame_update(*state_, c);
    if (!measuring()) return;
    for (const auto& [g, entry] : state_->liquid.previews) {
      const auto it = before.find(g);
      if (it == before.end() || it->second != entry.hash) ++changed_;
    }
  }
  void finish() override {
    out_.cpu_ms = cpu_per_frame();
    out_.triangles = triangles_ / frames();
    if (state_ && session_ != LiquidSession::Demo) {
      const double builds = double(liquid_previews_built() - start_builds_);
      out_.rebuilt_unchanged = std::max(0.0, builds - double(changed_));
      out_.undo_steps = double(state_->undo.size()) - double(start_steps_);
    }
    out_.done = true;
  }

  LiquidSession session_;
  LiquidMeasure& out_;
  std::unique_ptr<AppState> state_;
  std::optional<ui::Rect> slider_;
  std::size_t start_builds_ = 0, start_steps_ = 0;
  std::size_t changed_ = 0;
  double triangles_ = 0;
};

void run_liquid_session(benchmark::State& state, LiquidSession session) {
  bench::run_window_sessions<LiquidMeasure>(
      state, [&](GuiContext& ctx, LiquidMeasure& m) { return std::make_unique<LiquidBench>(ctx, session, m); },
      [&](const LiquidMeasure& m) {
        state.counters["cpu_ms"] = m.cpu_ms;
        state.counters["triangles"] = m.triangles;
        if (session == LiquidSession::Demo) return;
        state.counters["rebuilt_unchanged"] = m.rebuilt_unchanged;
        state.counters["undo_steps"] = m.undo_steps;
      });
}

void BM_LiquidWheel(benchmark::State& state) { run_liquid_session(state, LiquidSession::Wheel); }
void BM_LiquidMeltDrag(benchmark::State& state) { run_liquid_session(state, LiquidSession::MeltDrag); }
void BM_DemoWindowFrame(benchmark::State& state) { run_liquid_session(state, LiquidSession::Demo); }

// One iteration each when QUILLORA_BENCH_FRAMES is set, else two.
int liquid_iterations() { return std::getenv("QUILLORA_BENCH_FRAMES") ? 1 : 2; }

BENCHMARK(BM_LiquidWheel)->UseManualTime()->Iterations(liquid_iterations())->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiquidMeltDrag)->UseManualTime()->Iterations(liquid_iterations())->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoWindowFrame)->UseManualTime()->Iterations(liquid_iterations())->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillora

int main(int argc, char** argv) {
  return quillora::bench::run_with_ratios(argc, argv, [](const quillora::bench::CounterKeeper& k) {
    k.print_ratio("BM_LiquidWheel", "cpu_ms", "BM_DemoWindowFrame", "cpu_ms", "at most 1.50");
    k.print_ratio("BM_LiquidMeltDrag", "cpu_ms", "BM_DemoWindowFrame", "cpu_ms", "at most 1.50");
  });
}
