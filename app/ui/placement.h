#pragma once
// Where the program's own windows, dialogs and popups open: every one goes
// through these, so each opens fully inside the main window (below its top
// bar, which stays in reach) and stays inside
// when the main window shrinks. A window larger than the main window is held to
// its size and its content scrolls.
#include <cfloat>
#include <optional>
#include <string>

#include "app/shell/geometry.h"

namespace quillora::ui {

struct WindowPlace {
  // Where the window opens: this point of the main window (fractions of its
  // width and height) or, when given, a point in pixels; the pivot is the
  // point of the window put there (0.5, 0.5 centres it).
  float x_fraction = 0.5f, y_fraction = 0.5f;
  std::optional<Point2> at;
  Point2 pivot{0.5f, 0.5f};
  bool every_frame = false;  // placed again at each frame (windows that follow a point)
  // The size the window opens with (0: its content's), and its bounds.
  float width = 0, height = 0;
  float min_width = 0, min_height = 0;
  float max_width = FLT_MAX, max_height = FLT_MAX;
};

// Begins the window (ImGui::Begin, to be closed with ImGui::End as usual) at
// its place, kept inside the main window.
bool begin_placed_window(const std::string& title, bool* open, int flags, const WindowPlace& place = {});

// Escape closes the window just begun, as its close box does, when it or one
// of its children has the focus. Called right after the window begins, it
// lets a field being typed into take the first Escape (which ends the typing).
void close_on_escape(bool& open);

// Begins an open popup, kept inside the main window with the given bounds.
bool begin_placed_popup(const char* id, const WindowPlace& place = {});

// The rectangle a window must stay in: the main window's, below its top bar.
Rect placement_frame();

}  // namespace quillora::ui
