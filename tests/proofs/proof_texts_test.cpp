/*
 * Follows the way from a glyph to its drawn proof: the reference code point gives a class and a
 * direction, the class picks a text from the settings or the built-ins, and the text is parsed
 * into items for one edited glyph. Rows of items then become advances, and the advances a common
 * scale with starts and baselines. The fonts are built in memory with a handful of glyphs, so a
 * character without a glyph is an ordinary case here. Right-to-left rows must be reversed before
 * their advances are computed, because kerning looks at neighbours in drawn order.
 */
#include <gtest/gtest.h>

#include "app/proofs/proof_texts.h"
#include "app/shell/settings.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"

namespace quillora {
namespace {

Layer wide(double width) {
  Layer l;
  l.width = width;
  return l;
}

// Glyphs by name with an optional code point and a width in master m01.
Font font_of(std::initializer_list<std::pair<const char*, std::optional<uint32_t>>> glyphs) {
  Font f;
  for (auto& [name, cp] : glyphs) {
    Glyph g = new_glyph(name, cp);
    g.layers[f.masters[0].id] = wide(100);
    f.glyphs.push_back(std::move(g));
  }
  // The glyphs were pushed straight into the vector, so the index is rebuilt before at() looks one
  // up by name.
  reindex_glyphs(f);
  return f;
}

// Dereferences the result unchecked, so the name must exist in the font.
size_t at(const Font& f, const char* name) { return *glyph_index(f, name); }

// The names of a row, "·" for a gap and a "*" before edited items.
std::string names(const Font& f, const std::vector<ProofItem>& row) {
  std::string out;
  for (const ProofItem& i : row) {
    if (!out.empty()) out += ' ';
    // The gap flag is tested before the glyph is read: a gap's index, 0 in the layout test below,
    // would otherwise print as the font's first glyph.
    out += i.gap ? std::string("\xC2\xB7") : (i.edited ? "*" : "") + f.glyphs[i.glyph]->name;
  }
  return out;
}

TEST(ProofTexts, ReferenceCharacterAndClass) {
  // A glyph without a code point takes that of the name before its dot: a.ss01 counts as "a" and
  // A.sc as "A". x.alt has no base glyph here and nocode.alt has a base without a code point, so
  // both end up as Other.
  const Font f = font_of({{"a", 'a'}, {"a.ss01", {}}, {"A", 'A'}, {"A.sc", {}}, {".notdef", {}}, {"two.sup", 0xB2},
                          {"ordfeminine", 0xAA}, {"ampersand", '&'}, {"percent", '%'}, {"x.alt", {}},
                          {"nocode", {}}, {"nocode.alt", {}}, {"alef", 0x05D0}, {"beh", 0x0628},
                          {"surrogate", 0xD800}, {"sigma", 0x03C3}, {"Sigma", 0x03A3}, {"romanfive", 0x2164}});
  struct Case {
    const char* glyph;
    ProofClass klass;
    bool rtl;
  } cases[] = {
      {"a", ProofClass::Lowercase, false},     {"a.ss01", ProofClass::Lowercase, false},
      {"A.sc", ProofClass::Capitals, false},   {".notdef", ProofClass::Other, false},
      {"two.sup", ProofClass::Figures, false}, {"ordfeminine", ProofClass::Lowercase, false},
      {"ampersand", ProofClass::Other, false}, {"percent", ProofClass::Other, false},
      {"x.alt", ProofClass::Other, false},     {"nocode.alt", ProofClass::Other, false},
      {"alef", ProofClass::Other, true},       {"beh", ProofClass::Other, true},
      {"surrogate", ProofClass::Other, false}, {"sigma", ProofClass::Lowercase, false},
      {"Sigma", ProofClass::Capitals, false},  {"romanfive", ProofClass::Capitals, false},
  };
  for (const Case& c : cases) {
    const auto ref = reference_code_point(f, at(f, c.glyph));
    EXPECT_EQ(proof_class(ref), c.klass) << c.glyph;
    EXPECT_EQ(proof_is_right_to_left(ref), c.rtl) << c.glyph;
  }
  EXPECT_EQ(reference_code_point(f, at(f, "A.sc")), U'A');
  // An index one past the last glyph gives no code point.
  EXPECT_FALSE(reference_code_point(f, f.glyphs.size()));
  EXPECT_EQ(proof_class(std::nullopt), ProofClass::Other);
}

TEST(ProofTexts, SettingsTextsAreTrimmedAndBlankMeansBuiltIn) {
  Settings s;
  // Entries are indexed by class: the second, index 1, serves Lowercase and loses its outer
  // blanks, while the blank first and last fall back to built-ins 0 and 3.
  s.witness = {"   ", " HH/?HH ", "", "\t"};
  s.witness_word = "  Hamburg/? ";
  EXPECT_EQ(proof_texts(s, ProofClass::Capitals).class_text, builtin_proof_texts[0]);
  EXPECT_EQ(proof_texts(s, ProofClass::Lowercase).class_text, "HH/?HH");
  EXPECT_EQ(proof_texts(s, ProofClass::Other).class_text, builtin_proof_texts[3]);
  EXPECT_EQ(proof_texts(s, ProofClass::Figures).word_text, "Hamburg/?");
  s.witness_word = " \xE3\x80\x80 ";  // blanks, an ideographic space among them
  // The word text has no built-in to fall back on; it stays empty, and proof_rows drops an empty
  // text.
  EXPECT_EQ(proof_texts(s, ProofClass::Figures).word_text, "");
}

TEST(ProofTexts, TextLanguage) {
  // A name runs from its slash to a space, a tab, another slash or the end, and one space after it
  // is swallowed. In "HH / HH" the first space is an item, the bare slash yields nothing and takes
  // the second space with it. In "/H." the dot belongs to the name, no such glyph exists, and the
  // row is empty.
  const Font f = font_of({{"H", 'H'}, {"n", 'n'}, {"space", 0x20}, {"slash", '/'}, {"a.sc", {}}, {"b.sc", {}},
                          {"question", '?'}});
  const size_t n = at(f, "n"), h = at(f, "H");
  struct Case {
    const char* text;
    // Being edited depends on the glyph, not on how it was written: with H edited, typed H and
    // "/?" are both marked.
    size_t edited;
    const char* row;
  } cases[] = {
      {"HH/?HH", n, "H H *n H H"},
      {"HH/?HH", h, "*H *H *H *H *H"},
      {"/a.sc /b.sc", n, "a.sc b.sc"},
      {"/a.sc  /b.sc", n, "a.sc space b.sc"},
      {"//", n, "slash"},
      {"/?", n, "*n"},
      {"/H.", n, ""},
      {"HH / HH", n, "H H space H H"},
      {"H\xC3\xA9H", n, "H H"},        // no glyph for "é": dropped without a gap
      {"/n\tH", n, "*n space H"},      // a tab ends the name and is a space item of its own
      {"/H/n", n, "H *n"},
  };
  for (const Case& c : cases) EXPECT_EQ(names(f, parse_proof_text(f, c.text, c.edited)), c.row) << c.text;
}

TEST(ProofTexts, WithoutASpaceGlyphSpacesAreGaps) {
  const Font f = font_of({{"H", 'H'}, {"n", 'n'}});
  // "/?" is complete by itself, so the "nn" behind it is read as two characters and not as part of
  // a name.
  EXPECT_EQ(names(f, parse_proof_text(f, "nn/?nn HH", at(f, "n"))), "*n *n *n *n *n \xC2\xB7 H H");
}

TEST(ProofTexts, SmallCapitalMode) {
  const Font with = font_of({{"H", 'H'}, {"h", 'h'}, {"h.sc", {}}, {"N", 'N'}, {"n", 'n'}, {"n.sc", {}},
                             {"zero", '0'}, {"zero.sc", {}}});
  // Every "H" becomes the edited h.sc itself; a figure's lowercase is itself.
  EXPECT_EQ(names(with, parse_proof_text(with, "HH/?HH", at(with, "h.sc"))), "*h.sc *h.sc *h.sc *h.sc *h.sc");
  // Both N and n lead through n to n.sc, and 0 leads to zero.sc.
  EXPECT_EQ(names(with, parse_proof_text(with, "Nn0/?", at(with, "h.sc"))), "n.sc n.sc zero.sc *h.sc");
  // This font has h but no h.sc, so a typed H stays H instead of dropping to the lowercase glyph.
  const Font without = font_of({{"H", 'H'}, {"h", 'h'}, {"a.sc", {}}});
  EXPECT_EQ(names(without, parse_proof_text(without, "HH/?HH", at(without, "a.sc"))), "H H *a.sc H H");
}

TEST(ProofTexts, RowsKeepOnlyTextsWithItems) {
  const Font f = font_of({{"H", 'H'}, {"n", 'n'}});
  const size_t n = at(f, "n");
  EXPECT_EQ(proof_rows(f, {"HH/?HH", ""}, n).size(), 1u);
  // Only H of "Hamburg" has a glyph here, yet with the edited n that is enough for a row.
  EXPECT_EQ(proof_rows(f, {"HH/?HH", "Hamburg/?"}, n).size(), 2u);
  EXPECT_TRUE(proof_rows(f, {"xyz", ""}, n).empty());
  // The dropped first text leaves no empty place, so a row's index need not match its text's.
  EXPECT_EQ(names(f, proof_rows(f, {"xyz", "H/?"}, n).at(0)), "H *n");
}

TEST(ProofLayout, AdvancesKerningAndGaps) {
  Font f = font_of({{"H", 'H'}, {"n", 'n'}});
  // A gap takes a quarter of this, 250 units: it starts at 380 and the next n at 630.
  f.info.upm = 1000;
  const std::string m = f.masters[0].id;
  edit_glyph(f, at(f, "n")).layers["inter"] = wide(300);
  // Keyed by left glyph, then right. Only the first H and n touch in that order; the closing n and
  // H have no entry and stay unkerned.
  f.masters[0].kerning["H"]["n"] = -20;
  const size_t n = at(f, "n"), h = at(f, "H");
  const ProofRow row{{false, false, h}, {false, true, n}, {true, false, 0}, {false, false, n}, {false, false, h}};
  const RowAdvances a = proof_row_advances(f, row, m, "inter");
  // H 100, kern −20, the edited n from its own layer 300, a quarter em, the plain n 100, H 100.
  EXPECT_EQ(a.positions, (std::vector<double>{0, 80, 380, 630, 730}));
  EXPECT_DOUBLE_EQ(a.total, 830);
  // A glyph without the layer advances by nothing.
  EXPECT_DOUBLE_EQ(proof_row_advances(f, {{false, false, h}}, "nowhere", "nowhere").total, 0);
}

TEST(ProofLayout, CommonScaleAndPlacement) {
  Font f;
  f.masters[0].x_height = 500;
  f.masters[0].cap_height = 700;
  f.masters[0].descender = -200;
  const ProofExtent e = proof_extent(f, f.masters[0].id);
  EXPECT_DOUBLE_EQ(e.top, 875);
  EXPECT_DOUBLE_EQ(e.extent, 1075);
  // An unknown master id still yields a usable extent, so there is a height to divide by when
  // scaling.
  const ProofExtent missing = proof_extent(f, "none");
  EXPECT_DOUBLE_EQ(missing.top, 875);
  EXPECT_DOUBLE_EQ(missing.extent, 1075);

  // Width-bound: two rows share the scale of the wider one.
  std::vector<RowAdvances> rows{{{}, 4000}, {{}, 2000}};
  // Margins of 20 px on each side leave 400 of the 440 px for the widest row, 4000 units.
  ProofPlacement p = place_proof_rows(rows, e, false, 0, 0, 440, 1000);
  ASSERT_TRUE(p.drawn);
  EXPECT_DOUBLE_EQ(p.scale, 400.0 / 4000);
  EXPECT_EQ(p.starts, (std::vector<double>{20, 20}));
  // The height from 4 to 996 px is split into two shares of 496. A row is 107.5 px tall at scale
  // 0.1 and centred in its share, so the second baseline lies at 4 + 496 + 194.25 + 87.5 = 781.75.
  const double pitch = (996.0 - 4) / 2;
  EXPECT_DOUBLE_EQ(p.baselines[1], 4 + pitch + (pitch - 1075 * 0.1) / 2 + 875 * 0.1);
  // Right to left: each row ends 20 px from the right edge.
  p = place_proof_rows(rows, e, true, 0, 0, 440, 1000);
  EXPECT_EQ(p.starts, (std::vector<double>{20, 220}));
  // Height-bound; all-zero rows count as one unit wide.
  p = place_proof_rows({{{}, 0}}, e, false, 0, 0, 10000, 108);
  // Of the 108 px, 4 at the top and 4 at the bottom are kept free, which leaves 100 for the
  // extent.
  EXPECT_DOUBLE_EQ(p.scale, 100.0 / 1075);
  // No room: nothing placed rather than a mirrored scale.
  EXPECT_FALSE(place_proof_rows(rows, e, false, 0, 0, 39, 1000).drawn);
  EXPECT_FALSE(place_proof_rows(rows, e, false, 0, 0, 440, 8).drawn);
  EXPECT_FALSE(place_proof_rows({}, e, false, 0, 0, 440, 1000).drawn);
}

TEST(ProofLayout, RightToLeftRowsAreReversedBeforeKerning) {
  Font f = font_of({{"alef", 0x05D0}, {"bet", 0x05D1}});
  // The pair is stored as it stands on the page, bet on the left. Unreversed, alef before bet
  // would find no kerning and the second glyph would start at 100 instead of 70.
  f.masters[0].kerning["bet"]["alef"] = -30;
  const size_t alef = at(f, "alef"), bet = at(f, "bet");
  std::vector<ProofRow> rows{parse_proof_text(f, "\xD7\x90\xD7\x91", alef), parse_proof_text(f, "/?", alef)};
  reverse_proof_rows(rows);
  EXPECT_EQ(names(f, rows[0]), "bet *alef");
  EXPECT_EQ(names(f, rows[1]), "*alef");
  EXPECT_EQ(proof_row_advances(f, rows[0], f.masters[0].id, f.masters[0].id).positions,
            (std::vector<double>{0, 70}));
  (void)bet;
}

}  // namespace
}  // namespace quillora
