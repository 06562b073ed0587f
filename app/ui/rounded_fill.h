#pragma once
// A rounded rectangle filled as the toolkit fills one, in pieces the software
// renderer shades cheaply: the toolkit fans the whole outline from one corner,
// so thin triangles cross the shape and each 4×4 block of pixels they touch is
// shaded once per triangle. Here straight-edged rectangles cover all but the
// corners and each corner is a small fan with its own soft edge.
#include <cstdint>

#include "app/shell/geometry.h"

struct ImDrawList;

namespace quillora::ui {

// Fills `r` in `colour` (packed) with all four corners rounded by `rounding`,
// as ImDrawList::AddRectFilled would, to within the soft edge's half pixel;
// a rectangle off the pixel grid goes to the toolkit's fill.
void fill_rounded_rect(ImDrawList* list, Rect r, uint32_t colour, float rounding);

}  // namespace quillora::ui
