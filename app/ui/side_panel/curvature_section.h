#pragma once
// The body of the inspector's Curvature section: the comb switches, a summary
// of the curvature problems of the edited layer, the Harmonize settings and
// the three curvature commands.
#include <cstddef>
#include <string>
#include <vector>

#include "app/shell/settings.h"
#include "core/outline/curve_measures.h"

namespace quillora {
struct AppState;
struct Layer;
}  // namespace quillora

namespace quillora::ui {

// What the section is handed for the edited layer: every join the curvature
// analysis found, whether nodes are selected, and the kinks and line → curve
// joins lying on selected nodes (on the whole layer when none is selected).
struct CurvatureInputs {
  std::vector<ContinuityJump> joins;
  bool nodes_selected = false;
  std::size_t kinks = 0;
  std::size_t line_joins = 0;
};

CurvatureInputs curvature_inputs(const AppState& state, const Layer& layer);

// "Courbure continue partout." or "2 à-coups de courbure · 1 jonction
// droite → courbe", counted over every join whatever the selection.
std::string curvature_summary(const std::vector<ContinuityJump>& joins, Lang lang);
// "Harmoniser", or "Harmoniser (2 à-coups)" when kinks are counted.
std::string harmonize_button_text(std::size_t kinks, Lang lang);
// "Courbe vers droite sans à-coup", followed by " (n)" when n is not 0.
std::string smooth_joins_button_text(std::size_t line_joins, Lang lang);
// The fidelity rounded to a whole number: "35%", French "35 %".
std::string fidelity_caption(float fidelity, Lang lang);

// Draws the body and runs what is clicked in the same frame; the settings
// are saved once in a frame that changed them, and a slider's drag once,
// when it ends.
void curvature_section(AppState& state, const CurvatureInputs& inputs);

}  // namespace quillora::ui
