// Parsing speed of the feature-file front end on a large generated file
// (3 000 glyphs, classes, kerning, ligatures, mark attachment), beside
// fontTools feaLib parsing the same file in the same run when it is installed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "bench_support.h"
#include "compiler/fea/parser.h"
#include "compiler/fea/validator.h"
#include "platform/files.h"
#include "platform/process.h"

using namespace quillora;
using namespace quillora::compiler::fea;

namespace {

// The glyph order and the feature text built over it. Both parsers get this same list, so they
// settle names and ranges against the same glyphs.
struct Sample {
  std::vector<std::string> glyphs;
  std::string text;
};

// Built on the first call and kept for the whole run, so neither benchmark pays for it inside its
// timed loop.
const Sample& sample() {
  static const Sample s = [] {
    Sample s;
    // Names of one length, so that ranges between them are valid.
    auto g = [](int i) {
      std::string n = std::to_string(i);
      // Pads to four digits: 7 becomes "g0007". A number of five digits would make 4 - n.size()
      // wrap to a huge count, so i must stay between 0 and 9999.
      return "g" + std::string(4 - n.size(), '0') + n;
    };
    for (int i = 0; i < 3000; ++i) s.glyphs.push_back(g(i));
    std::string& t = s.text;
    t += "languagesystem DFLT dflt;\nlanguagesystem latn dflt;\n";
    for (int c = 0; c < 100; ++c) {
      // Twenty glyphs a class with no overlap: @K3 is g0060 to g0079, and the hundred classes
      // together cover g0000 to g1999.
      t += "@K" + std::to_string(c) + " = [" + g(c * 20) + " - " + g(c * 20 + 19) + "];\n";
    }
    for (int m = 0; m < 50; ++m) {
      // The marks are g2900 to g2949, clear of the bases and ligatures used below. The class is
      // defined here, ahead of the mark feature that refers to it.
      t += "markClass " + g(2900 + m) + " <anchor " + std::to_string(m) + " 500> @TOP;\n";
    }
    t += "feature kern {\n";
    for (int i = 0; i < 20000; ++i) {
      // The pair depends only on i modulo 2000, so it comes back with another value: i = 1 gives
      // g0001 g0007 -1, and i = 2001 the same pair with -21.
      t += "    pos " + g(i % 2000) + " " + g((i * 7) % 2000) + " " + std::to_string(-(i % 90)) +
           ";\n";
    }
    for (int a = 0; a < 100; ++a) {
      // Class pairs follow the glyph pairs, so the specific rules stand before the general ones.
      for (int b = 0; b < 20; ++b) t += "    pos @K" + std::to_string(a) + " @K" + std::to_string(b) + " -10;\n";
    }
    t += "} kern;\nfeature liga {\n";
    for (int i = 0; i < 2000; ++i) {
      // Results stay within g2000 to g2899: i = 950 writes "sub g0950 g0951 by g2050".
      t += "    sub " + g(i) + " " + g(i + 1) + " by " + g(2000 + i % 900) + ";\n";
    }
    t += "} liga;\nfeature mark {\n";
    for (int i = 0; i < 1000; ++i) {
      t += "    pos base " + g(i) + " <anchor 250 700> mark @TOP;\n";
    }
    t += "} mark;\n";
    return s;
  }();
  return s;
}

void BM_ParseAndValidate(benchmark::State& state) {
  const Sample& s = sample();
  auto map = make_glyph_map(s.glyphs);
  ParseOptions options;
  // The options hold only a pointer, so the map has to outlive every parse below.
  options.glyph_map = &*map;
  // One untimed parse first: a text that stops on errors would give a meaningless speed.
  if (first_error(parse_feature_text(s.text, "bench.fea", options).diagnostics) != nullptr) {
    state.SkipWithError("the sample does not parse");
    return;
  }
  for (auto _ : state) {
    auto r = parse_feature_text(s.text, "bench.fea", options);
    auto diags = validate_document(*r.document, *map, Lang::Fr);
    benchmark::DoNotOptimize(diags);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.text.size()));
}
BENCHMARK(BM_ParseAndValidate)->Unit(benchmark::kMillisecond);

// The whole python process, as a caller would pay for it, and feaLib's own
// parse time inside it as the "inner" counter.
void BM_FeaLibParse(benchmark::State& state) {
  const auto python = bench::python_with_module("fontTools.feaLib.parser");
  if (!python) {
    state.SkipWithError("python3 with fontTools is not installed");
    return;
  }
  const Sample& s = sample();
  auto dir = make_private_temp_dir("quillora-bench-");
  if (!dir) {
    state.SkipWithError("no temporary folder");
    return;
  }
  std::filesystem::path fea = *dir / "bench.fea", glyphs = *dir / "glyphs.txt";
  // The temporary stream closes at the end of this statement, so the text is written out before
  // Python opens it.
  std::ofstream(fea) << s.text;
  {
    std::ofstream g(glyphs);
    for (const auto& n : s.glyphs) g << n << "\n";
  }
  // The clock starts after the imports and the reading of the names, so the printed seconds cover
  // the parse alone.
  const char* script = R"(
import sys, time
from fontTools.feaLib.parser import Parser
names = open(sys.argv[2]).read().split()
t = time.perf_counter()
Parser(sys.argv[1], glyphNames=names).parse()
print(time.perf_counter() - t)
)";
  double inner = 0;
  for (auto _ : state) {
    auto r = run_process({.program = *python, .args = {"-c", script, fea.string(), glyphs.string()}});
    // Leaves the loop rather than the function, so that the folder is still removed below.
    if (!r || !r->succeeded()) {
      state.SkipWithError("feaLib failed");
      break;
    }
    inner += std::stod(r->out);
  }
  // Mean over the runs, from seconds to milliseconds: a sum of 6 s over three runs gives 2000. The
  // floor of 1 avoids a division by zero.
  state.counters["inner_ms"] = benchmark::Counter(inner * 1000 / std::max<double>(1, state.iterations()));
  std::filesystem::remove_all(*dir);
}
BENCHMARK(BM_FeaLibParse)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
