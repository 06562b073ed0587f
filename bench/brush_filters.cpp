// The Filters dialog's live preview and the font brush window, in the real
// window and without one:
//
//   xvfb-run -a ./build/bench/bench_brush_filters
//
// BM_FilterPreviewDrag: the Edit view on DejaVu Sans's "at" (fonts-dejavu-core),
// its segments split to about 1 500 nodes, the Offset dialog open and its
// horizontal offset slider dragged every frame. BM_FontBrushDrag: the Font
// view of DejaVu Sans a–z A–Z skeletonised in two masters, the font brush
// window open and its Size slider dragged every frame. Beside
// BM_DemoWindowFrame in the same run. Interface-thread counters wall_p95_ms
// and wall_max_ms of the frame routine, previews (filter previews written,
// or brush sample pictures received, during the measured frames),
// undo_steps (the filter drag: recorded since the drag started; the brush:
// since the window opened, its opening step included).
// QUILLORA_BENCH_FRAMES sets the frames (240 by default). Targets:
// wall_p95_ms ≤ 1.5× and wall_max_ms ≤ 3× the demo's, previews > 0,
// undo_steps 0 for the filter drag and 1 for the brush.
//
// Headless BM_FilterParams/<Kind>: apply_filter_params of each of the ten
// filters on that layer; call_ms, the figure later work compares with.
#include <array>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_support.h"
#include "window_session.h"

#include "app/commands/filters.h"
#include "app/filters/filters_dialog.h"
#include "app/fontbrush/font_brush.h"
#include "app/scripts/console.h"
#include "app/shell/app_state.h"
#include "app/shell/entry.h"
#include "outline/handles.h"
#include "../tests/installed_font.h"

namespace quillora {
namespace {

enum class BrushSession : uint8_t { Demo, Filter, Brush };

std::size_t node_count(const Layer& l) {
  std::size_t n = 0;
  for (const Contour& c : l.contours) n += c.nodes.size();
  return n;
}

// DejaVu Sans's "at" alone, every segment split in halves until the layer
// holds about 1 500 nodes.
const Font* filter_bench_font() {
  static const std::optional<Font> font = []() -> std::optional<Font> {
    auto f = test::installed_font(test::kDejaVuSansPath);
    if (!f) return std::nullopt;
    std::vector<std::string> others;
    for (const GlyphHandle& g : f->glyphs)
      if (g->name != "at") others.push_back(g->name);
    delete_glyphs(*f, others);
    reindex_glyphs(*f);
    if (f->glyphs.empty()) return std::nullopt;
    Layer& l = edit_glyph(*f, 0).layers.begin()->second;
    for (std::size_t before = 0; node_count(l) < 1500 && node_count(l) != before;) {
      before = node_count(l);
      for (Contour& c : l.contours)
        for (std::size_t seg = c.nodes.size(); seg-- > 0;) (void)split_segment(c, seg, 0.5);
    }
    return f;
  }();
  return font ? &*font : nullptr;
}

// DejaVu Sans a–z A–Z in two masters, every glyph skeletonised in both.
const Font* brush_bench_font() {
  static const std::optional<Font> font = []() -> std::optional<Font> {
    auto f = test::installed_font(test::kDejaVuSansPath);
    if (!f) return std::nullopt;
    AppState s;
    make_active_document(s, std::make_shared<Font>(test::latin_letters(*f)), std::nullopt);
    const std::string bold = create_master(*s.font, "Bold", s.font->masters[0].id);
    for (const std::string& master : {s.font->masters[0].id, bold}) {
      s.current_master = master;
      for (std::size_t g = 0; g < s.font->glyphs.size(); ++g) s.font_view.selection.insert(g);
      run_console_command(s, "skeletonize");
    }
    return *s.font;
  }();
  return font ? &*font : nullptr;
}

struct BrushMeasure {
  double cpu_ms = 0, wall_p95_ms = 0, wall_max_ms = 0;
  double previews = 0, undo_steps = 0, nodes = 0;
  bool done = false;
};

class BrushBench final : public bench::MeasuredWindow {
 public:
  BrushBench(GuiContext& ctx, BrushSession session, BrushMeasure& out)
      : MeasuredWindow(bench::bench_frames(240)), session_(session), out_(out) {
    state_ = new_app_state({"quillora"}, ctx);
    AppState& s = *state_;
    if (session_ == BrushSession::Filter) {
      make_active_document(s, std::make_shared<Font>(*filter_bench_font()), std::nullopt);
      s.view = View::Edit;
      s.show_welcome = false;
      open_glyph_tab(s.editor, {"at"});
      open_filter_dialog(s, FilterKind::Offset);
    } else if (session_ == BrushSession::Brush) {
      make_active_document(s, std::make_shared<Font>(*brush_bench_font()), std::nullopt);
      s.view = View::Font;
      s.show_welcome = false;
      steps_before_open_ = s.undo.size();
      open_font_brush(s);
    }
  }

  // As the program's window: cleared to the central panel's fill.
  std::array<float, 4> clear_colour() const override {
    return state_ ? window_clear_colour(*state_) : Application::clear_colour();
  }

