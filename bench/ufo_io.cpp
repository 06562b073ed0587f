// Reading and writing a UFO package of 5000 glyphs (two cubic contours and a
// component each), and parsing one glyph file.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/files.h"
#include "ufo/glif.h"
#include "ufo/ufo.h"

using namespace quillora;
using namespace quillora::ufo;
namespace fs = std::filesystem;

namespace {

// Every third of the twelve points is a smooth on-curve point and the two between are cubic
// handles, which makes four segments. No point opens the contour, so it is closed and the curve
// ending at point 0 takes its handles from points 10 and 11. The index keeps glyphs distinct: i =
// 7 gives width 507, U+E007 and outlines moved right by 3.5.
Glif sample_glyph(int i) {
  Glif g;
  g.width = 500 + i % 100;
  // The private use area starting at U+E000 has 6400 code points, so the largest index used here,
  // 4999, still fits at U+F387.
  g.unicodes = {static_cast<uint32_t>(0xE000 + i)};
  for (int c = 0; c < 2; ++c) {
    GlifContour contour;
    const double o = c * 40;
    const double pts[][2] = {{o, 0}, {o + 100, 0}, {o + 200, 100}, {o + 200, 200}, {o + 200, 300}, {o + 100, 400},
                             {o, 400}, {o - 100, 400}, {o - 200, 300}, {o - 200, 200}, {o - 200, 100}, {o - 100, 0}};
    for (int p = 0; p < 12; ++p)
      contour.points.push_back({pts[p][0] + 0.5 * i, pts[p][1], p % 3 == 0 ? PointType::Curve : PointType::OffCurve,
                                p % 3 == 0, {}, {}});
    g.contours.push_back(std::move(contour));
  }
  g.components.push_back({"base", 1, 0, 0, 1, 10, 20, {}});
  g.anchors.push_back({"top", 250, 700, {}, {}});
  return g;
}

UfoFont sample_font() {
  UfoFont f;
  f.info.familyName = "Bench";
  f.info.unitsPerEm = 1000;
  UfoLayer layer{std::string(kDefaultLayerName), {}, {}, {}};
  PlistArray order;
  for (int i = 0; i < 5000; ++i) {
    std::string name = "glyph" + std::to_string(i);
    // sample_glyph leaves the glyph's own name unset; the key carries it, and the order list gets
    // the same string.
    layer.glyphs.emplace(name, sample_glyph(i));
    order.push_back(PlistValue(name));
  }
  f.layers.push_back(std::move(layer));
  f.lib.set("public.glyphOrder", std::move(order));
  return f;
}

// Each call of a benchmark function, trial runs for the iteration count included, gets its own
// folder, removed when the call ends.
struct Scratch {
  fs::path dir;
  Scratch() : dir(*make_private_temp_dir("quillora-bench-")) {}
  ~Scratch() { fs::remove_all(dir); }
};

void BM_WriteUfo(benchmark::State& state) {
  Scratch s;
  const UfoFont font = sample_font();
  for (auto _ : state) {
    // The first round creates the package; later rounds write over the one before.
    auto r = write_ufo(s.dir / "bench.ufo", font, Lang::Fr);
    if (!r) state.SkipWithError(r.error().c_str());
  }
}
BENCHMARK(BM_WriteUfo)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteUfoForBuild(benchmark::State& state) {
  Scratch s;
  const UfoFont font = sample_font();
  for (auto _ : state) {
    // Apart from `durable`, this matches BM_WriteUfo, so the gap between the two figures is the
    // cost of durability.
    auto r = write_ufo(s.dir / "bench.ufo", font, Lang::Fr, {.durable = false});
    if (!r) state.SkipWithError(r.error().c_str());
  }
}
BENCHMARK(BM_WriteUfoForBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadUfo(benchmark::State& state) {
  Scratch s;
  // An error set before the loop keeps its body from running, so no read is timed after a failed
  // write.
  if (!write_ufo(s.dir / "bench.ufo", sample_font(), Lang::Fr)) state.SkipWithError("write failed");
  for (auto _ : state) {
    auto r = read_ufo(s.dir / "bench.ufo", Lang::Fr);
    if (!r) state.SkipWithError(r.error().c_str());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_ReadUfo)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ParseGlif(benchmark::State& state) {
  Glif g = sample_glyph(7);
  g.name = "a";
  const std::string text = *write_glif(g, Lang::Fr);
  for (auto _ : state) benchmark::DoNotOptimize(read_glif(text, Lang::Fr));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseGlif);

}  // namespace
