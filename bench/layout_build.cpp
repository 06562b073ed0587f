// Compiling GSUB, GPOS and GDEF from a large parsed feature file (2 500
// glyphs: glyph and class kerning, ligatures, contextual rules, marks), beside
// fontTools feaLib building the same tables in the same run when installed.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "compiler/fea/parser.h"
#include "compiler/layout/layout_build.h"
#include "platform/files.h"
#include "platform/process.h"

using namespace quillora;
using namespace quillora::compiler;

namespace {

struct LayoutSample {
  std::vector<std::string> glyphs;
  std::string fea;
};

// Built once, on the first call, and shared, so both benchmarks compile the same text.
const LayoutSample& layout_sample() {
  static const LayoutSample s = [] {
    LayoutSample s;
    auto name = [](int i) { return "u" + std::to_string(10000 + i); };
    for (int i = 0; i < 2500; ++i) s.glyphs.push_back(name(i));
    // This replaces u10000, which is then no glyph at all; the rules below therefore start at
    // name(1).
    s.glyphs[0] = ".notdef";
    std::string& f = s.fea;
    f += "languagesystem DFLT dflt;\nlanguagesystem latn dflt;\nlanguagesystem latn TRK;\n";
    // Each class takes 15 consecutive glyphs: @L0 has 1 to 15, @L59 has 886 to 900. No glyph is in
    // two classes.
    for (int c = 0; c < 60; ++c) {
      f += "@L" + std::to_string(c) + " = [";
      for (int k = 1; k <= 15; ++k) f += name(c * 15 + k) + " ";
      f += "];\n";
    }
    for (int m = 0; m < 40; ++m)
      f += "markClass " + name(2400 + m) + " <anchor " + std::to_string(10 * m) + " 600> @M" +
           std::to_string(m % 4) + ";\n";
    f += "feature kern {\n";
    for (int i = 0; i < 15000; ++i)
      f += "  pos " + name(1 + i % 1500) + " " + name(1 + (i * 13) % 1500) + " " + std::to_string(-(i % 70) - 1) + ";\n";
    // The class pairs follow the glyph pairs, which act as exceptions to them. The second class
    // wraps around: a = 59 and b = 1 give @L0.
    for (int a = 0; a < 60; ++a)
      for (int b = 0; b < 30; ++b)
        f += "  pos @L" + std::to_string(a) + " @L" + std::to_string((a + b) % 60) + " " + std::to_string(-b - 5) + ";\n";
    f += "} kern;\nfeature liga {\n";
    // Results cycle through 1600 to 2299, so i = 700 gives 1600 again. They stay above the inputs,
    // at most 1501, and below the marks from 2400.
    for (int i = 0; i < 1500; ++i) f += "  sub " + name(1 + i) + " " + name(2 + i) + " by " + name(1600 + i % 700) + ";\n";
    f += "} liga;\nfeature calt {\n";
    // The quote marks the glyph to be replaced; the one before it is only context.
    for (int i = 0; i < 300; ++i) f += "  sub " + name(1 + i) + " " + name(2 + i) + "' by " + name(1700 + i) + ";\n";
    f += "} calt;\nfeature mark {\n";
    for (int i = 0; i < 1200; ++i)
      f += "  pos base " + name(1 + i) + " <anchor 300 700> mark @M0 <anchor 300 0> mark @M1 <anchor 200 700> mark @M2;\n";
    f += "} mark;\n";
    return s;
  }();
  return s;
}

void BM_BuildLayoutTables(benchmark::State& state) {
  const LayoutSample& s = layout_sample();
  auto map = fea::make_glyph_map(s.glyphs);
  fea::ParseOptions options;
  // options holds a pointer to the map, which must outlive the parse. The build takes the same
  // map, so glyph ids agree.
  options.glyph_map = &*map;
  auto parsed = fea::parse_feature_text(s.fea, "bench.fea", options);
  if (!parsed.document || first_error(parsed.diagnostics) != nullptr) {
    state.SkipWithError("the sample does not parse");
    return;
  }
  for (auto _ : state) {
    auto tables = layout::build_layout_tables(*parsed.document, *map);
    if (!tables) {
      state.SkipWithError(tables.error().c_str());
      break;
    }
    benchmark::DoNotOptimize(tables);
  }
}
BENCHMARK(BM_BuildLayoutTables)->Unit(benchmark::kMillisecond);

// feaLib's build of the same tables (parse included, as ours is not); the
// time inside python is the "inner" counter.
void BM_FeaLibBuild(benchmark::State& state) {
  const LayoutSample& s = layout_sample();
  auto dir = make_private_temp_dir("quillora-bench-");
  if (!dir) {
    state.SkipWithError("no temporary folder");
    return;
  }
  std::filesystem::path fea = *dir / "bench.fea", glyphs = *dir / "glyphs.txt";
  // The temporary stream closes at the end of this statement, and g at the end of its block, so
  // both files are complete before Python opens them.
  std::ofstream(fea) << s.fea;
  {
    std::ofstream g(glyphs);
    for (const auto& n : s.glyphs) g << n << "\n";
  }
  // The clock starts after the imports and the glyph order, so interpreter start-up stays out of
  // the printed seconds.
  const char* script = R"(
import sys, time
from fontTools.ttLib import TTFont
from fontTools.feaLib.builder import addOpenTypeFeatures
font = TTFont()
font.setGlyphOrder(open(sys.argv[2]).read().split())
t = time.perf_counter()
addOpenTypeFeatures(font, sys.argv[1], tables=['GSUB', 'GPOS', 'GDEF'])
for tag in ('GSUB', 'GPOS', 'GDEF'):
    if tag in font: font[tag].compile(font)
print(time.perf_counter() - t)
)";
  double inner = 0;
  for (auto _ : state) {
    auto r = run_process({.program = "/usr/bin/python3", .args = {"-c", script, fea.string(), glyphs.string()}});
    if (!r || !r->succeeded()) {
      state.SkipWithError("feaLib is not available or failed");
      break;
    }
    // stod takes the leading number and ignores the newline. It throws on other text, so the
    // script must print nothing before the time.
    inner += std::stod(r->out);
  }
  // Mean milliseconds per run: 1.2 s and 1.4 s over two iterations give 1300. The floor of 1
  // avoids dividing by zero.
  state.counters["inner_ms"] = benchmark::Counter(inner * 1000 / std::max<double>(1, state.iterations()));
  // A failed run leaves the loop by break, so the folder is removed then too.
  std::filesystem::remove_all(*dir);
}
BENCHMARK(BM_FeaLibBuild)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
