#include "core/scan/mask_topology.h"

#include <algorithm>

#include "core/scan/label_forest.h"

namespace quillora {

MaskTopology mask_topology(const std::vector<std::uint8_t>& ink, std::uint32_t w, std::uint32_t h,
                           bool paper_through_corners, std::size_t least_hole) {
  MaskTopology t;
  if (w == 0 || h == 0 || ink.size() < std::size_t(w) * h) return t;
  // Each row is cut into runs of one kind (ink or paper); a run is joined to
  // the runs of its kind in the row above that touch it: sharing a column,
  // or a corner too for ink (8-connected) and for paper through corners.
  // Runs of one row alternate in kind, so a run's neighbours above are a
  // stretch of the row above's runs. Each set of joined runs is then counted
  // once, its size the sum of its runs' lengths.
  struct Run {
    std::uint32_t x0, x1;  // columns x0 .. x1 − 1
    std::uint32_t label;
  };
  std::vector<std::uint32_t> parent, size;
  std::vector<std::uint8_t> border, kind;
  std::vector<Run> above, row_runs;
  above.reserve(w), row_runs.reserve(w);
  for (std::uint32_t y = 0; y < h; ++y) {
    const std::uint8_t* row = ink.data() + std::size_t(y) * w;
    row_runs.clear();
    std::size_t first_above = 0;
    for (std::uint32_t x = 0; x < w;) {
      const bool is_ink = row[x] != 0;
      std::uint32_t end = x + 1;
      while (end < w && (row[end] != 0) == is_ink) ++end;
      const std::uint32_t label = std::uint32_t(parent.size());
      parent.push_back(label);
      size.push_back(end - x);
      border.push_back(x == 0 || end == w || y == 0 || y + 1 == h);
      kind.push_back(is_ink);
      // The runs above reaching column x − 1 or further right, for a
      // corner, or column x; those starting before column end (+1 for a
      // corner) touch this run.
      const bool corners = is_ink || paper_through_corners;
      const std::uint32_t reach_left = corners && x > 0 ? x - 1 : x, reach_right = corners ? end + 1 : end;
      while (first_above < above.size() && above[first_above].x1 <= reach_left) ++first_above;
      for (std::size_t k = first_above; k < above.size() && above[k].x0 < reach_right; ++k)
        if (kind[above[k].label] == is_ink) join_labels(parent, label, above[k].label);
      row_runs.push_back({x, end, label});
      x = end;
    }
    std::swap(above, row_runs);
  }
  // Sizes and border flags gathered at the roots.
  for (std::size_t r = 0; r < parent.size(); ++r) {
    const std::uint32_t root = label_root(parent, std::uint32_t(r));
    if (root == r) continue;
    size[root] += size[r];
    border[root] |= border[r];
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

namespace {

// A sign's marks painted together in its box with one pixel of paper all
// round ((x1 − x0 + 2) × (y1 − y0 + 2) bytes, 1 for ink), so that the
// outside is one piece. Empty for an empty box.
std::vector<std::uint8_t> sign_ink(std::span<const InkMark> marks, const SpecimenSign& sign) {
  if (sign.x1 <= sign.x0 || sign.y1 <= sign.y0) return {};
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
  return ink;
}

}  // namespace

MaskTopology sign_topology(std::span<const InkMark> marks, const SpecimenSign& sign) {
  if (sign.x1 <= sign.x0 || sign.y1 <= sign.y0) return {};
  return mask_topology(sign_ink(marks, sign), sign.x1 - sign.x0 + 2, sign.y1 - sign.y0 + 2);
}

}  // namespace quillora
