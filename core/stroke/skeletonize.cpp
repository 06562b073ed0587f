/*
 * Turns traced centre lines, each a run of points with widths, into brush strokes that replace the
 * contours of a layer. The drawn contours move to the background, each line is fitted and given
 * extra nodes where its width strays, and flat ends are then cut to the drawn edge. The whole is
 * judged by rasterising the drawing and the inked strokes on a shared frame and comparing
 * intersection over union, which decides whether caps and small node changes are kept. Caps and
 * optimisation therefore run only after all strokes exist and the layer has its brush.
 */
#include "core/stroke/skeletonize.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "core/model/outline.h"
#include "core/outline/edit_point.h"
#include "core/outline/handles.h"
#include "core/outline/path.h"
#include "core/stroke/fit_stroke.h"
#include "core/stroke/path_mask.h"
#include "core/stroke/segments.h"

namespace quillora {
namespace {

double dist(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }
double dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
Point sub(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }

// A node without a pressure counts as pressure 1.
double node_width(const Brush& brush, const Node& n) { return brush_width_at(brush, n.w().value_or(1)); }

double round_to(double v, double step) { return std::round(v / step) * step; }

// The cubic (or straight) piece from point i to point j of an edit-point list.
geom::PathSegment edit_segment(const EditPoint& a, const EditPoint& b) {
  // When only one side has a handle, the missing one is placed on its own end point, so the piece
  // is still a cubic. In a Line only p[0] and p[1] mean anything; p[2] and p[3] are zero.
  geom::PathSegment s;
  const Point pa{a.node.x, a.node.y}, pb{b.node.x, b.node.y};
  if (a.out_handle || b.in_handle) {
    s.verb = PathVerb::Cubic;
    s.p = {pa, a.out_handle.value_or(pa), b.in_handle.value_or(pb), pb};
  } else {
    s.verb = PathVerb::Line;
    s.p = {pa, pb, {}, {}};
  }
  return s;
}

// Walking the stroke the other way turns each arriving handle into a leaving one, so the swap is
// needed to keep the shape. Calling it twice restores the list.
void reverse_points(std::vector<EditPoint>& pts) {
  std::reverse(pts.begin(), pts.end());
  for (EditPoint& p : pts) std::swap(p.in_handle, p.out_handle);
}

// The point list carries neither the closed flag nor the contour's own ink, so both are taken from
// the original.
Contour rebuilt(const Contour& original, const std::vector<EditPoint>& pts) {
  Contour c = contour_from_points(pts, original.closed);
  c.ink = original.ink;
  return c;
}

Layer layer_with(const Brush& brush, std::vector<Contour> contours) {
  Layer l;
  l.ink = brush;
  l.contours = std::move(contours);
  return l;
}

std::string num(double v) { return fmt::format("{:.1f}", v); }

// One free end (the last point) of a stroke; true when it was capped.
bool cap_end(std::vector<EditPoint>& pts, const Path& drawing, const std::vector<geom::PathSegment>& segments,
             const Brush& brush, const char* word, const char* trace) {
  const std::size_t n = pts.size();
  const Point E{pts.back().node.x, pts.back().node.y};
  double a = 0;
  // The reference width is the largest among the last six points, because a stroke often thins
  // towards its tip. The next line keeps it from falling below 0.4 of the brush maximum, and
  // nearly every tolerance below scales with it.
  for (std::size_t i = n - std::min<std::size_t>(n, 6); i < n; ++i) a = std::max(a, node_width(brush, pts[i].node));
  a = std::max(a, 0.4 * brush.max);
  std::size_t back = 0;
  // The direction is taken from the nearest earlier point at least 1.6 widths away, so a small
  // hook at the tip does not turn it. A shorter stroke falls back on its first point.
  for (std::size_t i = n - 1; i-- > 0;)
    if (dist({pts[i].node.x, pts[i].node.y}, E) >= 1.6 * a) {
      back = i;
      break;
    }
  const Point from{pts[back].node.x, pts[back].node.y};
  const double dlen = dist(E, from);
  if (dlen < 1e-9) return false;
  const Point d{(E.x - from.x) / dlen, (E.y - from.y) / dlen};
  const double radius = 1.2 * a + 4;
  std::vector<Point> cand;
  const bool trace_all = trace && std::string(trace) == "2";
  for (const geom::PathSegment& s : segments) {
    const Rect box = geom::segment_control_box(s);
    if (E.x < box.x_min - radius || E.x > box.x_max + radius || E.y < box.y_min - radius || E.y > box.y_max + radius)
      continue;
    // Samples lie about a sixteenth of the width apart, but no closer than 2 units. With a = 32, a
    // 40 unit segment gets 20 steps and so 21 points; the cap of 400 bounds the work on very long
    // segments.
    long steps = long(std::ceil(geom::segment_length(s, 0.1) / std::max(a / 16, 2.0)));
    if (steps < 3) steps = 2;
    steps = std::min(steps, 400L);
    for (long i = 0; i <= steps; ++i) {
      const double t = double(i) / double(steps);
      const Point P = geom::segment_point(s, t);
      if (dist(P, E) > radius) continue;
      // The tangent is a difference across t ± 0.02, clamped to the segment, so it also works at t
      // = 0 and t = 1. It vanishes only on degenerate pieces, which are skipped.
      const Point U = sub(geom::segment_point(s, std::min(t + 0.02, 1.0)), geom::segment_point(s, std::max(t - 0.02, 0.0)));
      const double ulen = std::hypot(U.x, U.y);
      if (ulen < 1e-9) continue;
      const double along = std::fabs(dot(U, d)) / ulen;
      if (trace_all)
        std::fputs(fmt::format("   candidat ({}, {}) tangente·t {:.2f}\n", num(P.x), num(P.y), along).c_str(), stderr);
      // Only outline points whose tangent lies more than about 45 degrees off the stroke direction
      // can belong to the cut; the long sides of the stroke run nearly parallel to it and drop
      // out.
      if (along <= 0.7) cand.push_back(P);
    }
  }
  if (cand.size() < 4) {
    if (trace)
      std::fputs(fmt::format("bout {} ({}, {}) : {} points seulement\n", word, num(E.x), num(E.y), cand.size()).c_str(),
                 stderr);
    return false;
  }
  const std::size_t initial = cand.size();
  // Trimming may discard at most about 40 percent of the points and never goes below four. From 20
  // candidates at least 12 stay, from 5 at least 4.
  const std::size_t floor_count = std::max<std::size_t>(4, std::size_t(0.6 * double(initial)));
  Point c, l;
  double theta = 0;
  // Fits the line by its principal axis through the centroid, so vertical edges need no special
  // case. It overwrites c, theta and l, which residual_of reads by reference, hence a new fit
  // after every removal.
  auto fit = [&] {
    c = {0, 0};
    for (const Point& q : cand) c = {c.x + q.x, c.y + q.y};
    c = {c.x / double(cand.size()), c.y / double(cand.size())};
    double sxx = 0, syy = 0, sxy = 0;
    for (const Point& q : cand) {
      sxx += (q.x - c.x) * (q.x - c.x);
      syy += (q.y - c.y) * (q.y - c.y);
      sxy += (q.x - c.x) * (q.y - c.y);
    }
    theta = std::atan2(2 * sxy, sxx - syy) / 2;
    l = {std::cos(theta), std::sin(theta)};
  };
  auto residual_of = [&](Point q) { return std::fabs(-l.y * (q.x - c.x) + l.x * (q.y - c.y)); };
  fit();
  for (;;) {
    std::size_t worst = 0;
    double worst_r = -1;
    for (std::size_t i = 0; i < cand.size(); ++i)
      if (residual_of(cand[i]) > worst_r) worst_r = residual_of(cand[i]), worst = i;
    // One point goes per turn, the farthest from the line, since its removal shifts the fit and
    // may bring the others within tolerance. With a = 10 the tolerance is 1.4 units.
    if (!(worst_r > 0.04 * a + 1) || cand.size() <= floor_count) break;
    cand.erase(cand.begin() + long(worst));
    fit();
  }
  // The normal is turned to point out of the stroke, so a signed distance along it is negative
  // inside and positive past the cut.
  Point N{-l.y, l.x};
  if (dot(N, d) < 0) N = {-N.x, -N.y};
  const double nd = dot(N, d);
  // A cut almost parallel to the stroke is no end. This bound also keeps the later division by nd
  // from blowing up.
  if (nd < 0.2) return false;
  double lo = std::numeric_limits<double>::infinity(), hi = -lo, residual = 0;
  for (const Point& q : cand) {
    const double pr = dot(sub(q, c), l);
    lo = std::min(lo, pr);
    hi = std::max(hi, pr);
    residual = std::max(residual, std::fabs(dot(N, sub(q, c))));
  }
  const double extent = hi - lo, s = dot(N, sub(E, c));
  bool inked_beyond = false;
  // Three probes just outside the line, at its middle and 0.3 of its extent to either side, look
  // for ink. Ink there means that the drawing goes on, as at a junction, and the end must not be
  // capped.
  for (double k : {0.0, 0.3, -0.3}) {
    const Point probe{c.x + N.x * (0.35 * a + 3) + l.x * k * extent, c.y + N.y * (0.35 * a + 3) + l.y * k * extent};
    inked_beyond = inked_beyond || geom::path_winding(drawing, probe) != 0;
  }
  // The local width comes from the last point clearly before the cut, not from the tip, whose
  // width may already have shrunk. If no point qualifies, the first point's width stands.
  double wl = node_width(brush, pts.front().node);
  for (std::size_t i = n; i-- > 0;)
    if (dot(N, sub({pts[i].node.x, pts[i].node.y}, c)) < -0.5) {
      wl = node_width(brush, pts[i].node);
      break;
    }
  // A line has no sense of direction, so the angle is folded into 0 to 180: −30 becomes 150.
  // Values above 179.5 snap to 0, so an almost horizontal cut does not jump between the two ends
  // of the range.
  double angle = theta * 180 / M_PI;
  angle = std::fmod(angle, 180.0);
  if (angle < 0) angle += 180;
  angle = round_to(angle, 0.1);
  if (angle > 179.5) angle = 0;
  if (trace) {
    std::fputs(fmt::format("bout {} ({}, {}) largeur {} : {} points, étendue {:.2f} largeur, résidu {:.1f}, angle "
                           "{:.1f}°, au-delà encré {}\n   largeur locale {}, pointe à {} de la ligne\n",
                           word, num(E.x), num(E.y), num(a), cand.size(), extent / std::max(a, 1.0), residual,
                           theta * 180 / M_PI, inked_beyond ? "oui" : "non", num(wl), num(s))
                   .c_str(),
               stderr);
  }
  // The edge must span most of the local width, be straight, have no ink beyond it and pass near
  // the tip. With a = 40 and wl = 36 the extent must reach 27 and s must lie from −24 to 40. Being
  // a negated test, it also rejects NaN.
  if (!(extent >= 0.75 * wl && extent >= 0.3 * a && residual <= 0.08 * extent + 1 && !inked_beyond &&
        s >= -0.6 * a && s <= a))
    return false;
  // The extent runs along the slanted cut; multiplying by nd gives the width across the stroke. An
  // extent of 50 with nd = 0.8 is a width of 40.
  const double pressure = round_to(pressure_for_width(brush, std::fabs(nd) * extent), 0.01);
  // The tip stops short of the line, so it moves forward along the stroke direction. The signed
  // gap is measured across the cut and must be divided by nd: s = −6 with nd = 0.8 moves it 7.5
  // units.
  if (s < -0.5) {
    EditPoint& e = pts.back();
    e.node.x = std::round(E.x + d.x * (-s / nd));
    e.node.y = std::round(E.y + d.y * (-s / nd));
    e.node.set_cap(angle);
    e.node.set_w(pressure);
    return true;
  }
  std::optional<std::size_t> k;
  // Otherwise the stroke reaches or passes the line and is shortened. The piece to cut starts at
  // the last point clearly inside; if that point is over 1.5 widths from the tip, too much would
  // be replaced and the end is left alone.
  for (std::size_t i = n - 1; i-- > 0;)
    if (dot(N, sub({pts[i].node.x, pts[i].node.y}, c)) < -0.5) {
      k = i;
      break;
    }
  if (!k || dist({pts[*k].node.x, pts[*k].node.y}, E) > 1.5 * a) return false;
  const geom::PathSegment seg = edit_segment(pts[*k], pts[*k + 1]);
  double t0 = 0, t1 = 1;
  // Bisection keeps t0 on the inner side and t1 on the outer. If the tip is itself up to half a
  // unit short of the line, t1 stays at 1 and the piece keeps its full length.
  for (int i = 0; i < 40; ++i) {
    const double tm = (t0 + t1) / 2;
    if (dot(N, sub(geom::segment_point(seg, tm), c)) < 0) t0 = tm;
    else t1 = tm;
  }
  const geom::PathSegment piece = geom::segment_portion(seg, 0, t1);
  // The copy must be taken before the resize below, which drops this point and all after it. It
  // carries over the other properties of the old node while position, cap, pressure and handles
  // are replaced.
  EditPoint cut = pts[*k + 1];
  const Point end = geom::segment_end(piece);
  cut.node.x = std::round(end.x);
  cut.node.y = std::round(end.y);
  cut.node.set_cap(angle);
  cut.node.set_w(pressure);
  cut.out_handle.reset();
  cut.in_handle.reset();
  pts.resize(*k + 1);
  // Shortening a cubic changes both of its handles, so the start point's outgoing handle is
  // replaced along with the cut's incoming one. A straight piece keeps none at the cut.
  if (seg.verb == PathVerb::Cubic) {
    pts.back().out_handle = piece.p[1];
    cut.in_handle = piece.p[2];
  }
  pts.push_back(cut);
  return true;
}

}  // namespace

// Editable uses the defaults of the struct. Faithful and Exact tighten the width and fit
// tolerances, allow more inserted nodes and turn on one or two optimisation passes.
SkeletonParams skeleton_preset(SkeletonPreset preset) {
  SkeletonParams p;  // editable
  switch (preset) {
    case SkeletonPreset::Editable: break;
    case SkeletonPreset::Faithful:
      p.width_tolerance = 0.03, p.max_inserted_nodes = 48, p.carried_b = 0.4, p.fit_factor = 0.6;
      p.optimise_passes = 1;
      break;
    case SkeletonPreset::Exact:
      p.width_tolerance = 0.01, p.max_inserted_nodes = 96, p.carried_b = 0.25, p.fit_factor = 0.3;
      p.optimise_passes = 2;
      break;
  }
  return p;
}

// The first recognised word wins, matching is case-sensitive, and unknown words are skipped; with
// no match the result is Editable.
SkeletonPreset skeleton_preset_named(const std::vector<std::string>& words) {
  for (const std::string& w : words) {
    if (w == "editable" || w == "éditable") return SkeletonPreset::Editable;
    if (w == "faithful" || w == "fidele" || w == "fidèle") return SkeletonPreset::Faithful;
    if (w == "exact") return SkeletonPreset::Exact;
  }
  return SkeletonPreset::Editable;
}

SkeletonParams skeleton_preset_from_words(const std::vector<std::string>& words) {
  return skeleton_preset(skeleton_preset_named(words));
}

// Places the width within the brush range and undoes the gamma. For a range of 10 to 50 and width
// 30 this gives 0.5 at gamma 1 and about 0.71 at gamma 2. Widths outside the range clamp to 0 or
// 1, and a brush with no range gives 1.
double pressure_for_width(const Brush& brush, double width) {
  const double range = brush.max - brush.min;
  if (!(std::fabs(range) >= 1e-9)) return 1;
  const double f = std::clamp((width - brush.min) / range, 0.0, 1.0);
  return std::clamp(std::pow(f, 1 / std::max(brush.gamma, 0.1)), 0.0, 1.0);
}

// Takes the range from the 1st and 99.5th percentiles so that a few stray widths do not stretch
// it. Of 201 sorted widths those are indices 2 and 199.
Brush skeleton_brush_from_widths(std::vector<double> widths) {
  // A total order with NaN last, so a NaN width reaches only the top percentile.
  std::sort(widths.begin(), widths.end(), [](double a, double b) {
    if (std::isnan(a)) return false;
    if (std::isnan(b)) return true;
    return a < b;
  });
  const std::size_t n = widths.size();
  std::optional<double> p1;
  double p995 = 0;
  if (n > 0) {
    p1 = widths[std::size_t(std::round(0.01 * double(n - 1)))];
    p995 = widths[std::size_t(std::round(0.995 * double(n - 1)))];
  }
  // The minimum is at least 1 and the maximum at least 2 above it, even for an empty list or NaN
  // percentiles, so this brush never has a zero range.
  const double lo = p1 && *p1 > 1 ? *p1 : 1;
  Brush b;
  b.name = "Squelette";
  b.nib = Nib::Round;
  b.min = std::round(lo);
  b.max = std::round(p995 > lo + 2 ? p995 : lo + 2);
  b.gamma = 1;
  b.taper = b.angle = b.edge = b.smoothing = b.melt = 0;
  b.soft_pressure = false;
  return b;
}

// Samples at pixel centres, with row 0 at the bottom of the frame. Masks can be compared index by
// index only when they were filled with the same frame.
std::vector<std::uint8_t> fill_frame(const Path& path, const MaskFrame& f) {
  std::vector<double> rows(f.rows);
  for (std::size_t r = 0; r < f.rows; ++r) rows[r] = f.bottom + (double(r) + 0.5) / f.scale;
  return rasterise_path_mask(path, f.left, f.scale, f.columns, rows);
}

double outline_iou(const Path& a, const Path& b) {
  auto ba = path_bounds(a), bb = path_bounds(b);
  if (!ba && !bb) return 1;
  Rect box = ba ? *ba : *bb;
  if (ba && bb)
    box = {std::min(ba->x_min, bb->x_min), std::min(ba->y_min, bb->y_min), std::max(ba->x_max, bb->x_max),
           std::max(ba->y_max, bb->y_max)};
  box = {box.x_min - 4, box.y_min - 4, box.x_max + 4, box.y_max + 4};
  const double W = box.x_max - box.x_min, H = box.y_max - box.y_min;
  // The scale is at most 0.3 pixels per unit and drops for large boxes to hold the mask near a
  // million pixels. A 1000 × 1000 box gets 300 × 300 pixels, a 10000 × 10000 box 1000 × 1000.
  const double e = std::min(std::sqrt(1e6 / std::max(W * H, 1.0)), 0.3);
  MaskFrame f{box.x_min, box.y_min, e, std::size_t(std::max(std::ceil(W * e), 1.0)),
              std::size_t(std::max(std::ceil(H * e), 1.0))};
  const auto ma = fill_frame(a, f), mb = fill_frame(b, f);
  std::size_t inter = 0, uni = 0;
  for (std::size_t i = 0; i < ma.size(); ++i) {
    inter += (ma[i] && mb[i]) ? 1 : 0;
    uni += (ma[i] || mb[i]) ? 1 : 0;
  }
  // Two paths that ink no pixel count as identical, which also avoids dividing by zero.
  return uni == 0 ? 1 : double(inter) / double(uni);
}

// Closed contours have no free end, and an open one whose ends lie less than 2 units apart is
// treated the same way and left unchanged.
void cap_stroke_ends(Contour& contour, const Path& drawing, const Brush& brush) {
  if (contour.closed) return;
  std::vector<EditPoint> pts = contour_points(contour);
  if (pts.size() < 2) return;
  if (dist({pts.front().node.x, pts.front().node.y}, {pts.back().node.x, pts.back().node.y}) < 2) return;
  const auto segments = geom::path_segments(drawing, true);
  const char* trace = std::getenv("SKEL_TRACE_CAPS");
  if (cap_end(pts, drawing, segments, brush, "fin", trace)) {
    contour = rebuilt(contour, pts);
    extend_short_handles(contour);
    // The points are read again because the handles may have been extended, and the start must be
    // worked on from the current contour.
    pts = contour_points(contour);
  }
  // cap_end handles only the last point, so the list is reversed to offer it the start and then
  // reversed back, whether or not a cap was made.
  reverse_points(pts);
  const bool capped = cap_end(pts, drawing, segments, brush, "début", trace);
  reverse_points(pts);
  if (capped) {
    contour = rebuilt(contour, pts);
    extend_short_handles(contour);
  }
}

// Inserts nodes greedily where the traced width differs from the width interpolated between two
// nodes by more than b. Each round adds one node at the worst place and measures again, until
// nothing exceeds b or the budget is spent.
void refine_stroke_widths(Contour& contour, const std::vector<Point>& points, const std::vector<double>& widths,
                          const Brush& brush, double b, std::size_t budget) {
  const std::size_t m = std::min(points.size(), widths.size());
  std::vector<EditPoint> pts = contour_points(contour);
  if (m <= 1 || pts.size() <= 1) return;
  // The least spacing between nodes. With b = 4.8 and a brush maximum of 60 it is 21, so segments
  // shorter than 46 units are passed over.
  const double g = std::max({2 * b, 0.35 * brush.max, 10.0});
  bool inserted = false;
  for (std::size_t round = 0; round < budget; ++round) {
    double best = -1, bestL = 0, bestR = 0;
    std::size_t bestSeg = 0;
    const std::size_t segs = contour.closed ? pts.size() : pts.size() - 1;
    for (std::size_t i = 0; i < segs; ++i) {
      const EditPoint &pa = pts[i], &pb = pts[(i + 1) % pts.size()];
      geom::PathSegment cubic = edit_segment(pa, pb);
      if (cubic.verb == PathVerb::Line) cubic = {PathVerb::Cubic, {cubic.p[0], cubic.p[0], cubic.p[1], cubic.p[1]}};
      const double K = geom::segment_length(cubic, 0.5);
      if (K < 2 * g + 4) continue;
      const double H = node_width(brush, pa.node), J = node_width(brush, pb.node) - H;
      for (int e = 1; e <= 7; ++e) {
        const double L = e / 8.0;
        if (K * L < g || K * (1 - L) < g) continue;
        const Point B = geom::segment_point(cubic, L);
        std::size_t nearest = 0;
        double nd = std::numeric_limits<double>::infinity();
        for (std::size_t j = 0; j < m; ++j)
          if (dist(points[j], B) < nd) nd = dist(points[j], B), nearest = j;
        const double R = widths[nearest], S = std::fabs(R - (H + J * L));
        // With end widths 20 and 30, the middle is expected to be 25; a traced width of 32 there
        // is a gap of 7 and beats a tolerance of 4.8.
        if (S > b && S > best) best = S, bestSeg = i, bestL = L, bestR = R;
      }
    }
    if (best < 0) break;
    const std::size_t i = bestSeg, j = (i + 1) % pts.size();
    EditPoint node;
    node.node.kind = NodeKind::Line;
    node.node.set_w(pressure_for_width(brush, bestR));
    if (pts[i].out_handle || pts[j].in_handle) {
      // Splitting the curve at the chosen parameter leaves its shape intact, but the neighbours'
      // facing handles must be shortened to match the two halves.
      const geom::PathSegment seg = edit_segment(pts[i], pts[j]);
      const auto left = geom::segment_portion(seg, 0, bestL), right = geom::segment_portion(seg, bestL, 1);
      pts[i].out_handle = left.p[1];
      node.in_handle = left.p[2];
      node.node.x = left.p[3].x;
      node.node.y = left.p[3].y;
      node.out_handle = right.p[1];
      pts[j].in_handle = right.p[2];
      node.node.smooth = true;
    } else {
      node.node.x = pts[i].node.x + bestL * (pts[j].node.x - pts[i].node.x);
      node.node.y = pts[i].node.y + bestL * (pts[j].node.y - pts[i].node.y);
    }
    // On the closing segment of a closed contour j is 0 and i + 1 is the list size, so the node is
    // appended, which is its right place.
    pts.insert(pts.begin() + long(i + 1), node);
    inserted = true;
  }
  if (inserted) {
    contour = rebuilt(contour, pts);
    for (Node& n : contour.nodes) {
      n.x = std::round(n.x);
      n.y = std::round(n.y);
    }
  }
  extend_short_handles(contour);
}

// Inks one stroke alone, so a change to it can be tested without rasterising the others again.
std::vector<std::uint8_t> rasterize_inked_contour(const Brush& brush, const Contour& contour, const MaskFrame& frame) {
  return fill_frame(layer_outline_path(layer_with(brush, {contour})), frame);
}

// Hill climbing on the overlap with the drawing, at s pixels per unit. Returns the score reached,
// or 0 without changing anything when there is no brush, no contour, no box or too large a frame.
double optimise_strokes(Layer& layer, const Path& drawing, double s, std::size_t passes) {
  if (!layer.ink || layer.contours.empty()) return 0;
  const Brush brush = *layer.ink;
  auto box = path_bounds(drawing);
  if (auto inked = path_bounds(layer_outline_path(layer))) {
    if (!box) box = inked;
    else
      box = Rect{std::min(box->x_min, inked->x_min), std::min(box->y_min, inked->y_min),
                 std::max(box->x_max, inked->x_max), std::max(box->y_max, inked->y_max)};
  }
  if (!box) return 0;
  // The margin leaves room for strokes to shift and widen during the trials without leaving the
  // frame.
  const double grow = brush.max + 4;
  const double Wf = std::max(std::ceil((box->x_max - box->x_min + 2 * grow) * s), 1.0);
  const double Hf = std::max(std::ceil((box->y_max - box->y_min + 2 * grow) * s), 1.0);
  if (!(Wf * Hf <= 4'000'000)) return 0;
  const MaskFrame f{box->x_min - grow, box->y_min - grow, s, std::size_t(Wf), std::size_t(Hf)};
  const auto target = fill_frame(drawing, f);
  std::vector<std::vector<std::uint8_t>> masks;
  // Counts how many strokes ink each pixel, because strokes overlap: taking one away must not
  // clear a pixel that another still covers.
  std::vector<std::uint16_t> cover(target.size(), 0);
  for (const Contour& c : layer.contours) {
    masks.push_back(rasterize_inked_contour(brush, c, f));
    for (std::size_t i = 0; i < cover.size(); ++i) cover[i] = std::uint16_t(cover[i] + masks.back()[i]);
  }
  std::size_t inter = 0, uni = 0;
  for (std::size_t i = 0; i < cover.size(); ++i) {
    inter += (target[i] && cover[i]) ? 1 : 0;
    uni += (target[i] || cover[i]) ? 1 : 0;
  }
  auto score_of = [](std::size_t in, std::size_t un) { return un == 0 ? 1.0 : double(in) / double(un); };
  double best = score_of(inter, uni);
  // Swaps mask `from` for mask `to` of one stroke in the coverage and the counts.
  auto swap_mask = [&](const std::vector<std::uint8_t>& from, const std::vector<std::uint8_t>& to) {
    for (std::size_t i = 0; i < cover.size(); ++i) {
      if (from[i] == to[i]) continue;
      const bool was = cover[i] > 0;
      cover[i] = std::uint16_t(cover[i] - from[i] + to[i]);
      const bool now = cover[i] > 0;
      if (was == now) continue;
      const long step = now ? 1 : -1;
      // A pixel of the drawing is in the union already, so only the intersection changes; any
      // other pixel can change only the union.
      if (target[i]) inter = std::size_t(long(inter) + step);
      else uni = std::size_t(long(uni) + step);
    }
  };
  for (std::size_t k = 0; k < passes; ++k) {
    // The pressure step halves from pass to pass, 0.04 and then 0.02. A pass that accepts nothing
    // ends the search.
    const double delta = 0.04 / std::pow(2.0, double(k));
    bool accepted = false;
    for (std::size_t ci = 0; ci < layer.contours.size(); ++ci) {
      // These indices stay valid through all trials, since a trial changes pressures and positions
      // but never the number or order of nodes.
      const std::vector<std::size_t> on = on_curve_indices(layer.contours[ci].nodes, 0, layer.contours[ci].nodes.size());
      if (on.size() < 2) continue;
      for (std::size_t oi = 0; oi < on.size(); ++oi) {
        // Puts the changed stroke into the shared counts, scores it, and keeps it only on a real
        // gain. On refusal the reverse swap must run, or cover, inter and uni would no longer
        // match the layer.
        auto trial = [&](Contour changed) {
          const auto mask = rasterize_inked_contour(brush, changed, f);
          swap_mask(masks[ci], mask);
          const double score = score_of(inter, uni);
          if (score > best + 1e-7) {
            best = score;
            layer.contours[ci] = std::move(changed);
            masks[ci] = mask;
            accepted = true;
          } else {
            swap_mask(mask, masks[ci]);
          }
        };
        const Contour& c = layer.contours[ci];
        const std::size_t ni = on[oi];
        // Read before the trials, so both signs step from the same starting pressure even if the
        // first one is accepted.
        const double w = c.nodes[ni].w().value_or(1);
        for (double sign : {1.0, -1.0}) {
          const double nw = round_to(std::clamp(w + sign * delta, 0.0, 1.0), 0.01);
          if (std::fabs(nw - w) < 1e-9) continue;
          Contour changed = layer.contours[ci];
          changed.nodes[ni].set_w(nw);
          trial(std::move(changed));
        }
        const Contour& cur = layer.contours[ci];
        const bool closed = cur.closed;
        // At the end of an open stroke the node stands in for its missing neighbour, which gives a
        // one-sided tangent. A closed stroke wraps around.
        const std::size_t pi = oi > 0 ? on[oi - 1] : closed ? on.back() : ni;
        const std::size_t xi = oi + 1 < on.size() ? on[oi + 1] : closed ? on.front() : ni;
        Point t = sub({cur.nodes[xi].x, cur.nodes[xi].y}, {cur.nodes[pi].x, cur.nodes[pi].y});
        const double tl = std::hypot(t.x, t.y);
        t = tl < 1e-9 ? Point{1, 0} : Point{t.x / tl, t.y / tl};
        // Each node is tried one unit to either side of the stroke. The ends of an open stroke may
        // also slide two units along it, which lengthens or shortens the stroke.
        std::vector<Point> moves{{-t.y, t.x}, {t.y, -t.x}};
        if (!closed && (oi == 0 || oi + 1 == on.size())) {
          moves.push_back({2 * t.x, 2 * t.y});
          moves.push_back({-2 * t.x, -2 * t.y});
        }
        for (const Point& mv : moves) {
          Contour changed = layer.contours[ci];
          const std::size_t count = changed.nodes.size();
          auto shift = [&](std::size_t idx) {
            // Results are rounded to whole units, so from whole coordinates a move of (−0.8, 0.6)
            // becomes (−1, 1).
            changed.nodes[idx].x = std::round(changed.nodes[idx].x + mv.x);
            changed.nodes[idx].y = std::round(changed.nodes[idx].y + mv.y);
          };
          shift(ni);
          // Handles next to the node move with it, so that the curve keeps its form around the
          // node. In an open contour the first node has nothing before it and the last nothing
          // after.
          if (ni > 0 || closed) {
            const std::size_t before = (ni + count - 1) % count;
            if (before != ni && changed.nodes[before].kind == NodeKind::Off) shift(before);
          }
          if (ni + 1 < count || closed) {
            const std::size_t after = (ni + 1) % count;
            if (after != ni && changed.nodes[after].kind == NodeKind::Off) shift(after);
          }
          trial(std::move(changed));
        }
      }
    }
    if (!accepted) break;
  }
  return best;
}

// Returns the number of strokes made. Points and widths are paired up to the shorter list, and a
// line without any pair is skipped; if none remains, contours and background are put back and the
// result is 0.
std::size_t skeletonize_layer(Layer& layer, const std::vector<CentreLine>& lines, const Brush& brush,
                              const SkeletonParams& params) {
  const std::vector<Contour> drawn = layer.contours;
  const std::vector<Contour> old_background = layer.background;
  layer.background = drawn;
  layer.contours.clear();
  const double range = brush.max - brush.min;
  // After one optimised fit runs out of time the other lines of the glyph are
  // fitted by subdivision: one budget spent per glyph, not one per line.
  bool try_optimised = true;
  for (const CentreLine& line : lines) {
    const std::size_t n = std::min(line.points.size(), line.widths.size());
    if (n == 0) continue;
    std::vector<StrokeSample> samples(n);
    for (std::size_t i = 0; i < n; ++i) {
      samples[i].x = line.points[i].x;
      samples[i].y = line.points[i].y;
      samples[i].pressure = std::fabs(range) < 1e-9 ? 1 : pressure_for_width(brush, line.widths[i]);
    }
    // The fit tolerance follows the pixel size of the trace but is at least 1 unit: a pixel of 4
    // units with factor 1.2 gives 4.8.
    const double I = std::max(line.pixel * params.fit_factor, 1.0);
    SilhouetteFit fit = fit_silhouette(brush, samples, std::max(2 * I, 2.0), I, try_optimised);
    if (fit.optimised_timed_out) try_optimised = false;
    std::optional<Contour>& fitted = fit.contour;
    Contour stroke;
    if (!fitted) {
      // Without a fit, a plain two-node stroke is made from the first and last samples, so each
      // line with samples yields a contour. It gets no width refinement.
      Node a, b;
      a.kind = NodeKind::Move;
      a.x = samples.front().x;
      a.y = samples.front().y;
      a.set_w(samples.front().pressure);
      b.kind = NodeKind::Line;
      b.x = std::max(samples.back().x, samples.front().x + 1);
      b.y = samples.back().y;
      b.set_w(samples.back().pressure);
      stroke.nodes = {a, b};
    } else {
      stroke = std::move(*fitted);
      if (line.closed && !stroke.nodes.empty()) {
        // The fit treats a closed line as an open run, so its last on-curve node is placed exactly
        // on the first to shut the ring.
        for (std::size_t i = stroke.nodes.size(); i-- > 1;)
          if (stroke.nodes[i].kind != NodeKind::Off) {
            stroke.nodes[i].x = stroke.nodes[0].x;
            stroke.nodes[i].y = stroke.nodes[0].y;
            break;
          }
      }
      // For a brush range of 60 the default tolerance is 4.8 units; the Exact preset would give
      // 0.6 and is raised to 1.
      refine_stroke_widths(stroke, line.points, line.widths, brush, std::max(params.width_tolerance * range, 1.0),
                           params.max_inserted_nodes);
    }
    layer.contours.push_back(std::move(stroke));
  }
  if (layer.contours.empty()) {
    layer.contours = drawn;
    layer.background = old_background;
    return 0;
  }
  layer.ink = brush;
  // The reference outline is built from the drawn contours in a layer of their own, without the
  // new brush.
  Layer drawing_layer;
  drawing_layer.contours = drawn;
  const Path O = layer_outline_path(drawing_layer);
  if (params.cap_ends) {
    double score = outline_iou(O, layer_outline_path(layer));
    for (std::size_t i = 0; i < layer.contours.size(); ++i) {
      // Both ends of a stroke are capped and judged together against the whole layer. A gain of
      // 0.0005 or less restores the stroke: from 0.9500 a score of 0.9504 is refused.
      const Contour kept = layer.contours[i];
      cap_stroke_ends(layer.contours[i], O, brush);
      const auto& nodes = layer.contours[i].nodes;
      // Without a cap on any node there is nothing to judge, and the costly rasterising is spared.
      if (std::none_of(nodes.begin(), nodes.end(), [](const Node& nd) { return nd.cap().has_value(); })) continue;
      const double now = outline_iou(O, layer_outline_path(layer));
      if (!(now > score + 0.0005)) layer.contours[i] = kept;
      else score = now;
    }
  }
  if (params.optimise_passes > 0)
    optimise_strokes(layer, O, 0.5, params.optimise_passes);
  return layer.contours.size();
}

}  // namespace quillora
