#include "scan/vectorise.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/outline.h"
#include "outline/pencil.h"
#include "outline/point_ops.h"
#include "outline/precise_fit.h"
#include "scan/ink_segment.h"
#include "scan/scan_image.h"

namespace quillora {

using namespace point_ops;

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

void append_closed(const Path& path, std::vector<Contour>& out) {
  for (Contour& c : contours_from_path(path)) {
    c.closed = true;
    out.push_back(std::move(c));
  }
}

void classic_engine(const std::vector<TracedPolygon>& traced, const VecParams& params, const MarkPlacement& place,
                    std::uint32_t pad, double upp, std::vector<Contour>& out) {
  const double accuracy = std::max(1.4 * upp * params.smooth, 2.0);
  const double angle = std::min(std::max(params.corner, 5.0), 170.0) * kRadiansPerDegree;
  for (const std::vector<Point>& poly : simplify_and_place_polygons(traced, params, place, pad)) {
    Path path;
    path.move_to(poly.front());
    for (std::size_t i = 1; i < poly.size(); ++i) path.line_to(poly[i]);
    path.close();
    std::optional<Path> fitted = simplify_path_caught(path, accuracy, angle);
    if (!fitted) std::fputs("vectorisation : ajustement impossible sur une silhouette, gardée sans lissage\n", stderr);
    append_closed(fitted ? *fitted : path, out);
  }
}

void precise_engine(const std::vector<TracedPolygon>& traced, const VecParams& params, const MarkPlacement& place,
                    std::uint32_t pad, double upp, std::vector<Contour>& out) {
  const double alpha = std::min(std::max(params.corner / 33, 0.0), 4.0 / 3.0);
  const double accuracy = std::max((0.2 * params.smooth + 0.15) * upp, 0.5);
  const double straight = std::max(0.35 * upp, 0.5);
  const double angle = 8 * kRadiansPerDegree;
  // An outline too thin for the smooth fit but long (a dash one or two
  // pixels thick has no polygon of three vertices) is traced by the classic
  // engine rather than lost; a speck that small is dropped, as before.
  std::vector<TracedPolygon> unfitted;
  for (const TracedPolygon& poly : traced) {
    std::optional<Path> fit = precise_fit_driver(poly, alpha);
    if (!fit) {
      if (!poly.empty()) {
        double x0 = poly[0].x, x1 = x0, y0 = poly[0].y, y1 = y0;
        for (const Point& p : poly) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        if (std::max(x1 - x0, y1 - y0) >= 6) unfitted.push_back(poly);
      }
      continue;
    }
    for (PathElement& e : fit->elements)
      for (int i = 0; i < verb_point_count(e.verb); ++i) e.pt(i) = place({e.pt(i).x - pad, e.pt(i).y - pad});
    std::optional<Path> merged = simplify_path_caught(*fit, accuracy, angle);
    if (!merged) std::fputs("vectorisation : ajustement impossible sur une silhouette, gardée sans fusion\n", stderr);
    Path path = merged ? std::move(*merged) : std::move(*fit);
    flat_cubics_to_lines(path, straight);
    append_closed(path, out);
  }
  if (!unfitted.empty()) classic_engine(unfitted, params, place, pad, upp, out);
}

}  // namespace

void flat_cubics_to_lines(Path& path, double limit) {
  Point current, start;
  for (PathElement& e : path.elements) {
    switch (e.verb) {
      case PathVerb::Move:
        current = start = e.p1;
        break;
      case PathVerb::Close:
        current = start;
        break;
      case PathVerb::Cubic: {
        const Point v = e.p3 - current;
        const double n = length(v);
        auto near_chord = [&](Point c) {
          const double t = dot(c - current, v) / (n * n);
          return t >= -0.02 && t <= 1.02 && std::abs(cross(c - current, v)) / n <= limit;
        };
        if (n >= 1e-9 && near_chord(e.p1) && near_chord(e.p2)) e = {PathVerb::Line, e.p3, {}, {}};
        current = e.end();
        break;
      }
      default:
        current = e.end();
        break;
    }
  }
}

std::vector<Contour> vectorise_marks(const InkMark& mark, const VecParams& params, const MarkPlacement& place,
                                     double upp) {
  const PreparedMark prepared = prepare_mark_bitmap(mark, params);
  const std::vector<TracedPolygon> traced = trace_outlines(prepared);
  std::vector<Contour> out;
  if (params.engine != VectorizeEngine::Precise)
    classic_engine(traced, params, place, prepared.pad, upp, out);
  else
    precise_engine(traced, params, place, prepared.pad, upp, out);
  drop_degenerate_scan_contours(out);
  straighten_lines(out, params.straighten);
  return out;
}

std::vector<Contour> background_vectorise(const ScanImage& image, bool manual_threshold, std::uint8_t threshold,
                                          bool light_ink, const VecParams& params) {
  std::optional<GreyImage> grey = decode_scan_image(image);
  if (!grey) return {};
  GreyScan scan{std::move(grey->pixels), grey->width, grey->height, light_ink};
  const std::uint8_t ink_threshold = manual_threshold ? threshold : otsu_threshold(scan);
  std::vector<Contour> out;
  for (const InkMark& mark : segment_marks(scan, ink_threshold)) {
    // Pixels relative to the mark's box, y down, to font units, y up.
    const double left = mark.x0, top = mark.y0;
    auto place = [&image, left, top](Point p) {
      return Point{image.x + (left + p.x) * image.scale, image.y - (top + p.y) * image.scale};
    };
    for (Contour& c : vectorise_marks(mark, params, place, image.scale)) out.push_back(std::move(c));
  }
  return out;
}

void drop_degenerate_scan_contours(std::vector<Contour>& contours) {
  std::erase_if(contours, [](const Contour& c) {
    const auto on_curve = std::count_if(c.nodes.begin(), c.nodes.end(),
                                        [](const Node& n) { return is_on_curve(n.kind); });
    return on_curve < 2 || !(std::abs(contour_area(c)) > 1);
  });
}

void straighten_lines(std::vector<Contour>& contours, double degrees) {
  if (!(degrees > 0)) return;
  const double h = degrees * kRadiansPerDegree;
  const double pi = std::acos(-1.0);
  for (Contour& c : contours) {
    for (const Segment& s : contour_segments(c)) {
      if (s.kind != SegmentKind::Line) continue;
      const double dx = s.p1.x - s.start.x, dy = s.p1.y - s.start.y;
      if (std::hypot(dx, dy) < 1e-6) continue;
      const double theta = std::abs(std::atan2(dy, dx));
      Node& a = c.nodes[s.start_index];
      Node& b = c.nodes[s.end_index];
      if (theta < h || pi - theta < h) {
        a.y = b.y = std::round((s.start.y + s.p1.y) / 2);
      } else if (std::abs(theta - pi / 2) < h) {
        a.x = b.x = std::round((s.start.x + s.p1.x) / 2);
      }
    }
  }
}

}  // namespace quillora
