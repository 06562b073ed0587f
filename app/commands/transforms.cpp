// The selection transforms: scale, rotate and the two flips.
#include <cmath>

#include "app/shell/app_state.h"
#include "app/commands/commands.h"
#include "app/commands/frame.h"
#include "core/model/outline.h"

namespace quillora {
namespace {

// The transform about the centre of the selection's bounds, then every node of
// the layer rounded. No bounds: the layer stays as it was.
void transform_about_centre(AppState& s, const std::function<Affine(double cx, double cy)>& make) {
  const bool whole = s.settings.int_coords;
  set_backdrop_follows(s.settings.backdrop_follows);
  apply_to_target_layers(s, LayerScope::Edited, true, [&](Layer& layer, const NodeSelection& selection) -> uint64_t {
    const auto bounds = selection_bounds(layer, selection);
    if (!bounds) return 0;
    const double cx = (bounds->x_min + bounds->x_max) / 2, cy = (bounds->y_min + bounds->y_max) / 2;
    transform_selection(layer, selection, make(cx, cy));
    round_layer_nodes(layer, whole);
    return 0;
  });
}

}  // namespace

void scale_selection(AppState& s, double factor) {
  transform_about_centre(s, [factor](double cx, double cy) {
    return Affine{factor, 0, 0, factor, cx - factor * cx, cy - factor * cy};
  });
}

void rotate_selection(AppState& s, double angle) {
  const double c = std::cos(angle), n = std::sin(angle);
  transform_about_centre(s, [c, n](double cx, double cy) {
    return Affine{c, n, -n, c, cx - (cx * c - cy * n), cy - (cx * n + cy * c)};
  });
}

void flip_selection(AppState& s, bool horizontal) {
  transform_about_centre(s, [horizontal](double cx, double cy) {
    return horizontal ? Affine{-1, 0, 0, 1, 2 * cx, 0} : Affine{1, 0, 0, -1, 0, 2 * cy};
  });
}

}  // namespace quillora
