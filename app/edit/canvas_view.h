#pragma once
// The canvas's view: the drawing area, the mapping between font units and
// screen points, fitting, zooming and panning, and the per-frame input
// snapshot the canvas reads. Free of the GUI toolkit, so tests feed snapshots.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/edit/canvas_state.h"
#include "app/edit/editor_state.h"
#include "app/shell/geometry.h"
#include "base/lang_text.h"
#include "core/model/geometry.h"

namespace quillora {

struct Font;
struct Master;

inline constexpr float kMinZoom = 0.02f;
inline constexpr float kMaxZoom = 40.0f;
// The reading-line strip below the canvas.
inline constexpr float kReadingStripHeight = 64.0f;

// What the canvas reads of the toolkit's input, once per frame.
struct CanvasInput {
  std::vector<CanvasEvent> events;
  ui::Point2 scroll{0, 0};
  std::optional<ui::Point2> pointer;
  ui::Point2 pointer_delta{0, 0};
  float zoom_factor = 1;  // pinch, or Ctrl + wheel
  bool pressed = false, down = false, released = false, double_clicked = false;
  bool alt = false, ctrl = false, shift = false, mac_cmd = false, command = false;
  bool space_held = false, x_held = false;
  float dt = 1.0f / 60;
  bool item_hovered = false;       // the toolkit's hover of the canvas item
  bool text_field_focused = false;
  bool menu_open = false;          // a menu was open at the start of the frame
  bool filters_open = false;

  bool key_pressed(CanvasKey key) const;
};

// The current master's metrics; 800, −200, 500, 700 without a master.
struct MasterMetrics {
  double ascender = 800, descender = -200, x_height = 500, cap_height = 700, italic_angle = 0;
  const Master* master = nullptr;
};
MasterMetrics master_metrics(const Font& font, std::string_view master_id);

// Screen points ↔ font units: screen x = O.x + zoom·x, screen y = O.y − zoom·y,
// O the drawing area's top-left corner plus pan; glyph-local points add the
// glyph's offset in the text line.
struct CanvasView {
  ui::Rect area;
  ui::Point2 origin;
  float zoom = 0.5f;
  Point offset;  // the edited glyph's place in the text line

  ui::Point2 to_screen(double x, double y) const;        // glyph-local
  ui::Point2 line_to_screen(double x, double y) const;   // text-line coordinates
  Point to_line(ui::Point2 p) const;                      // text-line coordinates
  Point to_glyph(ui::Point2 p) const;                     // glyph-local
};
CanvasView make_view(const EditorState& editor, ui::Rect area, Point offset);

// The drawing area in the available rectangle: 64 points kept below for the
// reading-line strip (the area at least 100 tall); pan follows a moved top edge
// so the drawing stays put. The board drawing takes the whole rectangle.
ui::Rect canvas_area(EditorState& editor, ui::Rect available);
// The strip under the drawing area.
ui::Rect strip_rect(ui::Rect available, ui::Rect area);

// A box in text-line coordinates (font units).
struct LineBox {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Fits the view when requested: the cell boxes of a cell layout, else the
// edited glyph (its advance counted at least 200, 600 without a layer), and
// clears the request.
struct FitInput {
  float width = 0, height = 0;
  MasterMetrics metrics;
  std::optional<double> advance;  // none: no glyph or no layer
  Point offset;                   // the edited glyph's place
  bool cells = false;             // side_by_side or writing_grid
  std::vector<LineBox> boxes;
};
void fit_view(EditorState& editor, const FitInput& in);

// Zooms by `factor` around the pointer (relative to the area's corner),
// within [0.02, 40]. Non-finite inputs change nothing.
void zoom_at(EditorState& editor, float factor, ui::Point2 pointer_in_area);
// Pans by a scroll delta; non-finite deltas change nothing.
void pan_by(EditorState& editor, ui::Point2 delta);

// Brings a box (screen points) into the area shrunk by 24 points, each axis
// on its own, by the least pan.
void follow_box(EditorState& editor, ui::Rect area, ui::Rect box);

// The coordinate step: whole units with int_coords and no Ctrl, else tenths.
double coordinate_step(bool int_coords, bool ctrl);
Point round_to_step(Point p, double step);

// The tool the pointer acts with: Hand while Space is held, except with Text.
Tool effective_tool(Tool tool, bool space_held);

// The pan and zoom texts of the state report: "canevas zoom <z> origine
// <x>,<y> zone <x0>,<y0> <x1>,<y1>" in points with two decimals ("canvas zoom
// <z> origin … area …" in English).
std::string canvas_report_line(const EditorState& editor, ui::Rect area, Lang lang);

}  // namespace quillora
