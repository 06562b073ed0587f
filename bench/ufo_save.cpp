// Saving a one-master font of 3 400 glyphs over its earlier .ufo package,
// durably, as the window and the command line save it, beside ufoLib2 saving
// the same package over its own from the same run (the font opened once, its
// save timed), and beside the same font saved as .glyphs. Each figure is the
// wall time of one save; BM_SaveUfoAndRemoval also holds the removal of the
// replaced package, which the save itself leaves to a thread of its own.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "bench_ratios.h"
#include "bench_support.h"
#include "core/formats/load_font_file.h"
#include "platform/process.h"
#include "sample_fonts.h"
#include "ufo/ufo.h"

using namespace quillora;
namespace fs = std::filesystem;

namespace {

constexpr int kGlyphs = 3400;

// A drawn font of kGlyphs glyphs (two contours of 24 nodes and two anchors
// each, a component now and then) with 2000 kerning pairs.
const Font& sample_font() {
  static const Font font = [] {
    Font f = bench_support::sample_font(kGlyphs, 1);
    f.info.family = "Bench";
    for (int i = 0; i < 2000; ++i) f.masters[0].kerning["glyph" + std::to_string(i)]["glyph" + std::to_string(i + 1)] = -10;
    return f;
  }();
  return font;
}

// Every timed save replaces the file or package the one before wrote. With
// `removal_timed`, the time also holds the removal of the replaced package,
// which the save's result does not wait for; without, that removal ends
// before the next save starts, outside the time.
void save_as(benchmark::State& state, const char* name, bool removal_timed = false) {
  const fs::path target = bench::run_folder() / name;
  if (auto first = save_font_file(sample_font(), target, Lang::En); !first) {
    state.SkipWithError(first.error().c_str());
    return;
  }
  ufo::wait_for_replaced_packages();
  for (auto _ : state) {
    auto saved = save_font_file(sample_font(), target, Lang::En);
    if (!saved) state.SkipWithError(saved.error().c_str());
    if (removal_timed) {
      ufo::wait_for_replaced_packages();
    } else {
      state.PauseTiming();
      ufo::wait_for_replaced_packages();
      state.ResumeTiming();
    }
  }
}

void BM_SaveUfo(benchmark::State& state) { save_as(state, "bench-save.ufo"); }
void BM_SaveUfoAndRemoval(benchmark::State& state) { save_as(state, "bench-save.ufo", true); }
void BM_SaveGlyphs(benchmark::State& state) { save_as(state, "bench-save.glyphs"); }

// ufoLib2 opens the package once, saves it where the timed saves replace it,
// and saves it over that as many times as asked, printing each save's wall
// time in seconds.
const char* const kUfoLib2Save = R"PY(
import sys, time, ufoLib2
font = ufoLib2.Font.open(sys.argv[1], lazy=False)
font.save(sys.argv[2], overwrite=True)
for _ in range(int(sys.argv[3])):
    t = time.perf_counter()
    font.save(sys.argv[2], overwrite=True)
    print(time.perf_counter() - t)
)PY";

void BM_UfoLib2Save(benchmark::State& state) {
  static const auto python = bench::python_with_module("ufoLib2");
  if (!python) {
    state.SkipWithError("/usr/bin/python3 with ufoLib2 is not installed");
    return;
  }
  const fs::path source = bench::run_folder() / "bench-source.ufo";
  if (!fs::exists(source) && !save_font_file(sample_font(), source, Lang::En)) {
    state.SkipWithError("cannot write the package");
    return;
  }
  const fs::path script = bench::run_folder() / "ufolib2_save.py";
  {
    std::ofstream out(script);
    out << kUfoLib2Save;
  }
  for (auto _ : state) {
    auto run = run_process({.program = *python,
                            .args = {script.string(), source.string(), (bench::run_folder() / "ufolib2.ufo").string(), "1"},
                            .time_limit = std::chrono::minutes(5)});
    if (!run || !run->succeeded()) {
      state.SkipWithError("ufoLib2 failed");
      return;
    }
    double seconds = 0;
    std::istringstream(run->out) >> seconds;
    state.SetIterationTime(seconds);
  }
}

BENCHMARK(BM_SaveUfo)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_SaveUfoAndRemoval)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_SaveGlyphs)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_UfoLib2Save)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  return quillora::bench::run_with_ratios(argc, argv, [](const quillora::bench::CounterKeeper& k) {
    k.print_ratio("BM_SaveUfo", "real_time", "BM_UfoLib2Save", "real_time", "at most 1.00");
    k.print_ratio("BM_SaveUfoAndRemoval", "real_time", "BM_UfoLib2Save", "real_time", "reported");
    k.print_ratio("BM_SaveUfo", "real_time", "BM_SaveGlyphs", "real_time", "reported");
  });
}
