// The two commands over every master of the Font view's selected glyphs:
// contour direction and whole-unit coordinates.
#include "app/shell/app_state.h"
#include "app/commands/commands.h"
#include "app/commands/frame.h"
#include "core/model/outline.h"
#include "core/outline/overlap.h"

namespace quillora {
void correct_direction_in_all_masters(AppState& s) {
  apply_to_target_layers(s, LayerScope::AllMasters, false, [](Layer& layer, const NodeSelection&) -> uint64_t {
    correct_contour_direction(layer);
    return 0;
  });
}

void round_coordinates_in_all_masters(AppState& s) {
  apply_to_target_layers(s, LayerScope::AllMasters, false, [](Layer& layer, const NodeSelection&) -> uint64_t {
    round_layer_coordinates(layer);
    return 0;
  });
}

}  // namespace quillora
