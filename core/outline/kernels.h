#pragma once
// Small per-element computations that the loops of other subsystems run: the
// room left around a cell of the inflating effect, polygon normals, report
// entries of untranscribed lines, node signatures for morphing, sliding
// medians, axis support triples and the order of collision rules.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json/value.h"
#include "core/model/font.h"
#include "core/outline/edit_point.h"

namespace quillora {

// A cell of an index grid (column, row), and the mark of an empty grid cell.
struct IndexCell {
  std::uint32_t col = 0;
  std::uint32_t row = 0;
};
inline constexpr std::uint32_t kEmptyGridCell = std::numeric_limits<std::uint32_t>::max();

// For each cell: max(0, level − M − max(1.5·step, 1)), M the largest value
// (at least 0) among the occupied grid cells within `radius` columns and rows.
// The grid is width × height, row by row; each occupied cell holds an index
// into `values`.
std::vector<double> inflate_room(const std::vector<IndexCell>& cells, std::uint32_t radius,
                                 std::uint32_t width, std::uint32_t height,
                                 const std::vector<std::uint32_t>& grid,
                                 const std::vector<double>& values, double level, double step);

// The left unit normal at each index in [first, last) of a closed polygon,
// from the chord between its two neighbours (zero when they coincide).
std::vector<Point> polygon_normals(const std::vector<Point>& polygon, std::size_t first,
                                   std::size_t last);

// {"ligne": index + 1, "texte": text} for each (line index, text).
std::vector<JsonValue> untranscribed_line_entry(
    const std::vector<std::pair<std::size_t, std::string>>& lines);

// What morphing compares of a node: its position within the contour's box
// (0 … 1), the unit directions in and out (scaled per axis first) and whether
// they turn by more than a slight bend.
struct NodeSignature {
  Point position;
  Point incoming;
  Point outgoing;
  bool corner = false;
  bool operator==(const NodeSignature&) const = default;
};

// One signature per point of a closed contour's working form.
std::vector<NodeSignature> node_signature(const std::vector<EditPoint>& points, const Rect& box,
                                          double scale_x, double scale_y);

// The median of values[i − half … i + half] for each i in [first, last); the
// window wraps around when `closed`, and repeats the end values otherwise.
std::vector<double> sliding_median(const std::vector<double>& values, std::size_t half, bool closed,
                                   std::size_t first, std::size_t last);

// (axis name, lower, value, upper) for each axis of the location in key order:
// (0, v, upper[name]) for v > 0, else (lower[name], v, 0).
struct AxisSupport {
  std::string name;
  double lower = 0;
  double value = 0;
  double upper = 0;
  bool operator==(const AxisSupport&) const = default;
};
std::vector<AxisSupport> axis_support_triple(const OrderedMap<double>& location,
                                             const OrderedMap<double>& upper,
                                             const OrderedMap<double>& lower);

// Whether the rule (first, second) sorts before the other: longer names
// together (in Unicode scalar values) first, then by the bytes of the first
// names, then of the second names.
bool collision_rule_order(const std::pair<std::string, std::string>& a,
                          const std::pair<std::string, std::string>& b);

// Whether the contour meets the silhouette: their intersection under the
// guarded boolean has at least one contour (a failed boolean says no).
bool contour_touches_ink(const Contour& contour, const std::vector<Contour>& silhouette);

// The index of the first closed contour whose box overlaps the silhouette's
// box (touching counts) and which touches the silhouette; the box test spares
// the boolean for contours far from it.
std::optional<std::size_t> first_touched_contour(const std::vector<Contour>& contours,
                                                 const std::vector<Contour>& silhouette,
                                                 const Rect& silhouette_box);

}  // namespace quillora
