#pragma once
// Fitting of cubic curves to paths: every subpath is flattened and split at
// its corners (where the direction turns by more than the angle threshold),
// at both ends of its straight stretches (which stay lines) and at the
// turning points of x and y (where the fitted curve runs level or upright),
// and each piece between is fitted with as few tangent-continuous cubics as
// keep within the accuracy. Only corners turn by more than the threshold.
#include "common/result.h"
#include "model/path.h"

namespace quillora::geom {

// Optimising refits neighbouring cubics as one wherever that still fits;
// Subdividing only splits, which always ends with a result for finite input.
enum class FitLevel : unsigned char { Optimising, Subdividing };

// The path as moves, lines and cubics within `accuracy` font units of it.
// Straight runs between corners stay lines. `angle_threshold` is in radians.
// Fails on non-finite input or output.
Result<Path> fit_path_cubics(const Path& path, double accuracy, double angle_threshold,
                             FitLevel level);

}  // namespace quillora::geom
