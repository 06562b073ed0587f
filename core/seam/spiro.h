#pragma once
// The smooth-spline contour solver: the handles of a contour re-fitted so
// that the curvature stays continuous through every smooth on-curve point.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/model/layer.h"

namespace quillora {

// The knot intervals of the centripetal parameterisation: the square root of
// each chord length (the chord from point i to point i + 1, wrapping), at
// least 1e-6; `count` intervals.
std::vector<double> knot_intervals(const std::vector<Point>& points, std::size_t count);

// The fingerprint of what the solve reads (on-curve points, smooth flags,
// segment structure, closed flag); none when the contour has no segment or a
// quadratic one.
std::optional<std::uint64_t> spiro_fingerprint(const Contour& contour);

// Lays a C2 cubic spline through the on-curve points of each run of curve
// segments joined at smooth nodes and writes its handles. With the
// fingerprint of the last solve given and unchanged, nothing changes. None
// when the contour cannot be a smooth-spline contour.
std::optional<std::uint64_t> solve_spiro(Contour& contour, std::optional<std::uint64_t> last_fingerprint);

}  // namespace quillora
