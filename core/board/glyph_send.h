#pragma once
// What a board writes into the font: the glyph a typed text designates (a
// glyph name, one character or "U+" and hexadecimal digits), glyph copies to
// place, board items merged into one glyph layer (optionally rescaled by a
// staff) and staff-relative guides carried into a glyph or a master. None of
// these records an undo step: the board view's actions do.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/model/board.h"
#include "core/model/font.h"

namespace quillora {

// Exactly one character, or "U+"/"u+" then at most one "+" and hexadecimal
// digits naming a Unicode scalar value, 4 to 8 bytes in all. Not trimmed.
std::optional<char32_t> parse_char_spec(std::string_view text);

struct GlyphNameInput {
  std::string name;
  std::optional<std::uint32_t> code_point;
  bool operator==(const GlyphNameInput&) const = default;
};
// The trimmed text's glyph name: a character notation (U+…) gives its standard name and
// itself; other text is the name, with the character its name implies unless
// it holds a ".".
GlyphNameInput glyph_name_from_input(std::string_view text);
// The glyph of that name, else the first carrying the notation's character.
std::optional<std::size_t> find_glyph_from_input(const Font& font, std::string_view text);
// ".notdef", or 1 to 63 bytes: an ASCII letter or "_" first, then ASCII
// letters, digits, ".", "-" and "_".
bool is_valid_glyph_name(std::string_view name);

// A glyph copy of the glyph the text designates, at scale 1, unlocked.
std::optional<GlyphCopy> glyph_copy_for_spec(const Font& font, std::string_view text, const std::string& master,
                                             double x, double y);

// The staff's baseline start as origin, its cap height as the master's.
std::vector<Guide> staff_guides_to_font_units(const Staff& staff, const std::vector<Guide>& guides,
                                              const Master& master);
// Appends the converted guides to the glyph's layer for the master (created
// when missing) or, without a glyph, to the master's guides, skipping any
// within 0.5 of one present; the number appended. 0 when the master or glyph
// names nothing.
std::size_t add_board_guides(Font& font, const Staff& staff, const std::vector<Guide>& guides,
                             std::string_view master_id, const std::optional<std::string>& glyph);

// The chosen items' outlines merged in the order given, in font units of the
// master (through the staff when there is one). Brushes that differ from the
// first one met are inked in.
Layer board_items_to_layer(const Font& font, const Board& board, const std::vector<std::size_t>& items,
                           const std::optional<Staff>& staff, const Master& master);

// Merges the items into the target glyph's layer for the master, replacing its
// outline or adding to it; creates the glyph when the text names none. A
// glyph without width takes the drawing's right edge + 50. Failure, with the
// font unchanged, for an unknown master, a board index out of range, an
// invalid new name or nothing to send (no contour and no component).
struct SendResult {
  bool ok = false;
  std::size_t glyph = 0;
};
SendResult send_items_to_glyph(Font& font, std::size_t board_index, const std::vector<std::size_t>& items,
                               std::string_view glyph_text, std::string_view master_id,
                               const std::optional<Staff>& staff, bool replace);

}  // namespace quillora
