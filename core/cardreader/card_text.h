#pragma once
// The text printed on a specimen card, as the card reader uses it: its lines,
// each line cut into text units (one expected sign each), and two small
// helpers shared by the reader's stages.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillora {

// The card's lines in order: cut at each line feed, a carriage return right
// before it dropped, a last piece without line feed kept; lines that are blank
// after trimming and lines starting with "#" are skipped. Lines stay untrimmed.
std::vector<std::string> card_text_lines(std::string_view text);

// The units of one line: white space makes none, a bracketed group of at least
// two characters without space or "[" inside ("[fi]", "[c+h]") is one unit with
// its "+" removed, every other character is a unit of its own.
std::vector<std::string> card_line_units(std::string_view line);

// The element at index n / 2 of the values sorted ascending; 0 for none.
template <class T>
T upper_median(std::vector<T> values) {
  if (values.empty()) return T{};
  const std::size_t mid = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(mid), values.end());
  return values[mid];
}

// Words of a line of boxes given by their left and right edges: a new word
// starts wherever a box's left edge lies more than `limit` past the previous
// box's right edge. Ranges [first, end) of consecutive boxes covering all.
std::vector<std::pair<std::size_t, std::size_t>> word_ranges(const std::vector<std::pair<double, double>>& x_extents,
                                                             double limit);

}  // namespace quillora
