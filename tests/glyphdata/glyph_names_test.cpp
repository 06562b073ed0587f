/*
 * Checks the mapping between code points and glyph names in both directions, along with the
 * tables, script classes and suggestions built on it. The table tests come first because the later
 * results depend on the order and uniqueness of the rows: name_candidates repeats both tables
 * after its ranges, and suggestions follow that candidate order. Naming always gives some text,
 * while reading a name back may give no value, and the cases mark where the two differ.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/glyphdata/glyph_names.h"

using namespace quillora;

TEST(NameTables, HaveTheirSizesAndNoDuplicates) {
  EXPECT_EQ(basic_glyph_names().size(), 156u);
  EXPECT_EQ(extended_glyph_names().size(), 708u);
  // Both sets span the two tables, so a code point or name may not appear in one table and again
  // in the other.
  std::set<uint32_t> cps;
  std::set<std::string> names;
  for (auto table : {basic_glyph_names(), extended_glyph_names()})
    for (const NameRow& row : table) {
      EXPECT_TRUE(cps.insert(row.code_point).second) << std::hex << row.code_point;
      EXPECT_TRUE(names.insert(row.name).second) << row.name;
    }
  uint32_t previous = 0;
  for (const NameRow& row : extended_glyph_names()) {
    // Strictly rising order also rules out duplicates within the extended table.
    EXPECT_GT(row.code_point, previous) << row.name;
    previous = row.code_point;
  }
  // The basic table keeps its own order: the marks after U+0328 go back to U+0309.
  EXPECT_EQ(basic_glyph_names()[0].code_point, 0x20u);
  EXPECT_STREQ(basic_glyph_names().back().name, "fl");
  for (const NameRow& row : basic_glyph_names()) {
    const std::string name = row.name;
    const bool is_mark = row.code_point >= 0x300 && row.code_point <= 0x36F;
    // The rule holds both ways: a row ends in comb exactly when its code point lies in U+0300 to
    // U+036F. The oracle test gets its mark stems from this ending.
    EXPECT_EQ(is_mark, name.ends_with("comb")) << name;
  }
}

TEST(NameTables, CandidateSequence) {
  const auto& c = name_candidates();
  // Six ranges, then both tables again.
  const size_t ranges = 0x5F + (0x52F - 0xA0 + 1) + 0x100 + 0x400 + (0x27FF - 0x25A0 + 1) + 7;
  // The ranges give 95 + 1168 + 256 + 1024 + 608 + 7 = 3158 entries, and with the 156 and 708
  // table rows the sequence has 4022.
  ASSERT_EQ(c.size(), ranges + 156 + 708);
  EXPECT_EQ(c.front(), 0x20u);
  EXPECT_EQ(c[0x5E], 0x7Eu);
  // The first range has 0x5F entries, U+0020 to U+007E, so index 0x5F is where the second one
  // begins.
  EXPECT_EQ(c[0x5F], 0xA0u);
  EXPECT_EQ(c[ranges - 1], 0xFB06u);
  // U+0020 turns up a second time here, as the first row of the basic table. Users of the sequence
  // must therefore cope with repeats.
  EXPECT_EQ(c[ranges], 0x20u);
  EXPECT_EQ(c.back(), 0x2717u);
}

TEST(GlyphNameForChar, NamesByRule) {
  const std::pair<uint32_t, const char*> cases[] = {
      {0x0041, "A"}, {0x007A, "z"}, {0x0020, "space"}, {0x00A0, "nbspace"}, {0x00C5, "Aring"},
      {0x0130, "Idotaccent"}, {0x012F, "iogonek"}, {0x0386, "Alphatonos"}, {0x0390, "iotadieresistonos"},
      {0x0149, "napostrophe"}, {0x01C4, "DZcaron"}, {0x04D1, "abreve-cy"}, {0x1E9E, "Germandbls"},
      {0x1F00, "uni1F00"}, {0x0340, "uni0340"}, {0x1F600, "u1F600"}, {0x10FFFF, "u10FFFF"},
      {0x00C4, "Adieresis"}, {0x01FA, "Aringacute"}, {0x0202, "Ainvertedbreve"},
      {0x1ED9, "odotbelowcircumflex"}, {0x0219, "scommaaccent"}, {0x00ED, "iacute"},
      // Not scalar values: the fallback form, never a crash.
      {0xD800, "uniD800"}, {0x110000, "u110000"}, {0xFFFFFFFF, "uFFFFFFFF"},
  };
  // Named and composed characters get readable names. The rest fall back to uni with four digits,
  // or to u with as many as needed above U+FFFF, as in u1F600.
  for (auto [cp, name] : cases) EXPECT_EQ(glyph_name_for_char(cp), name) << std::hex << cp;
}

TEST(CharOfGlyphName, ReadsNamesAndFallbackForms) {
  const std::pair<const char*, std::optional<uint32_t>> cases[] = {
      {"A.sc", 0x41}, {"Adieresis.ss01", 0xC4}, {"uni00c4", 0xC4}, {"u1F600", 0x1F600}, {"uni+041", 0x41},
      {"f_i", std::nullopt}, {".notdef", std::nullopt}, {"1", std::nullopt}, {"uniXYZW", std::nullopt},
      {"z", 0x7A}, {"space", 0x20}, {"Aringacute", 0x1FA}, {"abreve-cy.alt", 0x4D1}, {"", std::nullopt},
      {"u10FFFF", 0x10FFFF},
      // Values that are not characters name nothing.
      {"uniD800", std::nullopt}, {"u0DFFF", std::nullopt}, {"uniDFFF.alt", std::nullopt}, {"u110000", std::nullopt}, {"uFFFFFF", std::nullopt},
  };
  // A suffix after the dot is ignored, so A.sc reads as A. The digit 1 is not a name, since that
  // glyph is called one, and f_i stands for two characters and so gives no single value.
  for (auto [name, cp] : cases) EXPECT_EQ(char_of_glyph_name(name), cp) << name;
}

TEST(CharOfGlyphName, EveryCandidateNameMapsBack) {
  for (uint32_t cp : name_candidates()) {
    const std::string name = glyph_name_for_char(cp);
    // This also shows that no two different candidates share a name, as one of them would then map
    // back to the wrong code point.
    EXPECT_EQ(char_of_glyph_name(name), cp) << name;
  }
}

TEST(IsUniName, Forms) {
  const std::pair<const char*, bool> cases[] = {
      {"uni00C4", true}, {"u1F600", true}, {"uni00c4", true}, {"u10FFFF", true}, {"uni00C4A", false},
      {"uni00G4", false}, {"ufeff", false}, {"uni+041", false}, {"U1F600", false}, {"u12345678", false},
  };
  // After uni exactly four hex digits are accepted, and after u neither four (ufeff) nor eight.
  // The test is stricter than char_of_glyph_name, which reads uni+041 as U+0041 although it is no
  // uni name here.
  for (auto [name, expected] : cases) EXPECT_EQ(is_uni_name(name), expected) << name;
}

TEST(CharScript, Classes) {
  const std::pair<uint32_t, CharScript> cases[] = {
      {0x00D7, CharScript::Common}, {0x0259, CharScript::Latin}, {0x0387, CharScript::Common},
      {0x1F00, CharScript::Greek}, {0x0416, CharScript::Cyrillic}, {0x05D0, CharScript::Other},
      {0x2070, CharScript::Common}, {0x2071, CharScript::Latin}, {0x0041, CharScript::Latin},
      {0x00AA, CharScript::Latin}, {0x0030, CharScript::Common}, {0x0300, CharScript::Common},
      {0x4E00, CharScript::Other}, {0x2160, CharScript::Common}, {0xA7FF, CharScript::Latin},
      {0xD800, CharScript::Other}, {0x110000, CharScript::Other},
  };
  // Neighbours can differ: U+2070 is Common but U+2071 is Latin. The Roman numeral U+2160 counts
  // as Common here, although Unicode itself assigns it to Latin.
  for (auto [cp, script] : cases) EXPECT_EQ(char_script(cp), script) << std::hex << cp;
}

TEST(GlyphScript, FromCodePointsOrName) {
  const std::vector<uint32_t> alpha = {0x03B1};
  EXPECT_EQ(glyph_script_of("a", alpha), CharScript::Greek);  // the code point wins
  EXPECT_EQ(glyph_script_of("a.alt1", {}), CharScript::Latin);
  EXPECT_EQ(glyph_script_of("g_r_u_b", {}), CharScript::Latin);
  EXPECT_EQ(glyph_script_of("f_i.liga", {}), CharScript::Latin);
  EXPECT_EQ(glyph_script_of("alpha.sc", {}), CharScript::Greek);
  EXPECT_EQ(glyph_script_of(".notdef", {}), CharScript::Other);
  // The name has the fallback form but its value is a surrogate, so it yields no code point and no
  // script.
  EXPECT_EQ(glyph_script_of("uniD800", {}), CharScript::Other);
}

TEST(ResolveGlyphName, ByNameThenByCodePoint) {
  // A font holding "A" and its Ä under the name "uni00C4".
  const std::vector<std::pair<std::string, uint32_t>> font = {{"A", 0x41}, {"uni00C4", 0xC4}};
  // The two callbacks stand in for a font, so the lookup rule is tested without building one: has
  // answers by name, carrying by code point.
  auto has = [&](std::string_view n) {
    for (auto& g : font)
      if (g.first == n) return true;
    return false;
  };
  auto carrying = [&](uint32_t cp) -> std::optional<std::string> {
    for (auto& g : font)
      if (g.second == cp) return g.first;
    return std::nullopt;
  };
  EXPECT_EQ(resolve_glyph_name_with("A", has, carrying), "A");
  // The name is not in the font, but it means U+00C4, which the glyph uni00C4 carries.
  EXPECT_EQ(resolve_glyph_name_with("Adieresis", has, carrying), "uni00C4");
  // Aacute is a known name whose character no glyph carries, while foo names no character. They
  // fail at different steps with the same result.
  EXPECT_EQ(resolve_glyph_name_with("Aacute", has, carrying), std::nullopt);
  EXPECT_EQ(resolve_glyph_name_with("foo", has, carrying), std::nullopt);
}

namespace {
std::vector<std::string> suggested(std::string_view query, size_t limit = 6) {
  std::vector<std::string> names;
  for (auto& s : suggest_glyph_names(query, limit)) names.push_back(s.name);
  return names;
}
}  // namespace

TEST(SuggestGlyphNames, GroupsInCandidateOrder) {
  using V = std::vector<std::string>;
  // The exact name leads although exclam, at U+0021, comes earlier among the candidates. Names
  // starting with e follow in candidate order.
  EXPECT_EQ(suggested("e"), (V{"e", "exclam", "eight", "equal", "exclamdown", "egrave"}));
  EXPECT_EQ(suggested("A"), (V{"A", "Agrave", "Aacute", "Acircumflex", "Atilde", "Adieresis"}));
  // No name starts with Acute in this case, so matches that ignore case come first, then names
  // that merely contain it.
  EXPECT_EQ(suggested("Acute"), (V{"acute", "acutecomb", "Aacute", "Eacute", "Iacute", "Oacute"}));
  EXPECT_EQ(suggested("  "), V{});
  EXPECT_EQ(suggested(""), V{});
  EXPECT_EQ(suggested("e", 0), V{});
  // White space around the query is trimmed, and a query of nothing else suggests nothing.
  EXPECT_EQ(suggested(" e ", 2), (V{"e", "exclam"}));
  // One character gives its own name first, whatever it looks like.
  auto cjk = suggest_glyph_names("\xE4\xB8\x80", 6);
  ASSERT_FALSE(cjk.empty());
  // U+4E00 is not among the candidates, so this suggestion can only come from the query character
  // itself.
  EXPECT_EQ(cjk[0].name, "uni4E00");
  EXPECT_EQ(cjk[0].code_point, 0x4E00u);
  // Fallback names are never suggested from the candidates.
  for (auto& s : suggest_glyph_names("uni", 50)) EXPECT_FALSE(is_uni_name(s.name)) << s.name;
  // Each name once, with the code point it stands for.
  auto many = suggest_glyph_names("a", 5000);
  std::set<std::string> seen;
  for (auto& s : many) {
    EXPECT_TRUE(seen.insert(s.name).second) << s.name;
    EXPECT_EQ(char_of_glyph_name(s.name), s.code_point) << s.name;
  }
}
