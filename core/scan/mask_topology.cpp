#include "core/scan/mask_topology.h"

#include <algorithm>

namespace quillora {

namespace {

// The root of a label in the forest, halving the path on the way.
std::uint32_t label_root(std::vector<std::uint32_t>& parent, std::uint32_t a) {
  while (parent[a] != a) a = parent[a] = parent[parent[a]];
  return a;
}

void join_labels(std::vector<std::uint32_t>& parent, std::uint32_t a, std::uint32_t b) {
  a = label_root(parent, a), b = label_root(parent, b);
  if (a != b) parent[std::max(a, b)] = std::min(a, b);
}

}  // namespace

MaskTopology mask_topology(const std::vector<std::uint8_t>& ink, std::uint32_t w, std::uint32_t h,
                           bool paper_through_corners, std::size_t least_hole) {
  MaskTopology t;
  if (w == 0 || h == 0 || ink.size() < std::size_t(w) * h) return t;
  // One pass over the rows gives each pixel a label joined to those of its
  // neighbours of the same kind already seen (left, and above: straight up
  // for paper, the three above for ink and for paper through corners); a
  // second pass counts each joined set once.
  std::vector<std::uint32_t> label(std::size_t(w) * h), parent;
  parent.reserve(std::size_t(w) * 2);
  for (std::uint32_t y = 0; y < h; ++y) {
    const std::uint8_t* row = ink.data() + std::size_t(y) * w;
    const std::uint8_t* above = y ? row - w : nullptr;
    std::uint32_t* lab = label.data() + std::size_t(y) * w;
    const std::uint32_t* lab_above = y ? lab - w : nullptr;
    for (std::uint32_t x = 0; x < w; ++x) {
      const bool is_ink = row[x] != 0;
      const bool corners = is_ink || paper_through_corners;
      std::uint32_t mine = std::uint32_t(-1);
      auto meet = [&](std::uint32_t other) {
        if (mine == std::uint32_t(-1)) mine = other;
        else join_labels(parent, mine, other);
      };
      if (x && (row[x - 1] != 0) == is_ink) meet(lab[x - 1]);
      if (above) {
        if ((above[x] != 0) == is_ink) meet(lab_above[x]);
        if (corners) {
          if (x && (above[x - 1] != 0) == is_ink) meet(lab_above[x - 1]);
          if (x + 1 < w && (above[x + 1] != 0) == is_ink) meet(lab_above[x + 1]);
        }
      }
      if (mine == std::uint32_t(-1)) {
        mine = std::uint32_t(parent.size());
        parent.push_back(mine);
      }
      lab[x] = mine;
    }
  }
  std::vector<std::uint32_t> size(parent.size(), 0);
  std::vector<std::uint8_t> border(parent.size(), 0), kind(parent.size(), 0);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      const std::size_t i = std::size_t(y) * w + x;
      const std::uint32_t r = label_root(parent, label[i]);
      ++size[r];
      kind[r] = ink[i] != 0;
      if (x == 0 || y == 0 || x + 1 == w || y + 1 == h) border[r] = 1;
    }
  for (std::size_t r = 0; r < parent.size(); ++r) {
    if (parent[r] != r) continue;
    if (kind[r]) {
      ++t.pieces;
      t.specks += size[r] <= 4;
    } else if (!border[r]) {
      ++t.holes;
      t.tiny_holes += size[r] <= 2;
      t.sized_holes += size[r] >= least_hole;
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
