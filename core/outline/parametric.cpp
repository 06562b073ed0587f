/*
 * Turns ovals, rings, ring sectors, bands and stroked skeletons, given as numbers, into closed
 * contours of lines and cubics. The contour builders check their numbers first and fail with a
 * message in the caller's language, then list the outline as ShapePiece values that
 * pieces_to_contour makes into nodes. Curves come from one quarter of a unit curve, cut at the
 * wanted angles by oval_arc_cubics and only then scaled to the radii. Oval angles are therefore
 * degrees on the unit curve, before scaling, and grow from the x axis towards the y axis. The
 * functions keep no state between calls.
 */
#include "core/outline/parametric.h"
#include "core/outline/point_ops.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "base/lang_text.h"
#include "core/common/text.h"
#include "core/outline/path.h"

namespace quillora {
namespace {

using namespace point_ops;

// In these pairs the French text comes first and the English second; message() picks one by
// language.
constexpr TextPair kRadiiNotPositive{"les rayons doivent être positifs", "radii must be positive"};
constexpr TextPair kTensionOutOfRange{"tension hors bornes (0,1 à 1,2)",
                                      "tension out of range (0.1 to 1.2)"};
constexpr TextPair kFlankHead{"flanc et tête doivent être positifs et plus petits que les rayons",
                              "flank and head must be positive and smaller than the radii"};
constexpr TextPair kArcSpan{"arc vide ou de plus d'un tour", "empty arc, or more than one turn"};
constexpr TextPair kBandLength{"bande de longueur nulle", "zero-length band"};
constexpr TextPair kBandWidth{"largeur de bande nulle ou négative", "band width must be positive"};
constexpr TextPair kCutParallel{"coupe presque parallèle au trait",
                                "cut almost parallel to the stroke"};
constexpr TextPair kCutMisses{"la coupe ne rencontre pas le trait",
                              "the cut does not meet the stroke"};
constexpr TextPair kEmptySkeleton{"squelette vide", "empty skeleton"};
constexpr TextPair kStrokeWeight{"graisse nulle ou négative", "stroke weight must be positive"};
constexpr TextPair kStrokeTooWide{"trait plus large que le rayon de son arc",
                                  "stroke wider than the radius of its arc"};
constexpr TextPair kSkeletonTooShort{"squelette trop court", "skeleton too short"};
constexpr TextPair kSkeletonArcTooLong{
    "squelette : un arc fait plus de dix tours ou a un angle non fini",
    "skeleton: an arc turns more than ten times or has an angle that is not finite"};

std::string message(TextPair pair, Lang lang) { return std::string(pair.in(lang)); }

// The two numbers go between head and tail as they are, so a caller counting pieces from zero adds
// one first.
std::string pieces_message(TextPair head, TextPair tail, std::size_t a, std::size_t b, Lang lang) {
  std::string out(head.in(lang));
  out += std::to_string(a);
  out += tr(lang, " et ", " and ");
  out += std::to_string(b);
  out += tail.in(lang);
  return out;
}

constexpr double kDeg = std::numbers::pi / 180;

double parametric_dist(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }
// A vector shorter than eps has no usable direction and gives the x axis instead of a division by
// almost zero.
Point unit_or_x(Point v, double eps) {
  const double len = std::hypot(v.x, v.y);
  return len < eps ? Point{1, 0} : (v * (1 / len));
}

// The double modulo brings negative quarters into 0 to 3, since % keeps the sign of q: -1 becomes
// 3, the point (0, -1).
Point quarter_unit(std::int64_t q) {
  switch (((q % 4) + 4) % 4) {
    case 0: return {1, 0};
    case 1: return {0, 1};
    case 2: return {-1, 0};
    default: return {0, -1};
  }
}

// The tangent at each end of the quarter is parallel to the other end's position vector, so the
// handles are a + k·b and b + k·a. Quarter 0 with k = 0.55 runs (1, 0), (1, 0.55), (0.55, 1), (0,
// 1). Neighbouring quarters share their tangent for any k, which keeps the whole curve smooth.
geom::PathSegment unit_quarter(std::int64_t q, double k) {
  const Point a = quarter_unit(q), b = quarter_unit(q + 1);
  geom::PathSegment s;
  s.verb = PathVerb::Cubic;
  s.p = {a, (a + (b * k)), (b + (a * k)), b};
  return s;
}

Point on_oval(const OvalSpec& o, Point p) { return {o.cx + o.rx * p.x, o.cy + o.ry * p.y}; }

// The parameter of the unit quarter q at which the polar angle, relative to
// the quarter's start, reaches delta degrees.
double quarter_parameter(std::int64_t q, double k, double delta) {
  const geom::PathSegment s = unit_quarter(q, k);
  // Bisection, which relies on the angle growing with the parameter along the quarter; 44 halvings
  // leave an interval of about 6e-14.
  double lo = 0, hi = 1;
  for (int i = 0; i < 44; ++i) {
    const double mid = (lo + hi) / 2;
    const Point p = geom::segment_point(s, mid);
    double angle = std::atan2(p.y, p.x) / kDeg - 90.0 * double(q % 4);
    // Wraps the difference into -180 to 180, because atan2 jumps at 180 degrees. In quarter 2 a
    // point at 190 degrees reads as -170; minus the quarter's start of 180 that is -350, which
    // wraps to 10.
    angle = std::fmod(angle + 180, 360);
    if (angle < 0) angle += 360;
    angle -= 180;
    if (angle < delta) lo = mid;
    else hi = mid;
  }
  return (lo + hi) / 2;
}

// Converting a double outside the integer's range is undefined, so NaN gives 0 and huge or
// infinite angles give half the integer limit, which also leaves room for the q + 1 that
// unit_quarter computes.
std::int64_t saturating_quarter(double angle) {
  const double q = std::floor(angle / 90);
  if (std::isnan(q)) return 0;
  if (q >= 9.2e18) return std::numeric_limits<std::int64_t>::max() / 2;
  if (q <= -9.2e18) return std::numeric_limits<std::int64_t>::min() / 2;
  return std::int64_t(q);
}

ShapePiece line_piece(Point from, Point to) {
  return {ShapePieceKind::Line, from, {}, {}, to};
}

double round_hundredth(double v) { return std::round(v * 100) / 100; }

}  // namespace

// The comparisons are written negated so that a NaN radius or tension, for which every comparison
// is false, is refused too.
Status check_oval(const OvalSpec& o, Lang lang) {
  if (!(o.rx > 0) || !(o.ry > 0)) return fail(message(kRadiiNotPositive, lang));
  if (!(o.k >= 0.1 && o.k <= 1.2)) return fail(message(kTensionOutOfRange, lang));
  return {};
}

// Walks the quarters from the one holding a and keeps the part of each that lies between a and b.
// From 30 to 200 degrees it gives three cubics: 30 to 90, 90 to 180 and 180 to 200. An empty span
// or a non-finite end gives an empty list, which callers must expect.
std::vector<ShapePiece> oval_arc_cubics(const OvalSpec& o, double a, double b) {
  // A falling arc is built rising and then turned round, both the list and each piece in it, so
  // the two directions run through exactly the same points.
  if (a > b) {
    std::vector<ShapePiece> out = oval_arc_cubics(o, b, a);
    std::reverse(out.begin(), out.end());
    for (ShapePiece& p : out) p = reverse_piece(p);
    return out;
  }
  std::vector<ShapePiece> out;
  if (!std::isfinite(a) || !std::isfinite(b)) return out;
  // Whole turns far from zero are taken off both ends: the points are the
  // same and the quarter walk stays short and exact.
  if (std::abs(a) > 1e6) {
    const double turns = 360 * std::floor(a / 360);
    a -= turns;
    b -= turns;
  }
  std::int64_t q = saturating_quarter(a);
  double s = 90.0 * double(q);
  // At most one quarter per 90 degrees of span, plus the partial ones at the ends.
  const double budget = std::ceil((b - a) / 90) + 2;
  for (double steps = 0; s < b - 1e-6 && steps <= budget; ++steps) {
    const double e = s + 90;
    const double lo = std::max(s, a), hi = std::min(e, b);
    // Slivers under a millionth of a degree are dropped, so an end that falls on a quarter's
    // boundary, give or take rounding, adds no degenerate cubic.
    if (hi - lo > 1e-6) {
      // Ends on the quarter's boundary take the exact parameter 0 or 1 rather than a bisected one,
      // so whole quarters keep their exact end points.
      const double t0 = lo <= s + 1e-6 ? 0 : quarter_parameter(q, o.k, lo - s);
      const double t1 = hi >= e - 1e-6 ? 1 : quarter_parameter(q, o.k, hi - s);
      // Splitting before scaling is exact: on_oval is an affine map, and mapping the control
      // points of a cubic maps the cubic itself.
      const geom::PathSegment part = geom::segment_portion(unit_quarter(q, o.k), t0, t1);
      out.push_back({ShapePieceKind::Cubic, on_oval(o, part.p[0]), on_oval(o, part.p[1]),
                     on_oval(o, part.p[2]), on_oval(o, part.p[3])});
    }
    ++q;
    s = e;
  }
  return out;
}

// The angle is not the one seen on a stretched oval: with rx 300 and ry 100, theta 45 gives a
// point seen from the centre at about 18 degrees.
Point oval_point_at_angle(const OvalSpec& o, double theta) {
  const std::int64_t q = saturating_quarter(theta);
  const double delta = theta - 90.0 * double(q);
  const double t = std::abs(delta) < 1e-9 ? 0 : quarter_parameter(q, o.k, delta);
  return on_oval(o, geom::segment_point(unit_quarter(q, o.k), t));
}

// The inner oval keeps the centre and the tension; flank comes off rx and head off ry. Both must
// be strictly smaller than the radii, so that the inner radii stay positive.
Result<OvalSpec> ring_inner_oval(const OvalSpec& o, double flank, double head, Lang lang) {
  if (Status s = check_oval(o, lang); !s) return fail(s.error());
  if (!(flank > 0 && flank < o.rx && head > 0 && head < o.ry)) return fail(message(kFlankHead, lang));
  return OvalSpec{o.cx, o.cy, o.rx - flank, o.ry - head, o.k};
}

ShapePiece reverse_piece(const ShapePiece& p) {
  if (p.kind == ShapePieceKind::Line) return line_piece(p.p3, p.p0);
  return {ShapePieceKind::Cubic, p.p3, p.p2, p.p1, p.p0};
}

// pieces_to_contour never reads a piece's p0, so a gap left here would silently move the start of
// the next piece. Gaps up to 0.005, half the step the nodes are rounded to, are left without a
// line, which would only add a near duplicate node.
void append_pieces_joined(std::vector<ShapePiece>& dst, const std::vector<ShapePiece>& src) {
  if (!dst.empty() && !src.empty() && parametric_dist(dst.back().p3, src.front().p0) > 0.005)
    dst.push_back(line_piece(dst.back().p3, src.front().p0));
  dst.insert(dst.end(), src.begin(), src.end());
}

// The same bridge from the last piece back to the first; it has to come after all other pieces
// have been added.
void close_pieces(std::vector<ShapePiece>& pieces) {
  if (!pieces.empty() && parametric_dist(pieces.back().p3, pieces.front().p0) > 0.005)
    pieces.push_back(line_piece(pieces.back().p3, pieces.front().p0));
}

// Each piece adds only its handles and its end, the start being the end of the piece before it.
// The pieces must therefore be joined and closed already, or their starts are lost.
Contour pieces_to_contour(const std::vector<ShapePiece>& pieces) {
  Contour c;
  c.closed = true;
  auto node = [](Point p, NodeKind kind) {
    Node n;
    n.x = round_hundredth(p.x);
    n.y = round_hundredth(p.y);
    n.kind = kind;
    return n;
  };
  for (const ShapePiece& p : pieces) {
    if (p.kind == ShapePieceKind::Line) {
      c.nodes.push_back(node(p.p3, NodeKind::Line));
    } else {
      c.nodes.push_back(node(p.p1, NodeKind::Off));
      c.nodes.push_back(node(p.p2, NodeKind::Off));
      c.nodes.push_back(node(p.p3, NodeKind::Curve));
    }
  }
  if (c.nodes.empty()) return c;
  // Moves the last node to the front. It is the end of the last piece and so the start of the
  // first, which makes the contour begin where the pieces do; its kind still describes the closing
  // segment. A full oval gives twelve nodes, the first at angle 0.
  std::rotate(c.nodes.rbegin(), c.nodes.rbegin() + 1, c.nodes.rend());
  const std::size_t n = c.nodes.size();
  if (n < 2) return c;
  for (std::size_t i = 0; i < n; ++i) {
    Node& cur = c.nodes[i];
    if (cur.kind == NodeKind::Off) continue;
    const Node& prev = c.nodes[(i + n - 1) % n];
    const Node& next = c.nodes[(i + 1) % n];
    // A corner between two straight segments is never marked smooth, even when they are in line;
    // at least one neighbour must be a handle.
    if (prev.kind != NodeKind::Off && next.kind != NodeKind::Off) continue;
    const Point p{cur.x, cur.y};
    const Point a = (p - (Point{prev.x, prev.y})), b = (Point{next.x, next.y} - p);
    const double la = std::hypot(a.x, a.y), lb = std::hypot(b.x, b.y);
    // Smooth when the directions in and out, taken from the rounded coordinates, differ by less
    // than about 1.8 degrees (cosine above 0.9995). A neighbour lying on the node gives no
    // direction and leaves it a corner.
    if (la > 1e-6 && lb > 1e-6 && (a.x * b.x + a.y * b.y) / (la * lb) > 0.9995) cur.smooth = true;
  }
  return c;
}

Result<Contour> build_oval_shape(const OvalSpec& o, Lang lang) {
  if (Status s = check_oval(o, lang); !s) return fail(s.error());
  return pieces_to_contour(oval_arc_cubics(o, 0, 360));
}

// The inner oval runs from 360 down to 0, against the outer one, so that under the non-zero rule
// it cuts a hole.
Result<std::vector<Contour>> build_ring_shape(const OvalSpec& o, double flank, double head, Lang lang) {
  Result<OvalSpec> inner = ring_inner_oval(o, flank, head, lang);
  if (!inner) return fail(inner.error());
  return std::vector<Contour>{pieces_to_contour(oval_arc_cubics(o, 0, 360)),
                              pieces_to_contour(oval_arc_cubics(*inner, 360, 0))};
}

// Runs along the outer arc from a0 to a1, crosses to the inner oval at b1, returns to b0 and
// closes. The inner angles are separate from the outer ones, so the ends may be slanted. With
// radii 100, flank and head 20 and both spans 0 to 90, the outline is an arc, a line from (0, 100)
// to (0, 80), the arc back and a line from (80, 0) to (100, 0), relative to the centre.
Result<Contour> build_ring_arc_shape(const OvalSpec& o, double flank, double head, double a0,
                                     double a1, double b0, double b1, Lang lang) {
  Result<OvalSpec> inner = ring_inner_oval(o, flank, head, lang);
  if (!inner) return fail(inner.error());
  const double sa = std::abs(a1 - a0), sb = std::abs(b1 - b0);
  if (!(sa >= 0.001 && sa < 360 && sb >= 0.001 && sb < 360)) return fail(message(kArcSpan, lang));
  std::vector<ShapePiece> pieces = oval_arc_cubics(o, a0, a1);
  append_pieces_joined(pieces, oval_arc_cubics(*inner, b1, b0));
  close_pieces(pieces);
  return pieces_to_contour(pieces);
}

// Finds a line touching both ovals by trying normal directions phi. A sign of 1 puts that oval's
// centre to the left of the way from p1 to p2, -1 to the right; equal signs give an outer tangent,
// opposite signs a crossing one. Circles of radius 10 at (0, 0) and (100, 0) with both signs 1
// give p1 (0, -10) and p2 (100, -10), with both angles -90.
std::optional<TangentOvals> build_tangent_ovals(double cx1, double cy1, double rx1, double ry1,
                                                double s1, double cx2, double cy2, double rx2,
                                                double ry2, double s2) {
  // The point of the ellipse whose normal is parallel to (cos phi, sin phi); s chooses which of
  // the two opposite points.
  auto oval_point = [](double cx, double cy, double rx, double ry, double s, double phi) {
    const double c = std::cos(phi), sn = std::sin(phi);
    const double h = std::hypot(rx * c, ry * sn);
    return Point{cx - s * rx * rx * c / h, cy - s * ry * ry * sn / h};
  };
  auto p1_at = [&](double phi) { return oval_point(cx1, cy1, rx1, ry1, s1, phi); };
  auto p2_at = [&](double phi) { return oval_point(cx2, cy2, rx2, ry2, s2, phi); };
  // Zero when the line from p1 to p2 is perpendicular to the common normal, that is when it is
  // tangent to both ovals.
  auto f = [&](double phi) {
    const Point d = (p2_at(phi) - p1_at(phi));
    return d.x * std::cos(phi) + d.y * std::sin(phi);
  };
  for (int deg = 0; deg < 360; ++deg) {
    double lo = deg * kDeg, hi = (deg + 1) * kDeg;
    double flo = f(lo);
    // Looks for a change of sign within each degree. Concentric circles of different radii give a
    // constant f that is not zero, so no step qualifies and the result is empty.
    if (!(flo * f(hi) <= 0)) continue;
    for (int i = 0; i < 50; ++i) {
      const double mid = (lo + hi) / 2;
      const double fm = f(mid);
      if (flo * fm <= 0) {
        hi = mid;
      } else {
        lo = mid;
        flo = fm;
      }
    }
    const double phi = (lo + hi) / 2;
    const Point p1 = p1_at(phi), p2 = p2_at(phi);
    // Each tangent line turns up again at the opposite phi with the sides swapped; only the root
    // whose normal points to the left of p1 to p2 is accepted.
    if (std::cos(phi) * (p2.y - p1.y) < std::sin(phi) * (p2.x - p1.x)) {
      TangentOvals out;
      out.p1 = p1;
      out.p2 = p2;
      // Dividing by the radii first gives the angle before scaling, the one oval_arc_cubics
      // expects.
      out.a1 = std::atan2((p1.y - cy1) / ry1, (p1.x - cx1) / rx1) / kDeg;
      out.a2 = std::atan2((p2.y - cy2) / ry2, (p2.x - cx2) / rx2) / kDeg;
      return out;
    }
  }
  return std::nullopt;
}

// Slides p along e to the cut line through s. The angle g is measured from the vertical, positive
// leaning towards +x. For p (0, 40), e (1, 0), s (0, 0) and g 45 the result is (40, 40).
Result<Point> cut_line_end(Point p, Point e, Point s, double g, Lang lang) {
  const double c = std::cos(g * kDeg), sn = std::sin(g * kDeg);
  // With e of unit length, d is the sine of the angle between edge and cut; below 0.05, about 3
  // degrees, the meeting point would run far away.
  const double d = e.x * c - e.y * sn;
  if (!(std::abs(d) >= 0.05)) return fail(message(kCutParallel, lang));
  const double m = ((s.x - p.x) * c - (s.y - p.y) * sn) / d;
  return (p + (e * m));
}

// Returns the angle at which the oval meets the cut line through s. It searches outwards from
// theta in steps of one degree, up to 60 on either side and forward first at each distance, so the
// crossing found is one near the original end; the arc may become longer or shorter.
Result<double> cut_arc_end(const OvalSpec& o, double theta, Point s, double g, Lang lang) {
  const double c = std::cos(g * kDeg), sn = std::sin(g * kDeg);
  auto f = [&](double phi) {
    const Point d = (oval_point_at_angle(o, phi) - s);
    return d.x * c - d.y * sn;
  };
  std::optional<std::array<double, 2>> found;
  for (int i = 0; i < 60 && !found; ++i) {
    const double a0 = theta + i, a1 = theta + i + 1;
    if (f(a0) * f(a1) <= 0) {
      found = std::array<double, 2>{a0, a1};
      break;
    }
    const double b0 = theta - i - 1, b1 = theta - i;
    if (f(b0) * f(b1) <= 0) found = std::array<double, 2>{b0, b1};
  }
  if (!found) return fail(message(kCutMisses, lang));
  double lo = (*found)[0], hi = (*found)[1], mid = (lo + hi) / 2;
  // Forty halvings of a one degree bracket, which keeps the change of sign between lo and hi.
  for (int i = 0; i < 40; ++i) {
    mid = (lo + hi) / 2;
    if (f(lo) * f(mid) <= 0) hi = mid;
    else lo = mid;
  }
  return mid;
}

namespace {

OvalSpec skeleton_oval(const SkeletonPiece& p, double k) { return {p.cx, p.cy, p.rx, p.ry, k}; }

Point piece_start(const SkeletonPiece& p, double k) {
  return p.kind == SkeletonPieceKind::Line ? Point{p.x0, p.y0}
                                           : oval_point_at_angle(skeleton_oval(p, k), p.a0);
}
Point piece_end(const SkeletonPiece& p, double k) {
  return p.kind == SkeletonPieceKind::Line ? Point{p.x1, p.y1}
                                           : oval_point_at_angle(skeleton_oval(p, k), p.a1);
}

}  // namespace

std::array<Point, 2> skeleton_piece_tangents(const SkeletonPiece& p, double k) {
  if (p.kind == SkeletonPieceKind::Line) {
    const Point u = unit_or_x({p.x1 - p.x0, p.y1 - p.y0}, 1e-12);
    return {u, u};
  }
  const OvalSpec o = skeleton_oval(p, k);
  // The tangents of an arc are measured over 0.02 degrees. The step takes the sign of the sweep,
  // so both point in the direction of travel, the first looking into the arc from its start and
  // the second arriving at its end.
  const double eps = p.a1 >= p.a0 ? 0.02 : -0.02;
  const Point s = unit_or_x((oval_point_at_angle(o, p.a0 + eps) - oval_point_at_angle(o, p.a0)),
                            0);
  const Point e = unit_or_x((oval_point_at_angle(o, p.a1) - oval_point_at_angle(o, p.a1 - eps)),
                            0);
  return {s, e};
}

// Builds one edge of the stroke, in the direction of the skeleton: side 1 is the left edge, -1 the
// right. Cuts apply only to the first and last pieces and pass through the skeleton's own end
// points, so both edges end on the same cut line.
Result<std::vector<ShapePiece>> offset_skeleton_side(const std::vector<SkeletonPiece>& pieces,
                                                     double side, double width, double head,
                                                     double k, StrokeCut cut_start,
                                                     StrokeCut cut_end, Lang lang) {
  std::vector<ShapePiece> out;
  // Where the edge has got to. A line between two other pieces adds nothing itself; the next arc,
  // or a last line, draws the straight part from here.
  std::optional<Point> pen;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const SkeletonPiece& p = pieces[i];
    const bool first = i == 0, last = i + 1 == pieces.size();
    if (p.kind == SkeletonPieceKind::Line) {
      const Point u = unit_or_x({p.x1 - p.x0, p.y1 - p.y0}, 1e-12);
      const Point n = (Point{-u.y, u.x} * (side * width / 2));
      if (first) {
        const Point start{p.x0, p.y0};
        if (cut_start) {
          Result<Point> c = cut_line_end((start + n), u, start, *cut_start, lang);
          if (!c) return fail(c.error());
          pen = *c;
        } else {
          pen = (start + n);
        }
      }
      if (last) {
        const Point end{p.x1, p.y1};
        Point to = (end + n);
        if (cut_end) {
          Result<Point> c = cut_line_end(to, u, end, *cut_end, lang);
          if (!c) return fail(c.error());
          to = *c;
        }
        if (pen) out.push_back(line_piece(*pen, to));
        pen = to;
      }
      continue;
    }
    // Going counter-clockwise, the left edge lies towards the centre and its radii shrink; going
    // clockwise they grow. A counter-clockwise arc of radii 100 with width 40 and head 20 has a
    // left edge of radii 80 and 90 and a right edge of 120 and 110.
    const double sigma = (p.a1 > p.a0 ? 1.0 : p.a1 < p.a0 ? -1.0 : 0.0) * -side;
    const OvalSpec offset{p.cx, p.cy, p.rx + sigma * width / 2, p.ry + sigma * head / 2, k};
    // An inner edge whose radius reaches zero would turn inside out, so half the weight must stay
    // below the radius it is taken from.
    if (!(offset.rx > 0) || !(offset.ry > 0)) return fail(message(kStrokeTooWide, lang));
    const OvalSpec skeleton = skeleton_oval(p, k);
    double a0 = p.a0, a1 = p.a1;
    if (first && cut_start) {
      Result<double> a = cut_arc_end(offset, a0, oval_point_at_angle(skeleton, a0), *cut_start, lang);
      if (!a) return fail(a.error());
      a0 = *a;
    }
    if (last && cut_end) {
      Result<double> a = cut_arc_end(offset, a1, oval_point_at_angle(skeleton, a1), *cut_end, lang);
      if (!a) return fail(a.error());
      a1 = *a;
    }
    const std::vector<ShapePiece> cubics = oval_arc_cubics(offset, a0, a1);
    if (cubics.empty()) {
      pen.reset();
      continue;
    }
    if (pen && parametric_dist(*pen, cubics.front().p0) > 0.005)
      out.push_back(line_piece(*pen, cubics.front().p0));
    out.insert(out.end(), cubics.begin(), cubics.end());
    pen = cubics.back().p3;
  }
  return out;
}

