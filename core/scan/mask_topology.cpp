#include "core/scan/mask_topology.h"

namespace quillora {

MaskTopology mask_topology(const std::vector<std::uint8_t>& ink, std::uint32_t w, std::uint32_t h,
                           bool paper_through_corners) {
  std::vector<std::uint8_t> seen(ink.size(), 0);
  std::vector<std::size_t> stack;
  MaskTopology t;
  for (std::size_t start = 0; start < ink.size(); ++start) {
    if (seen[start]) continue;
    const bool is_ink = ink[start] != 0;
    bool border = false;
    std::size_t size = 0;
    seen[start] = 1;
    stack.assign(1, start);
    while (!stack.empty()) {
      const std::size_t p = stack.back();
      stack.pop_back();
      ++size;
      const std::int64_t x = std::int64_t(p % w), y = std::int64_t(p / w);
      if (x == 0 || y == 0 || x + 1 == w || y + 1 == h) border = true;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          if ((dx == 0 && dy == 0) || (!is_ink && !paper_through_corners && dx != 0 && dy != 0)) continue;
          const std::int64_t u = x + dx, v = y + dy;
          if (u < 0 || v < 0 || u >= std::int64_t(w) || v >= std::int64_t(h)) continue;
          const std::size_t q = std::size_t(v) * w + std::size_t(u);
          if (!seen[q] && (ink[q] != 0) == is_ink) seen[q] = 1, stack.push_back(q);
        }
    }
    if (is_ink) {
      ++t.pieces;
      t.specks += size <= 4;
    } else if (!border) {
      ++t.holes;
      t.tiny_holes += size <= 2;
    }
  }
  return t;
}

MaskTopology sign_topology(std::span<const InkMark> marks, const SpecimenSign& sign) {
  if (sign.x1 <= sign.x0 || sign.y1 <= sign.y0) return {};
  // One pixel of paper all round, so that the outside is one piece.
  const std::uint32_t w = sign.x1 - sign.x0 + 2, h = sign.y1 - sign.y0 + 2;
  std::vector<std::uint8_t> ink(std::size_t(w) * h, 0);
  for (std::uint64_t index : sign.marks) {
    if (index >= marks.size()) continue;
    const InkMark& m = marks[index];
    for (std::uint32_t y = std::max(m.y0, sign.y0); y < std::min(m.y1, sign.y1); ++y)
      for (std::uint32_t x = std::max(m.x0, sign.x0); x < std::min(m.x1, sign.x1); ++x) {
        const std::size_t i = std::size_t(y - m.y0) * m.width() + (x - m.x0);
        if (i < m.mask.size() && m.mask[i] == 1) ink[std::size_t(y - sign.y0 + 1) * w + (x - sign.x0 + 1)] = 1;
      }
  }
  return mask_topology(ink, w, h);
}

}  // namespace quillora
