#pragma once
// Opaque rectangles filled by a clear of the window's buffer where the
// window layer offers one: the software renderer clears a scissored
// rectangle for about half the cost of shading a filled one, to the same
// pixels.
#include <cstdint>

#include "app/shell/geometry.h"

struct ImDrawList;
struct ImDrawCmd;

namespace quillora {

// Clears the command's clip rectangle (in the toolkit's coordinates) to the
// colour packed in its user data; given by the window layer while its window
// is open, none elsewhere (headless runs).
using ClearRectCallback = void (*)(const ImDrawList* list, const ImDrawCmd* command);
void set_clear_rect_callback(ClearRectCallback callback);

// Fills `r`, within the list's clip rectangle, with `colour` (the toolkit's
// packed colour). An opaque colour over a rectangle on whole pixels becomes
// a clear when the window layer offers one; anything else is the toolkit's
// filled rectangle.
void fill_opaque_rect(ImDrawList* list, ui::Rect r, uint32_t colour);

}  // namespace quillora
