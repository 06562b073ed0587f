#include "app/services/writing_grid_layout.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "core/grid/sheet.h"

namespace quillora {
namespace {

constexpr float kColumnWidth = 332;

}  // namespace

void writing_grid_cells(std::vector<uint32_t> code_points, double w, double h, double ascender, double descender,
                        double x_height, unsigned first, std::vector<WritingGridCell>& out) {
  out.reserve(out.size() + code_points.size());
  for (size_t i = 0; i < code_points.size(); ++i) {
    const GridCell g = writing_grid_cell(uint64_t(first) + i, w, h, ascender, descender, x_height, code_points[i]);
    WritingGridCell c;
    c.cell_rect = {g.x0, g.y0, g.x1, g.y1};
    c.writing_box = {g.ix0, g.iy0, g.ix1, g.iy1};
    c.top_line_y = g.top;
    c.x_height_line_y = g.xline;
    c.baseline_y = g.base;
    c.bottom_line_y = g.bottom;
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
