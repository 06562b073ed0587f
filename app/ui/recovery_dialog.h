#pragma once
// The window "Fontes à récupérer": the rescue copies an earlier run left
// behind, each to reopen or delete, or all put off to the next start.
#include <cstddef>
#include <optional>

#include "app/shell/settings.h"

namespace quillora {
struct AppState;
}

namespace quillora::ui {

struct Palette;

// What the buttons of the rescue rows asked for in this frame: the row.
struct RescueRowRequests {
  std::optional<std::size_t> reopen;
  std::optional<std::size_t> remove;
};

// The end of a rescue row, laid out from `right_x` (window coordinates)
// leftwards: the text button "Supprimer" / "Delete" at the far right and the
// accent button "Rouvrir" / "Reopen" to its left. The first click of a frame
// sets its request to the row.
void rescue_row_buttons(const Palette& palette, Lang lang, std::size_t row, float right_x, RescueRowRequests& requests);

void recovery_dialog(AppState& state);

}  // namespace quillora::ui
