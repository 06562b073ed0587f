// The layout step of the compiled-font import alone, beside fontTools reading
// the same tables, for DejaVu Sans, Noto Sans and Noto Serif:
// - quillora/<font>: import_gpos_features on the font as the earlier import
//   steps leave it (glyphs and masters, no kerning, anchors or feature code,
//   the list of glyph names by id that they hand over):
//   kerning groups and pairs, anchors, the GSUB feature code and its check by
//   the feature parser;
// - fonttools/<font>: fontTools decompiling GSUB and GPOS of the same font and
//   walking every pair value and mark record, timed inside its process (the
//   start of Python and the reading of the file are left out).
// Both sides report their best run (fifteen runs of fontTools, a hundred of
// ours, each side's runs spread over a similar span of time): the machine is
// shared and the other runs only add its load. The quillora rows give the
// ratio to fontTools (fonttools_vs_quillora, the target being at least 20),
// the load average, and the processor time of the whole process during the
// step (cpu_ms, best run): the step runs on the calling thread alone, so it
// stays at or below the wall time. The CPU column of the rows counts the
// untimed copy of the font made before each run too.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

#include "bench_support.h"
#include "core/formats/import/gpos_import.h"
#include "core/formats/import/import_binary_font.h"
#include "core/formats/import/import_report.h"
#include "core/binary/sfnt.h"

using namespace quillora;
namespace fs = std::filesystem;

