// Glyph repertoire lookups: names for code points and back, categories,
// suggestions per keystroke, glyph lists, language coverage and bidi runs.
// BM_NameByTableScan is the linear search the lookup maps replace.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/bidi/bidi.h"
#include "core/glyphdata/categories.h"
#include "core/glyphdata/glyph_list.h"
#include "core/glyphdata/glyph_names.h"
#include "core/glyphdata/langues/languages.h"

using namespace quillora;

namespace {

// Yields one name per candidate, in the same order and with repeats kept, so a benchmark's item
// count can be taken from names.size().
std::vector<std::string> candidate_names() {
  std::vector<std::string> names;
  for (uint32_t cp : name_candidates()) names.push_back(glyph_name_for_char(cp));
  return names;
}

void BM_GlyphNameForChar(benchmark::State& state) {
  const auto& candidates = name_candidates();
  for (auto _ : state)
    for (uint32_t cp : candidates) benchmark::DoNotOptimize(glyph_name_for_char(cp));
  // Counts single lookups rather than passes over the list, so the reported rate stays comparable
  // when the candidate list changes length.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(candidates.size()));
}
BENCHMARK(BM_GlyphNameForChar);

void BM_CharOfGlyphName(benchmark::State& state) {
  // Built ahead of the loop so that the cost of producing the names stays out of the reverse
  // lookup's time.
  const auto names = candidate_names();
  for (auto _ : state)
    for (const auto& n : names) benchmark::DoNotOptimize(char_of_glyph_name(n));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}
BENCHMARK(BM_CharOfGlyphName);

// The same answers as char_of_glyph_name for table names, found by scanning
// both tables.
void BM_NameByTableScan(benchmark::State& state) {
  std::vector<std::string> names;
  for (auto t : {basic_glyph_names(), extended_glyph_names()})
    for (const NameRow& row : t) names.push_back(row.name);
  for (auto _ : state)
    for (const auto& n : names) {
      // Stays 0 when no row matches. There is no early exit: both tables are walked to the end for
      // each name, and if a name occurs twice the later row wins.
      uint32_t found = 0;
      for (auto t : {basic_glyph_names(), extended_glyph_names()})
        for (const NameRow& row : t)
          if (n == row.name) found = row.code_point;
      // Keeps the optimiser from dropping the scan, whose result is otherwise unused.
      benchmark::DoNotOptimize(found);
    }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}
BENCHMARK(BM_NameByTableScan);

void BM_GlyphCategoryOfName(benchmark::State& state) {
  const auto names = candidate_names();
  for (auto _ : state)
    for (const auto& n : names) benchmark::DoNotOptimize(glyph_category_of(n, {}));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}
BENCHMARK(BM_GlyphCategoryOfName);

void BM_SuggestGlyphNames(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(suggest_glyph_names("Acute", 6));
    benchmark::DoNotOptimize(suggest_glyph_names("e", 6));
  }
  // The factor 2 matches the two queries per pass, a five-letter one and a single letter; change
  // it along with them.
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_SuggestGlyphNames);

void BM_ParseGlyphList(benchmark::State& state) {
  // Mixes several notations in one string: hyphenated pairs, hexadecimal forms, glyph names and
  // raw UTF-8. The last item puts a hyphen between U+0021 and U+4E00.
  const std::string text = "a-z A-Z 0-9 U+00C4 0x1F600 uni00E9 Adieresis f_i a.alt \xC3\xA9\xC3\xA8 !-\xE4\xB8\x80";
  for (auto _ : state) benchmark::DoNotOptimize(parse_glyph_list(text));
}
BENCHMARK(BM_ParseGlyphList);

void BM_LanguageCoverageReport(benchmark::State& state) {
  // A font of 2,000 glyphs over Latin, Greek and Cyrillic, every tenth undrawn.
  std::vector<std::vector<uint32_t>> codes;
  // Takes consecutive code points with no gaps, from 0x20 to 0x7EF (32 + 1999 = 2031).
  for (uint32_t cp = 0x20; codes.size() < 2000; ++cp) codes.push_back({cp});
  std::vector<GlyphFacts> glyphs;
  // The flag is false for i = 0, 10, 20 and so on, 200 glyphs in all. codes is already complete
  // here, so its elements no longer move.
  for (size_t i = 0; i < codes.size(); ++i) glyphs.push_back({"g", codes[i], i % 10 != 0});
  for (auto _ : state) benchmark::DoNotOptimize(language_coverage_report_of(glyphs));
}
BENCHMARK(BM_LanguageCoverageReport);

void BM_BidiRuns(benchmark::State& state) {
  // Grows by whole 36-byte phrases, so no UTF-8 sequence is cut: 28 of them give 1008 bytes.
  std::string text;
  while (text.size() < 1000) text += "Quillora \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 123 \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 (42) ";
  for (auto _ : state) benchmark::DoNotOptimize(bidi_runs(text, TextDirection::Auto));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_BidiRuns);

}  // namespace
