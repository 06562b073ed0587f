// Quitting the window program, a process of its own on the display this
// benchmark runs under (xvfb-run): the time from the frame the quit key
// arrives in (a screenshot is written in that frame) to the end of the
// process, Noto Sans CJK open, with the Lab's generative previews computing
// on every core, beside the same quit with the same font open and nothing
// running. The two take turns, so both meet the same load; medians over the
// runs, the slowest beside them. Our target: the busy quit within 1 000 ms.
//
//   xvfb-run -a -s "-screen 0 1400x900x24" ./build/bench/bench_quit
//
// Skipped with a message without a display or without fonts-noto-cjk.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench_support.h"
#include "platform/process.h"

namespace {
namespace fs = std::filesystem;
using namespace quillora;

const fs::path kQuitProgram = QUILLORA_BINARY;
const fs::path kQuitFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
constexpr int kQuitRuns = 5;

// One run of `scenario` (the quit key its last step but a wait no run
// reaches): the milliseconds from the shot to the process's end.
Result<double> quit_ms(const fs::path& folder, const std::string& scenario) {
  const fs::path shot = folder / "before-quit.png";
  std::error_code ec;
  fs::remove(shot, ec);
  std::ofstream(folder / "quit.scn") << scenario << "action shot " << shot.string() << "\nkey Q cmd\nwait 100000\n";
  ProcessRequest request{.program = kQuitProgram.string(),
                         .args = {kQuitFont.string(), "--script=quit.scn"},
                         .time_limit = std::chrono::seconds(120),
                         .working_dir = folder};
  auto outcome = run_process(request);
  const auto ended = fs::file_time_type::clock::now();
  if (!outcome) return fail("the program did not start: " + outcome.error().description);
  if (!outcome->succeeded()) return fail("the run failed: " + outcome->err.substr(0, 500));
  if (!fs::exists(shot)) return fail("the quit's frame wrote no shot");
  return std::chrono::duration<double, std::milli>(ended - fs::last_write_time(shot)).count();
}

void BM_QuitWithLabPreviewsBesideIdleQuit(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  if (!fs::exists(kQuitFont)) {
    state.SkipWithError((kQuitFont.string() + " is not installed (Debian package fonts-noto-cjk)").c_str());
    return;
  }
  // A fresh home and configuration of the run's own, so that no window
  // layout or recent-file list of the user's changes what the runs do.
  const fs::path folder = bench::run_folder();
  fs::create_directories(folder / "config");
  setenv("HOME", folder.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
  setenv("LANG", "fr_FR.UTF-8", 1);
  unsetenv("LC_ALL");
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  const std::string busy = "action view lab\naction lab mode gen\nwaitfor \"* / 65524\"\n";
  const std::string idle = "waitidle\n";
  const std::string load_before = fmt::format("{:.2f}", bench::load_average());
  for (auto _ : state) {
    std::vector<double> ours, peer;
    for (int i = 0; i < kQuitRuns; ++i) {
      auto a = quit_ms(folder, idle);
      auto b = quit_ms(folder, busy);
      if (!a || !b) {
        state.SkipWithError((a ? b.error() : a.error()).c_str());
        return;
      }
      peer.push_back(*a);
      ours.push_back(*b);
    }
    const double ours_ms = bench::median(ours), peer_ms = bench::median(peer);
    state.SetIterationTime(ours_ms / 1e3);
    state.counters["ours_ms"] = ours_ms;
    state.counters["ours_max_ms"] = *std::max_element(ours.begin(), ours.end());
    state.counters["peer_ms"] = peer_ms;
    state.counters["peer_max_ms"] = *std::max_element(peer.begin(), peer.end());
    state.counters["ratio"] = ours_ms / peer_ms;
    state.counters["target_ms"] = 1000;
  }
  state.SetLabel(fmt::format("load {} to {:.2f}", load_before, bench::load_average()));
}
BENCHMARK(BM_QuitWithLabPreviewsBesideIdleQuit)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
