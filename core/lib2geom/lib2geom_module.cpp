// The module quillora_lib2geom.so: the lib2geom calls of the outline geometry
// behind a table of plain numbers (outline/lib2geom_calls.h).
#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <initializer_list>
#include <optional>

#include <2geom/bezier-curve.h>
#include <2geom/bezier.h>
#include <2geom/curve.h>
#include <2geom/elliptical-arc.h>
#include <2geom/path-sink.h>
#include <2geom/path.h>
#include <2geom/pathvector.h>
#include <2geom/sbasis-to-bezier.h>
#include <2geom/svg-path-parser.h>

#include "core/outline/lib2geom_calls.h"

namespace quillora::geom {
namespace {

// lib2geom may throw objects of its own that are not std::exception, so every
// call into it catches everything and turns it into a plain result.

Geom::Point lib2geom_point(const CurvePoints& c, int i) { return {c.xy[2 * i], c.xy[2 * i + 1]}; }

std::unique_ptr<Geom::Curve> lib2geom_curve(const CurvePoints& c) {
  switch (c.count) {
    case 3:
      return std::make_unique<Geom::QuadraticBezier>(lib2geom_point(c, 0), lib2geom_point(c, 1),
                                                     lib2geom_point(c, 2));
    case 4:
      return std::make_unique<Geom::CubicBezier>(lib2geom_point(c, 0), lib2geom_point(c, 1),
                                                 lib2geom_point(c, 2), lib2geom_point(c, 3));
    default:
      return std::make_unique<Geom::LineSegment>(lib2geom_point(c, 0), lib2geom_point(c, 1));
  }
}

// lib2geom keeps a table of binomial coefficients that grows on first use
// without a lock, so two threads that need a new row at once corrupt it.
// Filling it once when the module opens, far past the degrees outlines reach
// (a product of two order-32 curves needs row 64), leaves every later use a
// plain read.
[[maybe_unused]] const bool lib2geom_binomials_filled = [] {
  try {
    const Geom::Bezier wide(Geom::Bezier::Order(32));
    const Geom::Bezier product = wide * wide;
    return product.order() == 64;
  } catch (...) {
    return false;
  }
}();

// lib2geom's root finding squares the coordinates: a control point far out
// (1e80, say) overflows to infinity and its subdivision then recurses until
// the stack runs out. A curve that reaches past kFarOut is moved to start at
// the origin and scaled, with the points it is measured against, to a reach of
// 1 first; times are the same in the scaled curve. Outlines never reach that far, so theirs are used as they are.
// Null when a coordinate is not finite.
constexpr double kFarOut = 1e9;

struct ScaledCurve {
  CurvePoints points;
  double ox = 0, oy = 0, scale = 1;
  Geom::Point map(double x, double y) const { return {(x - ox) / scale, (y - oy) / scale}; }
};

std::optional<ScaledCurve> scaled_curve(const CurvePoints& c, std::initializer_list<double> others = {}) {
  const int n = std::clamp(c.count, 2, 4);
  double far = 0;
  for (int i = 0; i < 2 * n; ++i) far = std::max(far, std::abs(c.xy[i]));
  for (double v : others) far = std::max(far, std::abs(v));
  if (!std::isfinite(far)) return std::nullopt;
  ScaledCurve s{c};
  if (far <= kFarOut) return s;
  s.ox = c.xy[0], s.oy = c.xy[1], s.scale = 0;
  for (int i = 0; i < 2 * n; ++i) s.scale = std::max(s.scale, std::abs(c.xy[i] - (i % 2 == 0 ? s.ox : s.oy)));
  int k = 0;
  for (double v : others) s.scale = std::max(s.scale, std::abs(v - (k++ % 2 == 0 ? s.ox : s.oy)));
  if (!std::isfinite(s.scale)) return std::nullopt;
  if (s.scale == 0) s.scale = 1;  // a curve of one point: any time is its nearest
  for (int i = 0; i < 2 * n; ++i) s.points.xy[i] = (c.xy[i] - (i % 2 == 0 ? s.ox : s.oy)) / s.scale;
  return s;
}

bool finite_point(Geom::Point p) { return std::isfinite(p[Geom::X]) && std::isfinite(p[Geom::Y]); }

double lib2geom_curve_length(const CurvePoints& curve, double tolerance) {
  const auto s = scaled_curve(curve);
  if (!s) return std::nan("");
  try {
    return lib2geom_curve(s->points)->length(tolerance / s->scale) * s->scale;
  } catch (...) {
    return std::nan("");
  }
}

bool lib2geom_nearest_time(const CurvePoints& curve, double x, double y, double* t) {
  const auto s = scaled_curve(curve, {x, y});
  if (!s) return false;
  const Geom::Point p = s->map(x, y);
  if (!finite_point(p)) return false;
  try {
    *t = lib2geom_curve(s->points)->nearestTime(p);
    return true;
  } catch (...) {
    return false;
  }
}

void lib2geom_line_crossing_times(const CurvePoints& curve, double ax, double ay, double bx, double by,
                                  std::vector<double>* times) {
  const auto s = scaled_curve(curve, {ax, ay, bx, by});
  if (!s) return;
  const Geom::Point a = s->map(ax, ay), b = s->map(bx, by);
  if (!finite_point(a) || !finite_point(b)) return;
  try {
    const auto c = lib2geom_curve(s->points);
    const Geom::LineSegment line(a, b);
    const double tolerance = std::max(1e-9 / s->scale, 1e-15);
    for (const Geom::CurveIntersection& x : c->intersect(line, tolerance)) times->push_back(x.first);
  } catch (...) {
  }
}

// Receives the parsed SVG path and writes steps; arcs become cubics.
class SvgStepSink : public Geom::PathSink {
 public:
  explicit SvgStepSink(std::vector<SvgStep>& out) : out_(out) {}
  void moveTo(Geom::Point const& p) override {
    step('M', {p});
    current_ = p;
  }
  void lineTo(Geom::Point const& p) override {
    step('L', {p});
    current_ = p;
  }
  void curveTo(Geom::Point const& c0, Geom::Point const& c1, Geom::Point const& p) override {
    step('C', {c0, c1, p});
    current_ = p;
  }
  void quadTo(Geom::Point const& c, Geom::Point const& p) override {
    step('Q', {c, p});
    current_ = p;
  }
  void arcTo(Geom::Coord rx, Geom::Coord ry, Geom::Coord angle, bool large_arc, bool sweep,
             Geom::Point const& p) override {
    // A radius that vanishes beside the arc's size draws a line, as a zero
    // radius does; the cubics' tolerance grows with the arc, so that neither a
    // hairline ellipse nor a huge one splits into countless pieces.
    const double size = std::max({std::abs(rx), std::abs(ry), Geom::distance(current_, p)});
    if (!std::isfinite(size) || !(std::abs(rx) > 1e-9 * size) || !(std::abs(ry) > 1e-9 * size)) {
      lineTo(p);
      return;
    }
    // The arc geometry throws on some extreme values; the exception must not
    // leave through the parser, which then loses the curve it holds, so it is
    // kept here and reported once parsing is over.
    Geom::Path cubics;
    try {
      const Geom::EllipticalArc arc(current_, rx, ry, angle, large_arc, sweep, p);
      cubics = Geom::cubicbezierpath_from_sbasis(arc.toSBasis(), std::max(0.01, 1e-7 * size));
    } catch (const std::exception& e) {
      if (error_.empty()) error_ = e.what();
      current_ = p;
      return;
    } catch (...) {
      if (error_.empty()) error_ = "arc";
      current_ = p;
      return;
    }
    for (const Geom::Curve& c : cubics) {
      if (const auto* b = dynamic_cast<const Geom::CubicBezier*>(&c))
        step('C', {(*b)[1], (*b)[2], (*b)[3]});
      else
        step('L', {c.finalPoint()});
    }
    // The last piece ends exactly at the arc's end point.
    step('E', {p});
    current_ = p;
  }
  void closePath() override { step('Z', {}); }
  void flush() override {}
  const std::string& error() const { return error_; }

