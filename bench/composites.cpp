// Repertoire growth and kerning: composing the accented letters of the Latin
// set into a font of drawn letters and spacing accents, building the demo
// project, and the uncached pair lookup that text views make for every
// adjacent pair of a line.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/glyphdata/add_glyphs.h"
#include "core/glyphdata/charsets.h"
#include "core/glyphdata/demo.h"
#include "core/glyphdata/glyph_names.h"
#include "core/glyphdata/recipes.h"
#include "core/model/glyph_set.h"
#include "core/model/kerning.h"

using namespace quillora;

namespace {

// A closed rectangle stands in for the outline: x runs from 30 to 570 in a width of 600, which
// leaves 30 units on each side, and y runs from y0 to y1.
Glyph drawn(std::string name, uint32_t cp, double y0, double y1) {
  Glyph g = new_glyph(std::move(name), cp);
  Layer& layer = g.layers["m01"];
  layer.width = 600;
  Contour c;
  c.closed = true;
  for (Point p : std::vector<Point>{{30, y0}, {570, y0}, {570, y1}, {30, y1}})
    c.nodes.push_back({p.x, p.y, NodeKind::Line});
  layer.contours.push_back(c);
  return g;
}

// Gives 65 glyphs: 52 letters and 13 accents. Capitals reach 700 and lowercase letters 500, while
// every accent, cedilla and ogonek included, fills the band from 560 to 700.
Font latin_letters_and_accents() {
  Font font = new_font();
  for (char c = 'A'; c <= 'Z'; ++c) insert_glyph(font, drawn(std::string(1, c), c, 0, 700));
  for (char c = 'a'; c <= 'z'; ++c) insert_glyph(font, drawn(std::string(1, c), c, 0, 500));
  const std::pair<const char*, uint32_t> accents[] = {
      {"acute", 0xB4}, {"grave", 0x60}, {"circumflex", 0x2C6}, {"tilde", 0x2DC}, {"dieresis", 0xA8},
      {"ring", 0x2DA}, {"caron", 0x2C7}, {"breve", 0x2D8}, {"macron", 0xAF}, {"dotaccent", 0x2D9},
      {"cedilla", 0xB8}, {"ogonek", 0x2DB}, {"hungarumlaut", 0x2DD}};
  for (const auto& [name, cp] : accents) insert_glyph(font, drawn(name, cp, 560, 700));
  reindex_glyphs(font);
  return font;
}

void BM_ComposeLatinSet(benchmark::State& state) {
  const Font base = latin_letters_and_accents();
  // The list is made before the timed loop and leaves out the characters for which
  // composite_recipe gives nothing.
  std::vector<GlyphSpec> specs;
  for (uint32_t cp : charset_chars("latin"))
    if (composite_recipe(cp)) specs.push_back({glyph_name_for_char(cp), cp});
  std::size_t added = 0;
  for (auto _ : state) {
    // A fresh copy for each iteration, since the glyphs added by the one before would otherwise
    // still be there. The copy and its destruction count in the time.
    Font font = base;
    added = add_glyphs_from_specs(font, specs).size();
    benchmark::DoNotOptimize(font);
  }
  state.counters["glyphs_added"] = static_cast<double>(added);
}
BENCHMARK(BM_ComposeLatinSet)->Unit(benchmark::kMillisecond);

void BM_DemoProject(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(build_demo_project());
}
BENCHMARK(BM_DemoProject)->Unit(benchmark::kMicrosecond);

// 500 glyphs in 100 groups per side, a pair for every tenth group pair and
// every fiftieth glyph pair.
struct KernFixture {
  Font font = new_font();
  std::vector<std::string> names;
  KernFixture() {
    for (int i = 0; i < 500; ++i) names.push_back("g" + std::to_string(i));
    // The remainder puts five glyphs in each group, with the same number on both sides: g7, g107,
    // g207, g307 and g407 are in L7 and R7.
    for (int i = 0; i < 500; ++i) {
      set_kern_group(font, names[i], kKern1Prefix, "L" + std::to_string(i % 100));
      set_kern_group(font, names[i], kKern2Prefix, "R" + std::to_string(i % 100));
    }
    // Each of the 100 left groups meets R0, R10 and so on to R90, which makes 1 000 group pairs.
    for (int a = 0; a < 100; ++a)
      for (int b = 0; b < 100; b += 10)
        set_kerning_pair(font, "m01", std::string(kKern1Prefix) + "L" + std::to_string(a),
                         std::string(kKern2Prefix) + "R" + std::to_string(b), -10);
    // Ten pairs between single glyphs, from g0 with g7 to g450 with g457.
    for (int i = 0; i < 500; i += 50) set_kerning_pair(font, "m01", names[i], names[(i + 7) % 500], -5);
  }
  const std::string& left(std::size_t i) const { return names[i % 500]; }
  // As 7 and 500 share no factor, 500 successive values of i reach every glyph once on this side
  // too. One lookup in ten meets a kerned group pair: i = 1 gives g1 and g10, so L1 with R10,
  // while i = 2 gives g2 and g17, and R17 is in no pair.
  const std::string& right(std::size_t i) const { return names[(i * 7 + 3) % 500]; }
};

void BM_PairKerning(benchmark::State& state) {
  const KernFixture k;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(pair_kerning(k.font, "m01", k.left(i), k.right(i)));
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PairKerning);

// The same pairs through a context built once.
void BM_PairKerningInContext(benchmark::State& state) {
  const KernFixture k;
  // Built outside the timed loop, so its cost is not in the figure; the walk over the pairs is
  // that of BM_PairKerning, which keeps the two comparable.
  const KerningContext context = kerning_context(k.font, "m01");
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(pair_kerning(context, k.left(i), k.right(i)));
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PairKerningInContext);

}  // namespace
