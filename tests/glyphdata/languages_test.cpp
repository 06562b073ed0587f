/*
 * Checks the language table, the character lists derived from it and the coverage reports built on
 * those lists. Lookups turn free text into a key and then into a row of the table; language_chars
 * expands a row into lower-case letters followed by capitals. The coverage tests compare those
 * lists with the code points and drawn flags of a small made-up font. Reports keep the order of
 * the table, so an index into a report is also an index into languages().
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/common/text.h"
#include "core/glyphdata/langues/languages.h"

using namespace quillora;

namespace {
// Stops the test with a readable message when a key is unknown, so later lines can use the row
// without a null check. The reference points at the row that language_by_name found, not at a
// copy.
const Language& lang(const char* key) {
  const Language* l = language_by_name(key);
  if (!l) throw std::runtime_error(std::string("no language ") + key);
  return *l;
}
size_t count(const std::vector<uint32_t>& v, uint32_t cp) { return std::count(v.begin(), v.end(), cp); }
}  // namespace

TEST(Languages, TableOfThirty) {
  ASSERT_EQ(languages().size(), 30u);
  EXPECT_EQ(languages().front().key, "english");
  EXPECT_EQ(languages().back().key, "macedonian");
  // Comparing addresses rather than keys also proves that keys are unique: with two rows under one
  // key, the lookup could return only one of them and the other would fail here.
  for (const Language& l : languages()) EXPECT_EQ(language_by_name(l.key), &l) << l.key;
}

TEST(Languages, KeysAndNameMatching) {
  // Outer spaces go, case is folded and the cedilla is stripped from its letter, so accented and
  // plain spellings end in the same key.
  EXPECT_EQ(language_key("  Français "), "francais");
  EXPECT_EQ(language_key("Néerlandais"), "neerlandais");
  EXPECT_EQ(language_key("pl"), "pl");
  EXPECT_EQ(language_key("Łódź-2"), "odz2");  // ł has no decomposition and is dropped
  const std::pair<const char*, const char*> found[] = {
      {"Polish", "polish"}, {"polish", "polish"}, {"POLONAIS", "polish"}, {"pl", "polish"},
      {"  Polonais  ", "polish"}, {"Francais", "french"}, {"français", "french"}, {"norvegien", "norwegian"},
      {"Macédonien", "macedonian"}, {"el", "greek"}, {"Grec", "greek"}, {"Ukrainian", "ukrainian"},
  };
  for (auto [text, key] : found) {
    const Language* l = language_by_name(text);
    // ASSERT rather than EXPECT, because the next line dereferences the pointer.
    ASSERT_NE(l, nullptr) << text;
    EXPECT_EQ(l->key, key) << text;
  }
  // Text with no usable letters must find nothing, rather than match a row whose optional names
  // are blank.
  for (const char* text : {"xx", "", "   ", "???", "-"}) EXPECT_EQ(language_by_name(text), nullptr) << text;
}

TEST(Languages, CharsSizesAndOrder) {
  // The totals count both cases. German has 26 letters plus ä, ö, ü and ß, which makes 30, then 29
  // capitals because ß adds none: 59.
  const std::pair<const char*, size_t> sizes[] = {{"english", 52}, {"french", 84}, {"german", 59}, {"turkish", 64},
                                                  {"vietnamese", 186}, {"greek", 69}, {"russian", 66},
                                                  {"serbian", 60}};
  for (auto [key, n] : sizes) EXPECT_EQ(language_chars(lang(key)).size(), n) << key;

  const auto en = language_chars(lang("english"));
  for (uint32_t i = 0; i < 26; ++i) {
    // The order is part of the contract: a–z fill places 0 to 25 and A–Z follow from 26, so 'A' is
    // en[26].
    EXPECT_EQ(en[i], 'a' + i);
    EXPECT_EQ(en[26 + i], 'A' + i);
  }
  const auto de = language_chars(lang("german"));
  // Capitals of the extra letters close the list, after A–Z.
  EXPECT_EQ(std::vector<uint32_t>(de.end() - 3, de.end()), (std::vector<uint32_t>{0xC4, 0xD6, 0xDC}));
  EXPECT_EQ(count(de, 0x1E9E), 0u);  // ß upper-cases to "SS": no capital

  const auto tr = language_chars(lang("turkish"));
  EXPECT_EQ(count(tr, 0x131), 1u);
  // The capital of ı is the ordinary I, already among A–Z, so it must not be added a second time.
  // The capital of the dotted i is İ (0x130), a new character that lands at the end.
  EXPECT_EQ(count(tr, 'I'), 1u);
  EXPECT_EQ(tr.back(), 0x130u);

  const auto el = language_chars(lang("greek"));
  EXPECT_EQ(el.front(), 0x3B1u);
  EXPECT_EQ(count(el, 0x3A3), 1u);  // σ and ς share Σ
  // The Greek block starts at 0x370, so nothing below it means that a–z and A–Z are not added for
  // this script.
  EXPECT_EQ(std::count_if(el.begin(), el.end(), [](uint32_t c) { return c < 0x370; }), 0);

  // Every list is free of repeats.
  for (const Language& l : languages()) {
    auto chars = language_chars(l);
    // Sorting puts equal values side by side, which is what adjacent_find needs to see a repeat.
    // The list is a local copy, so its order can be changed freely.
    std::sort(chars.begin(), chars.end());
    EXPECT_EQ(std::adjacent_find(chars.begin(), chars.end()), chars.end()) << l.key;
  }

  // A row not from the table is computed the same way.
  const Language custom{"x", "x", "x", "X", "\xC3\xA9", "", LanguageScript::Latin};
  // 26 lower-case letters, 26 capitals, é and its capital É: 54.
  EXPECT_EQ(language_chars(custom).size(), 54u);
}

namespace {
// A font for the coverage tests: glyphs with their code points and drawn flags.
struct TestFont {
  std::vector<std::pair<std::vector<uint32_t>, bool>> glyphs;
  std::vector<GlyphFacts> facts() const {
    std::vector<GlyphFacts> out;
    // All glyphs share one name, so the results asserted below depend on code points, flags and
    // order alone.
    for (size_t i = 0; i < glyphs.size(); ++i) out.push_back({"g", glyphs[i].first, glyphs[i].second});
    return out;
  }
};
}  // namespace

TEST(LanguageCoverage, EmptyFontMissesEverything) {
  const auto rows = language_coverage_report_of({});
  ASSERT_EQ(rows.size(), 30u);
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].language, &languages()[i]);
    // A character that no glyph carries is reported as missing only. It does not appear in to_draw
    // as well, which is kept for glyphs that exist but are empty.
    EXPECT_EQ(rows[i].missing, language_chars(*rows[i].language));
    EXPECT_TRUE(rows[i].to_draw.empty());
  }
  EXPECT_EQ(missing_language_chars({}, lang("german")), language_chars(lang("german")));
}

TEST(LanguageCoverage, DrawnUndrawnAndMissing) {
  TestFont font;
  // Glyphs follow the order of language_chars, which is why glyphs[0] is the one for "a" below.
  for (uint32_t cp : language_chars(lang("french"))) font.glyphs.push_back({{cp}, true});
  font.glyphs[0].first.clear();  // "a" is no longer carried
  for (auto& g : font.glyphs)
    if (!g.first.empty() && g.first[0] == 0xE9) g.second = false;  // é exists but is empty
  // A second glyph carrying é does not count: the first carrying it is the one.
  font.glyphs.push_back({{0xE9}, true});
  // Taken after the last change to the font, because facts() builds its list from the glyphs as
  // they stand at the call.
  const auto facts = font.facts();

  const auto& fr = lang("french");
  EXPECT_EQ(missing_language_chars(code_point_set_of(facts), fr), (std::vector<uint32_t>{'a'}));
  // "a" is absent here because no glyph carries it, while é is absent from the missing list
  // because one does. The two lists do not overlap.
  EXPECT_EQ(undrawn_language_chars_of(facts, fr), (std::vector<uint32_t>{0xE9}));

  const auto rows = language_coverage_report_of(facts);
  const auto missing = language_missing_report_of(facts);
  ASSERT_EQ(missing.size(), 30u);
  for (size_t i = 0; i < 30; ++i) {
    EXPECT_EQ(missing[i].first, rows[i].language);
    EXPECT_EQ(missing[i].second, rows[i].missing);
  }
  EXPECT_EQ(rows[1].to_draw, (std::vector<uint32_t>{0xE9}));
  // English needs only a–z and A–Z: "a" is missing, nothing to draw.
  EXPECT_EQ(rows[0].missing, (std::vector<uint32_t>{'a'}));
  EXPECT_TRUE(rows[0].to_draw.empty());
}

TEST(LanguageCoverage, LinesInBothLanguages) {
  const Language& pl = lang("polish");
  const Language& ru = lang("russian");
  // The first list holds missing characters, the second those still to draw. The language is held
  // by pointer, so the row has to outlive the coverage.
  const LanguageCoverage both{{0x105, 0x119}, {0x142}, &pl};
  const LanguageCoverage complete{{}, {}, &ru};
  const LanguageCoverage draw_only{{}, {0x142}, &pl};
  {
    // The French name, and the key that commands take.
    EXPECT_EQ(coverage_line(both, Lang::Fr), "polonais (polish) : 2 manquants ąę ; 1 à dessiner ł");
    EXPECT_EQ(coverage_line(complete, Lang::Fr), "russe (russian) : complet");
    // A part with a count of zero is left out together with its separator; only when both lists
    // are empty does the line say complete.
    EXPECT_EQ(coverage_line(draw_only, Lang::Fr), "polonais (polish) : 1 à dessiner ł");
  }
  {
    EXPECT_EQ(coverage_line(both, Lang::En), "polish: 2 missing ąę; 1 to draw ł");
    EXPECT_EQ(coverage_line(complete, Lang::En), "russian: complete");
    EXPECT_EQ(coverage_line(draw_only, Lang::En), "polish: 1 to draw ł");
  }
}
