// The Collect pass of the whole menu bar with a three-word search, on the
// demo font plus the Latin set (the Glyph menu's counts included), beside a
// bare ImGui frame drawing as many labels, timed in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <sstream>

#include <imgui.h>

#include "app/shell/app_state.h"
#include "bench_support.h"
#include "headless_imgui.h"
#include "app/shell/documents.h"
#include "app/theme/theme.h"
#include "app/ui/menus.h"
#include "app/ui/widget_record.h"
#include "core/glyphdata/charsets.h"
#include "core/glyphdata/demo.h"
#include "core/glyphdata/font_repertoire.h"
#include "core/model/glyph_set.h"

using namespace quillora;

namespace {

using Clock = std::chrono::steady_clock;

void BM_MenuCollectWithSearch(benchmark::State& state) {
  // The Scripts menu lists the settings folder's scripts: a folder of the
  // run's own, so the user's scripts neither count nor get touched.
  setenv("XDG_CONFIG_HOME", bench::run_folder().c_str(), 1);
  ImGuiContext* imgui = headless_imgui_context();
  auto font = std::make_shared<Font>(build_demo_project());
  const auto latin = charset_chars("latin");
  add_glyphs_for_code_points(*font, latin);
  reindex_glyphs(*font);
  auto app = std::make_unique<AppState>();
  make_active_document(*app, font, std::nullopt);
  app->palette = ui::palette_for_theme(Theme::Dark);
  const std::vector<std::string> words = {"ajouter", "les", "ancres"};

  std::size_t labels = 0;
  std::vector<ui::MenuEntry> previous;
  double collect_s = 0, labels_s = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    // As the frame does it: the last pass's entries lend their strings.
    ui::MenuCtx ctx;
    ctx.mode = ui::MenuMode::Collect;
    ctx.spare = std::move(previous);
    ui::menu_bar(*app, ctx);
    auto found = ui::menu_search_results(ctx.entries, words);
    benchmark::DoNotOptimize(found);
    const auto t1 = Clock::now();
    labels = ctx.entries.size();
    previous = std::move(ctx.entries);
    ui::begin_widget_frame();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(1400, 900));
    ImGui::Begin("labels", nullptr, ImGuiWindowFlags_NoDecoration);
    for (const auto& e : previous) ImGui::TextUnformatted(e.label.c_str());
    ImGui::End();
    ImGui::Render();
    const auto t2 = Clock::now();
    collect_s += std::chrono::duration<double>(t1 - t0).count();
    labels_s += std::chrono::duration<double>(t2 - t1).count();
  }
  const double n = double(state.iterations());
  state.counters["entries"] = double(labels);
  state.counters["collect_ms"] = collect_s / n * 1000;
  state.counters["labels_frame_ms"] = labels_s / n * 1000;
  state.counters["collect_ratio"] = collect_s / labels_s;
  app.reset();
  ImGui::DestroyContext(imgui);
}
BENCHMARK(BM_MenuCollectWithSearch)->Unit(benchmark::kMicrosecond);

}  // namespace