 private:
  void input(GuiContext& c, RawInput& in) override {
    if (session_ == BrushSession::Demo) return;
    if (frame() == 10) start_steps_ = state_->undo.size();  // the drag starts
    if (frame() >= 10) {
      if (!slider_) {
        slider_ = session_ == BrushSession::Filter
                      ? bench::recorded_control(ui::WidgetRole::TextField, {"Décalage horizontal", "Horizontal offset"})
                      : bench::recorded_control(ui::WidgetRole::TextField, {"Taille", "Size"});
      }
      if (slider_) bench::slider_drag_input(in, *slider_, frame());
    }
    quillora::input_hook(*state_, c, in);
  }
  void start() override {
    start_previews_ = state_->filters.previews;
  }
  void body(GuiContext& c) override {
    if (session_ == BrushSession::Demo) {
      bench::demo_window_body();
      return;
    }
    quillora::frame_update(*state_, c);
    // A new sample picture of the font brush: its first fill is another one.
    const auto& picture = state_->font_brush.picture;
    const void* first = picture && !picture->fills.empty() ? picture->fills.front().get() : nullptr;
    if (measuring() && first && first != last_picture_) ++pictures_;
    last_picture_ = first;
  }
  void finish() override {
    out_.cpu_ms = cpu_per_frame();
    out_.wall_p95_ms = wall_p95();
    out_.wall_max_ms = wall_max();
    if (session_ == BrushSession::Filter) {
      out_.previews = double(state_->filters.previews - start_previews_);
      out_.undo_steps = double(state_->undo.size()) - double(start_steps_);
      out_.nodes = double(node_count(state_->font->glyphs[0]->layers.begin()->second));
    } else if (session_ == BrushSession::Brush) {
      out_.previews = double(pictures_);
      out_.undo_steps = double(state_->undo.size()) - double(steps_before_open_);
    }
    out_.done = true;
  }

  BrushSession session_;
  BrushMeasure& out_;
  std::unique_ptr<AppState> state_;
  std::optional<ui::Rect> slider_;
  uint64_t start_previews_ = 0;
  std::size_t start_steps_ = 0, steps_before_open_ = 0, pictures_ = 0;
  const void* last_picture_ = nullptr;
};

void run_brush_session(benchmark::State& state, BrushSession session) {
  if ((session == BrushSession::Filter && !filter_bench_font()) || (session == BrushSession::Brush && !brush_bench_font())) {
    state.SkipWithError("DejaVu Sans is not installed (fonts-dejavu-core)");
    return;
  }
  bench::run_window_sessions<BrushMeasure>(
      state, [&](GuiContext& ctx, BrushMeasure& m) { return std::make_unique<BrushBench>(ctx, session, m); },
      [&](const BrushMeasure& m) {
        state.counters["cpu_ms"] = m.cpu_ms;
        state.counters["wall_p95_ms"] = m.wall_p95_ms;
        state.counters["wall_max_ms"] = m.wall_max_ms;
        if (session == BrushSession::Demo) return;
        state.counters["previews"] = m.previews;
        state.counters["undo_steps"] = m.undo_steps;
        if (session == BrushSession::Filter) state.counters["nodes"] = m.nodes;
      });
}

void BM_FilterPreviewDrag(benchmark::State& state) { run_brush_session(state, BrushSession::Filter); }
void BM_FontBrushDrag(benchmark::State& state) { run_brush_session(state, BrushSession::Brush); }
void BM_DemoWindowFrame(benchmark::State& state) { run_brush_session(state, BrushSession::Demo); }

BENCHMARK(BM_FilterPreviewDrag)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FontBrushDrag)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoWindowFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FilterParams(benchmark::State& state, FilterKind kind) {
  const Font* font = filter_bench_font();
  if (!font) {
    state.SkipWithError("DejaVu Sans is not installed (fonts-dejavu-core)");
    return;
  }
  const Layer& layer = font->glyphs[0]->layers.begin()->second;
  const FilterParams params;
  double ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Layer copy = layer;
    state.ResumeTiming();
    const auto t = std::chrono::steady_clock::now();
    apply_filter_params(kind, params, copy, {}, font->info.upm);
    ms += bench::ms_since(t);
    benchmark::DoNotOptimize(copy.contours.data());
  }
  state.counters["call_ms"] = ms / double(state.iterations());
  state.counters["nodes"] = double(node_count(layer));
}

BENCHMARK_CAPTURE(BM_FilterParams, RoundCorners, FilterKind::RoundCorners)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FilterParams, Offset, FilterKind::Offset)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FilterParams, FitCurve, FilterKind::FitCurve)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FilterParams, Simplify, FilterKind::Simplify)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FilterParams, Redraw, FilterKind::Redraw)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FilterParams, Transform, FilterKind::Transform)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FilterParams, Interpolate, FilterKind::Interpolate)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FilterParams, BgVectorize, FilterKind::BgVectorize)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FilterParams, Warp, FilterKind::Warp)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FilterParams, Envelope, FilterKind::Envelope)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillora

int main(int argc, char** argv) {
  return quillora::bench::run_with_ratios(argc, argv, [](const quillora::bench::CounterKeeper& k) {
    for (const char* b : {"BM_FilterPreviewDrag", "BM_FontBrushDrag"}) {
      k.print_ratio(b, "wall_p95_ms", "BM_DemoWindowFrame", "wall_p95_ms", "at most 1.50");
      k.print_ratio(b, "wall_max_ms", "BM_DemoWindowFrame", "wall_max_ms", "at most 3.00");
    }
  });
}