namespace {

const std::vector<std::pair<std::string, fs::path>> kFonts = {
    {"NotoSans", "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"},
    {"NotoSerif", "/usr/share/fonts/truetype/noto/NotoSerif-Regular.ttf"},
    {"DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
};

// Seconds per run of fontTools, by font.
std::map<std::string, double> fonttools_seconds;

// Arguments: the font and the number of runs; prints the seconds per run.
constexpr const char* kFontToolsScript = R"PY(
import sys, time
from fontTools.ttLib import TTFont
data = open(sys.argv[1], 'rb').read()
runs = int(sys.argv[2])
import io
def walk_value(v):
    return 0 if v is None else (getattr(v, 'XAdvance', 0) or 0)
def walk_anchor(a):
    return 0 if a is None else a.XCoordinate + a.YCoordinate
def walk(table):
    total = 0
    for lookup in table.LookupList.Lookup:
        for st in lookup.SubTable:
            if lookup.LookupType in (7, 9) and hasattr(st, 'ExtSubTable'):
                st = st.ExtSubTable
            name = type(st).__name__
            if name == 'PairPos':
                if st.Format == 1:
                    for ps in st.PairSet:
                        for r in ps.PairValueRecord:
                            total += walk_value(r.Value1)
                else:
                    for c1 in st.Class1Record:
                        for c2 in c1.Class2Record:
                            total += walk_value(c2.Value1)
            elif name in ('MarkBasePos', 'MarkMarkPos'):
                marks = st.MarkArray if name == 'MarkBasePos' else st.Mark1Array
                for r in marks.MarkRecord:
                    total += walk_anchor(r.MarkAnchor)
                bases = st.BaseArray.BaseRecord if name == 'MarkBasePos' else st.Mark2Array.Mark2Record
                for r in bases:
                    for a in (r.BaseAnchor if name == 'MarkBasePos' else r.Mark2Anchor):
                        total += walk_anchor(a)
            elif name in ('SingleSubst',):
                total += len(st.mapping)
            elif name in ('MultipleSubst', 'AlternateSubst'):
                total += len(st.mapping if name == 'MultipleSubst' else st.alternates)
            elif name == 'LigatureSubst':
                total += sum(len(v) for v in st.ligatures.values())
    return total
best = None
for _ in range(runs):
    font = TTFont(io.BytesIO(data), lazy=True)
    start = time.perf_counter()
    total = walk(font['GSUB'].table) + walk(font['GPOS'].table)
    elapsed = time.perf_counter() - start
    best = elapsed if best is None else min(best, elapsed)
print(best, total)
)PY";

void fonttools_row(benchmark::State& state, const std::string& key, const fs::path& path) {
  auto python = bench::python_with_module("fontTools");
  if (!python) {
    state.SkipWithError("fontTools is not installed");
    return;
  }
  double total = 0;
  for (auto _ : state) {
    auto r = run_process({.program = *python, .args = {"-c", kFontToolsScript, path.string(), "15"},
                          .time_limit = std::chrono::minutes(10)});
    if (!r || !r->succeeded()) {
      state.SkipWithError("the fontTools process failed");
      return;
    }
    const double seconds = std::stod(r->out);
    total += seconds;
    state.SetIterationTime(seconds);
  }
  fonttools_seconds[key] = total / static_cast<double>(state.iterations());
  state.counters["wall_s"] = fonttools_seconds[key];
}

void quillora_row(benchmark::State& state, const std::string& key, const fs::path& path) {
  const Bytes bytes = bench::read_bytes(path);
  auto imported = import_binary_font(bytes, Lang::Fr);
  auto sfnt = read_sfnt_tables(bytes, Lang::Fr);
  if (!imported || !sfnt) {
    state.SkipWithError("the font does not import");
    return;
  }
  // The font as the steps before the layout leave it.
  Font before = *imported;
  before.groups.clear();
  before.features.clear();
  for (Master& m : before.masters) m.kerning.clear();
  for (size_t g = 0; g < before.glyphs.size(); ++g) {
    // The step reads no outline: without them the copies made for each run
    // below stay small and out of the figures.
    for (auto& layer : edit_glyph(before, g).layers) {
      layer.second.anchors.clear();
      layer.second.contours.clear();
      layer.second.components.clear();
    }
  }
  std::vector<std::string> names;
  for (const auto& g : before.glyphs) names.push_back(g->name);
  std::vector<ImportedMaster> masters;
  for (const Master& m : before.masters) masters.push_back({{}, m});
  auto find = [&sfnt](const char* tag) -> ByteView {
    for (const SfntTable& t : sfnt->tables) {
      if (std::equal(t.tag.begin(), t.tag.end(), tag)) return t.data;
    }
    return {};
  };
  const LayoutTableBytes tables{find("GDEF"), find("GPOS"), find("kern"), find("GSUB")};
  double best = 1e9, best_cpu_ms = 1e9;
  uint64_t pairs = 0, anchors = 0;
  for (auto _ : state) {
    // Glyphs of their own, as an import holds them: no copy on first edit.
    Font font = before;
    for (size_t g = 0; g < font.glyphs.size(); ++g) font.glyphs[g] = Glyph(*before.glyphs[g]);
    // The glyph names by id, which the import hands over from its earlier steps.
    std::vector<std::string> glyph_names = names;
    ImportReport report;
    const double cpu_start = bench::cpu_ms(CLOCK_PROCESS_CPUTIME_ID);
    const auto start = std::chrono::steady_clock::now();
    import_gpos_features(tables, font, masters, 0, report, std::move(glyph_names));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best_cpu_ms = std::min(best_cpu_ms, bench::cpu_ms(CLOCK_PROCESS_CPUTIME_ID) - cpu_start);
    pairs = report.kerning_pairs;
    anchors = report.anchor_count;
    best = std::min(best, seconds);
    state.SetIterationTime(seconds);
  }
  const double per_run = best;
  state.counters["wall_s"] = per_run;
  state.counters["cpu_ms"] = best_cpu_ms;
  state.counters["kerning_pairs"] = static_cast<double>(pairs);
  state.counters["anchors"] = static_cast<double>(anchors);
  state.counters["load"] = bench::load_average();
  if (auto it = fonttools_seconds.find(key); it != fonttools_seconds.end()) {
    state.counters["fonttools_vs_quillora"] = it->second / per_run;
  }
}

const bool registered = [] {
  for (const auto& [key, path] : kFonts) {
    if (!fs::exists(path)) continue;
    const std::string name = key;
    const fs::path file = path;
    benchmark::RegisterBenchmark(("fonttools/" + name).c_str(),
                                 [name, file](benchmark::State& s) { fonttools_row(s, name, file); })
        ->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
    benchmark::RegisterBenchmark(("quillora/" + name).c_str(),
                                 [name, file](benchmark::State& s) { quillora_row(s, name, file); })
        ->Iterations(100)->Unit(benchmark::kMillisecond)->UseManualTime();
  }
  return true;
}();

}  // namespace
