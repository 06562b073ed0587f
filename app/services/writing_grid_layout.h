#pragma once
// The cell layout of the printable writing-grid sheet, and the fixed-width
// scrolling column its controls sit in.
#include <cstdint>
#include <functional>
#include <vector>

namespace quillora {

// Millimetres on the page, x to the right from the left edge, y down from the top.
struct SheetRect {
  double left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const SheetRect&) const = default;
};

struct WritingGridCell {
  SheetRect cell_rect;
  SheetRect writing_box;  // where the writer draws
  double top_line_y = 0;  // the ascender line
  double x_height_line_y = 0;
  double baseline_y = 0;
  double bottom_line_y = 0;  // the descender line
  uint32_t code_point = 0;
};

// Appends one cell per code point, nine to a row, the first at cell number
// `first`. Ascender, descender and x-height are font units: only their
// ratios place the guide lines. The ascender must lie above the descender.
void writing_grid_cells(std::vector<uint32_t> code_points, double w, double h, double ascender, double descender,
                        double x_height, unsigned first, std::vector<WritingGridCell>& out);

// Draws `content` in a column exactly 332 points wide, scrolling vertically:
// at the left of the free space, or centred on it.
void grid_controls_column(bool centred, const std::function<void()>& content);

}  // namespace quillora
