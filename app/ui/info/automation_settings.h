#pragma once
// The settings body of the Automations dialog: the source master of the
// master-deriving kinds, the controls and explanation of the chosen kind, and
// the Apply and Close row. It edits the application's automation settings and
// raises requests; running the automation is the dialog's.
#include <optional>
#include <string>

namespace quillora {
struct AppState;
struct Font;
}  // namespace quillora

namespace quillora::ui {

// A spacing slider moved in this frame: the two values, and whether an undo
// step must come first (the frame a drag began, or a change without a drag).
struct LiveSpacingUpdate {
  double white = 0;
  double depth = 0;
  bool record_undo = false;
};

// What the body asks of the dialog in one frame.
struct AutomationRequests {
  bool apply = false;
  std::optional<LiveSpacingUpdate> live_spacing;
};

// Draws the body for `state.automation.kind` (nothing while it is none).
AutomationRequests automation_settings_body(AppState& state);

// Whether some glyph's layer for the master carries an ink brush.
bool master_has_inked_layers(const Font& font, const std::string& master_id);

}  // namespace quillora::ui
