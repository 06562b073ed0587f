#pragma once
// Fitting of cubic curves to paths: every subpath is flattened and split at
// its corners (where the direction turns by more than the angle threshold),
// at both ends of its straight stretches (which stay lines) and at the
// turning points of x and y (where the fitted curve runs level or upright),
// and each piece between is fitted with as few tangent-continuous cubics as
// keep within the accuracy. Only corners turn by more than the threshold.
#include <chrono>
#include <utility>

#include "base/result.h"
#include "core/model/path.h"

namespace quillora::geom {

// Optimising refits neighbouring cubics as one wherever that still fits;
// Subdividing only splits, which always ends with a result for finite input.
enum class FitLevel : unsigned char { Optimising, Subdividing };

// The path as moves, lines and cubics within `accuracy` font units of it.
// Straight runs between corners stay lines. `angle_threshold` is in radians.
// Fails on non-finite input or output.
Result<Path> fit_path_cubics(const Path& path, double accuracy, double angle_threshold,
                             FitLevel level);
// The same with a cooperative deadline: past it the fit stops refining and
// fails, so a caller can fall back to a quicker level.
Result<Path> fit_path_cubics(const Path& path, double accuracy, double angle_threshold,
                             FitLevel level, std::chrono::steady_clock::time_point deadline);

// A smooth parametric curve on [0, 1] that the fitter may only ask for
// points with their tangents.
class FitSource {
 public:
  virtual ~FitSource() = default;
  // The point and the unit tangent at t.
  virtual std::pair<Point, Point> point_and_tangent(double t) const = 0;
};

// The source as one move and cubics within `accuracy` of it, tangent to it at
// both ends. Optimising: the fewest cubics that keep within the accuracy;
// Subdividing: the parameter range split recursively until each piece fits.
Result<Path> fit_source_cubics(const FitSource& source, double accuracy, FitLevel level);

}  // namespace quillora::geom
