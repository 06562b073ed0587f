#pragma once
// Node correspondence of two closed contours that a crossing pairs: both are
// rebuilt with the same number of nodes, of the same kinds, starting at
// corresponding points, so that every blend of the two is a plain linear mix.
#include <optional>
#include <utility>
#include <vector>

#include "core/interpolation/segment_chain.h"
#include "core/model/layer.h"
#include "core/model/path.h"
#include "core/outline/kernels.h"

namespace quillora {

// The blend of two chains at t as one closed path (over the shorter length).
Path mix_segments(const SegmentChain& a, const SegmentChain& b, double t);

// Near 0 for a pair whose blends at 0.25, 0.5 and 0.75 neither cross
// themselves nor grow longer than the blend of the two perimeters.
double twist_score(const SegmentChain& a, const SegmentChain& b);

// The edit points of the contour a chain stands for; smooth flags come from
// the source point at the same place, and points made by cutting are smooth.
std::vector<EditPoint> points_from_segments(const SegmentChain& chain,
                                            const std::vector<EditPoint>& source);

// Both contours made point-compatible, or none when either is open, has fewer
// than two on-curve nodes, or the chains do not come out equal.
std::optional<std::pair<Contour, Contour>> match_contour_pair(const Contour& a, const Contour& b,
                                                              const Rect& rect_a,
                                                              const Rect& rect_b);

}  // namespace quillora
