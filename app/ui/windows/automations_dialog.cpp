/*
 * Draws the settings window of the automation chosen in the app state. What the body asks for is
 * carried out after the window has ended.
 */
#include "app/ui/windows/automations_dialog.h"
#include "app/ui/placement.h"

#include <imgui.h>

#include "app/shell/app_state.h"
#include "app/services/automations.h"
#include "app/ui/info/automation_settings.h"

namespace quillora::ui {

void automations_dialog(AppState& s) {
  AutomationSettings& a = s.automation;
  if (!a.kind || !doc(s).font) return;
  const AutomationKind kind = *a.kind;
  bool open = true;
  AutomationRequests requests;
  const std::string title = automation_title(kind, s.lang) + "###automations";
  if (begin_placed_window(title, &open,
                          ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize,
                          {.min_width = 360, .max_width = 360}))
    requests = automation_settings_body(s);
  ImGui::End();
  if (!open) a.kind.reset();
  if (const auto& live = requests.live_spacing) live_spacing_update(s, live->white, live->depth, live->record_undo);
  if (requests.apply) {
    // The kind drawn is put back while apply_automation runs, then the earlier value returns: an
    // Apply in the frame that closes the window still has its kind, and the window stays closed.
    const auto keep = a.kind;
    a.kind = kind;
    apply_automation(s);
    a.kind = keep;
  }
}

}  // namespace quillora::ui
