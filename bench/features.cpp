// The generated feature code of a 3 000-glyph font whose names use every
// suffix family, with 40 collision fixes: assembling after an outline edit
// (the block reused), after a rename (the block made afresh), and checking the
// assembled text, beside feaLib parsing the same text in one Python process.
#include <benchmark/benchmark.h>

#include <fstream>

#include "bench_support.h"
#include "core/features/feature_assembly.h"
#include "core/model/glyph_set.h"
#include "platform/process.h"

using namespace quillora;

namespace {

// The parts add up to 3 000 glyphs: .notdef, 200 bases with 13 suffixed forms each (2 800), ten
// figures with five forms each (60), fraction and slash, 97 filler ligatures and 40 for the fixes.
// Changing a suffix list shifts the filler count, which tops the font up to 2 960.
Font sample_font() {
  Font f = new_font();
  auto add = [&](std::string name, std::optional<std::uint32_t> cp = std::nullopt) {
    Glyph g = new_glyph(std::move(name), cp);
    g.layers["m01"].width = 500;
    f.glyphs.push_back(std::move(g));
  };
  add(".notdef");
  const char* suffixes[] = {"sc", "alt1", "alt2", "alt3", "init", "medi", "fina", "isol", "loclTRK", "ss01", "ss02", "ss03", "sups"};
  std::vector<std::string> bases;
  for (char c = 'a'; c <= 'z'; ++c) bases.emplace_back(1, c);
  for (char c = 'A'; c <= 'Z'; ++c) bases.emplace_back(1, c);
  for (int i = 0; bases.size() < 200; ++i) bases.push_back("pua" + std::to_string(i));
  for (std::size_t b = 0; b < bases.size(); ++b) {
    // The 52 letters take their own character code; the other bases go to the private use area, so
    // pua0, at b = 52, gets 0xE034.
    const std::uint32_t cp = b < 52 ? static_cast<unsigned char>(bases[b][0]) : 0xE000 + static_cast<std::uint32_t>(b);
    add(bases[b], cp);
    for (const char* s : suffixes) add(bases[b] + "." + s);
  }
  const char* figures[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
  for (int i = 0; i < 10; ++i) {
    add(figures[i], 0x30 + i);
    for (const char* s : {"osf", "tf", "tosf", "numr", "dnom"}) add(std::string(figures[i]) + "." + s);
  }
  add("fraction", 0x2044);
  add("slash", '/');
  // The first letter turns fastest: a_a, b_a and so on to z_a, then a_b. Names repeat only after
  // 676, well beyond the 97 needed here.
  for (int i = 0; f.glyphs.size() < 2960; ++i) add(bases[i % 26] + "_" + bases[(i / 26) % 26]);
  for (int i = 0; i < 40; ++i) {
    // Indices 26 to 51 are the capitals, so these names can't clash with the lowercase fillers: i
    // = 3 gives D_V.
    const std::string first = bases[26 + i % 26], second = bases[26 + (i * 7) % 26];
    add(first + "_" + second);
    f.fixes.push_back({first, second, FixKind::Ligature});
  }
  reindex_glyphs(f);
  f.auto_features = true;
  // A hand-written rule for the assembly to work with; assemble_feature_code updates this same
  // field in place.
  f.features = "feature kern {\n    pos a v -40;\n} kern;\n";
  return f;
}

void BM_AssembleEdit(benchmark::State& state) {
  Font f = sample_font();
  AutoFeatureCache cache;
  // Fills the cache before timing, so that the loop measures only later assemblies.
  assemble_feature_code(f, cache);
  const std::size_t g = *glyph_index(f, "a");
  for (auto _ : state) {
    // A new width each time makes every round a real edit, while the names stay as they were.
    edit_glyph(f, g).layers["m01"].width += 1;
    assemble_feature_code(f, cache);
    benchmark::DoNotOptimize(f.features.data());
  }
  state.counters["bytes"] = static_cast<double>(f.features.size());
}
BENCHMARK(BM_AssembleEdit)->Name("quillora/assemble-edit")->Unit(benchmark::kMillisecond);

void BM_AssembleRename(benchmark::State& state) {
  Font f = sample_font();
  AutoFeatureCache cache;
  assemble_feature_code(f, cache);
  const std::size_t g = *glyph_index(f, "b.ss03");
  bool flip = false;
  for (auto _ : state) {
    // Alternates b.ss04 and b.ss03, so each round changes a name. The sample has no ss04 forms, so
    // the new name never meets an existing glyph, and g stays valid because no glyph is added or
    // removed.
    edit_glyph(f, g).name = (flip = !flip) ? "b.ss04" : "b.ss03";
    assemble_feature_code(f, cache);
    benchmark::DoNotOptimize(f.features.data());
  }
}
BENCHMARK(BM_AssembleRename)->Name("quillora/assemble-rename")->Unit(benchmark::kMillisecond);

// Assembled once, without a cache, and shared by both checks so that they read identical bytes.
const std::string& assembled_text() {
  static const std::string text = [] {
    Font f = sample_font();
    assemble_feature_code(f);
    return f.features;
  }();
  return text;
}

void BM_Check(benchmark::State& state) {
  const std::string& text = assembled_text();
  // A result here means an error, so the loop below times only a check that runs through the whole
  // text.
  if (check_feature_code(text, Lang::Fr)) {
    state.SkipWithError("the assembled text does not parse");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(check_feature_code(text, Lang::Fr));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Check)->Name("quillora/check")->Unit(benchmark::kMillisecond);

// feaLib's parser on the same text, without a glyph list (a parse only, as
// the check does): its best parse time inside one Python process.
void BM_FeaLibCheck(benchmark::State& state) {
  const auto python = bench::python_with_module("fontTools.feaLib.parser");
  if (!python) {
    state.SkipWithError("python3 with fontTools is not installed");
    return;
  }
  bench::RunFolder dir;
  const auto fea = dir.path / "assembled.fea";
  // Binary mode keeps the line ends as assembled, and the stream closes before Python starts.
  std::ofstream(fea, std::ios::binary) << assembled_text();
  // Ten parses in one process, keeping the fastest, which leaves out interpreter start-up and most
  // of the noise from other load.
  const char* script = R"(
import sys, time
from fontTools.feaLib.parser import Parser
best = 1e30
for _ in range(10):
    t = time.perf_counter()
    Parser(sys.argv[1]).parse()
    best = min(best, time.perf_counter() - t)
print(best)
)";
  double inner = 0;
  for (auto _ : state) {
    auto r = run_process({.program = *python, .args = {"-c", script, fea.string()}});
    if (!r || !r->succeeded()) {
      state.SkipWithError("feaLib failed");
      return;
    }
    inner = std::stod(r->out);
    // The time reported is the parse time printed by the script, in seconds, not that of the
    // process; UseManualTime below depends on this call.
    state.SetIterationTime(inner);
  }
  state.counters["parse_ms"] = inner * 1000;
}
// A single iteration is enough, since the script repeats the parse itself.
BENCHMARK(BM_FeaLibCheck)->Name("fealib/check")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
