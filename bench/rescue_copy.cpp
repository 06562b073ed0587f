// The interface thread's share of a rescue pass on a 3 000-glyph font (the
// snapshot and the start of the writer thread), against a plain copy of the
// same font, timed in the same run. The writer itself runs on its thread and
// is waited for outside the timing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "app/shell/app_state.h"
#include "app/services/rescue.h"
#include "bench_support.h"
#include "core/model/font.h"
#include "sample_fonts.h"

using namespace quillora;

namespace {

using Clock = std::chrono::steady_clock;

void BM_RescuePassAgainstPlainCopy(benchmark::State& state) {
  bench::RunFolder folder;
  ::setenv("QUILLORA_SECOURS_DIR", folder.path.c_str(), 1);
  AppState s;
  doc(s).font = std::make_shared<Font>(bench_support::sample_font(3000, 2));
  doc(s).modified = true;
  doc(s).id = 1;
  double pass = 0, copy = 0;
  for (auto _ : state) {
    s.edit_generation += 1;
    // The plain copy first, while no writer reads the font.
    const auto a = Clock::now();
    {
      Font plain = *doc(s).font;
      benchmark::DoNotOptimize(plain.glyphs.data());
    }
    const auto b = Clock::now();
    backup_tick(s);
    const auto c = Clock::now();
    finish_pending_write(s);
    copy += std::chrono::duration<double, std::micro>(b - a).count();
    pass += std::chrono::duration<double, std::micro>(c - b).count();
    state.SetIterationTime(std::chrono::duration<double>(c - b).count());
  }
  const double n = double(state.iterations());
  state.counters["pass_us"] = pass / n;
  state.counters["plain_copy_us"] = copy / n;
  state.counters["ratio"] = copy > 0 ? pass / copy : 0;
  state.counters["load"] = bench::load_average();
}
BENCHMARK(BM_RescuePassAgainstPlainCopy)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(40);

}  // namespace
