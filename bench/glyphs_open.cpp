// Opening the real family source Lexend.glyphs as a font, beside glyphsLib's
// GSFont load of the same file, timed inside Python in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "core/formats/glyphs/glyphs_file.h"
#include "platform/process.h"

namespace {

const std::string kLexend = std::string(QUILLORA_BENCH_THIRD_PARTY_DATA) + "/glyphs/Lexend.glyphs";

void open_ours(benchmark::State& state) {
  for (auto _ : state) {
    auto font = quillora::read_glyphs_file(kLexend, quillora::Lang::Fr);
    if (!font) state.SkipWithError(font.error().c_str());
    benchmark::DoNotOptimize(&font);
  }
}
BENCHMARK(open_ours)->Unit(benchmark::kMillisecond);

// glyphsLib's own load time, measured by Python around GSFont() alone.
void open_glyphslib(benchmark::State& state) {
  const char* script =
      "import sys, time, glyphsLib\n"
      "best = 1e9\n"
      "for _ in range(3):\n"
      "    t = time.perf_counter(); glyphsLib.GSFont(sys.argv[1]); best = min(best, time.perf_counter() - t)\n"
      "print(best)\n";
  for (auto _ : state) {
    auto r = quillora::run_process({.program = "/usr/bin/python3", .args = {"-c", script, kLexend},
                                    .time_limit = std::chrono::minutes(5)});
    if (!r || !r->succeeded()) {
      state.SkipWithError("python3-glyphslib is not installed");
      return;
    }
    state.SetIterationTime(std::stod(r->out));
  }
}
BENCHMARK(open_glyphslib)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
