#include "core/outline/overlap.h"

#include <algorithm>
#include <limits>
#include <cmath>

#include "core/model/outline.h"
#include "core/outline/boolean.h"
#include "core/outline/edit_point.h"
#include "core/outline/path.h"
#include "core/outline/tidy.h"

namespace quillora {

namespace {

double overlap_distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }
Point overlap_pos(const Node& n) { return {n.x, n.y}; }

bool within_half(const std::optional<Point>& handle, Point node) {
  return !handle || overlap_distance(*handle, node) < 0.5;
}

// Points closer than half a unit to the one before them, with no real handle
// between the two, are folded into it; so is a last point that returns onto
// the first.
std::vector<EditPoint> merge_close_points(const std::vector<EditPoint>& pts) {
  std::vector<EditPoint> out;
  out.reserve(pts.size());
  for (const EditPoint& p : pts) {
    if (!out.empty()) {
      EditPoint& q = out.back();
      if (overlap_distance(overlap_pos(p.node), overlap_pos(q.node)) < 0.5 && within_half(q.out_handle, overlap_pos(q.node)) &&
          within_half(p.in_handle, overlap_pos(p.node))) {
        q.out_handle = p.out_handle;
        continue;
      }
    }
    out.push_back(p);
  }
  if (out.size() > 2 && overlap_distance(overlap_pos(out.front().node), overlap_pos(out.back().node)) < 0.5 &&
      !out.back().out_handle && !out.front().in_handle) {
    out.front().in_handle = out.back().in_handle;
    out.pop_back();
  }
  return out;
}

}  // namespace

std::vector<Contour> clean_boolean_result(const std::vector<Path>& result) {
  std::vector<Contour> cleaned;
  for (const Path& subpath : result) {
    for (Contour& c : contours_from_path(subpath)) {
      for (Node& n : c.nodes) {
        n.x = std::round(n.x);
        n.y = std::round(n.y);
      }
      Contour rebuilt = contour_from_points(merge_close_points(contour_points(c)), true);
      tidy_contours(rebuilt, true);
      cleaned.push_back(std::move(rebuilt));
    }
  }
  drop_tiny_contours(cleaned);
  return cleaned;
}

bool remove_overlap(Layer& layer) {
  Path closed;
  std::vector<Contour> open;
  bool any_closed = false;
  for (const Contour& c : layer.contours) {
    if (c.closed) {
      append_contour_path(c, closed);
      any_closed = true;
    } else {
      open.push_back(c);
    }
  }
  if (!any_closed) return true;
  const geom::BooleanResult result =
      geom::boolean_with_retry(closed, Path{}, geom::kFillNonZero, geom::kBooleanUnion);
  if (!result) return false;
  replace_with_boolean_result(layer, *result, std::move(open));
  return true;
}

void replace_with_boolean_result(Layer& layer, const std::vector<Path>& result,
                                 std::vector<Contour> open) {
  std::vector<Contour> contours = clean_boolean_result(result);
  for (Contour& c : open) contours.push_back(std::move(c));
  layer.contours = std::move(contours);
  correct_contour_direction(layer);
}

