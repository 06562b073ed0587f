#pragma once
// Grouping the ink marks of a scan into lines of writing, in reading order:
// blocks and lines from top to bottom, columns from left to right, the marks
// of a line from left to right. Only the marks' boxes are read.
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "scan/ink_mark.h"

namespace quillora {

// Mark indices of one line, left to right.
using MarkLine = std::vector<std::uint32_t>;

// The lines of all the marks; every mark is in exactly one line.
std::vector<MarkLine> lines_of_marks(std::span<const InkMark> marks);

// Appends the lines of the marks named by `indices` to `out`, in reading
// order: the set is cut at its widest kind of blank band (column gutters of at
// least 2.5 median heights when strictly wider than every blank row band,
// blank row bands otherwise) and the parts are read in order, depth first.
// `depth` counts the cuts above this call; from depth 65 on, or without a
// cut, the set is one block whose lines are told apart by overlap.
void group_mark_lines(std::span<const InkMark> marks, const std::vector<std::uint32_t>& indices,
                      std::vector<MarkLine>& out, std::uint32_t depth);

// The gaps (end of the covered run before, distance to the next interval) of
// half-open intervals on one axis, ascending. Touching intervals leave none.
std::vector<std::pair<std::uint32_t, std::uint32_t>> interval_gaps(
    std::vector<std::pair<std::uint32_t, std::uint32_t>> intervals);

}  // namespace quillora
