// Steady frames of the Font view's dock on a 3 000-glyph, 4-master font with
// colour layers on 100 glyphs, its lower panel on Categories, then on
// Masters, beside a frame of ImGui's own demo window in the same bare context
// as yardstick. The frames are those of a run a person drives: the widget
// record holds only what such a run reads (a scripted run fills it whole).
// The counter counts_rebuilt tells how many count passes the
// steady frames ran (0 expected), counts_rebuilt_after_edit those of the one
// frame after an edit (1). The run ends with each figure's ratio to the demo
// window's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include <imgui.h>

#include "app/shell/app_state.h"
#include "app/shell/documents.h"
#include "app/theme/theme.h"
#include "app/ui/dock/dock_frame.h"
#include "app/ui/widget_record.h"
#include "headless_imgui.h"
#include "core/model/glyph_set.h"

using namespace quillora;

namespace {

Layer box_layer(double weight) {
  Layer layer;
  layer.width = 600;
  Contour c;
  c.closed = true;
  for (auto [x, y] : {std::pair{50.0, 0.0}, {150.0 + weight, 0.0}, {150.0 + weight, 700.0}, {50.0, 700.0}})
    c.nodes.push_back(Node{x, y});
  layer.contours.push_back(c);
  return layer;
}

std::shared_ptr<Font> dock_font() {
  auto font = std::make_shared<Font>();
  const std::string first = font->masters[0].id;
  for (const char* name : {"Bold", "Wide", "Bold Wide"}) create_master(*font, name, first);
  // Latin, Greek, Cyrillic and common code points, then unencoded variants.
  const uint32_t ranges[][2] = {{0x20, 0x7E}, {0xA0, 0x17F}, {0x370, 0x3FF}, {0x400, 0x4FF}, {0x2000, 0x206F}};
  std::size_t n = 0;
  for (const auto& r : ranges)
    for (uint32_t cp = r[0]; cp <= r[1] && n < 1500; ++cp, ++n) {
      Glyph g = new_glyph("u" + std::to_string(cp), cp);
      for (std::size_t m = 0; m < font->masters.size(); ++m) g.layers[font->masters[m].id] = box_layer(double(m) * 40);
      font->glyphs.push_back(std::move(g));
    }
  for (std::size_t i = 0; font->glyphs.size() < 3000; ++i) {
    Glyph g = new_glyph("alt" + std::to_string(i));
    for (std::size_t m = 0; m < font->masters.size(); ++m) g.layers[font->masters[m].id] = box_layer(double(m) * 40);
    font->glyphs.push_back(std::move(g));
  }
  for (std::size_t i = 0; i < 100; ++i)
    edit_glyph(*font, i).color_layers = {{font->glyphs[1500 + i]->name, 0}, {font->glyphs[1600 + i]->name, 1}};
  reindex_glyphs(*font);
  return font;
}

struct Context {
  ImGuiContext* imgui = nullptr;
  std::unique_ptr<AppState> app;

  Context() {
    imgui = headless_imgui_context();
    ui::set_full_widget_record(false);  // an unscripted run's record, as the frame sets it
    app = std::make_unique<AppState>();
    make_active_document(*app, dock_font(), std::nullopt);
    doc(*app).view = View::Font;
    app->show_welcome = false;
    app->palette = ui::palette_for_theme(Theme::Dark);
  }
  ~Context() {
    app.reset();
    ImGui::DestroyContext(imgui);
  }

  template <class Body>
  void frame(Body&& body) {
    dock_column_frame(body);
  }
};

void dock_frames(benchmark::State& state, uint32_t bottom_tab) {
  Context c;
  c.app->dock_bottom_tab[0] = bottom_tab;
  auto dock = [&] { c.frame([&] { ui::dock_column(*c.app); }); };
  dock();  // the first frame takes the counts
  const uint64_t before = c.app->dock_counts.rebuilt;
  for (auto _ : state) dock();
  state.counters["counts_rebuilt"] = double(c.app->dock_counts.rebuilt - before);
  c.app->edit_generation += 1;
  const uint64_t edited = c.app->dock_counts.rebuilt;
  dock();
  state.counters["counts_rebuilt_after_edit"] = double(c.app->dock_counts.rebuilt - edited);
}

void BM_DockCategoriesFrame(benchmark::State& state) { dock_frames(state, 0); }
BENCHMARK(BM_DockCategoriesFrame)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void BM_DockMastersFrame(benchmark::State& state) { dock_frames(state, 1); }
BENCHMARK(BM_DockMastersFrame)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// The yardstick: ImGui's demo window drawn in the same context.
void BM_DemoWindowFrame(benchmark::State& state) {
  Context c;
  for (auto _ : state) c.frame([] { ImGui::ShowDemoWindow(); });
}
BENCHMARK(BM_DemoWindowFrame)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// The frame around the bodies: an empty window.
void BM_EmptyFrame(benchmark::State& state) {
  Context c;
  for (auto _ : state) c.frame([] {});
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// The console's table, and the CPU time per frame of each benchmark kept for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> cpu;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0) cpu[r.benchmark_name()] = r.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto demo = reporter.cpu.find("BM_DemoWindowFrame/process_time");
  if (demo != reporter.cpu.end() && demo->second > 0)
    for (const auto& [name, t] : reporter.cpu)
      if (name != demo->first)
        std::printf("%s / BM_DemoWindowFrame: %.2f (target at most 0.50)\n", name.c_str(), t / demo->second);
  benchmark::Shutdown();
  return 0;
}
