// The memory the collision scan takes on a font of 65 535 glyphs, whose 4.3
// billion pairs include a quarter of a billion that collide: the resident
// memory the scan adds at its peak beside what its lists and profiles are
// bounded by (a worker's share holds at most twice each list's limit, 48
// bytes a pair), and the same on Noto Sans CJK where it is installed. A
// figure to read, not a timed test: `added_mb` must stay below `bound_mb`
// whatever the number of pairs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "bench_support.h"
#include "core/formats/load_font_file.h"
#include "core/model/glyph_set.h"
#include "platform/thread_pool.h"
#include "core/spacing/collision_scan.h"

namespace {

using namespace quillora;

// Starts the peak of resident memory again from what the process holds now.
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// 65 535 boxes 40 units high in advances of 600; every sixteenth glyph's ink
// passes its advance by 200 units, so that it collides with every glyph set
// after it (268 million pairs), and the others collide with nothing.
const Font& generated_font() {
  static const Font font = [] {
    Font f = new_font();
    const std::string m = f.masters[0].id;
    for (std::size_t i = 0; i < 65535; ++i) {
      Glyph g = new_glyph("g" + std::to_string(i), std::nullopt);
      Layer& layer = g.layers[m];
      layer.width = 600;
      const double right = i % 16 == 0 ? 800 : 500 - double(i % 50);
      Contour k;
      k.closed = true;
      for (Point p : {Point{50, 0}, Point{right, 0}, Point{right, 40}, Point{50, 40}}) {
        Node n;
        n.x = p.x;
        n.y = p.y;
        n.kind = NodeKind::Line;
        k.nodes.push_back(n);
      }
      layer.contours.push_back(std::move(k));
      f.glyphs.emplace_back(std::move(g));
    }
    reindex_glyphs(f);
    return f;
  }();
  return font;
}

const std::filesystem::path kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

void scan_under_bound(benchmark::State& state, const Font& font) {
  const std::size_t workers = std::min<std::size_t>(usable_core_count() ? usable_core_count() : 4, 8);
  CollisionScan scan;
  double seconds = 0, before = 0, peak = 0;
  std::size_t reports = 0;
  for (auto _ : state) {
    before = bench::status_mb("VmRSS");
    reset_peak();
    TaskProgress progress;
    const auto start = std::chrono::steady_clock::now();
    scan = scan_collisions(font, font.masters[0].id, 0, progress, [&](const ChunkReport&) { ++reports; }, workers);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    peak = bench::status_mb("VmHWM");
  }
  // Each worker's two lists at twice the limit, the two final lists, and
  // each glyph's profile: 16 bytes a band for up to 400 bands.
  const double mb = 1024.0 * 1024.0;
  const double bound = double(workers) * 2 * 2 * double(kMostCollisionsKept) * 48 / mb +
                       2 * double(kMostCollisionsKept) * sizeof(Collision) / mb +
                       double(font.glyphs.size()) * 400 * 16 / mb;
  state.counters["pairs"] = double(scan.pairs);
  state.counters["colliding"] = double(scan.colliding);
  state.counters["listed"] = double(scan.collisions.size());
  state.counters["seconds"] = seconds;
  state.counters["peak_mb"] = peak;
  state.counters["added_mb"] = peak - before;
  state.counters["bound_mb"] = bound;
  state.counters["reports"] = double(reports);
  std::printf("collision scan of %zu glyphs: %.0f MB added at the peak (bound %.0f MB), %zu colliding pairs, %zu listed, %.1f s\n",
              font.glyphs.size(), peak - before, bound, scan.colliding, scan.collisions.size(), seconds);
  if (peak - before > bound) state.SkipWithError("the scan took more memory than its bound");
}

void CollisionScanMemoryGenerated(benchmark::State& state) { scan_under_bound(state, generated_font()); }
BENCHMARK(CollisionScanMemoryGenerated)->Unit(benchmark::kMillisecond)->Iterations(1);

void CollisionScanMemoryNotoCjk(benchmark::State& state) {
  if (!std::filesystem::exists(kNotoCjk)) {
    state.SkipWithError("Noto Sans CJK (fonts-noto-cjk) is not installed");
    return;
  }
  static const std::optional<Font> font = [] () -> std::optional<Font> {
    auto loaded = load_font_file(kNotoCjk, Lang::Fr);
    if (!loaded) return std::nullopt;
    return std::move(*loaded);
  }();
  if (!font) {
    state.SkipWithError("Noto Sans CJK could not be read");
    return;
  }
  scan_under_bound(state, *font);
}
BENCHMARK(CollisionScanMemoryNotoCjk)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
