// The Font view on a large font, in the real window under xvfb-run with
// Mesa's software renderer: 65 535 glyphs of two contours each (code points
// from U+4E00), grid mode, cell 84, a 1360 × 860 window scrolled one row per
// frame from the top down for QUILLORA_BENCH_FRAMES frames (default 600);
// then as many frames of ImGui's demo window in the same window and run, the
// peer. The figure is the process CPU time per frame (all threads, the
// software renderer's included).
//
// A headless case times the visible sequence of that font with a search and
// a sort by name (filter_ms).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numeric>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>

#include "app/shell/app_state.h"
#include "app/fontview/visible.h"
#include "app/gui/sdl_window.h"
#include "app/shell/window_layer.h"
#include "formats/load_font_file.h"
#include "model/font.h"
#include "model/glyph_set.h"
#include "window_bench.h"

namespace quillora {
namespace {

std::shared_ptr<Font> large_font() {
  auto f = std::make_shared<Font>();
  f->glyphs.reserve(65535);
  const std::string master = f->masters[0].id;
  for (uint32_t i = 0; i < 65535; ++i) {
    Glyph g = new_glyph(fmt::format("uni{:04X}", 0x4E00 + i), 0x4E00 + i);
    Layer layer;
    layer.width = 1000;
    const double dx = double(i % 97);
    for (int c = 0; c < 2; ++c) {
      Contour contour;
      contour.closed = true;
      const double x0 = 80 + c * 420 + dx, x1 = x0 + 340;
      for (auto [x, y] : {std::pair{x0, -80.0}, {x1, -80.0}, {x1, 760.0}, {x0, 760.0}})
        contour.nodes.push_back(Node{x, y, NodeKind::Line});
      layer.contours.push_back(std::move(contour));
    }
    g.layers[master] = std::move(layer);
    f->glyphs.emplace_back(std::move(g));
  }
  reindex_glyphs(*f);
  return f;
}

double cpu_ms() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000 + double(t.tv_usec) / 1000; };
  return ms(u.ru_utime) + ms(u.ru_stime);
}

size_t bench_frames() {
  const char* env = std::getenv("QUILLORA_BENCH_FRAMES");
  const long n = env ? std::atol(env) : 600;
  return size_t(std::max(10L, n));
}

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))];
}

struct Figures {
  std::vector<double> ours, demo;
  std::vector<double> ours_ui;  // the part spent building the frame (the rest is drawing)
};

// Scrolls the grid, then shows the demo window, one frame each, timing every
// frame from one frame start to the next.
class ScrollApp final : public Application {
 public:
  ScrollApp(GuiContext& ctx, size_t frames, Figures& out) : frames_(frames), out_(out) {
    state_ = new_app_state({"quillora"}, ctx);
    make_active_document(*state_, large_font(), std::nullopt);
    state_->show_welcome = false;
    state_->settings.font_list = false;
    state_->settings.cell = 84;
  }
  void input_hook(GuiContext& c, RawInput& in) override {
    if (std::getenv("QUILLORA_BENCH_DRAWS") && (frame_ == 50 || frame_ == frames_ + 50))
      if (const ImDrawData* d = ImGui::GetDrawData()) {
        int cmds = 0;
        for (int i = 0; i < d->CmdListsCount; ++i) cmds += d->CmdLists[i]->CmdBuffer.Size;
        std::fprintf(stderr, "frame %zu: %d lists, %d commands, %d vertices\n", frame_, d->CmdListsCount, cmds,
                     d->TotalVtxCount);
      }
    const double now = cpu_ms();
    if (frame_ > 1) (frame_ - 2 < frames_ ? out_.ours : out_.demo).push_back(now - last_);
    last_ = now;
    quillora::input_hook(*state_, c, in);
  }
  void frame_update(GuiContext& c) override {
    ++frame_;
    if (frame_ <= frames_ + 1) {
      // One row of cells per frame: 84 × 1.12 + 16 + 4 points.
      state_->font_view.scroll_request = float(frame_ - 1) * (84 * 1.12f + 20);
      const double before = cpu_ms();
      quillora::frame_update(*state_, c);
      if (frame_ > 1) out_.ours_ui.push_back(cpu_ms() - before);
    } else {
      ImGui::ShowDemoWindow();
    }
    if (frame_ >= 2 * frames_ + 2) c.close_window();
    else c.request_repaint();
  }
  void exit_hook() override {}
  // As the program's window: cleared to the central panel's fill.
  std::array<float, 4> clear_colour() const override {
    return state_ ? window_clear_colour(*state_) : Application::clear_colour();
  }

