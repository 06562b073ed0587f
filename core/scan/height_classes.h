#pragma once
// Height classes of sign names: how high a name's letters reach above the
// x-height and whether they go below the baseline, read from its characters.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quillora {

// Top: 0 within the x-height, 1 up to the ascender line, 2 undetermined.
// Bottom: 0 on the baseline, 1 with a descender, 2 undetermined.
using HeightClass = std::pair<std::uint8_t, std::uint8_t>;

// One (top, bottom) pair per name (UTF-8 texts), in order.
std::vector<HeightClass> letter_height_classes(const std::vector<std::string>& names);

// One flag per name: whether it holds a character that is alphabetic or
// numeric in the Unicode sense.
std::vector<bool> has_letter_or_digit(const std::vector<std::string>& names);

}  // namespace quillora
