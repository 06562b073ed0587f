/*
 * Sorts characters into categories by a chain of tests in which the first match wins, so the order
 * of the tests is part of the result. A glyph is reduced to one character, its first code point or
 * else the one its name stands for, and goes through the same chain. The class from the compiled
 * font is consulted last, and the test for caseless letters picks those letters back out of Other.
 */
#include "core/glyphdata/categories.h"

#include "core/glyphdata/glyph_names.h"
#include "core/unicode/unicode.h"

namespace quillora {
namespace {

bool in(uint32_t cp, uint32_t lo, uint32_t hi) { return cp >= lo && cp <= hi; }

bool is_punctuation(uint32_t cp) {
  if (cp < 0x80) {
    const bool ascii_punct = in(cp, 0x21, 0x2F) || in(cp, 0x3A, 0x40) || in(cp, 0x5B, 0x60) || in(cp, 0x7B, 0x7E);
    // These ASCII signs lie inside the ranges above but count as symbols, so plus, less-than and
    // the at sign return false here.
    switch (cp) {
      case 0x23: case 0x24: case 0x25: case 0x2B: case 0x3C: case 0x3D:
      case 0x3E: case 0x40: case 0x5E: case 0x7C: case 0x7E:
        return false;
      default:
        return ascii_punct;
    }
  }
  switch (cp) {
    case 0x00A1: case 0x00AB: case 0x00B7: case 0x00BB: case 0x00BF: case 0x2039: case 0x203A:
    case 0x037E: case 0x0387:
      return true;
    default:
      // The ranges step over U+2044, the fraction slash, which therefore ends up as a symbol.
      return in(cp, 0x2010, 0x2027) || in(cp, 0x203B, 0x2043) || in(cp, 0x2045, 0x205E) || in(cp, 0x2E00, 0x2E7F);
  }
}

}  // namespace

GlyphCategory char_category(uint32_t cp) {
  // Spacing accents are caught first: the grave accent U+0060 lies in an ASCII punctuation range
  // and would come out as punctuation if it reached the last line.
  if (in(cp, 0x0300, 0x036F) || cp == 0x0384 || cp == 0x0385 || cp == 0x00A8 || cp == 0x00AF || cp == 0x00B4 ||
      cp == 0x00B8 || cp == 0x005E || cp == 0x0060 || in(cp, 0x02C6, 0x02DD))
    return GlyphCategory::Mark;
  // Combining marks of every script (Hebrew points, Arabic harakat, enclosing
  // signs…) are marks, whatever their other properties.
  if (cp >= 0x80 && unicode::is_mark(cp)) return GlyphCategory::Mark;
  if (in(cp, 0x09, 0x0D) || cp == 0x20) return GlyphCategory::Space;
  if (cp < 0x80) {
    if (in(cp, '0', '9')) return GlyphCategory::Figure;
    if (in(cp, 'A', 'Z')) return GlyphCategory::Upper;
    if (in(cp, 'a', 'z')) return GlyphCategory::Lower;
  } else {
    if (unicode::is_white_space(cp)) return GlyphCategory::Space;
    if (unicode::is_uppercase(cp)) return GlyphCategory::Upper;
    if (unicode::is_lowercase(cp)) return GlyphCategory::Lower;
    // A letter without case (general category Lo: Hebrew, Arabic, CJK…) is
    // no lower-case letter; other caseless alphabetic signs (modifier letters)
    // count as lower case.
    if (cp >= 0xAA && unicode::is_alphabetic(cp)) {
      if (unicode::general_category(cp) == unicode::GeneralCategory::Lo) return GlyphCategory::Other;
      return GlyphCategory::Lower;
    }
    if (cp >= 0xB2 && unicode::is_numeric(cp)) return GlyphCategory::Figure;
  }
  return is_punctuation(cp) ? GlyphCategory::Punctuation : GlyphCategory::Symbol;
}

GlyphCategory glyph_category_of(std::string_view name, std::span<const uint32_t> unicodes) {
  std::optional<uint32_t> cp;
  if (!unicodes.empty()) cp = unicodes.front();
  else cp = char_of_glyph_name(name);
  // A surrogate or a value above U+10FFFF counts as no character; the suffix of the name then
  // decides alone, even if the name would stand for a character.
  if (!cp || !is_scalar_value(*cp))
    return name.size() >= 4 && name.ends_with("comb") ? GlyphCategory::Mark : GlyphCategory::Other;
  return char_category(*cp);
}

GlyphCategory glyph_category_of(std::string_view name, std::span<const uint32_t> unicodes,
                                std::string_view compiled_class) {
  const GlyphCategory category = glyph_category_of(name, unicodes);
  if (category != GlyphCategory::Other || compiled_class != "mark") return category;
  // Other can have two causes. A Hebrew letter is Other because it has no case, and stays so even
  // when the compiled class says mark; only a glyph with no usable character becomes a Mark.
  const bool classified = !unicodes.empty() ? is_scalar_value(unicodes.front()) : char_of_glyph_name(name).has_value();
  return classified ? category : GlyphCategory::Mark;
}

bool is_caseless_letter(uint32_t cp) {
  return is_scalar_value(cp) && char_category(cp) == GlyphCategory::Other &&
         unicode::general_category(cp) == unicode::GeneralCategory::Lo;
}

bool is_caseless_letter_of(std::string_view name, std::span<const uint32_t> unicodes) {
  std::optional<uint32_t> cp;
  if (!unicodes.empty()) cp = unicodes.front();
  else cp = char_of_glyph_name(name);
  return cp && is_caseless_letter(*cp);
}

TextPair glyph_category_label(GlyphCategory category) {
  switch (category) {
    case GlyphCategory::Upper: return {"Capitales", "Uppercase"};
    case GlyphCategory::Lower: return {"Bas de casse", "Lowercase"};
    case GlyphCategory::Figure: return {"Chiffres", "Figures"};
    case GlyphCategory::Punctuation: return {"Ponctuation", "Punctuation"};
    case GlyphCategory::Symbol: return {"Symboles", "Symbols"};
    case GlyphCategory::Mark: return {"Signes diacritiques", "Marks"};
    case GlyphCategory::Space: return {"Espaces", "Spaces"};
    // Other leaves the switch and shares the final return with values outside the enum.
    case GlyphCategory::Other: break;
  }
  return {"Autres", "Other"};
}

}  // namespace quillora
