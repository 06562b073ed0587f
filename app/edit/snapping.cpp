/*
 * Attracts a point to nearby targets and turns the outcome into final coordinates and a readable
 * text. snap_point offers targets to one best candidate per axis and keeps the nearest oblique
 * guide apart, since that one fixes both axes together. Its result carries labels that tell
 * apply_snap which axes were caught and must not be rounded again. On slanted targets x is stored
 * as its value at the baseline, and the real x is worked out once y is known.
 */
#include "app/edit/snapping.h"
#include "app/shell/lang_text.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "core/model/records.h"

namespace quillora {
namespace {

constexpr double kSnapPi = 3.14159265358979323846;

// One possible catch on one axis. When `slanted` is set, `value` is the x at the baseline and not
// the x at the point's height.
struct Candidate {
  SnapLabel label;
  double distance = 0;
  double value = 0;
  bool slanted = false;
};

// Replaces the axis's best candidate by the new one when it is more than half
// a unit nearer, or as near within half a unit and of a smaller priority.
void offer(std::optional<Candidate>& best, Candidate c, double radius) {
  // The negated test also turns away a NaN distance.
  if (!(c.distance <= radius)) return;
  if (!best) {
    best = std::move(c);
    return;
  }
  // Within half a unit the enum order of the label kinds decides, so reordering that enum changes
  // which target wins. With the best at 3.0, an offer at 2.4 wins outright, but one at 2.7 or 3.3
  // needs a smaller kind. Equal kinds in a tie keep the earlier offer.
  const double diff = best->distance - c.distance;
  if (diff > 0.5 || (std::fabs(diff) <= 0.5 && uint8_t(c.label.kind) < uint8_t(best->label.kind)))
    best = std::move(c);
}

SnapLabel metric(std::string_view name) {
  SnapLabel l;
  l.kind = SnapLabelKind::Metric;
  l.text = name;
  return l;
}

std::string label_text(const SnapLabel& l, Lang lang) {
  switch (l.kind) {
    case SnapLabelKind::Node: return tr(lang, "nœud", "node");
    case SnapLabelKind::Guide: return tr(lang, "repère", "guide");
    case SnapLabelKind::Metric: return l.text;
    case SnapLabelKind::Grid: return tr(lang, "grille", "grid");
  }
  return {};
}

std::string whole(double v) { return fmt::format("{}", std::llround(v)); }

}  // namespace

double italic_slope(const Settings& s, const Master* master) {
  if (!s.snap_italic || !master) return 0;
  const double a = std::fabs(master->italic_angle);
  // Written negated so that a NaN angle also gives slope 0. The sign was dropped above: -12 and 12
  // degrees both give about 0.2126.
  if (!(a >= 0.05 && a <= 60)) return 0;
  return std::tan(a * kSnapPi / 180);
}

SnapResult snap_point(const SnapInput& in, double x, double y, double radius) {
  SnapResult r;
  r.x = x, r.y = y;
  const Settings& s = in.settings;
  // A refused input comes back unchanged and without labels, which later code reads as not
  // snapped.
  if (!(radius > 0) || !s.snap || !std::isfinite(x) || !std::isfinite(y)) return r;
  const double t = italic_slope(s, in.master);
  // Slides the point down the italic slope to the baseline, so points on one slanted line share
  // the same u. With t = 0.2, (140, 200) gives 140 - 40 = 100.
  const double u = x - t * y;
  std::optional<Candidate> bx, by;
  struct Line {
    SnapLabel label;
    double distance;
    Point p, dir;
  };
  std::optional<Line> line;
  if (s.snap_nodes) {
    for (std::size_t c = 0; c < in.layer.contours.size(); ++c) {
      const auto& nodes = in.layer.contours[c].nodes;
      for (std::size_t n = 0; n < nodes.size(); ++n) {
        const Node& node = nodes[n];
        const double nu = node.x - t * node.y;
        const double du = std::fabs(nu - u), dy = std::fabs(node.y - y);
        // A node out of reach on both axes is offered to neither: a drag
        // among thousands of nodes looks closer at the few nearby.
        if (!(du <= radius) && !(dy <= radius)) continue;
        // Dragged nodes must not attract the drag to their own positions.
        if (in.left_out && in.left_out->count(NodeRef{c, n})) continue;
        SnapLabel l;
        l.from = Point{node.x, node.y};
        offer(bx, {l, du, nu, true}, radius);
        offer(by, {l, dy, node.y, false}, radius);
      }
    }
  }
  if (s.snap_guides && s.show_guides) {
    auto guides = [&](const std::vector<Guide>& list, GuideKind kind) {
      for (std::size_t i = 0; i < list.size(); ++i) {
        const GuideRef ref{kind, i};
        if (in.guide_left_out && *in.guide_left_out == ref) continue;
        const Guide& g = list[i];
        SnapLabel l;
        l.kind = SnapLabelKind::Guide;
        l.guide = ref;
        // A horizontal guide competes on y and a vertical one on x. Other angles go to the
        // projection below.
        if (std::fabs(g.angle) < 1e-6) {
          offer(by, {l, std::fabs(g.y - y), g.y, false}, radius);
        } else if (std::fabs(g.angle - 90) < 1e-6) {
          offer(bx, {l, std::fabs(g.x - x), g.x, false}, radius);
        } else {
          const double a = g.angle * kSnapPi / 180;
          const Point dir{std::cos(a), std::sin(a)};
          // `dir` has unit length, so this dot product is the distance along the guide to the foot
          // of the perpendicular. For a 45-degree guide through (0, 0) and the point (10, 0) it is
          // about 7.07, and the foot is (5, 5).
          const double along = (x - g.x) * dir.x + (y - g.y) * dir.y;
          const Point p{g.x + along * dir.x, g.y + along * dir.y};
          const double d = std::hypot(x - p.x, y - p.y);
          if (d <= radius && (!line || d < line->distance)) line = Line{l, d, p, dir};
        }
      }
    };
    guides(in.layer.guides, GuideKind::Glyph);
    if (in.master) guides(in.master->guides, GuideKind::Master);
  }
  if (s.snap_metrics) {
    offer(by, {metric(tr(in.lang, "ligne de base", "baseline")), std::fabs(y), 0, false}, radius);
    if (in.master) {
      const Master& m = *in.master;
      offer(by, {metric(tr(in.lang, "hauteur d'x", "x-height")), std::fabs(m.x_height - y), m.x_height, false}, radius);
      offer(by, {metric(tr(in.lang, "capitales", "cap height")), std::fabs(m.cap_height - y), m.cap_height, false}, radius);
      offer(by, {metric(tr(in.lang, "ascendante", "ascender")), std::fabs(m.ascender - y), m.ascender, false}, radius);
      offer(by, {metric(tr(in.lang, "descendante", "descender")), std::fabs(m.descender - y), m.descender, false}, radius);
    }
    // The sidebearings lean with the italic slope, so both are compared with u instead of x.
    offer(bx, {metric(tr(in.lang, "approche gauche", "left sidebearing")), std::fabs(u), 0, true}, radius);
    const double w = in.layer.width;
    offer(bx, {metric(tr(in.lang, "chasse", "advance width")), std::fabs(w - u), w, true}, radius);
  }
  // The lower limit of 1 also keeps the divisions below away from zero.
  if (s.snap_grid && s.grid_step >= 1) {
    SnapLabel l;
    l.kind = SnapLabelKind::Grid;
    const double gx = std::round(x / s.grid_step) * s.grid_step;
    const double gy = std::round(y / s.grid_step) * s.grid_step;
    offer(bx, {l, std::fabs(gx - x), gx, false}, radius);
    offer(by, {l, std::fabs(gy - y), gy, false}, radius);
  }
  constexpr double inf = std::numeric_limits<double>::infinity();
  // The oblique guide wins only when strictly nearer than both axis candidates; a missing
  // candidate counts as infinitely far.
  if (line && line->distance < (bx ? bx->distance : inf) && line->distance < (by ? by->distance : inf)) {
    r.x = std::round(line->p.x * 10) / 10;
    r.y = std::round(line->p.y * 10) / 10;
    r.on_line = line->dir;
    r.x_label = line->label;
    r.y_label = line->label;
    return r;
  }
  // y is settled before x because a slanted x is computed from the final r.y.
  if (by) {
    r.y = by->value;
    r.y_label = by->label;
  }
  if (bx) {
    r.x_label = bx->label;
    r.x = bx->value;
    if (bx->slanted && t != 0) {
      // A baseline value of 100 with slope 0.2 and y 500 gives x = 200. The parts are kept in the
      // result so that x can be computed again if y is rounded later.
      r.x = bx->value + t * r.y;
      r.x_slanted = true;
      r.x_value = bx->value;
      r.slope = t;
    }
  }
  return r;
}

Point apply_snap(const SnapResult& r, double step) {
  auto round_step = [&](double v) { return step >= 1 ? std::round(v) : std::round(v * 10) / 10; };
  Point p;
  p.y = r.y_label ? r.y : round_step(r.y);
  // Uses the rounded p.y, so the point stays on the slanted line to a tenth of a unit. With value
  // 100, slope 0.2 and an unsnapped y of 503.4 at step 1, y becomes 503 and x 200.6.
  if (r.x_slanted) p.x = std::round((r.slope * p.y + r.x_value) * 10) / 10;
  else p.x = r.x_label ? r.x : round_step(r.x);
  return p;
}

std::string snap_description(const SnapResult& r, Lang lang) {
  std::string out;
  if (r.y_label) out = "y " + whole(r.y) + " · " + label_text(*r.y_label, lang);
  if (r.x_label) {
    if (!out.empty()) out += "   ";
    // A slanted target is described by its baseline value, which does not change with the height
    // of the point.
    out += "x " + whole(r.x_slanted ? r.x_value : r.x) + " · " + label_text(*r.x_label, lang);
    if (r.x_slanted) out += tr(lang, ", en pente", ", slanted");
  }
  return out;
}

Point constrain_45(Point a, Point p, double slope) {
  const double dx = p.x - a.x, dy = p.y - a.y;
  const double len = std::hypot(dx, dy);
  if (len <= 1e-9 || !std::isfinite(len)) return p;
  const double step = kSnapPi / 4;
  const long k = std::lround(std::atan2(dy, dx) / step);
  // atan2 gives k from -4 to 4, and the double modulo brings it to 0..7: -2, straight down,
  // becomes 6.
  const long octant = ((k % 8) + 8) % 8;
  const bool vertical = octant == 2 || octant == 6;
  if (slope != 0 && vertical) return {a.x + dy * slope, p.y};
  const double theta = double(k) * step;
  const bool diagonal = octant % 2 == 1;
  // On an axis the larger delta is kept, so (10, 3) goes to (10, 0). On a diagonal the full
  // distance is kept, so (10, 8), about 12.8 long, goes to about (9.06, 9.06).
  const double r = diagonal ? len : std::max(std::fabs(dx), std::fabs(dy));
  return {a.x + r * std::cos(theta), a.y + r * std::sin(theta)};
}

}  // namespace quillora
