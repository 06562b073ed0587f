#pragma once
// The Automations dialog: the settings of one of the eight automations, its
// explanation, Apply and Close.
namespace quillora {
struct AppState;
namespace ui {

void automations_dialog(AppState& state);

}  // namespace ui
}  // namespace quillora