 private:
  void step(char verb, std::initializer_list<Geom::Point> points) {
    SvgStep s;
    s.verb = verb;
    int i = 0;
    for (const Geom::Point& q : points) {
      s.xy[i++] = q[Geom::X];
      s.xy[i++] = q[Geom::Y];
    }
    out_.push_back(s);
  }
  std::vector<SvgStep>& out_;
  Geom::Point current_;
  std::string error_;
};

SvgParseOutcome lib2geom_parse_svg_path(const char* data, std::vector<SvgStep>* steps, std::string* reason) {
  SvgStepSink sink(*steps);
  try {
    Geom::parse_svg_path(data, sink);
  } catch (const std::exception& e) {
    *reason = e.what();
    return SvgParseOutcome::Invalid;
  } catch (...) {
    return SvgParseOutcome::InvalidWithoutReason;
  }
  if (!sink.error().empty()) {
    *reason = sink.error();
    return SvgParseOutcome::ArcFailed;
  }
  return SvgParseOutcome::Parsed;
}

const Lib2geomCalls kLib2geomCalls{&lib2geom_curve_length, &lib2geom_nearest_time,
                                   &lib2geom_line_crossing_times, &lib2geom_parse_svg_path};

}  // namespace
}  // namespace quillora::geom

extern "C" __attribute__((visibility("default"))) const quillora::geom::Lib2geomCalls* quillora_lib2geom_calls() {
  return &quillora::geom::kLib2geomCalls;
}
