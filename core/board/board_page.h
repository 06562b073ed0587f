#pragma once
// A board, or a selection of it, as a printable page: a poster of vector
// shapes and pictures only, the text lines and glyph copies already outlines.
#include <cstddef>
#include <set>

#include "core/model/board.h"
#include "core/model/font.h"

namespace quillora {

// A board holding copies of the chosen items (guides left out) and canvas
// contours, in board order, with the canvas's brush and the board's name.
Board board_subset(const Board& board, const std::set<std::size_t>& items, const std::set<std::size_t>& contours);

// The page of a board: 1,000 board units are 100 mm, inside a 10 mm margin,
// y turned over.
Poster board_to_poster(const Font& font, const Board& board);

}  // namespace quillora
