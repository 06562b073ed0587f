#include "core/outline/kernels.h"
#include "core/outline/point_ops.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/model/outline.h"
#include "core/outline/bezier_boolean.h"
#include "core/outline/combine.h"

namespace quillora {

namespace {

using namespace point_ops;

// The point one third of the way from a to b.
Point third_towards(Point a, Point b) { return {a.x + (b.x - a.x) / 3, a.y + (b.y - a.y) / 3}; }

// The first of the vectors longer than 1e-6, or zero.
Point first_long(std::initializer_list<Point> vectors) {
  for (Point v : vectors)
    if (length(v) > 1e-6) return v;
  return {0, 0};
}

Point unit_scaled(Point v, double sx, double sy) {
  const Point s{v.x / sx, v.y / sy};
  const double l = length(s);
  return l > 1e-9 ? Point{s.x / l, s.y / l} : Point{0, 0};
}

std::size_t scalar_count(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace

std::vector<double> inflate_room(const std::vector<IndexCell>& cells, std::uint32_t radius,
                                 std::uint32_t width, std::uint32_t height,
                                 const std::vector<std::uint32_t>& grid,
                                 const std::vector<double>& values, double level, double step) {
  const double margin = std::max(1.5 * step, 1.0);
  std::vector<double> out;
  out.reserve(cells.size());
  for (const IndexCell& cell : cells) {
    double largest = 0;
    if (width > 0 && height > 0) {
      const std::uint64_t c0 = cell.col > radius ? cell.col - radius : 0;
      const std::uint64_t r0 = cell.row > radius ? cell.row - radius : 0;
      const std::uint64_t c1 = std::min<std::uint64_t>(std::uint64_t(cell.col) + radius, width - 1);
      const std::uint64_t r1 = std::min<std::uint64_t>(std::uint64_t(cell.row) + radius, height - 1);
      for (std::uint64_t r = r0; r <= r1; ++r)
        for (std::uint64_t c = c0; c <= c1; ++c) {
          const std::uint64_t at = c + std::uint64_t(width) * r;
          if (at >= grid.size()) continue;
          const std::uint32_t index = grid[at];
          if (index != kEmptyGridCell && index < values.size()) largest = std::max(largest, values[index]);
        }
    }
    out.push_back(std::max(0.0, level - largest - margin));
  }
  return out;
}

std::vector<Point> polygon_normals(const std::vector<Point>& polygon, std::size_t first, std::size_t last) {
  std::vector<Point> out;
  const std::size_t n = polygon.size();
  if (n == 0) return out;
  for (std::size_t j = first; j < last; ++j) {
    const Point d = (polygon[(j + 1) % n] - polygon[(j + n - 1) % n]);
    const double l = std::max(length(d), 1e-9);
    out.push_back({-d.y / l, d.x / l});
  }
  return out;
}

std::vector<JsonValue> untranscribed_line_entry(const std::vector<std::pair<std::size_t, std::string>>& lines) {
  std::vector<JsonValue> out;
  for (const auto& [index, text] : lines)
    out.push_back(JsonValue::Object{{"ligne", JsonValue(std::uint64_t(index) + 1)}, {"texte", JsonValue(text)}});
  return out;
}

std::vector<NodeSignature> node_signature(const std::vector<EditPoint>& points, const Rect& box,
                                          double scale_x, double scale_y) {
  std::vector<NodeSignature> out;
  const std::size_t d = points.size();
  const double w = std::max(box.x_max - box.x_min, 1.0), h = std::max(box.y_max - box.y_min, 1.0);
  for (std::size_t i = 0; i < d; ++i) {
    const EditPoint& node = points[i];
    const EditPoint& prev = points[(i + d - 1) % d];
    const EditPoint& next = points[(i + 1) % d];
    const Point p{node.node.x, node.node.y};
    const Point pp{prev.node.x, prev.node.y};
    const Point pn{next.node.x, next.node.y};
    const Point in_near = node.in_handle ? *node.in_handle : prev.out_handle ? p : third_towards(p, pp);
    const Point in_far = prev.out_handle ? *prev.out_handle : node.in_handle ? pp : third_towards(pp, p);
    const Point out_near = node.out_handle ? *node.out_handle : next.in_handle ? p : third_towards(p, pn);
    const Point out_far = next.in_handle ? *next.in_handle : node.out_handle ? pn : third_towards(pn, p);
    NodeSignature s;
    s.position = {(p.x - box.x_min) / w, (p.y - box.y_min) / h};
    s.incoming = unit_scaled(first_long({(p - in_near), (p - in_far), (p - pp)}), scale_x, scale_y);
    s.outgoing = unit_scaled(first_long({(out_near - p), (out_far - p), (pn - p)}), scale_x, scale_y);
    s.corner = s.incoming.x * s.outgoing.x + s.incoming.y * s.outgoing.y < 0.94;
    out.push_back(s);
  }
  return out;
}

std::vector<double> sliding_median(const std::vector<double>& values, std::size_t half, bool closed,
                                   std::size_t first, std::size_t last) {
  std::vector<double> out;
  const std::int64_t n = std::int64_t(values.size());
  if (n == 0) return out;
  std::vector<double> window;
  for (std::size_t i = first; i < last; ++i) {
    window.clear();
    for (std::int64_t j = std::int64_t(i) - std::int64_t(half); j <= std::int64_t(i + half); ++j) {
      const std::int64_t k = closed ? ((j % n) + n) % n : std::clamp<std::int64_t>(j, 0, n - 1);
      window.push_back(values[std::size_t(k)]);
    }
    std::sort(window.begin(), window.end());
    out.push_back(window[window.size() / 2]);
  }
  return out;
}

std::vector<AxisSupport> axis_support_triple(const OrderedMap<double>& location, const OrderedMap<double>& upper,
                                             const OrderedMap<double>& lower) {
  auto value_in = [](const OrderedMap<double>& table, const std::string& name) {
    const auto it = table.find(name);
    return it == table.end() ? 0.0 : it->second;
  };
  std::vector<AxisSupport> out;
  for (const auto& [name, v] : location) {
    if (v > 0)
      out.push_back({name, 0, v, value_in(upper, name)});
    else
      out.push_back({name, value_in(lower, name), v, 0});
  }
  return out;
}

bool collision_rule_order(const std::pair<std::string, std::string>& a, const std::pair<std::string, std::string>& b) {
  const std::size_t la = scalar_count(a.first) + scalar_count(a.second);
  const std::size_t lb = scalar_count(b.first) + scalar_count(b.second);
  if (la != lb) return la > lb;
  if (a.first != b.first) return a.first < b.first;
  return a.second < b.second;
}

bool contour_touches_ink(const Contour& contour, const std::vector<Contour>& silhouette) {
  const auto common = boolean_contours({contour}, silhouette, geom::kBooleanIntersection);
  return common && !common->empty();
}

std::optional<std::size_t> first_touched_contour(const std::vector<Contour>& contours,
                                                 const std::vector<Contour>& silhouette,
                                                 const Rect& silhouette_box) {
  for (std::size_t i = 0; i < contours.size(); ++i) {
    if (!contours[i].closed) continue;
    const auto box = path_bounds(contour_path(contours[i]));
    if (!box || box->x_max < silhouette_box.x_min || box->x_min > silhouette_box.x_max ||
        box->y_max < silhouette_box.y_min || box->y_min > silhouette_box.y_max)
      continue;
    if (contour_touches_ink(contours[i], silhouette)) return i;
  }
  return std::nullopt;
}

}  // namespace quillora
