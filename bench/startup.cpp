// Whole-process start-up: `quillora --version` beside `python3 -c pass`, and
// `quillora --inspect` of the MutatorSans Light Condensed master beside
// `quillora_compile` of the same master, each a program of its own started
// from an argument list. The two programs of a pair take turns, so both meet
// the same load of a shared machine; the figures are medians over the runs
// (bests beside them) and the ratio ours / peer, next to its target.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench_support.h"
#include "platform/process.h"

namespace {
namespace fs = std::filesystem;
using namespace quillora;

const fs::path kStartupData = QUILLORA_BENCH_THIRD_PARTY_DATA;
const fs::path kStartupProgram = QUILLORA_BINARY;
const fs::path kStartupDriver = QUILLORA_COMPILE_DRIVER;

constexpr int kStartupRuns = 21;

double startup_median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The wall time of one run in seconds, or the reason it failed.
Result<double> startup_wall(const ProcessRequest& request) {
  const auto start = std::chrono::steady_clock::now();
  auto outcome = run_process(request);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!outcome) return fail(request.program + " did not start: " + outcome.error().description);
  if (!outcome->succeeded()) return fail(request.program + " failed: " + outcome->err.substr(0, 500));
  return wall;
}

void startup_pair(benchmark::State& state, const ProcessRequest& ours, const ProcessRequest& peer,
                  double target_ratio) {
  for (const auto& r : {ours, peer}) {
    if (r.program.find('/') != std::string::npos && !fs::exists(r.program)) {
      state.SkipWithError((r.program + " is not built").c_str());
      return;
    }
  }
  const std::string load_before = fmt::format("{:.2f}", bench::load_average());
  for (auto _ : state) {
    std::vector<double> our_wall, peer_wall;
    for (int i = 0; i < kStartupRuns; ++i) {
      auto a = startup_wall(peer);
      auto b = startup_wall(ours);
      if (!a || !b) {
        state.SkipWithError((a ? b.error() : a.error()).c_str());
        return;
      }
      peer_wall.push_back(*a);
      our_wall.push_back(*b);
    }
    const double ours_ms = startup_median(our_wall) * 1e3, peer_ms = startup_median(peer_wall) * 1e3;
    state.SetIterationTime(ours_ms / 1e3);
    state.counters["ours_ms"] = ours_ms;
    state.counters["ours_best_ms"] = *std::min_element(our_wall.begin(), our_wall.end()) * 1e3;
    state.counters["peer_ms"] = peer_ms;
    state.counters["peer_best_ms"] = *std::min_element(peer_wall.begin(), peer_wall.end()) * 1e3;
    state.counters["ratio"] = ours_ms / peer_ms;
    state.counters["target_ratio"] = target_ratio;
  }
  state.SetLabel(fmt::format("load {} to {:.2f}", load_before, bench::load_average()));
}

void BM_VersionBesidePython(benchmark::State& state) {
  const auto python = find_program("python3");
  if (!python) {
    state.SkipWithError("python3 is not installed");
    return;
  }
  startup_pair(state, {.program = kStartupProgram.string(), .args = {"--version"}},
               {.program = python->string(), .args = {"-c", "pass"}}, 0.25);
}
BENCHMARK(BM_VersionBesidePython)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_InspectBesideCompile(benchmark::State& state) {
  const fs::path ufo = kStartupData / "mutatorsans" / "MutatorSansLightCondensed.ufo";
  const fs::path out = bench::memory_run_folder() / "startup-MutatorSansLightCondensed.ttf";
  startup_pair(state, {.program = kStartupProgram.string(), .args = {"--inspect", ufo.string()}},
               {.program = kStartupDriver.string(), .args = {ufo.string(), out.string()}}, 1.5);
}
BENCHMARK(BM_InspectBesideCompile)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
