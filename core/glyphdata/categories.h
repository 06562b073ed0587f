#pragma once
// The kind of a glyph (upper-case letter, figure, mark, …), derived from its
// code point or name and never stored.
#include <cstdint>
#include <span>
#include <string_view>

#include "core/common/text.h"

namespace quillora {

enum class GlyphCategory : uint8_t {
  Upper = 0,
  Lower = 1,
  Figure = 2,
  Punctuation = 3,
  Symbol = 4,
  Mark = 5,
  Space = 6,
  Other = 7,
};

// The category of a character (a Unicode scalar value). Combining marks
// (Mn, Mc, Me) are marks; letters without case (Lo) are Other.
GlyphCategory char_category(uint32_t cp);

// The category of a glyph: that of its first code point, else of the character
// its name stands for; a glyph without either is a Mark when its name ends in
// "comb", else Other.
GlyphCategory glyph_category_of(std::string_view name, std::span<const uint32_t> unicodes);
// The same, then, for a glyph that neither its code points nor its name
// classify, the class the compiled font gave it ("mark": a Mark).
GlyphCategory glyph_category_of(std::string_view name, std::span<const uint32_t> unicodes,
                                std::string_view compiled_class);

// Whether the character is a letter without case (general category Lo): its
// category is Other, yet it is a letter wherever letters are gathered.
bool is_caseless_letter(uint32_t cp);
// The same for the glyph's character: its first code point, else the
// character its name stands for.
bool is_caseless_letter_of(std::string_view name, std::span<const uint32_t> unicodes);

// The label of a category in the font view ("Capitales"/"Uppercase", …).
TextPair glyph_category_label(GlyphCategory category);

}  // namespace quillora
