/*
 * Turns effect parameters into lengths and supplies the contour operations that the effect kinds
 * are built from. effect_frame runs first and fixes the box, pitch and widths, which the kinds
 * then read without changing them. The offset and boolean helpers convert contour lists to the
 * form the outline library takes and back, and report failure as an empty list or no value instead
 * of throwing an error of their own.
 */
#include "core/effects/effect_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/effects/effect_params.h"
#include "core/model/outline.h"
#include "core/outline/boolean.h"
#include "core/outline/combine.h"
#include "core/outline/path.h"

namespace quillora {

EffectFrame effect_frame(std::vector<Contour> outline, Path path, const EffectParams& params) {
  EffectFrame f;
  // A path without bounds gives a box of zeros, so centre, size and diagonal are 0 too.
  const Rect box = path_bounds(path).value_or(Rect{});
  f.outline = std::move(outline);
  f.path = std::move(path);
  f.x0 = box.x_min;
  f.y0 = box.y_min;
  f.x1 = box.x_max;
  f.y1 = box.y_max;
  f.centre = {(f.x0 + f.x1) / 2, (f.y0 + f.y1) / 2};
  f.w = f.x1 - f.x0;
  f.h = f.y1 - f.y0;
  f.diagonal = std::hypot(f.w, f.h);
  f.pitch = std::max(params.p1, 2.0);
  f.half_pitch = 0.5 * f.pitch;
  // Two floors serve two needs: width0 can be 0, which face_and reads as no rim, while width1
  // keeps rings at least 1 unit thick.
  f.width0 = std::max(params.p2, 0.0);
  f.width1 = std::max(params.p2, 1.0);
  f.half_width = std::max(0.5 * f.width0, 0.5);
  return f;
}

Contour polygon_contour(const std::vector<Point>& points) {
  Contour c;
  c.closed = true;
  c.nodes.reserve(points.size());
  for (Point p : points) c.nodes.push_back({p.x, p.y, NodeKind::Line});
  return c;
}

std::vector<Contour> offset_contours(const std::vector<Contour>& contours, double distance,
                                     OffsetMode mode) {
  if (contours.empty()) return {};
  Layer layer;
  layer.contours = contours;
  if (!offset_layer(layer, {}, distance, distance, mode, true)) return {};
  // The area is signed by direction, hence abs. A 2 by 2 square has area 4 and goes. The negated
  // test also drops an area that is not a number.
  std::erase_if(layer.contours, [](const Contour& c) { return !(std::abs(contour_area(c)) > 4); });
  return std::move(layer.contours);
}

std::optional<std::vector<Contour>> try_effect_boolean(const std::vector<Contour>& a,
                                                       const std::vector<Contour>& b, std::uint8_t operation) {
  const geom::BooleanResult r =
      geom::boolean_with_retry(contour_list_path(a), contour_list_path(b), geom::kFillNonZero, operation);
  // No value means the operation failed; an empty list means it succeeded with nothing left.
  // face_and relies on the difference.
  if (!r) return std::nullopt;
  std::vector<Contour> out;
  for (const Path& path : *r)
    for (Contour& c : contours_from_path(path))
      if (c.closed) out.push_back(std::move(c));
  return out;
}

std::vector<Contour> effect_boolean(const std::vector<Contour>& a, const std::vector<Contour>& b,
                                    std::uint8_t operation) {
  // Here a failure and an empty result look the same to the caller.
  return try_effect_boolean(a, b, operation).value_or(std::vector<Contour>{});
}

std::vector<Contour> bar_family(Point centre, double pitch, double half_length, double thickness,
                                double angle) {
  // A half length of 100 and a pitch of 44 give n = ceil(2.27) = 3, so 7 bars from -132 to 132
  // about the centre. The count grows as the pitch shrinks, so the pitch must stay well above
  // zero.
  const std::int64_t n = saturating_i64(std::ceil(half_length / pitch));
  const double rad = angle * std::numbers::pi / 180;
  const double cs = std::cos(rad), sn = std::sin(rad);
  auto turn = [&](double x, double y) {
    const double dx = x - centre.x, dy = y - centre.y;
    return Point{centre.x + cs * dx - sn * dy, centre.y + sn * dx + cs * dy};
  };
  std::vector<Contour> bars;
  if (n < 0) return bars;
  for (std::int64_t k = -n; k <= n; ++k) {
    const double yk = centre.y + double(k) * pitch;
    const double xa = centre.x - half_length, xb = centre.x + half_length;
    const double ya = yk - thickness / 2, yb = yk + thickness / 2;
    // Every bar lists its corners in the same rotational order, so overlapping bars add up under
    // the non-zero rule and do not cancel.
    bars.push_back(polygon_contour({turn(xa, ya), turn(xb, ya), turn(xb, yb), turn(xa, yb)}));
  }
  return bars;
}

bool inside_outline(const Path& path, Point p) { return geom::path_winding(path, p) != 0; }

void translate_contour(Contour& contour, Point v) {
  for (Node& n : contour.nodes) {
    n.x += v.x;
    n.y += v.y;
  }
}

std::vector<Contour> translated_contours(const std::vector<Contour>& contours, Point v) {
  std::vector<Contour> out = contours;
  for (Contour& c : out) translate_contour(c, v);
  return out;
}

int rounded_count(double v, int lo, int hi) {
  // This must come before the cast, as clamp lets not-a-number through and converting it to int is
  // undefined. Clamping as a double likewise keeps huge values out of the cast.
  if (std::isnan(v)) return lo;
  return int(std::clamp(std::round(v), double(lo), double(hi)));
}

}  // namespace quillora
