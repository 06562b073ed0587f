#pragma once
// Stroke fitting: a dense chain of drawn samples made into one editable
// stroke contour of few smooth nodes, each carrying the pressure and nib
// angle measured nearest to it.
#include <chrono>
#include <optional>
#include <vector>

#include "base/result.h"
#include "core/model/brush.h"
#include "core/model/layer.h"
#include "core/model/path.h"
#include "core/stroke/stamp.h"

namespace quillora {

// The open stroke contour (no `ink`) fitted to the samples: smoothed over the
// brush's smoothing radius, resampled every `spacing`, thinned, fitted within
// `accuracy`, on whole units. None when nothing could be fitted.
//
// Polylines under 81 points get the optimised fit when `try_optimised`, under
// a cooperative 1.5 s deadline; past it the subdivision fit stands in and the
// result says so, so that a caller fitting many strokes can stop trying.
struct SilhouetteFit {
  std::optional<Contour> contour;
  bool optimised_timed_out = false;
};
SilhouetteFit fit_silhouette(const Brush& brush, const std::vector<StrokeSample>& samples, double spacing,
                             double accuracy, bool try_optimised = true);

// The optimised fit under a deadline; replaceable per thread (tests slow it down).
using OptimisedStrokeFit = Result<Path> (*)(const Path& path, double accuracy, double angle_threshold,
                                           std::chrono::steady_clock::time_point deadline);
// Installs a fit for this thread (none: the default) and returns the former one.
OptimisedStrokeFit set_optimised_stroke_fit(OptimisedStrokeFit fit);

}  // namespace quillora
