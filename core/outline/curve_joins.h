#pragma once
// Refinements of cubic segments: balancing the two handles of a cubic,
// flattening the curvature where a curve leaves a straight segment, and
// sliding a smooth node along its outline.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/model/font.h"
#include "core/outline/curve_measures.h"
#include "core/outline/edit_point.h"

namespace quillora {

// Gives both handles of every selected cubic (any of its four nodes
// selected; every cubic for an empty selection) the mean of their tension
// ratios; the number of segments changed.
std::size_t balance_segments(Layer& layer, const NodeSelection& selection);

struct JoinCounts {
  std::uint64_t smoothed = 0;
  std::uint64_t left = 0;  // qualified, but the far handle is too short or points away
  bool operator==(const JoinCounts&) const = default;
};

// Moves the far handle of every curve leaving a straight segment tangentially
// onto the line's continuation, so the curvature there is zero.
JoinCounts smooth_curve_joins(Layer& layer, const NodeSelection& selection);

// Moves smooth node a between two cubics by the signed arc length x (positive
// toward the next node, at most 90 % into either segment), refitting the
// segment on the other side; whether the outline changed.
bool slide_along_curve(Contour& contour, std::size_t a, double x);

// 13 points on each cubic over its parameter range, without repeats.
std::vector<Point> sample_cubic_pair(const Cubic& c1, double ta1, double tb1, const Cubic& c2,
                                     double ta2, double tb2);

}  // namespace quillora
