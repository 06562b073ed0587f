#pragma once
// Which ink marks take part in a reading: the stroke width of a mark, the
// small marks (specks) among the retained ones, and the retained selection
// carried over to the marks of a new segmentation.
#include <cstdint>
#include <span>
#include <vector>

#include "core/scan/ink_mark.h"
#include "core/scan/mark_lines.h"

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

// The lines of writing of a page and the specks set aside from them.
struct WritingLines {
  std::vector<MarkLine> lines;         // reading order, each left to right
  std::vector<std::uint32_t> set_aside;  // ascending
};

// The marks in lines as lines_of_marks gives them, without the specks of a
// dusty or noisy page. A mark is small when its width and height both stay
// under a quarter of the page's letter height (the area-weighted height); a
// line made only of small marks is no line of writing. A small mark is kept
// with the nearest line of writing only where a printed small part sits: over
// or under one of its letters, near enough for an accent, a dot or a cedilla;
// inside its band resting on the baseline (full stop, comma) or reaching its
// top (quotes, apostrophe); or stacked on a kept full stop (colon). Every
// other small mark is set aside, so that no speck takes a character of a
// transcription or starts a line of its own.
WritingLines writing_lines(std::span<const InkMark> marks);

// The retained flags for `new_marks`: all when every old mark was retained,
// none when none was, otherwise those whose box shares a pixel with the box
// of a retained old mark.
std::vector<bool> carry_retained_flags(std::span<const InkMark> old_marks, const std::vector<bool>& old_retained,
                                       std::span<const InkMark> new_marks);

}  // namespace quillora