 private:
  std::unique_ptr<AppState> state_;
  size_t frames_;
  size_t frame_ = 0;
  double last_ = 0;
  Figures& out_;
};

void BM_FontViewScroll(benchmark::State& st) {
  if (!std::getenv("DISPLAY")) {
    st.SkipWithError("no display: run under xvfb-run");
    return;
  }
  // A private home: neither the user's preferences nor the rescue copies
  // other runs left (whose recovery window would stand over the grid) are read.
  if (!bench::prepare_window_benchmark(st)) return;
  Figures figures;
  for (auto _ : st) {
    WindowOptions options;
    options.vsync = false;
    options.scripted = true;
    const size_t frames = bench_frames();
    auto result = gui::sdl_window_layer().run(
        options, [&](GuiContext& ctx) { return std::make_unique<ScrollApp>(ctx, frames, figures); });
    if (!result) st.SkipWithError("the window could not start");
  }
  const double ours_p95 = percentile(figures.ours, 0.95);
  const double demo_p95 = percentile(figures.demo, 0.95);
  const double mean = figures.ours.empty() ? 0 : std::accumulate(figures.ours.begin(), figures.ours.end(), 0.0) /
                                                     double(figures.ours.size());
  st.counters["ours_p95_ms"] = ours_p95;
  st.counters["ours_mean_ms"] = mean;
  st.counters["demo_p95_ms"] = demo_p95;
  st.counters["ratio"] = demo_p95 > 0 ? ours_p95 / demo_p95 : 0;
  st.counters["ours_ui_p95_ms"] = percentile(figures.ours_ui, 0.95);
}
BENCHMARK(BM_FontViewScroll)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VisibleSequenceSearchAndNameSort(benchmark::State& st) {
  const auto font = large_font();
  FilterMemberships memberships;
  double total_ms = 0;
  size_t runs = 0;
  for (auto _ : st) {
    const auto start = std::chrono::steady_clock::now();
    FilterContext ctx{*font, font->masters[0].id, memberships};
    std::vector<size_t> v = visible_glyphs(ctx, GlyphFilter{}, make_glyph_search("4e1"));
    sort_visible_glyphs(*font, font->masters[0].id, {ListColumn::Name, SortDirection::Descending}, v, {});
    benchmark::DoNotOptimize(v);
    total_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ++runs;
  }
  st.counters["filter_ms"] = runs ? total_ms / double(runs) : 0;
}
BENCHMARK(BM_VisibleSequenceSearchAndNameSort)->Unit(benchmark::kMillisecond);

// The same sequence on a real CJK font, when fonts-noto-cjk is installed and
// compiled fonts can be imported.
void BM_VisibleSequenceOfNotoCjk(benchmark::State& st) {
  const std::filesystem::path path = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
  if (!std::filesystem::exists(path)) {
    st.SkipWithError("fonts-noto-cjk is not installed");
    return;
  }
  auto font = load_font_file(path);
  if (!font) {
    st.SkipWithError(("the CJK font cannot be imported: " + font.error()).c_str());
    return;
  }
  FilterMemberships memberships;
  for (auto _ : st) {
    FilterContext ctx{*font, font->masters[0].id, memberships};
    std::vector<size_t> v = visible_glyphs(ctx, GlyphFilter{}, make_glyph_search("uni4e"));
    sort_visible_glyphs(*font, font->masters[0].id, {ListColumn::Name, SortDirection::Ascending}, v, {});
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_VisibleSequenceOfNotoCjk)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillora
