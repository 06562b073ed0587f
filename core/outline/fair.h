#pragma once
// Fairing: a run of consecutive segments of a contour is resampled,
// optionally smoothed, and refitted with a chain of cubics that follows it
// within a tolerance, keeping its real corners and its end nodes; and the
// deviation between two outlines.
#include <cstddef>
#include <optional>
#include <vector>

#include "core/model/path.h"
#include "core/outline/edit_point.h"

namespace quillora {

// Refits the run of m segments from node s (indices wrap on a closed
// contour) with smoothing strength S, tolerance T and corner angle A
// (degrees); the contour's complete new point list, with integer
// coordinates for every new node. None for an invalid run or a failed fit.
std::optional<std::vector<EditPoint>> fair_contour_run(const std::vector<EditPoint>& points,
                                                       bool closed, std::size_t s,
                                                       std::size_t m, double S, double T,
                                                       double A);

// The symmetric Hausdorff distance between the two outlines flattened within
// 0.25 unit; the largest finite number when either has fewer than 2 points.
double path_deviation(const Path& a, const Path& b);

}  // namespace quillora
