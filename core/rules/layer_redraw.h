#pragma once
// Two edits of a glyph layer built on the contour redraw and the zones: the
// redraw that replaces closed contours by their redrawn form when it needs
// fewer nodes and still covers the same ink, and the snapping of nodes on
// horizontal edges onto the nearest zone height.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "core/model/layer.h"
#include "core/rules/zones.h"

namespace quillora {

struct RedrawCounts {
  std::size_t redrawn = 0;
  std::size_t unchanged = 0;  // redrawn without gain and left as they were
  std::size_t skipped = 0;    // the redraw gave nothing
  std::size_t points_before = 0;
  std::size_t points_after = 0;
  bool operator==(const RedrawCounts&) const = default;
};

// The smallest agreement of ink between a contour and its redrawn form.
inline constexpr double kRedrawMinAgreement = 0.8;

// None for an open or inked contour, one with a seam node, a contour the
// redraw rejects, or a redrawn form whose ink agrees less than 0.8 with the
// contour's. The tolerance is in font units.
std::optional<Contour> redraw_contour(const Contour& contour, double tolerance, std::uint32_t upm);

// An empty selection means every contour.
RedrawCounts redraw_layer(Layer& layer, const std::set<std::size_t>& contours, double tolerance, std::uint32_t upm);

// Moves the on-curve nodes of closed contours that lie on a horizontal edge
// (flat) or at a horizontal extreme (round) onto the nearest zone height of
// their kind within the margin, with their handles; returns the nodes moved.
std::size_t align_layer_to_zones(Layer& layer, const std::vector<AlignmentZone>& zones, double margin);

}  // namespace quillora
