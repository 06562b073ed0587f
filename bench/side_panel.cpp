// One headless frame of the Properties tab on a heavy glyph (3 masters, 60
// contours of 40 nodes, 30 guides, the Curvature section open), beside one
// frame of ImGui's own demo window in the same bare context as yardstick; and
// the screen-rendering layout of 12 lines at 8 sizes with DejaVu Sans, its
// first frame beside a frame whose inputs did not change.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include <imgui.h>

#include "app/shell/app_state.h"
#include "headless_imgui.h"
#include "app/shell/documents.h"
#include "app/theme/theme.h"
#include "app/ui/dock/dock_frame.h"
#include "app/ui/side_panel/side_panel.h"
#include "app/ui/preview/screen_rendering.h"
#include "app/ui/widget_record.h"
#include "core/model/glyph_set.h"
#include "platform/files.h"

using namespace quillora;

namespace {

// Builds a grid of 10 columns by 6 rows of near-circular contours, centred from (40, 100) to
// (2110, 650). The weight changes only the radius, so layers made with different weights keep the
// same contour and node counts.
Layer heavy_layer(double weight) {
  Layer layer;
  layer.width = 2400;
  for (int c = 0; c < 60; ++c) {
    Contour contour;
    contour.closed = true;
    const double cx = 40 + (c % 10) * 230, cy = 100 + (c / 10) * 110, r = 40 + weight;
    for (int n = 0; n < 40; ++n) {
      const double a = n * 2 * M_PI / 40;
      Node node{cx + r * std::cos(a), cy + r * std::sin(a)};
      // Nodes 0, 3, … 39 are Curve, the others Off: 14 against 26. Nodes 39 and 0 are both Curve,
      // so the closing segment has no Off node between them.
      node.kind = n % 3 == 0 ? NodeKind::Curve : NodeKind::Off;
      contour.nodes.push_back(node);
    }
    layer.contours.push_back(contour);
  }
  for (int i = 0; i < 30; ++i) layer.guides.push_back(Guide{double(i * 50), double(i * 20), i % 2 ? 0.0 : 90.0});
  layer.anchors = {{"top", 1200, 700}, {"bottom", 1200, 0}};
  return layer;
}

struct Context {
  ImGuiContext* imgui = nullptr;
  std::unique_ptr<AppState> app;

  Context() {
    imgui = headless_imgui_context();
    auto font = std::make_shared<Font>();
    create_master(*font, "Medium", font->masters[0].id);
    create_master(*font, "Bold", font->masters[0].id);
    Glyph heavy = new_glyph("heavy", 0x41);
    // Masters 0, 1 and 2 get weights 0, 20 and 40, hence radii of 40, 60 and 80.
    for (size_t m = 0; m < font->masters.size(); ++m) heavy.layers[font->masters[m].id] = heavy_layer(double(m) * 20);
    font->glyphs.push_back(std::move(heavy));
    // The glyph was pushed straight into the vector, so the index is rebuilt before the tab below
    // asks for it by name.
    reindex_glyphs(*font);
    app = std::make_unique<AppState>();
    make_active_document(*app, font, std::nullopt);
    doc(*app).view = View::Edit;
    app->show_welcome = false;
    app->palette = ui::palette_for_theme(Theme::Dark);
    // The name must match the one given to new_glyph above.
    open_glyph_tab(doc(*app).editor, {"heavy"});
    app->side_panel.open_curvature = true;
    app->side_panel.open_guides = true;
    app->side_panel.open_kerning = true;
  }
  ~Context() {
    // Members are destroyed only after the destructor's body, so without this reset the AppState
    // would outlive the ImGui context.
    app.reset();
    ImGui::DestroyContext(imgui);
  }

  // The body is passed on as an lvalue and never moved from.
  template <class Body>
  void frame(Body&& body) {
    dock_column_frame(body);
  }
};

void BM_PropertiesFrameOfAHeavyGlyph(benchmark::State& state) {
  // Built outside the loop, so the font and the application state are not timed; successive frames
  // share them.
  Context c;
  for (auto _ : state) c.frame([&] { ui::dock_column(*c.app); });
}
// Processor time is summed over all threads of the process, not just the calling one.
BENCHMARK(BM_PropertiesFrameOfAHeavyGlyph)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// The yardstick: ImGui's demo window drawn in the same context.
void BM_ImGuiDemoWindowFrame(benchmark::State& state) {
  Context c;
  for (auto _ : state) c.frame([] { ImGui::ShowDemoWindow(); });
}
BENCHMARK(BM_ImGuiDemoWindowFrame)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// The compiled font and inputs of the screen-rendering layout.
struct ScreenBench {
  // Stays empty when the file can't be read or loaded; the benchmarks test it before touching the
  // inputs.
  std::optional<LoadedFont> font;
  ScreenInputs in;
  ScreenBench() {
    auto bytes = read_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    if (!bytes) return;
    auto loaded = load_binary_font(Bytes(bytes->begin(), bytes->end()), Lang::Fr);
    if (!loaded) return;
    font = std::move(*loaded);
    // Points into this very object, so a ScreenBench must not be copied or moved once built.
    in.font = &*font;
    in.generation = 1;
    for (int i = 0; i < 12; ++i)
      in.text += "Line " + std::to_string(i) + " of the quick brown fox jumps over the lazy dog, Hamburgefonstiv\n";
    in.sizes_text = "9 10 11 12 13 14 16 18";
    in.available = 700;
  }
};

void BM_ScreenLayoutFirstFrame(benchmark::State& state) {
  ScreenBench b;
  if (!b.font) {
    state.SkipWithError("DejaVu Sans is not installed (fonts-dejavu-core)");
    return;
  }
  for (auto _ : state) {
    // A new state for every iteration, so no layout carries over from the previous one.
    ScreenRenderingState st;
    benchmark::DoNotOptimize(screen_layout_step(st, b.in).layouts.size());
  }
}
BENCHMARK(BM_ScreenLayoutFirstFrame)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void BM_ScreenLayoutUnchangedFrame(benchmark::State& state) {
  ScreenBench b;
  if (!b.font) {
    state.SkipWithError("DejaVu Sans is not installed (fonts-dejavu-core)");
    return;
  }
  ScreenRenderingState st;
  // Untimed first step that fills the state; the loop then repeats it with identical inputs.
  screen_layout_step(st, b.in);
  for (auto _ : state) benchmark::DoNotOptimize(screen_layout_step(st, b.in).layouts.size());
}
BENCHMARK(BM_ScreenLayoutUnchangedFrame)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

}  // namespace
