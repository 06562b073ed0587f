/*
 * Turns a filled outline into centre lines with a width at each point, in font units. The outline
 * is rasterised to a mask, the mask's skeleton is traced and the pixel lines are mapped back; a
 * coarse trace with thin strokes is redone at a finer scale. Recentring then moves points midway
 * between the outline's two edges, and smoothing comes last because recentring rewrites the
 * widths. The pixel size stored in each line carries the scale into the recentring tolerances.
 */
#include "core/stroke/centre_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

#include "core/model/outline.h"
#include "core/outline/kernels.h"
#include "core/outline/path.h"
#include "core/stroke/path_mask.h"

namespace quillora {
namespace {


double dist(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Length along the points from index a forward to index b (wrapping).
double path_length_between(const std::vector<Point>& p, std::size_t a, std::size_t b) {
  const std::size_t n = p.size();
  double len = 0;
  // Equal indices give 0, not a full turn. Both must be below n, or the loop would not meet b.
  for (std::size_t i = a; i != b; i = (i + 1) % n) len += dist(p[i], p[(i + 1) % n]);
  return len;
}

// Zero inside the box. A segment lies within its control box, so this never exceeds the distance
// to the segment and can rule it out cheaply. For a box from 0 to 10 both ways, the point (13, 14)
// gives hypot(3, 4) = 5.
double box_distance(const Rect& r, Point p) {
  const double dx = std::max({r.x_min - p.x, 0.0, p.x - r.x_max});
  const double dy = std::max({r.y_min - p.y, 0.0, p.y - r.y_max});
  return std::hypot(dx, dy);
}

}  // namespace

// Adds half a pixel to reach pixel centres and flips y, since rows count downwards. With x0 = -4
// and s = 0.5, column 3 lands at -4 + 3.5 / 0.5 = 3, and a radius of 4 pixels becomes a width of
// 16 units.
std::vector<CentreLine> pixel_lines_to_font_units(const std::vector<PixelLine>& lines, double x0, double top,
                                                  double s) {
  std::vector<CentreLine> out;
  for (const PixelLine& l : lines) {
    CentreLine c;
    for (const Point& p : l.points) c.points.push_back({x0 + (p.x + 0.5) / s, top - (p.y + 0.5) / s});
    for (double r : l.radii) c.widths.push_back(2 * r / s);
    c.pixel = 1 / s;
    c.closed = l.closed;
    c.blob = l.blob;
    out.push_back(std::move(c));
  }
  return out;
}

std::optional<std::vector<CentreLine>> centre_lines_at_scale(const Rect& b, const Path& outline,
                                                             const SkeletonParams& params, double s) {
  // A margin of two pixels on each side keeps the shape off the mask's border.
  const double m = 2 / s, xl = b.x_min - m, yt = b.y_max + m;
  const double wf = std::max(std::ceil((b.x_max - b.x_min + 2 * m) * s), 1.0);
  const double hf = std::max(std::ceil((b.y_max - b.y_min + 2 * m) * s), 1.0);
  // Tested on doubles before the casts to integer; the negated form also refuses a NaN.
  if (!(wf * hf <= 6'000'000)) return std::nullopt;
  const std::size_t W = std::size_t(wf), H = std::size_t(hf);
  std::vector<double> rows(H);
  // Sampled at pixel centres, from the top down, to match the half-pixel shift used when mapping
  // back.
  for (std::size_t r = 0; r < H; ++r) rows[r] = yt - (double(r) + 0.5) / s;
  MaskWindow window;
  window.bytes = rasterise_path_mask(outline, xl, s, W, rows);
  window.x1 = W;
  window.y1 = H;
  if (std::find(window.bytes.begin(), window.bytes.end(), 1) == window.bytes.end()) return std::nullopt;
  return pixel_lines_to_font_units(trace_skeleton(window, params), xl, yt, s);
}

std::vector<CentreLine> extract_centre_lines(const Layer& layer, double scale, const SkeletonParams& params) {
  if (layer.ink || !(scale > 0) || layer.contours.empty()) return {};
  const Path outline = layer_outline_path(layer);
  const auto box = path_bounds(outline);
  if (!box || box->x_max - box->x_min < 1 || box->y_max - box->y_min < 1) return {};
  auto lines = centre_lines_at_scale(*box, outline, params, scale);
  if (!lines) return {};
  if (scale < 1) {
    std::vector<double> widths;
    for (const CentreLine& l : *lines) widths.insert(widths.end(), l.widths.begin(), l.widths.end());
    if (!widths.empty()) {
      std::sort(widths.begin(), widths.end());
      // The width at the first percentile, in pixels, so that a few stray narrow points do not
      // decide: among 250 sorted widths it takes index 2.
      const double thin = widths[widths.size() / 100] * scale;
      if (thin < 4 && params.finer_pass) {
        // Aims at four pixels across the thin strokes, capped at one pixel per unit. At scale 0.25
        // a thin width of 8 units is 2 pixels, giving 4 * 0.25 / 2 = 0.5. If the finer trace
        // yields nothing, the first one stays.
        const double finer = std::min(4 * scale / std::max(thin, 0.5), 1.0);
        if (auto second = centre_lines_at_scale(*box, outline, params, finer)) lines = std::move(second);
      }
    }
  }
  if (params.recentre)
    for (CentreLine& l : *lines)
      if (l.points.size() > 2 && !l.blob) recentre_line(l, outline);
  if (params.smooth_widths)
    for (CentreLine& l : *lines) smooth_widths(l, 3);
  return std::move(*lines);
}

// Takes a copy because nth_element reorders it. An even count gives the upper middle value: {2, 4,
// 6, 8} gives 6.
std::optional<double> median_of(std::vector<double> values) {
  if (values.empty()) return std::nullopt;
  std::nth_element(values.begin(), values.begin() + long(values.size() / 2), values.end());
  return values[values.size() / 2];
}

std::vector<double> neighbour_widths(std::size_t i, long from, long to, bool closed,
                                     const std::vector<CentreSample>& samples) {
  std::vector<double> out;
  const long n = long(samples.size());
  for (long k = long(i) + from; k <= long(i) + to; ++k) {
    long j = k;
    // The second modulo handles negative indices: with n = 10, k = -3 becomes 7.
    if (closed) j = ((k % n) + n) % n;
    else if (k < 0 || k >= n) continue;
    if (samples[std::size_t(j)].present) out.push_back(samples[std::size_t(j)].width);
  }
  return out;
}

void recentre_line(CentreLine& line, const Path& outline) {
  const std::size_t n = std::min(line.points.size(), line.widths.size());
  if (n < 3) return;
  auto& p = line.points;
  auto& w = line.widths;
  const double px = line.pixel;
  // The traced widths stay the yardstick for both passes, while w changes as points are accepted.
  const std::vector<double> W0(w.begin(), w.begin() + long(n));
  const bool trace = std::getenv("SKEL_TRACE_RC") != nullptr;
  const auto segments = geom::path_segments(outline, true);
  std::vector<Rect> boxes;
  for (const auto& s : segments) boxes.push_back(geom::segment_control_box(s));
  // Not cleared between passes: a point accepted in the first remains an anchor even if the second
  // rejects it.
  std::vector<std::uint8_t> anchor(n, 0);
  std::vector<CentreSample> cand(n);
  // The second pass measures again from the moved points. Within a pass, all candidates are found
  // before any point moves, so the order of points has no effect.
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < n; ++i) {
      cand[i] = {};
      const Point prev = point_at_index(p, long(i) - 1, line.closed), next = point_at_index(p, long(i) + 1, line.closed);
      const Point a{next.x - prev.x, next.y - prev.y};
      const double alen = std::hypot(a.x, a.y);
      if (alen < 1e-9) continue;
      const Point nrm{-a.y / alen, a.x / alen};
      const double half = W0[i] / 2, R = 2.5 * w[i] / 2 + 2 * px, search = R + 2;
      std::optional<Point> pos, neg;
      double dpos = 0, dneg = 0;
      for (std::size_t s = 0; s < segments.size(); ++s) {
        if (box_distance(boxes[s], p[i]) > search) continue;
        Point q;
        if (segments[s].verb == PathVerb::Line) {
          const Point a0 = segments[s].p[0], d{segments[s].p[1].x - a0.x, segments[s].p[1].y - a0.y};
          const double dd = d.x * d.x + d.y * d.y;
          const double t = dd < 1e-18 ? 0 : std::clamp(((p[i].x - a0.x) * d.x + (p[i].y - a0.y) * d.y) / dd, 0.0, 1.0);
          q = {a0.x + t * d.x, a0.y + t * d.y};
        } else {
          const auto near = geom::nearest_point_on_segment(segments[s], p[i]);
          if (!near) continue;
          q = near->point;
        }
        const Point v{q.x - p[i].x, q.y - p[i].y};
        const double delta = std::hypot(v.x, v.y), along = nrm.x * v.x + nrm.y * v.y;
        // Drops edges more than 60 degrees off the normal, such as those lying along the stroke.
        if (delta > search || std::fabs(along) < 0.5 * delta) continue;
        if (along > 0) {
          if (!pos || delta < dpos) pos = v, dpos = delta;
        } else if (!neg || delta < dneg) {
          neg = v, dneg = delta;
        }
      }
      if (!pos || !neg || !(dpos > 1e-9) || !(dneg > 1e-9)) continue;
      const double cosine = (pos->x * neg->x + pos->y * neg->y) / (dpos * dneg);
      const double b = (dpos + dneg) / 2;
      // The two edges must face each other by about 127 degrees or more, the nearer must be close
      // to the traced half-width, and their mean distance may be neither much smaller than it nor
      // beyond R.
      if (cosine > -0.6 || std::min(dpos, dneg) > half + 1.5 * px || b < half - px || b > R) continue;
      // Offsets of (0, 6) and (0, -4) move the point by (0, 1) and give a width of 10.
      cand[i] = {true, {p[i].x + (pos->x + neg->x) / 2, p[i].y + (pos->y + neg->y) / 2}, 2 * b};
    }
    for (std::size_t i = 0; i < n; ++i) {
      if (!cand[i].present) continue;
      const double Y = cand[i].width;
      // The window follows the stroke's width in pixels: 60 units at 4 per pixel looks at 15
      // samples before and 14 after.
      const long a = std::clamp(long(std::floor(Y / px)), 8L, 24L);
      const auto m1 = median_of(neighbour_widths(i, -a, -1, line.closed, cand));
      const auto m2 = median_of(neighbour_widths(i, 1, a - 1, line.closed, cand));
      double lo = Y, hi = Y;
      if (m1 && m2) lo = std::min(*m1, *m2), hi = std::max(*m1, *m2);
      else if (m1) lo = hi = *m1;
      else if (m2) lo = hi = *m2;
      // With medians 40 and 50 and a pixel of 2, the tolerance is 8.5 and widths from 31.5 to 58.5
      // pass. A candidate with no neighbours on either side is compared with itself and passes.
      const double tol = 0.15 * hi + 0.5 * px;
      if (lo - tol <= Y && Y <= hi + tol) {
        p[i] = cand[i].position;
        w[i] = Y;
        anchor[i] = 1;
      }
    }
    if (pass == 1 && trace)
      for (std::size_t i = 0; i < n; ++i)
        std::fputs(fmt::format("rc {:4} brut {:6.1f} cand {:>6} ok {} ({:.1f}, {:.1f})\n", i, W0[i],
                               cand[i].present ? fmt::format("{:.1f}", cand[i].width) : std::string("-"),
                               anchor[i] ? "true" : "false", p[i].x, p[i].y)
                       .c_str(),
                   stderr);
  }
  const std::vector<std::size_t> anchors = kept_indices(anchor);
  if (anchors.size() < 2) return;
  // Copied after the anchors have moved, so the averages below read positions not yet altered by
  // this loop.
  const std::vector<Point> P0(p.begin(), p.begin() + long(n));
  for (const auto& pair : consecutive_pairs(anchors, line.closed)) {
    const std::size_t a = pair.first, b = pair.second;
    // Wraps for closed lines: n = 20, a = 17, b = 3 gives 6 steps, hence five points to fill.
    const std::size_t count = (n + b - a) % n;
    if (count <= 1) continue;
    const double total = path_length_between(P0, a, b);
    // A gap short for the stroke's width is bridged by a straight line; a longer one keeps its
    // traced bend, softened by a five-point mean.
    const bool straight = total <= 1.5 * std::max(w[a], w[b]) + 2 * px;
    const Point pa = p[a], pb = p[b];
    const double wa = w[a], wb = w[b];
    // Holds to the anchors past either end, so the mean does not reach beyond the gap.
    auto Q = [&](long k) { return k <= 0 ? pa : k >= long(count) ? pb : P0[(a + std::size_t(k)) % n]; };
    for (std::size_t j = 1; j < count; ++j) {
      const double t = double(j) / double(count);
      const std::size_t d = (a + j) % n;
      if (straight) {
        p[d] = {pa.x + t * (pb.x - pa.x), pa.y + t * (pb.y - pa.y)};
      } else {
        Point s{0, 0};
        for (long k = long(j) - 2; k <= long(j) + 2; ++k) s = {s.x + Q(k).x, s.y + Q(k).y};
        p[d] = {s.x / 5, s.y / 5};
      }
      w[d] = wa + t * (wb - wa);
    }
  }
  if (line.closed) return;
  // Free ends: straight on from the nearby anchors when short enough.
  const std::size_t e = anchors.front();
  if (e > 0) {
    // The direction runs from the fifth anchor, or the last if there are fewer, to the outermost
    // one, which steadies it against one uneven point.
    const std::size_t k = anchors[std::min<std::size_t>(anchors.size(), 5) - 1];
    if (path_length_between(P0, 0, e) <= 2 * px + 2.5 * w[e]) {
      // Widths can only shrink towards the tip, so the end does not flare.
      for (std::size_t i = 0; i < e; ++i) w[i] = std::min(w[i], w[e]);
      const double len = dist(p[k], p[e]);
      if (len >= 1e-9) {
        const Point u{(p[e].x - p[k].x) / len, (p[e].y - p[k].y) / len};
        // Walks outwards, each point placed from the one just set, with the traced spacing kept.
        for (std::size_t i = e; i-- > 0;) {
          const double step = dist(P0[i + 1], P0[i]);
          p[i] = {p[i + 1].x + step * u.x, p[i + 1].y + step * u.y};
        }
      }
    }
  }
  // The same treatment for the far end, with the anchors counted from the back.
  const std::size_t f = anchors.back();
  if (f + 1 < n) {
    const std::size_t k = anchors[anchors.size() - std::min<std::size_t>(anchors.size(), 5)];
    if (path_length_between(P0, f, n - 1) <= 2 * px + 2.5 * w[f]) {
      for (std::size_t i = f + 1; i < n; ++i) w[i] = std::min(w[i], w[f]);
      const double len = dist(p[k], p[f]);
      if (len >= 1e-9) {
        const Point u{(p[f].x - p[k].x) / len, (p[f].y - p[k].y) / len};
        for (std::size_t i = f + 1; i < n; ++i) {
          const double step = dist(P0[i], P0[i - 1]);
          p[i] = {p[i - 1].x + step * u.x, p[i - 1].y + step * u.y};
        }
      }
    }
  }
}

void smooth_widths(CentreLine& line, std::size_t h) {
  if (line.blob || line.widths.size() < 3) return;
  const std::size_t n = line.widths.size();
  // The median goes first, into its own array, to remove lone spikes before the mean spreads them.
  const std::vector<double> med = sliding_median(line.widths, h, line.closed, 0, n);
  for (std::size_t i = 0; i < n; ++i) {
    double s = 0;
    for (long k = long(i) - long(h); k <= long(i) + long(h); ++k) {
      // An open line repeats its end value: with h = 3, the first point counts it four times out
      // of seven.
      const long j = line.closed ? ((k % long(n)) + long(n)) % long(n) : std::clamp(k, 0L, long(n) - 1);
      s += med[std::size_t(j)];
    }
    line.widths[i] = s / double(2 * h + 1);
  }
}

}  // namespace quillora
