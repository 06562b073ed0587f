#pragma once
// Closed contours built from a dragged box or a centre and radius: the
// rectangle and the regular polygon or star (the ellipse is in ellipse.h).
#include <cstdint>

#include "core/model/layer.h"

namespace quillora {

// Four line nodes counter-clockwise from the lower left; the corners may come
// in any order, a not-a-number coordinate yields to the other one, nothing is
// rounded or refused.
Contour rect_contour(double x0, double y0, double x1, double y1);

// A regular polygon of 3 to 64 corners (sides clamped), the first straight
// above the centre, counter-clockwise; a star alternates the radius with
// radius × inner_ratio (ratio clamped to [0.05, 1]). Nodes rounded to whole units.
Contour regular_polygon_path(double cx, double cy, double radius, std::uint64_t sides, bool star,
                             double inner_ratio);

}  // namespace quillora
