#include "app/services/writing_grid_layout.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>

namespace quillora {
namespace {

constexpr float kColumnWidth = 332;

}  // namespace

void grid_controls_column(bool centred, const std::function<void()>& content) {
  // Never narrower than its 332 points, even where less room is left.
  const float free = ImGui::GetContentRegionAvail().x;
  if (centred) {
    const float offset = std::max(0.0f, std::round((free - kColumnWidth) / 2 * 32) / 32);
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + offset);
  }
  ImGui::BeginChild("grille-commandes", ImVec2(kColumnWidth, 0), false, 0);
  content();
  ImGui::EndChild();
}

}  // namespace quillora
