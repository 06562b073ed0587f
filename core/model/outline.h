#pragma once
// Contours as node lists ↔ Bézier paths: segments, paths, smooth detection,
// reversal, area, component decomposition, colour layers and layer transforms.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "core/model/font.h"
#include "core/model/path.h"

namespace quillora {

enum class SegmentKind : unsigned char { Line, Quad, Cubic };

// One segment of a contour. Line: p1 is the end. Quad: p1 the handle, p2 the
// end. Cubic: p1 the first and p2 the last handle, p3 the end.
struct Segment {
  SegmentKind kind = SegmentKind::Line;
  Point start;
  Point p1;
  Point p2;
  Point p3;
  std::vector<std::size_t> handles;  // every handle between start and end
  std::size_t start_index = 0;
  std::size_t end_index = 0;
};

std::vector<Segment> contour_segments(const Contour& contour);

// A segment found by walking the nodes, without building the segment list:
// its start and end node, its number of handles and the first and last of
// them (the handles are the nodes after the start, up to the end).
struct SegmentNodes {
  std::size_t start = 0;
  std::size_t end = 0;
  std::size_t handles = 0;
  std::size_t first_handle = 0;
  std::size_t last_handle = 0;
};

// The node the segment list starts at: the first on-curve node of a closed
// contour, node 0 of an open one when it is on-curve.
std::optional<std::size_t> first_segment_node(const Contour& contour);

// Calls visit(SegmentNodes) for each segment in contour_segments order; stops
// early when visit returns false. Returns the number of segments visited.
template <class Visit>
std::size_t for_each_segment(const Contour& contour, Visit&& visit) {
  const auto start = first_segment_node(contour);
  if (!start) return 0;
  const auto& nodes = contour.nodes;
  const std::size_t n = nodes.size();
  const std::size_t steps = contour.closed ? n : n - 1 - *start;
  std::size_t from = *start, count = 0;
  SegmentNodes s;
  s.start = from;
  for (std::size_t step = 1; step <= steps; ++step) {
    const std::size_t i = (*start + step) % n;
    if (!is_on_curve(nodes[i].kind)) {
      if (s.handles == 0) s.first_handle = i;
      s.last_handle = i;
      ++s.handles;
      continue;
    }
    // A closed contour of one on-curve node has no segment.
    if (s.handles == 0 && i == from) break;
    s.end = i;
    ++count;
    if (!visit(s)) return count;
    from = i;
    s = SegmentNodes{};
    s.start = from;
  }
  return count;
}

// The segment in the form the curve measures take (its handle list empty).
Segment segment_geometry(const Contour& contour, const SegmentNodes& s);

// Appends the contour as one subpath (nothing when it has no starting node).
void append_contour_path(const Contour& contour, Path& path);
Path contour_path(const Contour& contour);
// The layer's own contours, in order, without inking.
Path contours_path(const Layer& layer);
// What the layer shows: its contours, inked first when the layer has a brush.
Path layer_outline_path(const Layer& layer);

// Whether contours_from_path marks smooth nodes. Importers of outlines that
// carry their own smooth flags (or none) turn it off.
enum class SmoothDetection : unsigned char { On, Off };

// Open contours unless closed by a close element (a lone move gives an open
// contour of one node); quadratics are raised to cubics; smooth nodes are
// detected on every contour made unless asked otherwise.
std::vector<Contour> contours_from_path(const Path& path,
                                        SmoothDetection smooth = SmoothDetection::On);

void detect_smooth_nodes(Contour& contour);
void reverse_contour(Contour& contour);
// Signed area of the contour's path (counter-clockwise positive).
double contour_area(const Contour& contour);
// 0: the first node of an open contour; 1: its last node; 2: anything else.
int open_contour_end(const Contour& contour, std::size_t node_index);

// Components resolve at most this many levels below the layer drawn.
inline constexpr int kMaxComponentDepth = 16;
// Component instances drawn into one outline at most, whatever the depth: a
// file whose components fan out widely cannot make a view draw for ever.
inline constexpr std::size_t kComponentInstanceBudget = 10000;

// The work left for one outline; `exhausted` tells the caller to show that the
// outline was cut short.
struct ComponentBudget {
  std::size_t instances_left = kComponentInstanceBudget;
  bool exhausted = false;
};

// How far inked strokes reach beyond their skeleton: half the widest maximum
// among the layer's brush and its contours' own brushes; 0 without a brush.
double ink_reach(const Layer& layer);
// The box grown on every side by ink_reach.
Rect grown_by_ink(const Layer& layer, const Rect& box);

// Calls `visit` with each component of the layer whose base glyph has a layer
// under the key, with that layer, while depth is below max_depth and the
// budget lasts (an exhausted budget is marked and ends the walk).
void for_each_component_layer(const Font& font, const Layer& layer, std::string_view layer_key, int depth,
                              int max_depth, ComponentBudget& budget,
                              const std::function<void(const Component&, const Layer&)>& visit);

// Appends the layer's outline mapped through t, then (unless depth is past the
// limit) its components' glyph layers under the same key, recursively.
void append_decomposed_outline(const Font& font, const Layer& layer, std::string_view layer_key,
                               const Affine& t, int depth, Path& path,
                               ComponentBudget& budget);
Path decomposed_outline(const Font& font, const Layer& layer, std::string_view layer_key,
                        ComponentBudget* budget = nullptr);
std::optional<Rect> decomposed_bounds(const Font& font, const Layer& layer,
                                      std::string_view layer_key,
                                      ComponentBudget* budget = nullptr);
// The decomposed outline of the glyph's layer under the key; empty when either
// is missing.
Path glyph_outline(const Font& font, std::string_view glyph_name, std::string_view layer_key,
                   ComponentBudget* budget = nullptr);

// Components resolve at most this many levels below the layer measured by
// layer_bounds.
inline constexpr int kMaxLayerBoundsDepth = 8;

// A quick box of the layer: its contour points (handles included), grown on
// every side by half the widest brush when the layer is inked, joined with
// the boxes of its components' layers under the same key mapped through their
// transforms. None when nothing gives a box.
std::optional<Rect> layer_bounds(const Font& font, const Layer& layer, std::string_view layer_key,
                                 int depth = 0, ComponentBudget* budget = nullptr);

// One drawn colour layer: its outline and colour (none: the text colour).
struct ColorLayerPath {
  Path path;
  std::optional<Rgba> color;
};
// None when the glyph is missing or has no colour layer.
std::optional<std::vector<ColorLayerPath>> color_layer_paths(const Font& font,
                                                              std::string_view glyph_name,
                                                              std::string_view layer_key);

// Rounds every node coordinate, every anchor coordinate and the advance width
// to whole units, halves away from zero.
void round_layer_coordinates(Layer& layer);
// The same, but the quadratic curves the layer holds raised to cubics stay
// quadratic: a segment whose handles are the degree elevation of a quadratic
// has that quadratic's control point rounded and its handles put back two
// thirds of the way to it, and an on-curve node midway between two such
// control points (implied in a TrueType outline) stays midway. Only contours
// whose every curve is such an elevation are taken as quadratic.
void round_layer_keeping_quadratics(Layer& layer);

// The control point of the quadratic whose degree elevation is the cubic from
// `a` through handles `h1`, `h2` to `b`, when it is one: each handle two thirds
// of the way from its end to a common point, within a thousandth of a unit
// (room for numbers written out and read back, far below anything drawn).
std::optional<Point> elevated_quadratic_control(const Node& a, const Node& h1, const Node& h2, const Node& b);
inline constexpr double kQuadraticExactness = 1e-3;

// Maps the nodes, the component transforms and the anchors through t.
void transform_layer_outline(Layer& layer, const Affine& t);
// transform_layer_outline, then the backdrop too while the backdrop-follows
// switch is on.
void transform_layer(Layer& layer, const Affine& t);
// Moves only the image and `scan_xform`, whatever the switch.
void transform_layer_backdrop(Layer& layer, const Affine& t);

// The process-wide backdrop-follows switch, on at start; the interface copies
// the user setting into it every frame.
void set_backdrop_follows(bool on);
bool backdrop_follows_enabled();

// How a layer with a brush is inked before it is outlined: the stroke tools
// install their inking here at start-up. Without one, the strokes are drawn
// as their skeleton contours. The result must carry no brush. Returns the
// inker installed before, so a caller can put it back.
using LayerInker = Layer (*)(const Layer& layer);
LayerInker set_layer_inker(LayerInker inker);

// The layer drawn by its brush as filled outlines through the installed
// inker, as the display and the measurements draw it, without the brush; the
// layer unchanged when it has none. Exports ink through the stroke tools'
// export_inked_layer instead, which falls back and records failures.
Layer inked_layer_as_drawn(const Layer& layer);
// The layer's decomposed outline as it is drawn: inked first when it carries a
// brush (a plain layer is not copied).
Path inked_decomposed_outline(const Font& font, const Layer& layer, std::string_view layer_key);

}  // namespace quillora
