#pragma once
// The glyph editor's state of one document: the text line of glyph tabs, the
// view, the current tool, the selections and the gesture in progress on the
// canvas. A plain record, created with each document and never saved.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/geometry.h"
#include "base/lang_text.h"
#include "core/model/geometry.h"
#include "core/model/layer.h"
#include "core/outline/edit_point.h"

namespace quillora {

struct Font;

// The 22 canvas tools, in their stored order; the names are those of the
// last-action text of select_tool.
enum class Tool : uint8_t {
  Select, Lasso, Pen, Brush, Knife, Seam, Spiro, Eraser, ShapeBuilder, Pencil, Smooth,
  Rotate, Scale, Rect, Ellipse, Polygon, Liquid, Text, Note, Measure, Hand, Zoom,
};
inline constexpr int kToolCount = 22;
const char* tool_name(Tool tool);
// The tool as a report shows it: its rail name in French runs, its script
// name (an English word) in English runs.
const char* tool_report_name(Tool tool, Lang lang);

// One row of the tool rail, top to bottom.
struct ToolRailRow {
  const char* shortcut;
  const char* fr;
  uint16_t code;  // low byte the tool, high byte the icon kind
  const char* en;
  Tool tool() const { return Tool(code & 0xFF); }
  uint8_t icon() const { return uint8_t(code >> 8); }
};
extern const ToolRailRow tool_rail_table[kToolCount];

// The drag in progress on the canvas, as its stored byte.
enum class DragMode : uint8_t {
  Idle, MovingSelection, SelectingRect, Panning, PullingPenHandle, DrawingShape, Measuring,
  BrushStroking, Cutting, PencilDrawing, SmoothStroking, Rotating, Scaling, MovingGuide,
  MovingNote, Lassoing, Erasing, BoxScaling, BoxRotating, MovingTunni,
};

// Which guide: one of the edited layer's or one of the current master's.
enum class GuideKind : uint8_t { Glyph = 0, Master = 1 };
struct GuideRef {
  GuideKind kind = GuideKind::Glyph;
  std::size_t index = 0;
  friend bool operator==(const GuideRef&, const GuideRef&) = default;
};

// What a snap target is; the priority is the enumerator's value.
enum class SnapLabelKind : uint8_t { Node = 0, Guide = 1, Metric = 2, Grid = 3 };
struct SnapLabel {
  SnapLabelKind kind = SnapLabelKind::Node;
  GuideRef guide;            // Guide
  std::string text;          // Metric: the metric's text in the interface language
  std::optional<Point> from;  // Node: the node that attracted the point
};

// The snapping engine's answer per axis.
struct SnapResult {
  bool x_slanted = false;
  double slope = 0;
  double x_value = 0;
  std::optional<Point> on_line;  // the guide's direction (cos, sin) when projected
  std::optional<SnapLabel> x_label, y_label;
  double x = 0, y = 0;
};

struct BrushSample {
  std::optional<double> angle;
  double x = 0, y = 0, pressure = 1;
};

// One edit of the panel: an undo step is taken on the first change after
// the panel raised `edited`, so that a focus alone records nothing and the
// frames of one drag or one typing share a step.
struct GuideEditSession {
  std::optional<GuideRef> guide;
  bool recorded = false;
};

// The undo step of a tool option field that begins an edit on a drag start
// or focus: the layer is copied there and the step recorded on the first
// frame that changes something, so a mere focus records nothing and the
// frames that follow the first change join its step.
struct PendingFieldStep {
  std::string field;
  std::size_t glyph = 0;
  std::string key;
  std::optional<Layer> before;
  std::string label;
};

// The Compare window's text field: what was typed before the field took
// the keyboard (handed to it once it holds it), its toolkit identifier and
// the frames since the window appeared.
struct CompareFieldFocus {
  std::string typed_early;
  uint32_t field_id = 0;
  int frames_open = 0;
};

// The continuity report of the edited layers' contours, kept from frame to
// frame (app/ui/canvas/canvas_overlays.cpp).
struct ContinuityReports;

struct EditorState {
  // Text line.
  std::vector<std::string> tabs;
  std::size_t active_tab = 0;
  std::size_t text_cursor = 0;
  bool writing_grid = false;
  bool side_by_side = false;
  bool square_grid = true;
  bool follow_active_cell = false;
  std::optional<bool> line_rtl;  // none: automatic
  bool needs_compiled_font = false;  // Arabic letters wait for the compiled preview font
  // The characters the glyphs put on the line in place of typed ones stand
  // for: a contextual form's one character, a ligature's several.
  std::map<std::string, uint32_t, std::less<>> form_chars;
  std::map<std::string, std::vector<uint32_t>, std::less<>> ligature_chars;
  std::optional<std::string> compare_text;
  CompareFieldFocus compare_focus;
  // View.
  ui::Point2 pan{0, 0};
  float zoom = 0.5f;
  bool fit_requested = true;
  ui::Point2 canvas_half_size{0, 0};
  std::optional<float> last_canvas_top;
  std::optional<Point> hover_pos;
  bool solid_preview = false;
  bool board_drawing = false;
  // Tool and pressure.
  Tool tool = Tool::Select;
  std::string pressure_label;
  std::optional<float> pressure_force;
  double speed_pressure = 1;
  std::optional<ui::Point2> last_pointer;
  std::optional<double> pen_angle;  // the nib angle last reported by the pen, degrees
  std::optional<std::chrono::steady_clock::time_point> last_pressure_edit;
  // Selections.
  NodeSelection node_selection;
  std::set<std::size_t> anchor_selection;
  std::set<std::size_t> component_selection;
  std::optional<GuideRef> guide_selection;
  std::optional<GuideRef> guide_editor;
  GuideEditSession guide_session;  // the open guide panel's edit
  std::optional<std::size_t> note_selection;
  // The undo step the arrow keys' nudges opened (its time in the history),
  // with the glyph and layer they move: a run of nudges, held or pressed
  // again, is one step while nothing else was done and no press came between.
  std::optional<std::chrono::steady_clock::time_point> nudge_step;
  std::size_t nudge_glyph = 0;
  std::string nudge_layer;
  // Drag in progress.
  DragMode drag_mode = DragMode::Idle;
  bool press_active = false;
  ui::Point2 press_screen_pos{0, 0};
  Point press_pos;
  bool drag_started = false;
  bool drag_undo_done = false;
  Point drag_last_pos;
  std::optional<NodeRef> grabbed_node;
  Point grabbed_origin;
  std::optional<Point> drag_anchor;
  std::optional<SnapResult> snap_indicator;
  std::optional<Layer> layer_snapshot;
  bool ends_touch_hint = false;
  std::optional<std::pair<std::size_t, std::size_t>> tunni_target;
  // Tools' working data.
  Point transform_pivot;
  double transform_angle = 0;
  Point transform_scale{1, 1};
  uint8_t box_handle = 0;
  Point box_handle_pos, box_fixed;
  bool line_active = false;
  Point line_start, line_end;
  std::vector<Point> stroke_points;
  std::vector<BrushSample> brush_samples;
  double eraser_radius = 30;
  unsigned polygon_sides = 6;
  double polygon_star_ratio = 0;
  std::optional<std::size_t> pen_contour;
  std::optional<Point> pen_pending_handle;
  std::optional<Point> pen_start_handle;
  std::optional<NodeRef> seam_first_node;
  double rotate_field_angle = 15;
  double scale_field_percent = 110;
  std::string note_text;
  PendingFieldStep field_step;  // the tool option field being dragged or typed into
  // Made by the first frame that asks for the marks or the side panel's counts.
  mutable std::shared_ptr<ContinuityReports> continuity;
};

// The default state with `board_drawing` set: the board drawing's editor.
EditorState board_editor_state();

// Empties the node, anchor and component selections, the guide and note
// selections, the Pen's contour in progress and its handles; no drag.
void clear_node_selection(EditorState& editor);
// Empties the node, anchor and component selections only.
void clear_selection_sets(EditorState& editor);
// Makes the cell active, clearing the selections, when it is another one.
void set_active_cell(EditorState& editor, std::size_t index);
// Puts glyphs on the text line: with side_by_side and one name, only the
// active cell takes it; otherwise the list is the new line, shown alone and
// fitted. The selections are cleared in both cases.
void open_glyph_tab(EditorState& editor, const std::vector<std::string>& names);
// Keeps the tabs whose glyph the font has, clamps the indices, clears the
// selections.
void sync_tabs_with_font(EditorState& editor, const Font& font);
// Steps the active cell of a side-by-side line or the writing grid by columns
// and rows, wrapping through the line; asks the view to follow it.
void move_active_cell(EditorState& editor, int dx, int dy);
// Glyph › Next glyph (step 1) and Previous glyph (step -1): in the writing
// grid the active cell moves by one; otherwise the active tab shows the glyph
// that many places on in the font's order, wrapping round at both ends.
// Nothing happens without an active glyph.
void next_glyph(EditorState& editor, const Font& font, int step);
// The number of columns of the cell layouts (9 for the writing grid).
std::size_t cell_columns(const EditorState& editor);

// The active tab's glyph, none when the tab or the glyph is missing.
std::optional<std::size_t> active_tab_glyph_index(const EditorState& editor, const Font& font);

}  // namespace quillora
