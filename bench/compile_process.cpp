// Whole-process compiles of real sources: our compile driver (quillora_compile)
// beside fontmake, each compile a program of its own started from an argument
// list, on the MutatorSans masters and on the Regular master of the Lexend
// family (OFL), which fontmake writes from its Glyphs source at the start of
// the run. The two programs take turns, so both meet the same load of a shared
// machine; the figures are medians over the rounds (bests beside them), in
// wall and CPU time, and their ratios. Both write into one private folder,
// on a memory-backed file system where the machine has one, so that the time
// of the disk shared with other work stays out of the figures.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench_support.h"
#include "platform/process.h"

namespace {
namespace fs = std::filesystem;
using namespace quillora;

const fs::path kData = QUILLORA_BENCH_THIRD_PARTY_DATA;
const fs::path kDriver = QUILLORA_COMPILE_DRIVER;

// Our compiles are short: several of them in each round.
constexpr int kRounds = 5, kOursPerRound = 3;

const fs::path& run_folder() { return bench::memory_run_folder(); }

std::string load_average() { return fmt::format("{:.2f}", bench::load_average()); }

struct Timing {
  double wall = 0, cpu = 0;  // seconds
};

// One run of the program; the message of its failure otherwise.
Result<Timing> timed_run(const ProcessRequest& request) {
  const auto start = std::chrono::steady_clock::now();
  auto outcome = run_process(request);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!outcome) return fail(fs::path(request.program).filename().string() + " did not start: " + outcome.error().description);
  if (!outcome->succeeded())
    return fail(fs::path(request.program).filename().string() + " failed: " + outcome->err.substr(0, 500));
  return Timing{wall, outcome->cpu_seconds};
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double best(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// The Lexend Regular master as fontmake writes it from the Glyphs source,
// made once; a message when it cannot be made.
const Result<fs::path>& lexend_master() {
  static const Result<fs::path> master = []() -> Result<fs::path> {
    auto fontmake = find_program("fontmake");
    if (!fontmake) return fail("fontmake is not installed: it writes the Lexend master");
    const fs::path dir = run_folder() / "lexend";
    fs::create_directories(dir);
    auto r = run_process({.program = fontmake->string(),
                          .args = {"-g", (kData / "glyphs" / "Lexend.glyphs").string(), "-o", "ufo", "--master-dir",
                                   (dir / "masters").string(), "--instance-dir", (dir / "instances").string()},
                          .time_limit = std::chrono::minutes(10),
                          .working_dir = dir});
    if (!r || !r->succeeded()) return fail("fontmake could not write the Lexend masters");
    const fs::path ufo = dir / "masters" / "Lexend-Regular.ufo";
    if (!fs::is_directory(ufo)) return fail("fontmake wrote no Lexend-Regular.ufo");
    return ufo;
  }();
  return master;
}

void compare(benchmark::State& state, const fs::path& source) {
  auto fontmake = find_program("fontmake");
  if (!fontmake) {
    state.SkipWithError("fontmake is not installed");
    return;
  }
  if (!fs::exists(kDriver)) {
    state.SkipWithError("the compile driver quillora_compile is not built");
    return;
  }
  const std::string name = source.stem().string();
  const ProcessRequest ours{.program = kDriver.string(),
                            .args = {source.string(), (run_folder() / (name + "-ours.ttf")).string()},
                            .time_limit = std::chrono::minutes(10)};
  const ProcessRequest theirs{.program = fontmake->string(),
                              .args = {"-u", source.string(), "-o", "ttf", "--keep-overlaps", "--output-path",
                                       (run_folder() / (name + "-fontmake.ttf")).string()},
                              .time_limit = std::chrono::minutes(10)};
  const std::string load_before = load_average();
  for (auto _ : state) {
    std::vector<double> our_wall, our_cpu, their_wall, their_cpu;
    // One run, its times added to the lists; false (the benchmark skipped) when it failed.
    auto run_into = [&](const ProcessRequest& request, std::vector<double>& wall, std::vector<double>& cpu) {
      auto t = timed_run(request);
      if (!t) {
        state.SkipWithError(t.error().c_str());
        return false;
      }
      wall.push_back(t->wall);
      cpu.push_back(t->cpu);
      return true;
    };
    for (int round = 0; round < kRounds; ++round) {
      if (!run_into(theirs, their_wall, their_cpu)) return;
      for (int k = 0; k < kOursPerRound; ++k)
        if (!run_into(ours, our_wall, our_cpu)) return;
    }
    state.SetIterationTime(median(our_wall));
    state.counters["ours_wall_ms"] = median(our_wall) * 1e3;
    state.counters["ours_best_wall_ms"] = best(our_wall) * 1e3;
    state.counters["ours_cpu_ms"] = median(our_cpu) * 1e3;
    state.counters["fontmake_wall_ms"] = median(their_wall) * 1e3;
    state.counters["fontmake_best_wall_ms"] = best(their_wall) * 1e3;
    state.counters["fontmake_cpu_ms"] = median(their_cpu) * 1e3;
    state.counters["wall_ratio"] = median(their_wall) / median(our_wall);
    state.counters["cpu_ratio"] = median(their_cpu) / median(our_cpu);
  }
  state.SetLabel("load " + load_before + " to " + load_average() + ", outputs in " + run_folder().parent_path().string());
}

void register_all() {
  for (const char* m : {"MutatorSansLightCondensed", "MutatorSansBoldCondensed", "MutatorSansLightWide",
                        "MutatorSansBoldWide"}) {
    const fs::path ufo = kData / "mutatorsans" / (std::string(m) + ".ufo");
    benchmark::RegisterBenchmark((std::string("process/") + m).c_str(),
                                 [ufo](benchmark::State& s) { compare(s, ufo); })
        ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("process/Lexend-Regular", [](benchmark::State& s) {
    const auto& master = lexend_master();
    if (!master) {
      s.SkipWithError(master.error().c_str());
      return;
    }
    compare(s, *master);
  })->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

const int registered = (register_all(), 0);

}  // namespace
