#pragma once
// Which ink marks take part in a reading: the stroke width of a mark, the
// small marks (specks) among the retained ones, and the retained selection
// carried over to the marks of a new segmentation.
#include <span>
#include <vector>

#include "scan/ink_mark.h"

namespace quillora {

// Twice the ink area over the perimeter in pixel edges: about the width of
// the mark's strokes.
double mark_stroke_width(const InkMark& mark);

// One flag per mark: true for a retained mark lower than `percent` % of the
// largest line-median height and thinner than `percent` % of the largest
// line-median stroke width (lines of the retained marks). Nothing is flagged
// for a percentage of 0 or less. Marks past the end of `retained` are not
// retained.
std::vector<bool> small_mark_flags(std::span<const InkMark> marks, const std::vector<bool>& retained, double percent);

// The retained flags for `new_marks`: all when every old mark was retained,
// none when none was, otherwise those whose box shares a pixel with the box
// of a retained old mark.
std::vector<bool> carry_retained_flags(std::span<const InkMark> old_marks, const std::vector<bool>& old_retained,
                                       std::span<const InkMark> new_marks);

}  // namespace quillora
