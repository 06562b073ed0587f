#pragma once
// Rounding of sharp corners into circular arcs.
#include <cstdint>

#include "core/model/font.h"
#include "core/outline/edit_point.h"

namespace quillora {

// Replaces every selected sharp corner (all corners when the selection is
// empty; never a smooth node, a nearly straight join or a spike, never the
// ends of an open contour) by a circular arc of the radius, drawn as one
// cubic between two smooth nodes. The radius shrinks where the neighbouring
// segments are short. Contours with a rounded corner come out at tenths of a
// unit. Returns the number of corners rounded; a radius of 0 or less does nothing.
std::uint64_t round_corners(Layer& layer, const NodeSelection& selection, double radius);

}  // namespace quillora
