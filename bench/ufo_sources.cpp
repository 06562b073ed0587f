// A two-master font of 5000 glyphs (two cubic contours, an anchor and a
// component each, 2000 kerning pairs per master) written as UFO sources with
// a designspace and read back as a font, beside the bare package reads that
// the reading is made of.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "core/formats/ufo/ufo_sources.h"
#include "core/model/glyph_set.h"
#include "platform/files.h"
#include "ufo/ufo.h"

using namespace quillora;
namespace fs = std::filesystem;

namespace {

// Only x is scaled by `s`; heights, node count and node kinds stay the same, so the outlines of
// the two masters correspond node by node. With o = 40 and s = 1.3 the rightmost nodes move from x
// = 240 to 312.
Contour sample_contour(double o, double s) {
  Contour c;
  c.closed = true;
  const double pts[][2] = {{o, 0}, {o + 100, 0}, {o + 200, 100}, {o + 200, 200}, {o + 200, 300}, {o + 100, 400},
                           {o, 400}, {o - 100, 400}, {o - 200, 300}, {o - 200, 200}, {o - 200, 100}, {o - 100, 0}};
  for (int p = 0; p < 12; ++p)
    c.nodes.push_back({.x = pts[p][0] * s, .y = pts[p][1], .kind = p % 3 == 0 ? NodeKind::Curve : NodeKind::Off,
                       .smooth = p % 3 == 0});
  return c;
}

Font sample_font() {
  Font f = new_font();
  f.info.family = "Bench";
  f.axes = {new_axis("wght", "Weight", 100, 100, 900)};
  f.masters[0].location["wght"] = 100;
  f.masters.push_back({.id = "m02", .name = "Bold", .location = {{"wght", 900}}});
  for (int i = 0; i < 5000; ++i) {
    Glyph g = new_glyph("glyph" + std::to_string(i), uint32_t(0xE000 + i));
    for (const auto& m : f.masters) {
      // This relies on new_font giving its first master the id "m01"; under another id both
      // masters would be drawn at 1.3 and no longer differ.
      const double s = m.id == "m01" ? 1 : 1.3;
      Layer& l = g.layers[m.id];
      // The width ignores `s`, so a glyph advances equally in both masters, between 500 and 599
      // units.
      l.width = 500 + i % 100;
      l.contours = {sample_contour(0, s), sample_contour(40, s)};
      l.components = {{.base = "glyph0", .xform = {1, 0, 0, 1, 10, 20}}};
      l.anchors = {{.name = "top", .x = 250, .y = 700}};
    }
    f.glyphs.emplace_back(std::move(g));
  }
  // The pairs form a chain, glyph0 with glyph1 up to glyph1999 with glyph2000, so each first glyph
  // has a single partner. The names all exist as long as the font has at least 2001 glyphs.
  for (auto& m : f.masters)
    for (int i = 0; i < 2000; ++i) m.kerning["glyph" + std::to_string(i)]["glyph" + std::to_string(i + 1)] = -10;
  reindex_glyphs(f);
  return f;
}

struct Scratch {
  fs::path dir;
  Scratch() : dir(*make_private_temp_dir("quillora-bench-")) {}
  ~Scratch() { fs::remove_all(dir); }
};

void BM_WriteUfoSourcesForBuild(benchmark::State& state) {
  Scratch s;
  const Font font = sample_font();
  for (auto _ : state) {
    auto r = write_ufo_sources(font, s.dir, {.for_build = true});
    if (!r) state.SkipWithError(r.error().c_str());
  }
}
// Wall time is reported because time spent waiting for the disk does not show in CPU time.
BENCHMARK(BM_WriteUfoSourcesForBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadDesignspaceAsFont(benchmark::State& state) {
  Scratch s;
  // The font is built and written once, outside the timing. The returned path is dereferenced only
  // inside the loop, which does not run once the error is set.
  auto path = write_ufo_sources(sample_font(), s.dir, {.for_build = true});
  if (!path) state.SkipWithError("write failed");
  for (auto _ : state) {
    auto r = read_ufo_or_designspace(*path, Lang::Fr);
    if (!r) state.SkipWithError(r.error().c_str());
    // The result is destroyed at the end of each round, so the figure includes freeing the font as
    // well as reading it.
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_ReadDesignspaceAsFont)->Unit(benchmark::kMillisecond)->UseRealTime();

// The two package reads alone: what the font reading adds is the difference.
void BM_ReadPackagesOnly(benchmark::State& state) {
  Scratch s;
  if (!write_ufo_sources(sample_font(), s.dir, {.for_build = true})) state.SkipWithError("write failed");
  for (auto _ : state) {
    // These names are fixed here and must match the packages write_ufo_sources makes for the
    // family "Bench" and its two masters. After renaming either in sample_font, check them, since
    // a package that cannot be read ends in an error instead of a figure.
    for (const char* name : {"Bench-Regular.ufo", "Bench-Bold.ufo"}) {
      auto r = ufo::read_ufo(s.dir / name, Lang::Fr);
      if (!r) state.SkipWithError(r.error().c_str());
      benchmark::DoNotOptimize(r);
    }
  }
}
BENCHMARK(BM_ReadPackagesOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
