#pragma once
// The printable writing-grid sheet shared by its writer and its reader: the
// 135 characters in their cells, the millimetre geometry of every cell on the
// A4 page, the vertical metrics that place the guide lines, and the 12-bit
// font code printed as a strip of bars.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/font.h"

namespace quillora {

inline constexpr std::size_t kGridCellCount = 135;
inline constexpr unsigned kGridColumns = 9;
inline constexpr double kGridLeft = 10, kGridTop = 22;
inline constexpr double kGridPitchX = 190.0 / 9, kGridPitchY = 256.0 / 15;

// One cell, in millimetres from the page's top-left corner, y downward.
struct GridCell {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;      // the frame
  double ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;  // the writing box
  double top = 0;     // the ascender line
  double xline = 0;   // the x-height line
  double base = 0;    // the baseline
  double bottom = 0;  // the descender line
  char32_t ch = 0;
};

struct WritingGridSheet {
  std::string name;  // the family name as stored
  std::vector<GridCell> cells;
  double upm = 1000;
  double ascender = 800;
  double descender = -200;
  double x_height = 500;
  double cap_height = 700;
  std::uint16_t code = 0;
};

// A rectangle of the page in millimetres: left, top, right, bottom.
struct SheetBox {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The 135 characters in cell order: capitals, small letters, digits, 34
// signs, 19 accented capitals, 20 accented and special small letters.
const std::vector<char32_t>& writing_grid_chars();

// Cell number `index` of a grid of pitches pw × ph whose em spans the
// guide lines from ascender to descender. The arithmetic runs in one fixed
// order: the printed sheet shows these values to three decimals.
GridCell writing_grid_cell(std::uint64_t index, double pw, double ph, double ascender, double descender,
                           double x_height, char32_t ch);

// The sheet of the master named exactly `master_id` (or of the default
// metrics 800, −200, 500, 700 when there is none). Never fails.
WritingGridSheet writing_grid_sheet(const Font& font, std::string_view master_id);

// The 12-bit code of a family name: trimmed, lower-cased, FNV-1a hashed and folded.
std::uint16_t writing_grid_font_code(std::string_view family);

// The 4-bit check of a code, and the 16-bit word the strip carries.
std::uint16_t grid_code_check(std::uint16_t code);
std::uint16_t grid_code_word(std::uint16_t code);

// The black bars of the code strip, in position order.
std::vector<SheetBox> code_strip_bars(const WritingGridSheet& sheet);
// The left edge of strip position p (0 to 17), and the strip's extent.
inline constexpr double kStripLeft = 82.5, kStripPitch = 2.5, kStripTop = 11.5, kStripBottom = 15.5;
inline constexpr unsigned kStripPositions = 18;

// Adds the glyphs the sheet needs and the font lacks; returns the 135 cell
// names (the first glyph carrying each character, else its production name).
std::vector<std::string> ensure_writing_grid_glyphs(Font& font);

// The glyph name of a cell's character in this font.
std::string grid_cell_glyph_name(const Font& font, char32_t ch);

}  // namespace quillora
