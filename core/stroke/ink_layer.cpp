/*
 * Inks a layer by stamping the brush along each open stroke and tracing the silhouette of the
 * stamps. A stroke is sampled, lengthened at its cut ends, stamped and traced, and the contours
 * are cached per thread under a hash of what shapes them. Closed contours go in first as they are;
 * the silhouettes are then merged with them, and the optional melt grows and shrinks the merged
 * result. Any boolean or offset that fails clears the clean flag, yet the work goes on with what
 * there is.
 */
#include "core/stroke/ink_layer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <string>
#include <unordered_map>

#include <fmt/format.h>

#include "core/common/siphash.h"
#include "core/model/outline.h"
#include "core/outline/boolean.h"
#include "core/outline/offset.h"
#include "core/outline/overlap.h"
#include "core/outline/path.h"
#include "core/outline/point_ops.h"
#include "core/stroke/profile.h"
#include "core/stroke/segments.h"

namespace quillora {

using namespace point_ops;

namespace {

thread_local std::unordered_map<std::uint64_t, std::vector<Contour>> t_ink_cache;

constexpr std::size_t kInkCacheLimit = 512;

// Share of the length L covered at step k of n. The last step returns exactly 1, so the end node's
// pressure is reached without measuring error; a segment of no length falls back to t.
double arc_fraction(const Segment& seg, double t, double L, std::size_t k, std::size_t n) {
  if (L <= 1e-9 || k == 0) return double(t);
  if (k == n) return 1;
  const geom::PathSegment g = to_path_segment(seg);
  const double part = seg.kind == SegmentKind::Line ? distance(seg.start, geom::segment_point(g, t))
                                                    : geom::segment_length(geom::segment_portion(g, 0, t), 0.1);
  const double s = part / L;
  return std::isfinite(s) ? std::clamp(s, 0.0, 1.0) : t;
}

std::size_t node_count(const std::vector<Contour>& contours) {
  std::size_t n = 0;
  for (const Contour& c : contours) n += c.nodes.size();
  return n;
}

}  // namespace

std::uint64_t stroke_cache_key(const Contour& stroke, const Brush& brush, bool optimise_fit, double tol) {
  SipHash13 h;
  h.write_bytes(brush.name);
  // A byte that UTF-8 never contains ends the name, so it cannot run into the fields after it.
  h.write_u8(0xFF);
  h.write_u8(brush.nib == Nib::Round ? 1 : 0);
  // Smoothing is left out because the caller zeroes it, and melt because it acts later on the
  // merged layer. Any new setting that changes a silhouette must be hashed here, or old contours
  // would be served.
  for (double v : {brush.min, brush.max, brush.gamma, brush.taper, brush.angle, brush.edge}) h.write_f64(v);
  h.write_u8(brush.soft_pressure ? 1 : 0);
  h.write_u8(stroke.closed ? 1 : 0);
  for (const Node& n : stroke.nodes) {
    h.write_f64(n.x);
    h.write_f64(n.y);
    // Absent values get numbers of their own, so a node without a pressure differs from one with
    // 1.0. The angle has a separate flag because 0 is a real angle.
    h.write_f64(n.w().value_or(-1.0));
    h.write_f64(n.cap().value_or(-1000.0));
    h.write_u8(n.a() ? 1 : 0);
    h.write_f64(n.a().value_or(0.0));
    h.write_u8(static_cast<std::uint8_t>(n.kind));
  }
  // The rotation moves the tolerance's low bits away from bit 0, which the fit flag flips.
  return h.finish() ^ std::uint64_t(optimise_fit ? 1 : 0) ^ std::rotl(std::bit_cast<std::uint64_t>(tol), 17);
}

std::size_t ink_cache_size() { return t_ink_cache.size(); }
void clear_ink_cache() { t_ink_cache.clear(); }

std::vector<StrokeSample> stroke_samples(const Contour& stroke, const Brush& brush, double tol) {
  std::vector<StrokeSample> samples;
  const std::vector<Segment> segs = contour_segments(stroke);
  // Without segments the stroke is a dot: one sample at its first on-curve node, or none if it has
  // no such node.
  if (segs.empty()) {
    for (const Node& n : stroke.nodes)
      if (is_on_curve(n.kind)) {
        samples.push_back({n.a(), n.x, n.y, n.w().value_or(1.0)});
        break;
      }
    return samples;
  }
  std::vector<PressureSpan> spans;
  if (brush.soft_pressure) spans = soft_pressure_profile(stroke);
  for (std::size_t si = 0; si < segs.size(); ++si) {
    const Segment& seg = segs[si];
    const Node &n0 = stroke.nodes[seg.start_index], &n1 = stroke.nodes[seg.end_index];
    const double L = segment_arc_length(seg, 0.1);
    // Steps no longer than tol along the arc on average, and at least two: L = 10 with tol = 3
    // gives 4.
    const std::size_t n = std::size_t(std::max(std::ceil(L / tol), 2.0));
    const geom::PathSegment g = to_path_segment(seg);
    // Later segments skip k = 0, since their start node was already emitted as the previous
    // segment's end.
    for (std::size_t k = si == 0 ? 0 : 1; k <= n; ++k) {
      const double t = double(k) / double(n);
      const double s = arc_fraction(seg, t, L, k, n);
      const Point p = geom::segment_point(g, t);
      StrokeSample sample;
      sample.x = p.x;
      sample.y = p.y;
      if (si < spans.size()) sample.pressure = spans[si].at(s);
      else sample.pressure = node_pressure(n0) + (node_pressure(n1) - node_pressure(n0)) * s;
      // With an angle at one end only, that angle holds over the whole segment.
      if (n0.a()) sample.angle = n1.a() ? axial_lerp(*n0.a(), *n1.a(), s) : *n0.a();
      else sample.angle = n1.a();
      samples.push_back(sample);
    }
  }
  return samples;
}

// Adds a sample beyond each cut end, so that the stamps cover the cut line entirely, and returns
// the cuts that trim the excess. It must therefore run before the stroke is stamped.
std::vector<InkCut> stroke_cap_cuts(const Contour& stroke, const Brush& brush,
                                    std::vector<StrokeSample>& samples) {
  std::vector<InkCut> cuts;
  const std::vector<std::size_t> on = on_curve_indices(stroke.nodes, 0, stroke.nodes.size());
  if (on.size() < 2 || samples.size() < 2) return cuts;
  for (int end = 0; end < 2; ++end) {
    const std::size_t e = end == 0 ? on.front() : on.back();
    const Node& E = stroke.nodes[e];
    if (!E.cap()) continue;
    std::optional<Point> t;
    // Walks inward, handles included, to the first node that does not coincide with the end; t
    // then points out of the stroke.
    for (long i = long(e) + (end == 0 ? 1 : -1); i >= 0 && i < long(stroke.nodes.size()); i += end == 0 ? 1 : -1) {
      const Point d = pos(E) - pos(stroke.nodes[std::size_t(i)]);
      if (length(d) >= 1e-9) {
        t = d / length(d);
        break;
      }
    }
    if (!t) continue;
    const double th = *E.cap() * std::numbers::pi / 180.0;
    const double sn = std::sin(th), cs = std::cos(th);
    const Point nrm = sn * t->x > cs * t->y ? Point{sn, -cs} : Point{-sn, cs};
    const double c = dot(nrm, *t);
    // A cut nearly parallel to the stroke is skipped, and the end keeps the brush's own shape.
    if (c < 0.17) continue;
    const double r = brush_width_at(brush, E.w().value_or(1.0)) / 2;
    const Point d{cs, sn};
    const double td = std::fabs(dot(*t, d));
    // The slant demands more length: with r = 10 a square cut (c = 1, td = 0) gives 17, while c =
    // 0.2 with td = 0.98 gives 5 + 49 + 2 = 56.
    const double ext = std::max(1.5 * r + 2, 0.5 * r + td * r / c + 2);
    const Point q = pos(E) + *t * ext;
    const StrokeSample extra{E.a(), q.x, q.y, E.w().value_or(1.0)};
    if (end == 0) samples.insert(samples.begin(), extra);
    else samples.push_back(extra);
    // The first length exceeds c * ext + r, the reach past the line of a disc of radius r at the
    // added sample: 47 against 27 for r = 10 and a square cut.
    cuts.push_back({pos(E), d, nrm, c * (ext + r) + r + 10, std::max(c * r + td * (ext + r) + 3, 1.15 * r / c + 3)});
  }
  return cuts;
}

Layer ink_layer(const Layer& layer, bool optimise_fit) { return ink_layer_checked(layer, optimise_fit).layer; }

CheckedInking ink_layer_checked(const Layer& layer, bool optimise_fit) {
  CheckedInking result{layer, true};
  if (!layer.ink) return result;
  Layer& out = result.layer;
  out.ink.reset();
  out.contours.clear();
  std::size_t closed = 0;
  for (const Contour& c : layer.contours)
    if (c.closed) {
      out.contours.push_back(c);
      out.contours.back().ink.reset();
      ++closed;
    }
  std::size_t strokes = 0, produced = 0;
  for (const Contour& stroke : layer.contours) {
    if (stroke.closed) continue;
    const auto start = InkClock::now();
    Brush brush = stroke.ink ? *stroke.ink : *layer.ink;
    // Zeroed on the copy before the spacing and the key are computed, so both see the same brush.
    brush.smoothing = 0;
    const double tol = brush_stamp_spacing(brush);
    const std::uint64_t key = stroke_cache_key(stroke, brush, optimise_fit, tol);
    std::vector<Contour> contours;
    // Only clean silhouettes are stored, so a hit never has to lower the clean flag.
    if (auto hit = t_ink_cache.find(key); hit != t_ink_cache.end()) {
      contours = hit->second;
    } else {
      std::vector<StrokeSample> samples = stroke_samples(stroke, brush, tol);
      const std::vector<InkCut> cuts = stroke_cap_cuts(stroke, brush, samples);
      Path pieces;
      stamp_stroke(brush, samples, pieces);
      profile_step(fmt::format("morceaux ({} éléments)", pieces.elements.size()), start);
      const auto silhouette_start = InkClock::now();
      StampSilhouette silhouette =
          silhouette_from_stamps(pieces, tol, brush_thinnest_stroke(brush), optimise_fit, cuts);
      contours = std::move(silhouette.contours);
      profile_step(fmt::format("silhouette ({} contours, {} nœuds)", contours.size(), node_count(contours)),
                   silhouette_start);
      // A silhouette made through a failed boolean is not kept: served from the
      // cache it would hide the failure from the export's count, and the next
      // export of the glyph would take it for a clean inking.
      if (silhouette.clean) {
        // Tested before inserting, so the cache can hold 513 entries before it is emptied as a
        // whole.
        if (t_ink_cache.size() > kInkCacheLimit) t_ink_cache.clear();
        t_ink_cache.emplace(key, contours);
      } else {
        result.clean = false;
      }
    }
    ++strokes;
    produced += contours.size();
    for (Contour& c : contours) out.contours.push_back(std::move(c));
  }
  // With no silhouette, the closed contours are returned unmerged and the melt is skipped.
  if (produced == 0) return result;
  if (closed > 0 || strokes > 1) {
    const auto start = InkClock::now();
    if (!remove_overlap(out)) result.clean = false;
    profile_step(fmt::format("fusion de {} silhouettes ({} nœuds)", strokes, node_count(out.contours)), start);
  }
  if (layer.ink->melt > 0) {
    const auto start = InkClock::now();
    // Half the melted share of the full width, at least 1 unit: melt 0.5 with max 40 gives 10.
    const double r = std::max(layer.ink->melt * layer.ink->max * 0.5, 1.0);
    // The layer holds contours here: an offset that fails is a failed boolean.
    if (offset_layer(out, {}, r, r, OffsetMode::Expand, true)) {
      // Grown contours that now touch must become one before shrinking; shrunk separately they
      // would part again and the junctions would stay unfilled.
      if (!remove_overlap(out)) result.clean = false;
      if (!offset_layer(out, {}, r, r, OffsetMode::Contract, true)) result.clean = false;
      if (!remove_overlap(out)) result.clean = false;
    } else {
      result.clean = false;
    }
    profile_step(fmt::format("fusion des jonctions (rayon {:.0f})", r), start);
  }
  return result;
}

}  // namespace quillora