namespace {

// Points of a contour to test its nesting with: its on-curve nodes, then the
// middles of its segments, each group in the order of their coordinates
// (leftmost first, then lowest). Not the contour's own order: reversing a
// contour makes another node its first, and where a contour overlaps another
// (a bar across a stem) that node may lie on the other side of it, so every
// run would reverse the contour once more. In coordinate order a second run
// tests the points the first did and changes nothing.
std::vector<Point> nesting_probes(const Contour& c) {
  std::vector<Point> probes;
  for (const Node& n : c.nodes)
    if (is_on_curve(n.kind)) probes.push_back(overlap_pos(n));
  const std::size_t on_curve = probes.size();
  for (const Segment& s : contour_segments(c)) {
    geom::PathSegment seg;
    seg.p[0] = s.start;
    if (s.kind == SegmentKind::Line) {
      seg.p[1] = s.p1;
    } else if (s.kind == SegmentKind::Quad) {
      seg.verb = PathVerb::Quad;
      seg.p[1] = s.p1;
      seg.p[2] = s.p2;
    } else {
      seg.verb = PathVerb::Cubic;
      seg.p[1] = s.p1;
      seg.p[2] = s.p2;
      seg.p[3] = s.p3;
    }
    probes.push_back(geom::segment_point(seg, 0.5));
  }
  // A NaN sorts last, so the order stays a strict one.
  const auto key = [](double v) { return std::isnan(v) ? std::numeric_limits<double>::infinity() : v; };
  const auto before = [&key](Point a, Point b) {
    return key(a.x) != key(b.x) ? key(a.x) < key(b.x) : key(a.y) < key(b.y);
  };
  std::sort(probes.begin(), probes.begin() + static_cast<std::ptrdiff_t>(on_curve), before);
  std::sort(probes.begin() + static_cast<std::ptrdiff_t>(on_curve), probes.end(), before);
  return probes;
}

// Closer than this to another contour, a point cannot tell inside from outside.
constexpr double kOnBoundary = 0.01;

bool in_box(const std::optional<Rect>& box, Point p, double margin) {
  return box && p.x >= box->x_min - margin && p.x <= box->x_max + margin &&
         p.y >= box->y_min - margin && p.y <= box->y_max + margin;
}

// A contour's segments (closing ones included) with the boxes of their
// control points, which hold the curves: a point farther than the boundary
// allowance from a box cannot be that close to its segment.
struct SegmentsWithBoxes {
  std::vector<geom::PathSegment> segments;
  std::vector<Rect> boxes;
};

SegmentsWithBoxes segments_with_boxes(const Path& path) {
  SegmentsWithBoxes out;
  out.segments = geom::path_segments(path, true);
  for (const geom::PathSegment& s : out.segments) {
    out.boxes.push_back(geom::segment_control_box(s));
  }
  return out;
}

// Whether a curve could pass within the boundary allowance of p. Each half
// of a curve lies within the box of its own control points, so halving until
// every piece's box lies clear of p proves it cannot; a piece still close
// after a few halvings leaves the answer to the nearest point. The allowance
// is widened by far more than the rounding of the halvings, so a curve this
// rules out is one whose nearest point would be too far anyway: the answer
// stays the nearest point's, found without measuring most curves.
bool curve_may_pass_near(const geom::PathSegment& s, const Rect& box, Point p, int halvings) {
  const double scale = std::max({std::abs(box.x_min), std::abs(box.x_max), std::abs(box.y_min), std::abs(box.y_max)});
  if (!in_box(box, p, kOnBoundary + 1e-9 * (1 + scale))) return false;
  if (halvings == 0) return true;
  for (const geom::PathSegment& half : {geom::segment_portion(s, 0, 0.5), geom::segment_portion(s, 0.5, 1)})
    if (curve_may_pass_near(half, geom::segment_control_box(half), p, halvings - 1)) return true;
  return false;
}

bool near_boundary(const SegmentsWithBoxes& other, Point p) {
  for (std::size_t k = 0; k < other.segments.size(); ++k) {
    if (!in_box(other.boxes[k], p, kOnBoundary)) continue;
    const geom::PathSegment& s = other.segments[k];
    if (s.verb != PathVerb::Line && !curve_may_pass_near(s, other.boxes[k], p, 6)) continue;
    const auto near = geom::nearest_point_on_segment(s, p);
    if (near && near->distance < kOnBoundary) return true;
  }
  return false;
}

// Whether the contour with these probes lies inside `other`: tested at its
// first on-curve node, or, where that node lies on the other contour (two
// pieces of a boolean result touching at a corner), at the first probe clear
// of it. A contour lying wholly on the other one is not inside it.
bool nested_in(const std::vector<Point>& probes, const Path& other, const std::optional<Rect>& other_box,
               const SegmentsWithBoxes& other_segments) {
  for (const Point& p : probes) {
    if (!in_box(other_box, p, kOnBoundary)) return false;
    if (near_boundary(other_segments, p)) continue;
    return geom::path_winding(other, p) != 0;
  }
  return false;
}

// Which contours' boxes, widened by the boundary allowance, may hold a point:
// a grid of about one cell per contour over the boxes' union, each box listed
// in the cells it covers. A probe then meets the contours around it, not every
// contour of the layer, and a drawing of thousands of contours costs about
// as many tests.
class BoxGrid {
 public:
  explicit BoxGrid(const std::vector<std::optional<Rect>>& boxes) {
    for (const auto& b : boxes)
      if (finite_box(b)) {
        x0_ = std::min(x0_, b->x_min - kOnBoundary), x1_ = std::max(x1_, b->x_max + kOnBoundary);
        y0_ = std::min(y0_, b->y_min - kOnBoundary), y1_ = std::max(y1_, b->y_max + kOnBoundary);
      }
    side_ = std::clamp<std::size_t>(std::size_t(std::ceil(std::sqrt(double(boxes.size())))), 1, 1024);
    cells_.resize(side_ * side_);
    for (std::size_t j = 0; j < boxes.size(); ++j) {
      const auto& b = boxes[j];
      if (!b) continue;  // holds no point
      if (!finite_box(b)) {
        everywhere_.push_back(uint32_t(j));
        continue;
      }
      const std::size_t cx0 = column(b->x_min - kOnBoundary), cx1 = column(b->x_max + kOnBoundary);
      const std::size_t cy0 = row(b->y_min - kOnBoundary), cy1 = row(b->y_max + kOnBoundary);
      for (std::size_t y = cy0; y <= cy1; ++y)
        for (std::size_t x = cx0; x <= cx1; ++x) cells_[y * side_ + x].push_back(uint32_t(j));
    }
  }
  // Every contour whose widened box may hold p (and some whose box does not).
  template <class Visit>
  void around(Point p, const Visit& visit) const {
    for (uint32_t j : everywhere_) visit(j);
    if (!(p.x >= x0_ && p.x <= x1_ && p.y >= y0_ && p.y <= y1_)) return;
    for (uint32_t j : cells_[row(p.y) * side_ + column(p.x)]) visit(j);
  }