// A straight band from a to b, of width wa at a and wb at b. For a (0, 0), b (100, 0) and widths
// of 20 the corners run (0, -10), (100, -10), (100, 10), (0, 10).
Result<Contour> build_band_shape(Point a, Point b, double wa, double wb, StrokeCut cut_a,
                                 StrokeCut cut_b, Lang lang) {
  const Point d = (b - a);
  const double len = std::hypot(d.x, d.y);
  if (!(len >= 1e-6)) return fail(message(kBandLength, lang));
  if (!(wa > 0) || !(wb > 0)) return fail(message(kBandWidth, lang));
  const Point u = (d * (1 / len));
  const Point n{-u.y, u.x};
  Point am = (a - (n * (wa / 2))), ap = (a + (n * (wa / 2)));
  Point bm = (b - (n * (wb / 2))), bp = (b + (n * (wb / 2)));
  // With different widths the two edges are not parallel, so each has its own direction. Both are
  // taken before the cuts move any corner.
  const Point ep = unit_or_x((bp - ap), 1e-12), em = unit_or_x((bm - am), 1e-12);
  auto cut = [lang](Point& corner, Point e, Point at, StrokeCut g) -> Status {
    if (!g) return {};
    Result<Point> c = cut_line_end(corner, e, at, *g, lang);
    if (!c) return fail(c.error());
    corner = *c;
    return {};
  };
  // All four cuts are made while the list is built, before the loop looks at the first status; the
  // first failure in this order is the one reported.
  for (Status s : {cut(ap, ep, a, cut_a), cut(am, em, a, cut_a), cut(bp, ep, b, cut_b),
                   cut(bm, em, b, cut_b)})
    if (!s) return fail(s.error());
  return pieces_to_contour(
      {line_piece(am, bm), line_piece(bm, bp), line_piece(bp, ap), line_piece(ap, am)});
}

