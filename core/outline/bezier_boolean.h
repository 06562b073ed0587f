#pragma once
// Boolean operations on Bézier paths. Every subpath counts as closed. The
// operands are flattened, the polygons combined by Clipper under the chosen
// fill rule, and the result's edges mapped back onto the source curves, so the
// boundary comes back as the original lines and curves split at the crossings,
// not as polygons.
//
// Callers go through the guarded entry point (outline/boolean.h): this one
// reports bad operands as an error but may also throw on internal failures.
#include <cstdint>
#include <vector>

#include "base/result.h"
#include "core/outline/path.h"

namespace quillora::geom {

// Fill rule codes: 0 even-odd, anything else non-zero.
inline constexpr std::uint8_t kFillEvenOdd = 0;
inline constexpr std::uint8_t kFillNonZero = 1;
// Operation codes.
inline constexpr std::uint8_t kBooleanUnion = 0;
inline constexpr std::uint8_t kBooleanIntersection = 1;
inline constexpr std::uint8_t kBooleanDifference = 2;  // A minus B
inline constexpr std::uint8_t kBooleanXor = 3;

// Distance in font units by which the flattened polygons may stray from the
// curves; crossing points are found within it.
inline constexpr double kBooleanFlatness = 0.1;

// The boundary of the result region, one closed path per contour: outer
// contours counter-clockwise, holes clockwise. Non-finite or huge
// coordinates (beyond ±1e9) and unknown operation codes are errors.
Result<std::vector<Path>> bezier_boolean(const Path& a, const Path& b, std::uint8_t fill_rule,
                                         std::uint8_t operation);

}  // namespace quillora::geom
