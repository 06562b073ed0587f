#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bidi/bidi.h"
#include "core/unicode/unicode.h"

using namespace quillora;

TEST(BidiClass, ReducedClasses) {
  using enum BidiClass;
  const std::pair<uint32_t, BidiClass> cases[] = {
      {0x0661, AN}, {0x06F1, EN}, {0x064E, NSM}, {0x05D0, R}, {0x0627, AL}, {0x00E9, L}, {0x002D, ON},
      {0x00B2, EN}, {0x2071, EN}, {0x10EC5, AL}, {0x10900, R}, {0x0035, EN}, {0x0041, L}, {0x0020, ON},
      {0x200E, L}, {0x200F, R}, {0x061C, AL}, {0x0670, NSM}, {0x05BF, NSM}, {0x0700, AL}, {0x4E00, L},
      {0x00A9, ON}, {0x00AA, L}, {0x2192, ON}, {0xD800, ON}, {0x110000, ON},
  };
  for (auto [cp, cls] : cases) EXPECT_EQ(bidi_class(cp), cls) << std::hex << cp;
}

// The reduced classes follow ICU's except where the fixed ranges decide, and
// outside them where "letter or not" (Alphabetic) stands in for the full table.
TEST(BidiClass, AgreesWithIcuExceptDeliberateReductions) {
  struct Range {
    uint32_t lo, hi;
  };
  const Range fixed[] = {
      {0x0030, 0x0039}, {0x00B2, 0x00B3}, {0x00B9, 0x00B9}, {0x200E, 0x200F}, {0x2070, 0x2089}, {0xFF10, 0xFF19},
      {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0590, 0x08FF}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x20D0, 0x20FF},
      {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFB1D, 0xFB4F}, {0xFB50, 0xFDFF}, {0xFE70, 0xFEFF},
      {0x10800, 0x10FFF}, {0x1EE00, 0x1EEFF},
  };
  auto reduce = [](unicode::BidiClass b) {
    using U = unicode::BidiClass;
    switch (b) {
      case U::L: return BidiClass::L;
      case U::R: return BidiClass::R;
      case U::AL: return BidiClass::AL;
      case U::EN: return BidiClass::EN;
      case U::AN: return BidiClass::AN;
      case U::NSM: return BidiClass::NSM;
      default: return BidiClass::ON;
    }
  };
  int agree = 0, by_range = 0, by_letter = 0, wrong = 0;
  for (uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    // Unassigned and private-use characters carry no class of their own.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || unicode::age(cp) == 0 ||
        unicode::general_category(cp) == unicode::GeneralCategory::Co)
      continue;
    const BidiClass ours = bidi_class(cp), icu = reduce(unicode::bidi_class(cp));
    if (ours == icu) {
      ++agree;
      continue;
    }
    bool in_fixed = false;
    for (Range r : fixed) in_fixed |= cp >= r.lo && cp <= r.hi;
    if (in_fixed) ++by_range;
    else if (ours == (unicode::is_alphabetic(cp) ? BidiClass::L : BidiClass::ON)) ++by_letter;
    else if (++wrong <= 20) ADD_FAILURE() << std::hex << "U+" << cp << " ICU " << unicode::bidi_class_code(unicode::bidi_class(cp));
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(agree, 140000);
  RecordProperty("agree", agree);
  RecordProperty("by_range", by_range);
  RecordProperty("by_letter", by_letter);
  // The reductions touch few characters.
  EXPECT_LT(by_range, 500);
  EXPECT_LT(by_letter, 8000);
}

namespace {
std::vector<BidiClass> classes_of(const std::u32string& text) {
  std::vector<BidiClass> out;
  for (char32_t c : text) out.push_back(bidi_class(c));
  return out;
}
}  // namespace

