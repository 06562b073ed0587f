#pragma once
// The central panel's ground when a view covers most of it in the side
// panels' fill (the Font view's cells): the window is then cleared to that
// fill and the ground painted only around what the view left to the clear,
// since the software renderer shades every pixel of a fill while a clear
// costs it next to nothing.
#include <array>
#include <vector>

#include "app/shell/geometry.h"

namespace quillora {

// A rectangle of the side panels' fill that a view left to the clear, its
// corners rounded by `rounding` where `rounded` says so (left-top, right-top,
// right-bottom, left-bottom).
struct GroundHole {
  ui::Rect rect;
  float rounding = 0;
  std::array<bool, 4> rounded{};
};

struct PanelGround {
  std::vector<GroundHole> holes;       // this frame's
  bool panels_cleared = false;         // this frame's side panels paint no fill of their own
  bool cleared_to_panel_fill = false;  // the window is cleared to the side panels' fill
};

// Leaves `r` (the part of it within `clip`, which its drawing would keep to)
// to the clear; its corners are rounded where `clip` does not cut them.
void add_ground_hole(PanelGround& ground, ui::Rect r, ui::Rect clip, float rounding);

// The area less the holes' rectangles, as rectangles that do not overlap.
std::vector<ui::Rect> ground_pieces(ui::Rect area, const std::vector<GroundHole>& holes);

}  // namespace quillora
