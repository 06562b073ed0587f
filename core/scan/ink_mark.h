#pragma once
// One ink mark of a scan: a connected group of ink pixels inside its box.
#include <cstdint>
#include <vector>

namespace quillora {

struct InkMark {
  // (x1 − x0) × (y1 − y0) bytes, row by row from the top: 1 for ink of this mark.
  std::vector<std::uint8_t> mask;
  // The box in scan pixels, y downwards: x0, y0 inclusive, x1, y1 exclusive.
  std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::uint32_t area = 0;  // ink pixels in the mask
  std::uint32_t line = 0;  // index of the mark's line of writing
  std::uint32_t width() const { return x1 - x0; }
  std::uint32_t height() const { return y1 - y0; }
};

}  // namespace quillora