TEST(BidiLevels, ParagraphLevel) {
  EXPECT_EQ(paragraph_level(classes_of(U"123abc"), TextDirection::Auto), 0);
  EXPECT_EQ(paragraph_level(classes_of(U"\u05D0bc"), TextDirection::Auto), 1);
  EXPECT_EQ(paragraph_level(classes_of(U"12, 3!"), TextDirection::Auto), 0);
  EXPECT_EQ(paragraph_level(classes_of(U"1 \u0627"), TextDirection::Auto), 1);
  EXPECT_EQ(paragraph_level(classes_of(U"\u05D0"), TextDirection::Ltr), 0);
  EXPECT_EQ(paragraph_level(classes_of(U"abc"), TextDirection::Rtl), 1);
  EXPECT_EQ(paragraph_level({}, TextDirection::Auto), 0);
}

TEST(BidiLevels, WeakAndNeutralResolution) {
  using L = std::vector<uint8_t>;
  // Latin, a space and digits: all left to right.
  EXPECT_EQ(resolve_weak_neutral(classes_of(U"ab 12"), 0), (L{0, 0, 0, 0, 0}));
  // Arabic letters then digits in a right-to-left paragraph: the digits become AN, level 2.
  EXPECT_EQ(resolve_weak_neutral(classes_of(U"\u0627\u0628 12"), 1), (L{1, 1, 1, 2, 2}));
  // Hebrew then digits: the digits stay EN, level 2 as well.
  EXPECT_EQ(resolve_weak_neutral(classes_of(U"\u05D0 1"), 1), (L{1, 1, 2}));
  // A neutral between two R becomes R, even in a left-to-right paragraph.
  EXPECT_EQ(resolve_weak_neutral(classes_of(U"\u05D0-\u05D1"), 0), (L{1, 1, 1}));
  // Between L and R it takes the paragraph direction.
  EXPECT_EQ(resolve_weak_neutral(classes_of(U"a-\u05D0"), 0), (L{0, 0, 1}));
  EXPECT_EQ(resolve_weak_neutral(classes_of(U"a-\u05D0"), 1), (L{2, 1, 1}));
  // A mark at the start of a right-to-left paragraph takes R; later marks follow their base.
  EXPECT_EQ(resolve_weak_neutral(classes_of(U"\u0301a\u0301"), 1), (L{1, 2, 2}));
  EXPECT_EQ(resolve_weak_neutral(classes_of(U"\u0627\u064E"), 0), (L{1, 1}));
  // Digits after R in a left-to-right paragraph stay EN (level 2).
  EXPECT_EQ(resolve_weak_neutral(classes_of(U"\u05D0 12"), 0), (L{1, 1, 2, 2}));
  // Neutrals at the ends read the start and end as the paragraph direction.
  EXPECT_EQ(resolve_weak_neutral(classes_of(U" \u05D0 "), 0), (L{0, 1, 0}));
  EXPECT_TRUE(resolve_weak_neutral({}, 0).empty());
}

TEST(BidiLevels, VisualOrder) {
  using O = std::vector<size_t>;
  EXPECT_EQ(visual_order(std::vector<uint8_t>{0, 0, 0}), (O{0, 1, 2}));
  EXPECT_EQ(visual_order(std::vector<uint8_t>{1, 1, 1}), (O{2, 1, 0}));
  EXPECT_EQ(visual_order(std::vector<uint8_t>{0, 1, 1, 0}), (O{0, 2, 1, 3}));
  // Numbers inside right-to-left text keep their own order.
  EXPECT_EQ(visual_order(std::vector<uint8_t>{1, 1, 2, 2, 1}), (O{4, 2, 3, 1, 0}));
  // Level 2 alone in a left-to-right line: reversed twice, so unchanged.
  EXPECT_EQ(visual_order(std::vector<uint8_t>{0, 2, 2, 0}), (O{0, 1, 2, 3}));
  EXPECT_EQ(visual_order(std::vector<uint8_t>{0, 2, 2, 1}), (O{0, 3, 1, 2}));
  EXPECT_TRUE(visual_order({}).empty());
}

