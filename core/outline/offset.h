#pragma once
// Growing, shrinking and outlining contours by a horizontal and a vertical distance.
#include <cstddef>
#include <cstdint>
#include <set>

#include "core/model/font.h"

namespace quillora {

// Expand grows the shapes, Contract shrinks them, Stroke keeps only the band
// around their outline. Any other value behaves as Stroke.
enum class OffsetMode : std::uint8_t { Expand = 0, Contract = 1, Stroke = 2 };

// Offsets the named contours (all when the set is empty) by |dx| horizontally
// and |dy| vertically (each at least 0.25): the band an elliptical pen sweeps
// along the outline, with mitred corners or, with round joins, round ones, is
// united with the shapes, cut out of them or kept alone. The result is
// cleaned to whole units and comes first, the contours not named after it;
// directions are corrected. False, with the layer unchanged, when no contour
// was offset or a boolean operation failed. With a positive `fit_accuracy` the
// result, which the pen gives as polylines, is fitted back to lines and cubics
// within that many units before it is cleaned, so that curves stay curves.
bool offset_layer(Layer& layer, const std::set<std::size_t>& contours, double dx, double dy,
                  OffsetMode mode, bool round_joins, double fit_accuracy = 0);

// The accuracy the Offset filter and the batch word `offset` fit with: half a
// unit, which the rounding of the result to whole units already allows.
inline constexpr double kOffsetFitAccuracy = 0.5;

}  // namespace quillora
