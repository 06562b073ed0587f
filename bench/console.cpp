// The command console and the application of a script's result on a
// synthetic font of 2 000 glyphs in three masters, beside the bare batch line
// in the same run. BM_ConsoleCommand runs "round 12" through the console's
// executor (the pending step, the batch line, `touch`, the log);
// BM_BatchLineTouch runs the same line on the font then `touch`, with no step
// (target: the console at most 1.2 times it). BM_ScriptResultApply brings a
// changed outcome of the same font into the document as a script's result
// does (the step, the font, the tabs, `touch`; target at most 1.5 times
// BM_BatchLineTouch). Each iteration starts again from the untouched font.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/scripts/console.h"
#include "app/scripts/script_run.h"
#include "app/shell/app_state.h"
#include "app/shell/touch.h"
#include "core/batch/batch.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"

namespace quillora {
namespace {

Font synthetic_font() {
  Font font;
  font.info.family = "Banc";
  font.masters.push_back(Master{"m02", "Bold"});
  font.masters.push_back(Master{"m03", "Black"});
  for (int g = 0; g < 2000; ++g) {
    Glyph glyph = new_glyph("g" + std::to_string(g));
    for (std::size_t m = 0; m < font.masters.size(); ++m) {
      Layer layer;
      layer.width = 600;
      for (int k = 0; k < 2; ++k) {
        Contour c;
        c.closed = true;
        const double o = 40.0 * k + double(m), w = 400 - 80.0 * k;
        for (auto [x, y] : {std::pair{0.0, 0.0}, {w, 0.0}, {w, w}, {0.0, w}}) c.nodes.push_back(Node{o + x, o + y});
        layer.contours.push_back(std::move(c));
      }
      glyph.layers[font.masters[m].id] = std::move(layer);
    }
    font.glyphs.push_back(std::move(glyph));
  }
  reindex_glyphs(font);
  return font;
}

const Font& base_font() {
  static const Font font = synthetic_font();
  return font;
}

std::unique_ptr<AppState> bench_state() {
  auto s = std::make_unique<AppState>();
  doc(*s).font = std::make_shared<Font>(base_font());
  doc(*s).current_master = doc(*s).font->masters[0].id;
  return s;
}

// Puts the untouched font back between iterations, outside the timing.
void start_again(AppState& s) {
  *doc(s).font = base_font();
  doc(s).undo.clear();
  doc(s).redo.clear();
  mark_font_edited(s);
}

void BM_ConsoleCommand(benchmark::State& state) {
  auto s = bench_state();
  for (auto _ : state) {
    state.PauseTiming();
    start_again(*s);
    state.ResumeTiming();
    run_console_command(*s, "round 12");
  }
}
BENCHMARK(BM_ConsoleCommand)->Unit(benchmark::kMillisecond);

void BM_BatchLineTouch(benchmark::State& state) {
  auto s = bench_state();
  for (auto _ : state) {
    state.PauseTiming();
    start_again(*s);
    BatchState batch;
    state.ResumeTiming();
    auto report = execute_batch_line(*doc(*s).font, batch, "round 12", Lang::Fr);
    benchmark::DoNotOptimize(report);
    mark_font_edited(*s);
    touch(*s);
  }
}
BENCHMARK(BM_BatchLineTouch)->Unit(benchmark::kMillisecond);

void BM_ScriptResultApply(benchmark::State& state) {
  auto s = bench_state();
  Font changed = base_font();
  BatchState batch;
  (void)execute_batch_line(changed, batch, "round 12", Lang::Fr);
  for (auto _ : state) {
    state.PauseTiming();
    start_again(*s);
    lua::ScriptOutcome outcome{.font = changed, .changed = true, .output = "fait\n"};
    state.ResumeTiming();
    apply_script_outcome(*s, "Script", std::move(outcome), s->edit_generation, doc(*s).id);
  }
}
BENCHMARK(BM_ScriptResultApply)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillora
