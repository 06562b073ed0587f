#pragma once
// Interpolation of untouched points: the deltas a variation must store so
// that the points left out, interpolated from their neighbours as renderers
// do, land within a tolerance of their true deltas.
#include <optional>
#include <vector>

namespace quillora::compiler::var {

struct Delta {
  double x = 0, y = 0;
};

// For each point, its delta when it must be stored, nothing when it may be
// left to interpolation. `ends` are the contours' last point indices; the
// four phantom points after the last contour are each a contour of one point.
std::vector<std::optional<Delta>> iup_optimize(const std::vector<Delta>& deltas, const std::vector<Delta>& coords,
                                               const std::vector<size_t>& ends, double tolerance);

}  // namespace quillora::compiler::var
