// The Font view's section of actions on all selected glyphs, and its two
// commands over every master: contour direction and whole-unit coordinates.
#include <imgui.h>

#include "app/shell/app_state.h"
#include "app/commands/commands.h"
#include "app/commands/frame.h"
#include "app/ui/widgets.h"
#include "model/outline.h"
#include "outline/overlap.h"

namespace quillora {
namespace {

constexpr TextPair kGlyphsSelected{"glyphes sélectionnés", "glyphs selected"};
constexpr TextPair kBuildComposites{"Construire les composites", "Build composites"};
constexpr TextPair kAdoptGhosts{"Adopter les fantômes", "Adopt the ghosts"};
constexpr TextPair kCorrectDirection{"Corriger le sens des contours", "Correct contour direction"};
constexpr TextPair kRoundCoordinates{"Arrondir les coordonnées", "Round coordinates"};

}  // namespace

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

void selected_glyphs_section(AppState& s, const SelectedGlyphsContext& ctx) {
  const TextPair pairs[] = {kBuildComposites, kAdoptGhosts, kCorrectDirection, kRoundCoordinates};
  void (*const actions[])(AppState&) = {[](AppState& st) { build_composites(st, false); }, adopt_ghosts,
                                        correct_direction_in_all_masters, round_coordinates_in_all_masters};
  ui::strong_label(s.palette, std::to_string(ctx.selected) + " " + std::string(kGlyphsSelected.pick(ctx.english)));
  ImGui::Dummy(ImVec2(0, 6));
  for (std::size_t i = 0; i < std::size(pairs); ++i)
    if (ui::text_button(s.palette, pairs[i].pick(ctx.english)).clicked) actions[i](s);
}

}  // namespace quillora