// Outlines a chain of lines and arcs: the left edge forwards, then the right edge backwards, with
// straight ends between them. A skeleton from (0, 0) to (100, 0) with width 20 runs (0, 10), (100,
// 10), (100, -10), (0, -10), the opposite direction to build_band_shape.
Result<Contour> build_stroke_shape(const std::vector<SkeletonPiece>& pieces, double width,
                                   double head, double k, StrokeCut cut_start,
                                   StrokeCut cut_end, Lang lang) {
  if (pieces.empty()) return fail(message(kEmptySkeleton, lang));
  if (!(width > 0) || !(head > 0)) return fail(message(kStrokeWeight, lang));
  if (!(k >= 0.1 && k <= 1.2)) return fail(message(kTensionOutOfRange, lang));
  // Must come before any arc is walked: the number of cubics grows with the span, so this limit
  // also bounds the work and the size of the result.
  for (const SkeletonPiece& p : pieces)
    if (p.kind == SkeletonPieceKind::Arc &&
        !(std::isfinite(p.a0) && std::isfinite(p.a1) &&
          std::abs(p.a1 - p.a0) <= kMaxSkeletonArcSpan))
      return fail(message(kSkeletonArcTooLong, lang));
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
    // Pieces may miss each other by up to half a unit. The edges are built per piece, and a
    // remaining gap before an arc is bridged by a short line.
    if (!(parametric_dist(piece_end(pieces[i], k), piece_start(pieces[i + 1], k)) <= 0.5))
      return fail(pieces_message({"squelette : les morceaux ", "skeleton: pieces "},
                                 {" ne se touchent pas", " do not touch"}, i + 1, i + 2, lang));
    const Point e = skeleton_piece_tangents(pieces[i], k)[1];
    const Point s = skeleton_piece_tangents(pieces[i + 1], k)[0];
    // The dot product of two unit vectors is the cosine of the angle between them; this limit
    // allows a turn of about 2 degrees. Sharper corners are refused, as the edges are built
    // without any join for them.
    if (!(e.x * s.x + e.y * s.y >= 0.9993908270190958))
      return fail(pieces_message({"squelette : les morceaux ", "skeleton: pieces "},
                                 {" ne sont pas tangents", " are not tangent"}, i + 1, i + 2, lang));
  }
  Result<std::vector<ShapePiece>> left =
      offset_skeleton_side(pieces, 1, width, head, k, cut_start, cut_end, lang);
  if (!left) return fail(left.error());
  Result<std::vector<ShapePiece>> right =
      offset_skeleton_side(pieces, -1, width, head, k, cut_start, cut_end, lang);
  if (!right) return fail(right.error());
  if (left->empty() || right->empty()) return fail(message(kSkeletonTooShort, lang));
  std::vector<ShapePiece> outline = std::move(*left);
  std::vector<ShapePiece> back;
  for (auto it = right->rbegin(); it != right->rend(); ++it) back.push_back(reverse_piece(*it));
  // The joining line added here is the far end of the stroke, and the one from close_pieces is its
  // start.
  append_pieces_joined(outline, back);
  close_pieces(outline);
  return pieces_to_contour(outline);
}

}  // namespace quillora
