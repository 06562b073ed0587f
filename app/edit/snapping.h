#pragma once
// The canvas's snapping engine: a dragged or placed point is attracted, each
// axis on its own, to nodes, guides, vertical metrics, the sidebearings and
// the user grid; the italic slope, the projection onto slanted guides, the
// result's description and the Shift constraint to 45-degree steps.
#include <optional>
#include <string>

#include "app/edit/editor_state.h"
#include "app/shell/settings.h"

namespace quillora {

struct Master;

struct SnapInput {
  const Settings& settings;
  const Master* master = nullptr;  // the current master, when it exists
  const Layer& layer;
  const NodeSelection* left_out = nullptr;  // the nodes being dragged
  std::optional<GuideRef> guide_left_out;   // a guide being dragged
  Lang lang = Lang::Fr;
};

// tan(|italic angle|) with snap_italic on and |angle| in [0.05, 60] degrees, else 0.
double italic_slope(const Settings& settings, const Master* master);

SnapResult snap_point(const SnapInput& in, double x, double y, double radius);
// The final position: the snapped coordinates, unsnapped axes rounded to the step.
Point apply_snap(const SnapResult& result, double step);
std::string snap_description(const SnapResult& result, Lang lang);

// The point constrained from the anchor to the nearest multiple of 45
// degrees; vertical moves follow the italic slope.
Point constrain_45(Point anchor, Point p, double slope);

}  // namespace quillora
