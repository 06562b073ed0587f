#pragma once
// The ellipse inscribed in a box, drawn as four cubic arcs.
#include "core/model/layer.h"

namespace quillora {

// Handle length of a cubic quarter circle, as a fraction of the radius.
inline constexpr double kEllipseHandle = 0.5522847498;

// A closed contour through the middles of the box's right, top, left and bottom
// sides, in that order (counter-clockwise, y up), every on-curve node smooth
// and its handles along the box side. The corners may come in any order;
// nothing is rounded and no box is refused.
Contour ellipse_contour(double x0, double y0, double x1, double y1);

}  // namespace quillora
