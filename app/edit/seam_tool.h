#pragma once
// The Seam tool: two clicks on the edited layer pick what to join (a node, or
// the outline of a closed contour, then the second part), and the pair
// becomes a seam request handed to the canvas's sew hook. Two open ends ask
// for a Bridge, a node and another contour for a Tangent, two closed
// contours picked by their outline first for an Edge-to-edge junction.
#include <cstddef>
#include <limits>

#include "app/edit/canvas_frame.h"

namespace quillora {

// The node index of a first pick made on the outline of a closed contour.
inline constexpr std::size_t kSeamOutlinePick = std::numeric_limits<std::size_t>::max();

// The Seam tool's click with the frame's hover hit on the edited layer: the
// first pick, or the second one and the request it makes.
void seam_tool_click(CanvasContext& ctx, const Hover& hit, const Layer& layer);

}  // namespace quillora
