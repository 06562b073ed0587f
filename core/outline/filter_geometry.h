#pragma once
// The outline operations of the Transform (with copies), Interpolate with
// background, Warp and Envelope filters. All of them round the coordinates
// they produce to integers.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/model/font.h"
#include "core/outline/edit_point.h"

namespace quillora {

enum class WarpKind : unsigned char { Arc, Bulge, Perspective, Wave, Flag };

// Displacements (dx, dy) of the selection box's corners: bottom-left,
// bottom-right, top-right, top-left.
using EnvelopeOffsets = std::array<double, 8>;

// The indices of the contour's on-curve nodes, in order.
std::vector<std::size_t> on_curve_indices(const Contour& contour);

// Which nodes of contour `contour_index` a warp or an envelope moves: all of
// them with an empty selection; otherwise the selected nodes and the handles
// beside a selected on-curve node (the walk wraps around the contour's ends).
std::vector<bool> selected_node_flags(const Layer& layer, std::size_t contour_index,
                                      const NodeSelection& selection);

// Appends `copies` rounds of copies of the given contours (indices past the end
// skipped), the k-th round transformed k times, each round rounded from the
// one before. Returns the indices of the contours added.
std::vector<std::size_t> transform_copies(Layer& layer, const std::vector<std::size_t>& contours,
                                          const Affine& t, std::uint64_t copies);

// Moves each contour a fraction t of the way towards the background contour of
// the same rank (beyond 0 … 1 it extrapolates) when both have the same closed
// flag and the same pattern of on-curve and off-curve nodes. Returns the number
// of contours moved.
std::uint64_t interpolate_with_background(Layer& layer, double t);

// Bends the flagged nodes inside the selection box by the kind of warp, the
// amount clamped to −1 … 1. False, with nothing changed, when the box is
// missing or narrower or lower than one unit.
bool warp_selection(Layer& layer, const NodeSelection& selection, WarpKind kind, double amount);

// Moves the box's corners by the offsets and the flagged nodes with them by
// bilinear interpolation (extrapolating outside the box). False, with nothing
// changed, when the box is missing or narrower or lower than one unit.
bool envelope_selection(Layer& layer, const NodeSelection& selection, const EnvelopeOffsets& offsets);

}  // namespace quillora
