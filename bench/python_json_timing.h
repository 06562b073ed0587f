#pragma once
// Timing helpers shared by the benchmarks that set a JSON text beside Python's
// json module on the same text: the best of several runs, and Python's
// json.loads / json.dumps rates measured in a child process.
#include <algorithm>
#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "platform/process.h"

namespace quillora::bench_support {

// The best of at least three runs and one second, in MB/s: on a shared
// machine the best run is the one least disturbed.
template <class F>
double best_rate(size_t bytes, F&& run) {
  double best = 1e30, total = 0;
  for (int k = 0; k < 3 || total < 1.0; ++k) {
    auto start = std::chrono::steady_clock::now();
    run();
    double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best = std::min(best, t);
    total += t;
  }
  return double(bytes) / 1e6 / best;
}

inline constexpr const char* kPythonTiming = R"(import json, sys, time
text = sys.stdin.read()
def best(f):
    b, total, k = 1e30, 0.0, 0
    while k < 3 or total < 1.0:
        t = time.perf_counter(); r = f(); t = time.perf_counter() - t
        b, total, k = min(b, t), total + t, k + 1
    return b, r
tl, value = best(lambda: json.loads(text))
td, _ = best(lambda: json.dumps(value, separators=(',', ':')))
n = len(text.encode())
print(n / 1e6 / tl, n / 1e6 / td)
)";

// Python's (loads, dumps) rates in MB/s on the text; none when python3 is
// missing or fails.
inline std::optional<std::pair<double, double>> python_json_rates(const std::string& text) {
  if (!find_program("python3")) return std::nullopt;
  auto outcome = run_process({"python3", {"-c", kPythonTiming}, text, std::chrono::minutes(10), {}});
  if (!outcome || !outcome->succeeded()) return std::nullopt;
  double loads_rate = 0, dumps_rate = 0;
  std::istringstream(outcome->out) >> loads_rate >> dumps_rate;
  return std::pair{loads_rate, dumps_rate};
}

}  // namespace quillora::bench_support
