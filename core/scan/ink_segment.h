#pragma once
// Cutting a grey scan into ink marks: 8-connected groups of ink pixels, with
// specks dropped, dots and accents joined to their letters and small pieces of
// one line joined to each other, each mark tagged with its line of writing.
#include <cstdint>
#include <vector>

#include "scan/ink_mark.h"
#include "scan/scan_image.h"

namespace quillora {

// The marks of the scan at `threshold`, ordered by line, then by left edge.
std::vector<InkMark> segment_marks(const GreyScan& scan, std::uint8_t threshold);

// Otsu's threshold of the scan's 256-level histogram: the dark class is the
// values at or below it. A picture of a single grey value gives 128.
std::uint8_t otsu_threshold(const GreyScan& scan);

}  // namespace quillora
