// The Font info window headless: one frame of the Kerning tab on 50 000 pairs
// with a filter typed, beside one frame of ImGui's demo window in the same
// bare context; and the vertical-metrics report rebuilt for 3 open styles of
// 3 masters and 3 000 glyphs each, beside the decomposed bounds of the same
// layers.
#include <benchmark/benchmark.h>

#include <memory>

#include <fmt/format.h>
#include <imgui.h>

#include "app/shell/app_state.h"
#include "app/shell/documents.h"
#include "app/theme/theme.h"
#include "app/ui/info/font_info.h"
#include "app/ui/info/sections.h"
#include "headless_imgui.h"
#include "app/ui/widget_record.h"
#include "core/model/glyph_set.h"
#include "core/model/kerning.h"
#include "core/model/outline.h"

using namespace quillora;

namespace {

Layer box_layer(double top) {
  Layer layer;
  layer.width = 600;
  Contour c;
  c.closed = true;
  for (auto [x, y] : {std::pair{50.0, -100.0}, {550.0, -100.0}, {550.0, top}, {50.0, top}}) c.nodes.push_back(Node{x, y});
  layer.contours.push_back(c);
  return layer;
}

// A font of `glyphs` drawn glyphs over three masters.
std::shared_ptr<Font> family_font(size_t glyphs) {
  auto font = std::make_shared<Font>();
  font->info.family = "Bench";
  create_master(*font, "Medium", font->masters[0].id);
  create_master(*font, "Bold", font->masters[0].id);
  for (size_t i = 0; i < glyphs; ++i) {
    Glyph g = new_glyph(fmt::format("uni{:04X}", 0x4E00 + i), uint32_t(0x4E00 + i));
    for (size_t m = 0; m < font->masters.size(); ++m) g.layers[font->masters[m].id] = box_layer(700 + double(i % 97) + m);
    font->glyphs.push_back(std::move(g));
  }
  reindex_glyphs(*font);
  return font;
}

struct Context {
  ImGuiContext* imgui = nullptr;
  std::unique_ptr<AppState> app;

  explicit Context(std::shared_ptr<Font> font) {
    imgui = headless_imgui_context();
    app = std::make_unique<AppState>();
    make_active_document(*app, std::move(font), std::nullopt);
    app->show_welcome = false;
    app->palette = ui::palette_for_theme(Theme::Dark);
  }
  ~Context() {
    app.reset();
    ImGui::DestroyContext(imgui);
  }

  template <class Body>
  void frame(Body&& body) {
    ui::begin_widget_frame();
    ImGui::NewFrame();
    body();
    ImGui::Render();
  }
};

void BM_KerningTabFrameOf50000PairsFiltered(benchmark::State& state) {
  auto font = std::make_shared<Font>();
  const std::string master = font->masters[0].id;
  for (int a = 0; a < 224; ++a)
    for (int b = 0; b < 224 && a * 224 + b < 50000; ++b)
      set_kerning_pair(*font, master, fmt::format("g{:03}", a), fmt::format("g{:03}", b), -10 - (a + b) % 40);
  Context c(font);
  c.app->font_info.open = true;
  c.app->font_info.tab = FontInfoTab::Kerning;
  c.app->font_info.filter_text = "g01";
  for (auto _ : state) c.frame([&] { ui::open_font_info_window(*c.app); });
}
BENCHMARK(BM_KerningTabFrameOf50000PairsFiltered)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// The yardstick: ImGui's demo window drawn in the same context.
void BM_ImGuiDemoWindowFrame(benchmark::State& state) {
  Context c(std::make_shared<Font>());
  for (auto _ : state) c.frame([] { ImGui::ShowDemoWindow(); });
}
BENCHMARK(BM_ImGuiDemoWindowFrame)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void BM_VerticalMetricsReportOf3Styles(benchmark::State& state) {
  Context c(family_font(3000));
  for (int d = 0; d < 2; ++d) {
    Document doc;
    doc.font = family_font(3000);
    c.app->documents.push_back(std::move(doc));
  }
  for (auto _ : state) {
    c.app->edit_generation += 1;  // every edit makes a new report
    benchmark::DoNotOptimize(ui::family_vertical_metrics_report(*c.app));
  }
}
BENCHMARK(BM_VerticalMetricsReportOf3Styles)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The yardstick: the decomposed bounds of the same 27 000 layers.
void BM_DecomposedBoundsOfTheSameLayers(benchmark::State& state) {
  std::vector<std::shared_ptr<Font>> fonts = {family_font(3000), family_font(3000), family_font(3000)};
  for (auto _ : state)
    for (const auto& f : fonts)
      for (const auto& g : f->glyphs)
        for (const auto& [key, layer] : g->layers) benchmark::DoNotOptimize(decomposed_bounds(*f, layer, key));
}
BENCHMARK(BM_DecomposedBoundsOfTheSameLayers)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
