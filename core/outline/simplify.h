#pragma once
// Path simplification and smoothing: whole contours refitted with fewer
// nodes within a tolerance, and the part of a contour the Smooth tool's brush
// passed over faired again.
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "core/model/font.h"

namespace quillora {

struct SimplifyCounts {
  std::uint64_t simplified = 0;  // the contour was replaced
  std::uint64_t left = 0;        // no smaller acceptable result, nothing failed
  std::uint64_t skipped = 0;     // no acceptable result and a fitting failed
  bool operator==(const SimplifyCounts&) const = default;
};

// Refits the contours of the set (every contour when it is empty) within
// tolerance t, with the precise refit of curves when `curves` is on; a
// contour is replaced only by a smaller result within 1.5·t + 1 of it.
SimplifyCounts simplify_layer(Layer& layer, const std::set<std::uint64_t>& contours, double t,
                              bool curves);

// Faires the longest run of segments that the trail passed within radius r
// of, with strength s; whether the contour changed.
bool smooth_path(Contour& contour, const std::vector<Point>& trail, double r, double s);

}  // namespace quillora
