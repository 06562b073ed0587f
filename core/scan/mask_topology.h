#pragma once
// The pieces and holes of a mask of ink: how many strokes a sign is drawn
// in and how many counters they close.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/scan/ink_mark.h"
#include "core/scan/sign.h"

namespace quillora {

struct MaskTopology {
  std::size_t pieces = 0, holes = 0, tiny_holes = 0;
  std::size_t specks = 0;       // pieces of four pixels or fewer, among `pieces`
  std::size_t sized_holes = 0;  // holes of `least_hole` pixels or more, among `holes`
};

// The pieces of ink (8-connected) and the holes (4-connected paper away
// from the border, or 8-connected with `paper_through_corners`) of a w × h
// mask (non-zero for ink), how many of the holes hold one or two pixels, how
// many hold `least_hole` pixels or more, and how many of the pieces four
// pixels or fewer.
MaskTopology mask_topology(const std::vector<std::uint8_t>& ink, std::uint32_t w, std::uint32_t h,
                           bool paper_through_corners = false, std::size_t least_hole = 0);

// The topology of a sign's own ink: its marks painted together in its box,
// so that pieces a mark holds (a dot gathered with its stem) count apart.
// Mark indices outside `marks` are skipped.
MaskTopology sign_topology(std::span<const InkMark> marks, const SpecimenSign& sign);

}  // namespace quillora
