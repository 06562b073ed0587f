#pragma once
// The ratios a benchmark program prints after its table: each benchmark's
// counters kept as the console reporter shows them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"

namespace quillora::bench {

// The console's table (or another reporter's output), keeping each
// benchmark's counters and CPU time per iteration ("cpu_time"), by function
// name, for the ratios a program prints at its end.
template <class Reporter>
class CounterKeeping : public Reporter {
 public:
  using Run = typename Reporter::Run;
  std::map<std::string, std::map<std::string, double>> counters;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration) continue;
      auto& kept = counters[r.run_name.function_name];
      for (const auto& [name, counter] : r.counters) kept[name] = counter.value;
      kept["cpu_time"] = r.GetAdjustedCPUTime();  // per iteration, in the benchmark's unit
      kept["real_time"] = r.GetAdjustedRealTime();  // the same in wall time
    }
    Reporter::ReportRuns(runs);
  }
  // The counter of that benchmark, 0 when it did not run.
  double get(const std::string& bench, const std::string& counter) const {
    const auto b = counters.find(bench);
    if (b == counters.end()) return 0;
    const auto c = b->second.find(counter);
    return c == b->second.end() ? 0 : c->second;
  }
  // Prints "<a>.<counter> / <b>.<counter2>: ratio (target …)" when both ran; false otherwise.
  bool print_ratio(const std::string& a, const std::string& ca, const std::string& b, const std::string& cb,
                   const char* target) const {
    const double x = get(a, ca), y = get(b, cb);
    if (x <= 0 || y <= 0) return false;
    std::printf("%s %s / %s %s: %.2f (target %s)\n", a.c_str(), ca.c_str(), b.c_str(), cb.c_str(), x / y, target);
    return true;
  }
};
using CounterKeeper = CounterKeeping<benchmark::ConsoleReporter>;

// Runs the benchmarks with a CounterKeeper, then `ratios(keeper)`.
template <class Ratios>
int run_with_ratios(int argc, char** argv, Ratios&& ratios) {
  benchmark::Initialize(&argc, argv);
  CounterKeeper keeper;
  benchmark::RunSpecifiedBenchmarks(&keeper);
  std::printf("load average %.2f\n", load_average());
  ratios(keeper);
  benchmark::Shutdown();
  return 0;
}

}  // namespace quillora::bench
