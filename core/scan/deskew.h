#pragma once
// Straightening a scan that was fed a little askew: the angle of its lines of
// writing from the projection of its ink, and the scan turned back by it.
#include "core/scan/scan_image.h"

namespace quillora {

// The widest skew looked for, either way, in degrees.
inline constexpr double kMaxSkewDegrees = 5.0;

// The angle (degrees, positive clockwise on the page, within ±5°) by which
// the scan's lines of writing are turned: the angle whose rows gather the ink
// into the sharpest profile. 0 for a scan without ink.
double estimate_skew_degrees(const GreyScan& scan);

// The scan turned about its centre by `degrees` (positive clockwise),
// each pixel taken from its nearest source pixel, paper coming in at the
// corners; the same size and ink side.
GreyScan rotate_scan(const GreyScan& scan, double degrees);

// Skews under this are left as they are.
inline constexpr double kLeastDeskewDegrees = 0.75;

// The scan turned back by its estimated skew when that is at least 0.75°;
// otherwise the scan as it is. `skew` receives the estimate when given.
GreyScan deskew_scan(GreyScan scan, double* skew = nullptr);

}  // namespace quillora
