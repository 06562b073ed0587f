#pragma once
// The window "Fontes à récupérer": the rescue copies an earlier run left
// behind, each to reopen or delete, or all put off to the next start.
namespace quillora {
struct AppState;
}

namespace quillora::ui {

void recovery_dialog(AppState& state);

}  // namespace quillora::ui
