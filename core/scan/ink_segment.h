#pragma once
// Cutting a grey scan into ink marks: 8-connected groups of ink pixels, with
// specks dropped, dots and accents joined to their letters and small pieces of
// one line joined to each other, each mark tagged with its line of writing.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/model/geometry.h"

#include "core/scan/ink_mark.h"
#include "core/scan/scan_image.h"

namespace quillora {

// The marks of the scan at `threshold`, ordered by line, then by left edge.
std::vector<InkMark> segment_marks(const GreyScan& scan, std::uint8_t threshold);

// Sets each mark's `line` from the line grouping of all the marks, then
// orders the marks by line and left edge, stably.
void assign_mark_lines(std::vector<InkMark>& marks);


// The boxes (x0, y0, x1, y1) of the 8-connected groups of ink pixels before
// any speck is dropped or piece joined, in the raster order of their first pixel.
std::vector<std::array<std::uint32_t, 4>> ink_component_boxes(const GreyScan& scan, std::uint8_t threshold);

// Otsu's threshold of the scan's 256-level histogram: the dark class is the
// values at or below it. A picture of a single grey value gives 128.
std::uint8_t otsu_threshold(const GreyScan& scan);

}  // namespace quillora
