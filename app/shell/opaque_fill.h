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

// Fills whose triangles take their vertex colour alone (they read the atlas's
// white pixel): between begin_flat_fill and end_flat_fill the window layer
// draws them without the texture lookup, which gives the colour unchanged,
// and, when they are opaque, without the blend, which leaves it unchanged.
// The callback switches to that drawing (its user data non-null for opaque
// fills); given by the window layer while its window is open, none elsewhere.
void set_flat_fill_callback(ClearRectCallback callback);
// Starts a flat fill in the list; false (nothing added) where the window
// layer offers none. A start that returned true is ended by end_flat_fill.
bool begin_flat_fill(ImDrawList* list, bool opaque);
// Back to the toolkit's own drawing.
void end_flat_fill(ImDrawList* list);

}  // namespace quillora