TEST(BidiRuns, AsciiTextIsOneLeftToRightRun) {
  for (std::string_view text : {"a", "1", " ", "123 abc!", "(x) [y] 4.5%", ", 12 -- 3 ", "\t\n~", "A1b2 C3"}) {
    for (TextDirection d : {TextDirection::Auto, TextDirection::Ltr}) {
      const BidiLine line = bidi_runs(text, d);
      EXPECT_FALSE(line.rtl) << text;
      ASSERT_EQ(line.runs.size(), 1u) << text;
      EXPECT_EQ(line.runs[0], (BidiRun{0, text.size(), 0, RunScript::Other, false})) << text;
    }
  }
  EXPECT_TRUE(bidi_runs("", TextDirection::Auto).runs.empty());
  EXPECT_FALSE(bidi_runs("", TextDirection::Auto).rtl);
  EXPECT_TRUE(bidi_runs("", TextDirection::Rtl).rtl);
  const BidiLine rtl = bidi_runs("ab 12", TextDirection::Rtl);
  EXPECT_TRUE(rtl.rtl);
  EXPECT_EQ(rtl.runs[0].level, 2);
}

TEST(BidiRuns, RunsInVisualOrder) {
  auto runs = [](std::string_view text, TextDirection d) { return bidi_runs(text, d); };
  using enum RunScript;

  const auto ltr = runs("abc 123", TextDirection::Auto);
  EXPECT_FALSE(ltr.rtl);
  ASSERT_EQ(ltr.runs.size(), 1u);
  EXPECT_EQ(ltr.runs[0], (BidiRun{0, 7, 0, Other, false}));

  // "אב" after Latin letters: two runs, Latin first when left to right…
  const std::string mixed = "ab\xD7\x90\xD7\x91";
  const auto l = runs(mixed, TextDirection::Ltr);
  ASSERT_EQ(l.runs.size(), 2u);
  EXPECT_EQ(l.runs[0], (BidiRun{0, 2, 0, Other, false}));
  EXPECT_EQ(l.runs[1], (BidiRun{2, 6, 1, Hebrew, true}));
  // …and the Hebrew run leftmost when right to left.
  const auto r = runs(mixed, TextDirection::Rtl);
  EXPECT_TRUE(r.rtl);
  ASSERT_EQ(r.runs.size(), 2u);
  EXPECT_EQ(r.runs[0], (BidiRun{2, 6, 1, Hebrew, true}));
  EXPECT_EQ(r.runs[1], (BidiRun{0, 2, 2, Other, false}));

  // A space between Hebrew words joins the Hebrew run.
  const auto phrase = runs("\xD7\x90\xD7\x91 \xD7\x92", TextDirection::Auto);
  EXPECT_TRUE(phrase.rtl);
  ASSERT_EQ(phrase.runs.size(), 1u);
  EXPECT_EQ(phrase.runs[0], (BidiRun{0, 7, 1, Hebrew, true}));

  // Arabic letters then digits, right to left: the digits are a run of their
  // own at level 2, drawn left of the letters; at another level than its
  // neighbours the number joins no script group.
  const auto ar = runs("\xD8\xA7\xD8\xA8 12", TextDirection::Auto);
  ASSERT_EQ(ar.runs.size(), 2u);
  EXPECT_EQ(ar.runs[0], (BidiRun{5, 7, 2, Other, false}));
  EXPECT_EQ(ar.runs[1], (BidiRun{0, 5, 1, Arabic, true}));

  EXPECT_TRUE(runs("", TextDirection::Auto).runs.empty());
  EXPECT_FALSE(runs("", TextDirection::Auto).rtl);
  EXPECT_TRUE(runs("", TextDirection::Rtl).rtl);
  EXPECT_FALSE(runs("", TextDirection::Ltr).rtl);

  // Invalid UTF-8 still gives runs on byte boundaries covering the text.
  const std::string broken = "a\xFF\xD7";
  const auto b = runs(broken, TextDirection::Auto);
  size_t covered = 0;
  for (const auto& run : b.runs) covered += run.end - run.start;
  EXPECT_EQ(covered, broken.size());
}
