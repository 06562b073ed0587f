#pragma once
// One frame of the glyph canvas without the toolkit: the drawing area, the
// view, the wheel, the hover position and hit test, the keys, the presses of
// the tools built so far and the drags that follow them. The toolkit layer
// (app/ui/canvas/edit_canvas) builds the input snapshot and paints the result.
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/commands/seams.h"
#include "app/edit/canvas_hit.h"
#include "app/edit/canvas_state.h"
#include "app/edit/canvas_view.h"
#include "app/edit/editor_state.h"
#include "app/edit/line_layout.h"
#include "app/shell/settings.h"
#include "core/formats/svg/svg_document.h"
#include "base/lang_text.h"

namespace quillora {

struct Font;

// What the canvas asks of the application around an edit.
struct CanvasHooks {
  // A layer step of the glyph's edited layer, taken before the change.
  std::function<void(std::size_t glyph, const std::string& label)> record_glyph_undo;
  // A whole-font step; an empty label takes the current action's.
  std::function<void(const std::string& label)> record_font_undo;
  // After every edit.
  std::function<void()> touch;
  // After an edit of one glyph's layer whose undo step an earlier frame of
  // the same drag recorded; `touch` when unset.
  std::function<void(std::size_t glyph)> touch_glyph;
  std::function<void(const std::string& action)> set_last_action;
  // The time of the history's last step; none when empty or unset.
  std::function<std::optional<std::chrono::steady_clock::time_point>()> last_step_time;
  // The Seam tool's request: sewn on the edited glyph, with its own undo step
  // and status message.
  std::function<void(const SeamRequest& request)> sew_seam;
  // The compiled preview font, when one is loaded; none when unset.
  std::function<const LoadedFont*()> preview_font;
  // Takes a finished preview build's answer, or starts a build when no font
  // is loaded and none runs: what the line's Arabic letters wait for.
  std::function<void()> serve_preview_font;
};

struct CanvasContext {
  Font& font;
  EditorState& editor;
  Settings& settings;
  std::string current_master;
  std::string layer_key;  // the edited layer key; the current master when empty
  Lang lang = Lang::Fr;
  std::string& status;
  CanvasHooks hooks;
  TextDirection preview_direction = TextDirection::Auto;
  std::optional<PendingSvgImport>* svg_import = nullptr;
  std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
  // Output: text for the system clipboard (copy and cut).
  std::optional<std::string> clipboard_out;

  bool en() const { return lang == Lang::En; }
  const std::string& key() const { return layer_key.empty() ? current_master : layer_key; }
};

// What one frame computed, for the painting that follows.
struct CanvasFrame {
  ui::Rect available, area, strip;
  CanvasView view;
  MasterMetrics metrics;
  std::vector<LineItem> items;
  std::optional<std::size_t> active_item;  // the active tab's item
  std::optional<std::size_t> glyph;        // the edited glyph
  std::optional<Layer> layer;              // its edited layer, copied once per frame
  bool hovered = false;
  std::optional<Point> pointer_local;      // rounded, glyph-local
  std::optional<ui::Point2> pointer;       // screen points, when known
  bool shift = false;                      // held this frame (the shape previews' constraint)
  Hover hover;
  BoxHit box;
  Tool effective = Tool::Select;
  bool solid = false;                      // the solid preview is shown
  CursorKind cursor = CursorKind::Arrow;
};

CanvasFrame canvas_frame(CanvasContext& ctx, const CanvasInput& input, ui::Rect available);

// The key handling of one frame (runs only when no text field has the keyboard).
void canvas_keys(CanvasContext& ctx, CanvasFrame& frame, const CanvasInput& input);

// Ends a Pen contour in progress (one with fewer than two on-curve nodes is
// removed), records "outil <Tool>" as the last action, makes the tool current;
// Text puts the caret after the active glyph and empties the selections.
void select_tool(CanvasContext& ctx, Tool tool);
void finish_pen_contour(CanvasContext& ctx);
// The Pen tool's press at a (snapped) position.
void pen_press(CanvasContext& ctx, std::size_t glyph, const Hover& hit, Point pos);
// The Note tool's press: picks up the note under the pointer or places one.
void note_tool_press(CanvasContext& ctx, std::size_t glyph, const Hover& hover, Point pos);
// Moves the selected nodes, anchors and components; returns the base names
// of components that lost their alignment.
std::vector<std::string> move_editor_selection(Layer& layer, const EditorState& editor, double dx, double dy);
// An SVG text for the edited glyph: opens the paste window with it, or says
// in the status line why not.
void paste_svg_into_glyph(CanvasContext& ctx, std::string_view text, std::string_view source);
// Alt + wheel over an inked layer: the selected nodes' pressure in steps of
// 0.02, one undo step per burst of notches.
void pressure_step(CanvasContext& ctx, std::size_t glyph, double scroll_y);

// Small texts of the canvas.
std::string format_decimal(double value, Lang lang);
std::string format_decimal4(Lang lang, double value);

// The ink brush of the first open contour that carries one.
std::optional<Brush> first_stroke_brush(const std::vector<Contour>& contours);

}  // namespace quillora
