#pragma once
// Counters that a global threshold closed up, opened again from the grey
// scan. A small loop drawn with hairlines (the eye of a script capital at
// 150 dpi, a counter blurred by a photo) may come out darker than the
// threshold and so as ink, but it stays lighter than all the ink around it:
// a dome of lightness that the ink encloses. A hairline is the opposite, a
// dark ridge with paper on both sides, so opening the domes never thins it.
#include <cstdint>
#include <vector>

#include "core/scan/ink_mark.h"
#include "core/scan/scan_image.h"

namespace quillora {

// Turns back to paper, in each mark's mask, the counters that the mark's
// ink encloses in the grey: domes of lightness whose peak is more paper
// than ink (lighter than halfway from the ink's grey to the paper's) and
// whose pass out is more ink than paper, rising by an eighth of the
// contrast at least. Their pixels over the half become paper. A counter of
// one pixel walled in by grey hairlines takes a second one, so that the
// tracer keeps it; one pixel in solid ink stays a speck. A paper pixel
// alone inside the ink is judged as part of the dome round it. The marks'
// boxes are pixels of `scan`; `threshold` is the one they were cut at (ink
// at or below it, or above it for light ink).
void open_closed_counters(const GreyScan& scan, std::uint8_t threshold, std::vector<InkMark>& marks);

// Fills, in each mark's mask, every point where its ink touches only at a
// pixel's corner (two ink pixels corner to corner, the other two paper) at
// the darker of the two paper pixels, where that pixel is grey rather than
// paper: a hairline thinner than a pixel comes out of the threshold as a
// chain of corners, and a tracing along pixel edges would cut it at each.
// Where both are as light as the paper the corner stays: two strokes that
// only touch. Same boxes and threshold as above.
void join_pinched_corners(const GreyScan& scan, std::uint8_t threshold, std::vector<InkMark>& marks);

}  // namespace quillora
