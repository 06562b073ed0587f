#include "app/services/writing_grid_layout.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>

namespace quillora {
namespace {

constexpr double kLeftMargin = 10, kTopMargin = 22;
constexpr unsigned kColumns = 9;
constexpr float kColumnWidth = 332;

}  // namespace

void writing_grid_cells(std::vector<uint32_t> code_points, double w, double h, double ascender, double descender,
                        double x_height, unsigned first, std::vector<WritingGridCell>& out) {
  out.reserve(out.size() + code_points.size());
  for (size_t i = 0; i < code_points.size(); ++i) {
    const uint64_t b = uint64_t(first) + i;
    const double column = double(b % kColumns), row = double(b / kColumns);
    WritingGridCell c;
    // Every edge from its own index, so neighbours share edges exactly.
    c.cell_rect = {kLeftMargin + column * w, kTopMargin + row * h, kLeftMargin + (column + 1) * w,
                   kTopMargin + (row + 1) * h};
    c.writing_box = {c.cell_rect.left + 0.9, (c.cell_rect.top + 3.6) + 0.3, c.cell_rect.right - 0.9,
                     c.cell_rect.bottom - 0.5};
    c.top_line_y = c.writing_box.top + 0.9;
    c.bottom_line_y = c.writing_box.bottom - 0.9;
    const double span = c.bottom_line_y - c.top_line_y;
    c.baseline_y = ascender * span / (ascender - descender) + c.top_line_y;
    c.x_height_line_y = c.baseline_y - span * x_height / (ascender - descender);
    c.code_point = code_points[i];
    out.push_back(c);
  }
}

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