 private:
  static bool finite_box(const std::optional<Rect>& b) {
    return b && std::isfinite(b->x_min) && std::isfinite(b->x_max) && std::isfinite(b->y_min) &&
           std::isfinite(b->y_max);
  }
  std::size_t cell(double v, double lo, double hi) const {
    if (!(hi > lo)) return 0;
    const double at = (v - lo) / (hi - lo) * double(side_);
    return at <= 0 ? 0 : std::min(side_ - 1, std::size_t(at));
  }
  std::size_t column(double x) const { return cell(x, x0_, x1_); }
  std::size_t row(double y) const { return cell(y, y0_, y1_); }

  double x0_ = HUGE_VAL, x1_ = -HUGE_VAL, y0_ = HUGE_VAL, y1_ = -HUGE_VAL;
  std::size_t side_ = 1;
  std::vector<std::vector<uint32_t>> cells_;
  std::vector<uint32_t> everywhere_;  // boxes with a non-finite side
};

}  // namespace

void correct_contour_direction(Layer& layer) {
  std::vector<Contour>& contours = layer.contours;
  std::vector<Path> paths;
  std::vector<std::optional<Rect>> boxes;
  std::vector<SegmentsWithBoxes> segments;
  paths.reserve(contours.size());
  boxes.reserve(contours.size());
  segments.reserve(contours.size());
  for (const Contour& c : contours) {
    paths.push_back(contour_path(c));
    boxes.push_back(path_bounds(paths.back()));
    segments.push_back(segments_with_boxes(paths.back()));
  }

  const BoxGrid grid(boxes);
  std::vector<bool> reverse(contours.size(), false);
  for (std::size_t i = 0; i < contours.size(); ++i) {
    const Contour& c = contours[i];
    if (!c.closed || c.nodes.empty()) continue;
    if (std::none_of(c.nodes.begin(), c.nodes.end(),
                     [](const Node& n) { return is_on_curve(n.kind); }))
      continue;
    const std::vector<Point> probes = nesting_probes(c);
    int depth = 0;
    // A contour can hold this one only where its box holds the first probe.
    if (!probes.empty())
      grid.around(probes.front(), [&](uint32_t j) {
        if (j != i && contours[j].closed && nested_in(probes, paths[j], boxes[j], segments[j])) ++depth;
      });
    const double area = contour_area(c);
    reverse[i] = depth % 2 == 1 ? area > 0 : !(area > 0);
  }
  for (std::size_t i = 0; i < contours.size(); ++i)
    if (reverse[i]) reverse_contour(contours[i]);

  if (contours.size() < 2) return;
  std::vector<std::pair<double, std::size_t>> order;
  order.reserve(contours.size());
  for (std::size_t i = 0; i < contours.size(); ++i) {
    // A contour with a non-finite coordinate sorts as if it had no area.
    const double area = std::abs(contour_area(contours[i]));
    order.push_back({std::isnan(area) ? 0.0 : area, i});
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<Contour> sorted;
  sorted.reserve(contours.size());
  for (const auto& [area, i] : order) sorted.push_back(std::move(contours[i]));
  contours = std::move(sorted);
}

}  // namespace quillora
