// How soon a build returns once its cancel flag is raised, for the static,
// variable and OTF builds of a synthetic 3 000-glyph, 3-master font, beside
// the build's own time (build_ms). Each round starts a build on a thread of
// its own and raises the flag at another moment of it, spread evenly over its
// length; cancel_p50_ms, cancel_p99_ms and cancel_max_ms are the times from
// raising the flag to the build's return (target: p99 under 50 ms). Every
// stopped build must give the cancelled result (cancelled_rounds = rounds).
// The seam pass over 500 unchanged glyphs is bench_seams' touch_unchanged,
// whose `rewritten` counter says how many glyphs a pass wrote.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "core/fontbuild/font_build.h"
#include "core/fontbuild/otf_build.h"
#include "core/model/font.h"
#include "sample_fonts.h"

using namespace quillora;

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kGlyphs = 3000;
constexpr int kMasters = 3;
constexpr int kRounds = 30;

enum class Road { Static, Variable, Otf };

// The sample font with a weight axis, its masters at 100, 500 and 900.
Font cancel_font() {
  Font font = bench_support::sample_font(kGlyphs, kMasters);
  font.info.family = "Annule";
  font.axes.push_back(new_axis("wght", "Weight", 100, 100, 900));
  for (std::size_t m = 0; m < font.masters.size(); ++m) font.masters[m].location["wght"] = 100.0 + 400.0 * double(m);
  return font;
}

BuildResult build(const Font& font, const Font& one_master, Road road, const BuildContext& context) {
  switch (road) {
    case Road::Static: return compile_ttf(one_master, context);
    case Road::Variable: return compile_ttf(font, context);
    case Road::Otf: return compile_otf(one_master, context);
  }
  return fail("?");
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void BM_Cancel(benchmark::State& state, Road road) {
  const Font font = cancel_font();
  const Font one_master = font_for_master(font, font.masters.front().id);
  double build_ms = 0;
  std::vector<double> latencies;
  int cancelled = 0, rounds = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    auto whole = build(font, one_master, road, {});
    build_ms = ms(Clock::now() - start);
    if (!whole) state.SkipWithError(whole.error().message.c_str());
    for (int round = 0; round < kRounds; ++round) {
      std::atomic<bool> cancel{false};
      BuildContext context;
      context.cancel = &cancel;
      std::optional<BuildResult> result;
      Clock::time_point returned;
      std::thread worker([&] {
        result.emplace(build(font, one_master, road, context));
        returned = Clock::now();
      });
      std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(build_ms * (round + 0.5) / kRounds));
      const auto raised = Clock::now();
      cancel.store(true);
      worker.join();
      if (returned <= raised) continue;  // finished before the flag
      ++rounds;
      latencies.push_back(ms(returned - raised));
      cancelled += build_was_cancelled(*result, context);
    }
  }
  std::sort(latencies.begin(), latencies.end());
  const auto at = [&](double q) {
    return latencies.empty() ? 0.0 : latencies[std::min(latencies.size() - 1, std::size_t(q * double(latencies.size())))];
  };
  state.counters["build_ms"] = build_ms;
  state.counters["cancel_p50_ms"] = at(0.5);
  state.counters["cancel_p99_ms"] = at(0.99);
  state.counters["cancel_max_ms"] = latencies.empty() ? 0.0 : latencies.back();
  state.counters["rounds"] = rounds;
  state.counters["cancelled_rounds"] = cancelled;
}
BENCHMARK_CAPTURE(BM_Cancel, static_ttf, Road::Static)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Cancel, variable_ttf, Road::Variable)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Cancel, otf, Road::Otf)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
