#pragma once
// What lies under the pointer on the canvas: nodes and handles, Tunni points,
// anchors, notes, segments, components, guides and text-line cells, each with
// its radius in screen points and in that order of priority; the handles of
// the Select tool's selection box; the cursor each case shows.
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "app/edit/canvas_view.h"
#include "app/edit/line_layout.h"
#include "app/shell/settings.h"
#include "core/model/path.h"

namespace quillora {

struct Font;
struct Master;

enum class HoverKind : uint8_t { Node, Anchor, Segment, Component, Guide, Note, Cell, TunniPoint, Nothing };

struct Hover {
  HoverKind kind = HoverKind::Nothing;
  std::size_t a = 0, b = 0;  // Node, TunniPoint: contour and node; Segment: contour and segment; others: index in a
  double t = 0;               // Segment: the curve parameter
  GuideKind guide = GuideKind::Glyph;
  friend bool operator==(const Hover&, const Hover&) = default;
};

struct HitContext {
  const Font& font;
  const Settings& settings;
  const Master* master = nullptr;
  std::string_view master_id;
  const std::vector<LineItem>* cells = nullptr;  // in text-line coordinates
  Point offset;                                  // the edited glyph's place
};

// The hit at p (glyph-local font units, unrounded) with r = 7 / zoom.
Hover hover_hit_test(const HitContext& ctx, const Layer& layer, Point p, float zoom);

enum class BoxHitKind : uint8_t { None, Handle, Rotate };
struct BoxHit {
  BoxHitKind kind = BoxHitKind::None;
  uint8_t handle = 0;
  friend bool operator==(const BoxHit&, const BoxHit&) = default;
};
// How many pairs of the selection name a node of the layer.
std::size_t selected_node_count(const Layer& layer, const NodeSelection& selection);
// The selection box of two or more selected nodes, widened by 6 points.
BoxHit selection_box_hit(const Layer& layer, const NodeSelection& selection, const CanvasView& view,
                         ui::Point2 pointer);

// The handle points of a box, clockwise from the top left (y up).
Point selection_handle_point(const Rect& box, int handle);

enum class CursorKind : uint8_t {
  Arrow, Move, PointingHand, TextBeam, OpenHand, ClosedHand, ZoomIn, ZoomOut, Crosshair,
  ResizeNwse, ResizeNs, ResizeNesw, ResizeEw, Alias, None,
};
CursorKind canvas_cursor(Tool effective, const Hover& hover, BoxHit box, bool button_down, bool alt);

// Winding number of a closed path around p (curves flattened finely).
int path_winding(const Path& path, Point p);

}  // namespace quillora
