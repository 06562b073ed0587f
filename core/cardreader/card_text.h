#pragma once
// The text printed on a specimen card, as the card reader uses it: its lines,
// each line cut into text units (one expected sign each), and the words of
// a line of boxes, shared by the reader's stages (which take the median of
// their measures from core/scan/mark_lines.h, included here).
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/scan/mark_lines.h"  // upper_median

namespace quillora {

// The card's lines in order: cut at each line feed, a carriage return right
// before it dropped, a last piece without line feed kept; lines that are blank
// after trimming and lines starting with "#" are skipped. Lines stay untrimmed.
std::vector<std::string> card_text_lines(std::string_view text);

// The units of one line: white space makes none, a bracketed group of at least
// two characters without space or "[" inside ("[fi]", "[c+h]") is one unit with
// its "+" removed, every other character is a unit of its own.
std::vector<std::string> card_line_units(std::string_view line);

// Words of a line of boxes given by their left and right edges: a new word
// starts wherever a box's left edge lies more than `limit` past the previous
// box's right edge. Ranges [first, end) of consecutive boxes covering all.
std::vector<std::pair<std::size_t, std::size_t>> word_ranges(const std::vector<std::pair<double, double>>& x_extents,
                                                             double limit);

}  // namespace quillora
