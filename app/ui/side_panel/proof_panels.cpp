// The two proof strips of the Edit view above the canvas: the proof rows,
// whose height the user drags and the settings keep, and the spacing table
// of a fixed height below them.
#include <algorithm>
#include <cmath>
#include <functional>

#include <imgui.h>

#include "app/shell/app_state.h"
#include "app/ui/dock/lent_rows.h"
#include "app/ui/side_panel/sections.h"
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

// A strip of the central area with the panel fill and a line at its foot.
// The content's area leaves out the `foot` points above the line.
void strip(const Palette& p, const char* id, Rect r, float foot, const std::function<void()>& content) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(ImVec2(r.min.x, r.min.y), ImVec2(r.max.x, r.max.y), packed(p.panel_alt));
  dl->AddRectFilled(ImVec2(r.min.x, r.max.y - 1), ImVec2(r.max.x, r.max.y), packed(p.border));
  ImGui::SetCursorScreenPos(ImVec2(r.min.x, r.min.y));
  ImGui::BeginChild(id, ImVec2(std::max(r.width(), 1.0f), std::max(r.height() - 1 - foot, 1.0f)), false,
                    ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar);
  ImGui::SetCursorPos(ImVec2(16, 6));
  ImGui::BeginGroup();
  content();
  ImGui::EndGroup();
  ImGui::EndChild();
}

}  // namespace

float proof_panels(AppState& s, Rect area) {
  if (s.view != View::Edit || !s.settings.show_witness) return 0;
  const Palette& p = s.palette;
  const Lang l = s.lang;
  // The toolkit keeps the height being dragged under the panel's identifier.
  ImGuiStorage* memory = ImGui::GetStateStorage();
  const ImGuiID key = ImGui::GetID("proof-rows-height");
  const float room = std::max(area.height() - 100, kProofRowsMin);
  float height = proof_rows_height(memory->GetFloat(key, s.settings.witness_h), room);
  const Rect rows{area.min, {area.max.x, area.min.y + height}};
  bool repaint = false;
  const bool was_shown = s.settings.show_witness, had_table = s.settings.witness_table;
  strip(p, "proof-rows", rows, kGrip, [&] {
    proof_band_header(p, l, s.settings.show_witness, s.settings.witness_table, repaint);
    note_paragraph(p, tr(l, "Les lignes de témoins autour du glyphe en cours ne sont pas encore disponibles.",
                         "The proof rows around the current glyph are not available yet."));
  });
  // The grip along the foot resizes the strip.
  ImGui::SetCursorScreenPos(ImVec2(area.min.x, rows.max.y - kGrip));
  ImGui::InvisibleButton("proof-rows-grip", ImVec2(std::max(area.width(), 1.0f), kGrip));
  if (ImGui::IsItemHovered() || ImGui::IsItemActive()) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNS);
  if (ImGui::IsItemActive()) height = proof_rows_height(height + ImGui::GetIO().MouseDelta.y, room);
  memory->SetFloat(key, height);
  const bool switched = s.settings.show_witness != was_shown || s.settings.witness_table != had_table;
  if (keep_proof_rows_height(s.settings, height) || switched) save_settings(s.settings);
  if (repaint && s.gui) s.gui->request_repaint();
  float used = height;
  if (s.settings.witness_table) {
    const Rect table{{area.min.x, area.min.y + used}, {area.max.x, area.min.y + used + kProofTableHeight}};
    strip(p, "proof-table", table, 0, [&] {
      muted_label(p, tr(l, "Approches et chasses", "Sidebearings and widths"));
      note_paragraph(p, tr(l, "Le tableau des lettres des témoins n\xE2\x80\x99" "est pas encore disponible.",
                           "The table of the proof letters is not available yet."));
    });
    used += kProofTableHeight;
  }
  return used;
}

}  // namespace ui
}  // namespace quillora
