// The preview build of a generated 1 000-glyph, one-master font, from
// `start_preview_build` to the installed preview font (snapshot, worker
// thread, channel, compile, reading the font back), against `compile_ttf`
// alone on the same font in the same run. Both are timed by the process's
// CPU clock (the window thread sleeps between polls), so the figure holds on
// a loaded machine, where waking the worker can take longer than the build;
// the wall times are printed beside. Counter `ratio`: ours over the compile,
// target at most 1.2. The minor page faults of each are counted beside: a
// build on a thread whose heap starts from nothing pays them again each time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <sys/resource.h>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "app/shell/app_state.h"
#include "app/services/preview_build.h"
#include "core/binary/loaded_font.h"
#include "core/fontbuild/font_build.h"

#include "bench_support.h"
#include "sample_fonts.h"

using namespace quillora;

namespace {

constexpr std::size_t kGlyphs = 1000;
constexpr int kRounds = 15;

using Clock = std::chrono::steady_clock;

struct Times {
  double cpu_ms = 0, wall_ms = 0, faults = 0;
};

double minor_faults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_minflt);
}

std::unique_ptr<AppState> app_with(Font font) {
  auto s = std::make_unique<AppState>();
  make_active_document(*s, std::make_shared<Font>(std::move(font)), std::nullopt);
  return s;
}

// One whole preview build, polled as the window does between frames (a
// millisecond apart, so the wait adds at most that to a build).
Times preview_build(AppState& s) {
  doc(s).preview = fresh_preview_state(std::move(doc(s).preview));
  const double faults = minor_faults();
  const double cpu = bench::process_cpu_ms();
  const auto start = Clock::now();
  start_preview_build(s);
  while (doc(s).preview.building()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    poll_preview_build(s);
  }
  const Times t{bench::process_cpu_ms() - cpu, bench::ms_since(start), minor_faults() - faults};
  if (!doc(s).preview.preview_font) std::fprintf(stderr, "preview build failed: %s\n", doc(s).preview.build_error->c_str());
  return t;
}

Times compile_alone(const Font& font) {
  const double faults = minor_faults();
  const double cpu = bench::process_cpu_ms();
  const auto start = Clock::now();
  auto built = compile_ttf(font);
  const Times t{bench::process_cpu_ms() - cpu, bench::ms_since(start), minor_faults() - faults};
  if (!built) std::fprintf(stderr, "compile failed: %s\n", built.error().message.c_str());
  benchmark::DoNotOptimize(built);
  return t;
}

// The two steps the preview adds to the compile, timed alone: the snapshot
// and reading the compiled font back for shaping.
double snapshot_ms(const Font& font) {
  const auto start = Clock::now();
  auto copy = std::make_shared<const Font>(font);
  benchmark::DoNotOptimize(copy);
  return bench::ms_since(start);
}
double read_back_ms(const Font& font) {
  auto built = compile_ttf(font);
  if (!built) return 0;
  const auto start = Clock::now();
  auto loaded = load_binary_font(std::move(built->bytes), Lang::Fr);
  benchmark::DoNotOptimize(loaded);
  return bench::ms_since(start);
}

void BM_PreviewBuild(benchmark::State& state) {
  auto s = app_with(bench_support::sample_font(kGlyphs, 1));
  std::vector<double> ours, peer, ours_wall, peer_wall, ours_faults, peer_faults, snapshots, read_backs;
  for (auto _ : state) {
    // Interleaved rounds, so a change in the machine's load falls on both.
    for (int i = 0; i < kRounds; ++i) {
      const Times a = preview_build(*s), b = compile_alone(*doc(*s).font);
      ours.push_back(a.cpu_ms);
      ours_wall.push_back(a.wall_ms);
      peer.push_back(b.cpu_ms);
      peer_wall.push_back(b.wall_ms);
      ours_faults.push_back(a.faults);
      peer_faults.push_back(b.faults);
      snapshots.push_back(snapshot_ms(*doc(*s).font));
      read_backs.push_back(read_back_ms(*doc(*s).font));
    }
  }
  const double a = bench::median(ours), b = bench::median(peer);
  state.counters["snapshot_ms"] = bench::median(snapshots);
  state.counters["read_back_ms"] = bench::median(read_backs);
  state.counters["preview_cpu_ms"] = a;
  state.counters["compile_ttf_cpu_ms"] = b;
  state.counters["preview_wall_ms"] = bench::median(ours_wall);
  state.counters["compile_ttf_wall_ms"] = bench::median(peer_wall);
  state.counters["preview_faults"] = bench::median(ours_faults);
  state.counters["compile_ttf_faults"] = bench::median(peer_faults);
  state.counters["ratio"] = b > 0 ? a / b : 0;
  state.counters["load"] = bench::load_average();
}
BENCHMARK(BM_PreviewBuild)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
