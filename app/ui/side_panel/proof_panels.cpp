// The two proof strips of the Edit view above the canvas: the proof rows,
// whose height the user drags and the settings keep, and the spacing table
// of a fixed height below them.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include <imgui.h>

#include "app/shell/app_state.h"
#include "app/ui/proofs/proof_band.h"
#include "app/ui/side_panel/side_panel.h"
#include "app/ui/widgets.h"

namespace quillora {

float proof_rows_height(float stored, float room) {
  const float h = std::isfinite(stored) ? stored : kProofRowsMin;
  return std::min(std::clamp(h, kProofRowsMin, kProofRowsMax), std::max(room, 0.0f));
}

bool keep_proof_rows_height(Settings& settings, float height) {
  if (!(std::fabs(height - settings.witness_h) > 0.5f)) return false;
  settings.witness_h = height;
  return true;
}

namespace ui {
namespace {

constexpr float kGrip = 6;

// A strip of the central area with the panel fill; the content draws into a
// child window that covers it and gets its rectangle.
void strip(const Palette& p, const char* id, Rect r, const std::function<void(Rect)>& content) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(ImVec2(r.min.x, r.min.y), ImVec2(r.max.x, r.max.y), packed(p.panel_alt));
  ImGui::SetCursorScreenPos(ImVec2(r.min.x, r.min.y));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::BeginChild(id, ImVec2(std::max(r.width(), 1.0f), std::max(r.height(), 1.0f)), false,
                    ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
  const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  content(Rect{{at.x, at.y}, {at.x + size.x, at.y + size.y}});
  ImGui::EndChild();
  ImGui::PopStyleVar();
}

}  // namespace

float proof_panels(AppState& s, Rect area) {
  // The strips' height of the last frame: when it changes (the strips shown,
  // hidden, or their grip let go), the canvas below is framed again, so that
  // the glyph's top is not pushed under the strips.
  ImGuiStorage* memory = ImGui::GetStateStorage();
  const ImGuiID used_key = ImGui::GetID("proof-panels-used");
  const auto follow = [&](float used, bool dragging) {
    if (!dragging && std::fabs(memory->GetFloat(used_key, 0) - used) > 0.5f) {
      doc(s).editor.fit_requested = true;
      memory->SetFloat(used_key, used);
    }
    return used;
  };
  if (doc(s).view != View::Edit || !s.settings.show_witness) return follow(0, false);
  const Palette& p = s.palette;
  // The toolkit keeps the height the user chose under the panel's
  // identifier; a small window shows less of it without changing it.
  const ImGuiID key = ImGui::GetID("proof-rows-height");
  const float room = std::max(area.height() - 100, kProofRowsMin);
  const float unlimited = std::numeric_limits<float>::max();
  float chosen = proof_rows_height(memory->GetFloat(key, s.settings.witness_h), unlimited);
  const float height = std::min(chosen, std::max(room, 0.0f));
  const Rect rows{area.min, {area.max.x, area.min.y + height}};
  bool dragging = false;
  strip(p, "proof-rows", rows, [&](Rect inner) {
    witness_rows(s, inner);
    // The grip along the foot resizes the strip.
    ImGui::SetCursorScreenPos(ImVec2(inner.min.x, inner.max.y - kGrip));
    ImGui::InvisibleButton("proof-rows-grip", ImVec2(std::max(inner.width(), 1.0f), kGrip));
    if (ImGui::IsItemHovered() || ImGui::IsItemActive()) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNS);
    dragging = ImGui::IsItemActive();
    if (dragging) chosen = proof_rows_height(height + ImGui::GetIO().MouseDelta.y, room);
  });
  memory->SetFloat(key, chosen);
  if (keep_proof_rows_height(s.settings, chosen)) save_settings(s.settings);
  float used = height;
  if (s.settings.show_witness && s.settings.witness_table) {
    const Rect table{{area.min.x, area.min.y + used}, {area.max.x, area.min.y + used + kProofTableHeight}};
    strip(p, "proof-table", table, [&](Rect inner) { witness_spacing_table(s, inner); });
    used += kProofTableHeight;
  }
  return follow(used, dragging);
}

}  // namespace ui
}  // namespace quillora
