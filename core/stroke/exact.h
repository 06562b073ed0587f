#pragma once
// Exact inking of round-nib strokes: each stroke piece outlined by offset
// curves on both sides with round or cut ends, the pieces united with the
// layer's shapes. Few nodes, the stroke's own curves, widths from the
// pressures (linear or soft).
#include <array>
#include <optional>
#include <vector>

#include "core/model/layer.h"

namespace quillora {

// The inked layer, or none when the layer has no `ink`, when any brush
// involved has a broad nib, a taper or a melt, or when the union fails.
std::optional<Layer> ink_layer_exact(const Layer& layer);

// The layer with its strokes replaced by their outlines (closed, no `ink`)
// after its closed contours. With one split list per stroke (open contours in
// layer order) each stroke is split there, otherwise at its corners. A layer
// without `ink` comes back unchanged.
Layer stroke_offset_outline(const Layer& layer,
                            const std::optional<std::vector<std::vector<std::size_t>>>& splits = std::nullopt);

// One side of a stroke piece's outline: a cubic, drawn as a line when it came from one.
struct OffsetPiece {
  std::array<Point, 4> q;
  bool line = false;
};

// Where the piece's end on `at_end`'s side meets the cut line through C with
// unit normal n (t the stroke's outward direction there); the piece is
// trimmed when it crosses the line.
Point cut_offset_piece(OffsetPiece& piece, Point C, Point n, Point t, bool at_end);

}  // namespace quillora
