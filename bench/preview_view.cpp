// The Preview view's specimen sheet without a window (the view's frames are
// in bench_frames):
//
// BM_SheetLayoutFirst: the first layout of the sheet of DejaVu Sans set with
// every test sentence (its key forgotten each time); BM_SheetLayoutUnchanged:
// the same call in a frame whose inputs did not change. Target: Unchanged
// ≤ 5 % of First.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

#include "bench_ratios.h"
#include "view_scenes.h"

#include "app/services/preview_build.h"
#include "app/shell/app_state.h"
#include "app/ui/preview/preview_painters.h"

namespace quillora {
namespace {

// A state with the preview font of DejaVu Sans built, without a window.
std::unique_ptr<AppState> headless_preview_state() {
  auto s = std::make_unique<AppState>();
  bench::prepare_preview_state(*s, true);
  start_preview_build(*s);
  while (doc(*s).preview.building()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    poll_preview_build(*s);
  }
  return s;
}

void run_sheet_layout(benchmark::State& state, bool first) {
  if (!bench::dejavu_sans()) {
    state.SkipWithError("DejaVu Sans is not installed (fonts-dejavu-core)");
    return;
  }
  auto s = headless_preview_state();
  if (!doc(*s).preview.preview_font) {
    state.SkipWithError("the preview font did not build");
    return;
  }
  constexpr float kAvailable = 1180;
  std::size_t items = ui::current_specimen_sheet(*s, kAvailable).items.size();
  for (auto _ : state) {
    if (first) s->preview_paint.sheet_key.clear();
    items = ui::current_specimen_sheet(*s, kAvailable).items.size();
    benchmark::DoNotOptimize(items);
  }
  state.counters["items"] = double(items);
  state.counters["page_width"] = s->preview_paint.sheet.width;
}

void BM_SheetLayoutFirst(benchmark::State& state) { run_sheet_layout(state, true); }
void BM_SheetLayoutUnchanged(benchmark::State& state) { run_sheet_layout(state, false); }

BENCHMARK(BM_SheetLayoutFirst)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SheetLayoutUnchanged)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quillora

int main(int argc, char** argv) {
  return quillora::bench::run_with_ratios(argc, argv, [](const quillora::bench::CounterKeeper& k) {
    k.print_ratio("BM_SheetLayoutUnchanged", "cpu_time", "BM_SheetLayoutFirst", "cpu_time", "at most 0.05");
  });
}
