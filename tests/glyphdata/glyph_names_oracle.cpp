// Composed glyph names checked against an independent decomposition: Python's
// unicodedata gives the full canonical decomposition of every candidate, and
// the name built from it must be the one glyph_name_for_char gives.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cctype>
#include <sstream>
#include <unordered_map>

#include "core/glyphdata/glyph_names.h"
#include "platform/process.h"
#include "core/unicode/unicode.h"

using namespace quillora;

namespace {

// Prints the Unicode version, then "code point: decomposition" per line (hex).
constexpr const char* kScript = R"(
import sys, unicodedata
print(unicodedata.unidata_version)
for line in sys.stdin:
    cp = int(line, 16)
    print('%X %s' % (cp, '.'.join('%X' % ord(c) for c in unicodedata.normalize('NFD', chr(cp)))))
)";

}  // namespace

// Each candidate goes to Python as one line of hex and comes back with its decomposition. The
// expected name is then assembled here from the base letter and its marks, without using the
// composing rule under test. Without python3 the test is skipped, not failed.
TEST(GlyphNamesOracle, ComposedNamesAgreeWithPythonDecomposition) {
  if (!find_program("python3")) GTEST_SKIP() << "python3 is not installed";
  std::string input;
  for (uint32_t cp : name_candidates()) input += fmt::format("{:X}\n", cp);
  auto r = run_process({.program = "python3", .args = {"-c", kScript}, .stdin_data = input, .time_limit = std::chrono::seconds(60)});
  ASSERT_TRUE(r);
  ASSERT_TRUE(r->succeeded()) << r->err;

  std::unordered_map<uint32_t, std::string> mark_stem;
  for (const NameRow& row : basic_glyph_names()) {
    std::string name = row.name;
    // Dropping the four letters of comb gives the part a mark adds to a composed name: acutecomb
    // becomes acute.
    if (name.ends_with("comb")) mark_stem[row.code_point] = name.substr(0, name.size() - 4);
  }
  // This mark's stem is set by hand, for names such as Ainvertedbreve at U+0202.
  mark_stem[0x0311] = "invertedbreve";
  // With emplace the first entry for a code point stays, so the basic table comes before the
  // extended one.
  std::unordered_map<uint32_t, std::string> table;
  for (auto rows : {basic_glyph_names(), extended_glyph_names()})
    for (const NameRow& row : rows) table.emplace(row.code_point, row.name);

  std::istringstream in(r->out);
  std::string version;
  std::getline(in, version);
  // Major and minor version become one number: 15.1.0 gives 15 * 100 + 1 = 1501, as std::stoi
  // stops at the second dot.
  const int python_age = std::stoi(version) * 100 + std::stoi(version.substr(version.find('.') + 1));
  int composed = 0, compared = 0;
  std::string cp_hex, nfd;
  while (in >> cp_hex >> nfd) {
    const uint32_t cp = static_cast<uint32_t>(std::stoul(cp_hex, nullptr, 16));
    // Characters assigned after Python's tables decompose to themselves there.
    if (unicode::age(cp) > python_age) continue;
    ++compared;
    // ASCII letters and characters in the tables have fixed names, so there is no composed name to
    // predict for them.
    if ((cp < 0x80 && std::isalpha(static_cast<int>(cp))) || table.count(cp)) continue;
    std::vector<uint32_t> parts;
    std::istringstream p(nfd);
    for (std::string h; std::getline(p, h, '.');) parts.push_back(static_cast<uint32_t>(std::stoul(h, nullptr, 16)));
    std::string expected = fmt::format("uni{:04X}", cp);
    // A base outside Latin keeps the uni form: U+1F00 splits into a Greek alpha and a mark, and
    // stays uni1F00.
    if (parts.size() > 1 && char_script(parts[0]) == CharScript::Latin) {
      std::string name = glyph_name_for_char(parts[0]);
      bool ok = !is_uni_name(name);
      // Stems are added in decomposition order: U+1ED9 is o, dot below, circumflex, hence
      // odotbelowcircumflex. One mark without a stem drops the whole name back to the uni form.
      for (size_t i = 1; ok && i < parts.size(); ++i) {
        auto it = mark_stem.find(parts[i]);
        if (it == mark_stem.end()) ok = false;
        else name += it->second;
      }
      if (ok) {
        expected = name;
        ++composed;
      }
    }
    EXPECT_EQ(glyph_name_for_char(cp), expected) << cp_hex << " " << nfd;
  }
  // Candidates repeat, and Python answers once per input line, so repeats are counted on both
  // sides.
  EXPECT_EQ(compared, static_cast<int>(name_candidates().size()));
  // Guards against a run in which hardly any name was composed and the comparison only saw
  // fallback forms.
  EXPECT_GT(composed, 400);
  RecordProperty("composed", composed);
}
