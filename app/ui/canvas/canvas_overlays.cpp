/*
 * Draws the diagnostic overlays of a layer: guides for its seams, and on request the curvature
 * comb, the curvature jumps and the tension lines of cubic segments. Geometry comes from the
 * core's measuring functions in glyph units and is converted to screen points here, where sizes in
 * points are added. paint_flow_overlays picks the three optional overlays from the settings, while
 * the seam markers are a separate entry point. The jumps are the one part with state between
 * frames: their reports are kept by contour in the editor state.
 */
#include "app/ui/canvas/canvas_overlays.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <fmt/format.h>

#include "core/outline/curve_measures.h"
#include "core/seam/seams.h"

#include "app/shell/lang_text.h"

namespace quillora {

using ui::Point2;

void paint_seam_markers(const OverlayContext& c, ui::CanvasPainter& p) {
  const ui::Rgba warn = c.palette.warning;
  for (const Seam& seam : c.layer.seams) {
    // The guide is a variant; a seam whose geometry is neither a bridge nor a tangent draws
    // nothing.
    const SeamGuide g = seam_guide_geometry(c.layer, seam);
    if (const auto* b = std::get_if<SeamGuideBridge>(&g)) {
      std::vector<Point2> curve;
      // The bridge is a cubic sampled at 33 points, both ends included. The weights sum to 1; at t
      // = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
      for (int i = 0; i <= 32; ++i) {
        const double t = i / 32.0, u = 1 - t;
        const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
        curve.push_back(c.view.to_screen(w0 * b->start.x + w1 * b->handle1.x + w2 * b->handle2.x + w3 * b->end.x,
                                         w0 * b->start.y + w1 * b->handle1.y + w2 * b->handle2.y + w3 * b->end.y));
      }
      p.dashed_polyline(curve, false, {3, warn}, 6, 4);
      p.circle(c.view.to_screen(b->start.x, b->start.y), 4.5f, {1.5f, warn});
      p.circle(c.view.to_screen(b->end.x, b->end.y), 4.5f, {1.5f, warn});
    } else if (const auto* t = std::get_if<SeamGuideTangent>(&g)) {
      const Point2 at = c.view.to_screen(t->position.x, t->position.y);
      // Screen y grows downwards, so the direction's y is negated. It is then used in points,
      // which keeps the tangent's length the same at any zoom.
      const float dx = float(t->direction.x), dy = -float(t->direction.y);
      p.circle(at, 6, {1.5f, warn});
      p.dashed_line({at.x - 16 * dx, at.y - 16 * dy}, {at.x + 16 * dx, at.y + 16 * dy}, {1.2f, warn}, 3, 3);
    }
  }
}

// Turns a curvature into a signed tooth length in glyph units, limited to a tenth of the em either
// way. With 1000 units and a scale of 1, a curvature of 0.01 gives 60, while 0.05 would give 300
// and is held at 100.
double comb_tooth_length(double k, double upm, double scale) {
  // The floor of 16 keeps the teeth from vanishing, and the clamp's limits in order, when the em
  // is zero or negative.
  const double u = std::max(upm, 16.0);
  const double l = double(scale) * k * u * u * 0.006;
  // std::clamp would let a NaN through; infinite results also become 0 here rather than the limit.
  if (!std::isfinite(l)) return 0;
  return std::clamp(l, -0.1 * u, 0.1 * u);
}

void paint_curvature_comb(const OverlayContext& c, ui::CanvasPainter& p) {
  const ui::Rgba tooth = ui::faded(c.palette.accent, 0.45f);
  for (const Contour& contour : c.layer.contours)
    for (const auto& samples : curvature_comb_samples(contour, 24)) {
      // The tips start afresh for each run of samples, so the line over the teeth does not bridge
      // separate runs.
      std::vector<Point2> tips;
      tips.reserve(samples.size());
      for (const CombSample& s : samples) {
        const double l = comb_tooth_length(s.k, c.units_per_em, c.settings.comb_scale);
        // The tip lies against the normal for a positive length, so a change of sign in the
        // curvature moves the comb to the other side of the outline.
        const Point2 tip = c.view.to_screen(s.x - l * s.nx, s.y - l * s.ny);
        p.line(c.view.to_screen(s.x, s.y), tip, {0.8f, tooth});
        tips.push_back(tip);
      }
      p.polyline(tips, false, {1.4f, c.palette.accent});
    }
}

// Each contour of the last layer asked, with its part of the report.
struct ContinuityReports {
  struct Part {
    Contour contour;
    std::vector<ContinuityJump> jumps;
  };
  std::vector<Part> last;
};

// Gives the jumps of the whole layer while measuring only contours that equal none of the last
// call's. Matching is by value, not position, so reordering or deleting contours costs no new
// measurement.
std::vector<ContinuityJump> layer_report_reusing_contours(const EditorState& editor, const Layer& layer) {
  if (!editor.continuity) editor.continuity = std::make_shared<ContinuityReports>();
  using Part = ContinuityReports::Part;
  std::vector<Part>& last = editor.continuity->last;
  std::vector<Part> now;
  now.reserve(layer.contours.size());
  std::vector<ContinuityJump> out;
  for (std::size_t ci = 0; ci < layer.contours.size(); ++ci) {
    const Contour& contour = layer.contours[ci];
    auto same = std::find_if(last.begin(), last.end(), [&](const Part& part) { return part.contour == contour; });
    // A new contour is measured with index 0 as a placeholder, since its place in the layer may
    // change while the report is kept.
    Part part = same != last.end() ? std::move(*same) : Part{contour, continuity_report(contour, 0)};
    // The entry was moved from, so it must go before the next search can match it. Of two
    // identical contours, each therefore needs an entry of its own or is measured.
    if (same != last.end()) last.erase(same);
    // The jump is a copy: the current index goes into the result and the kept report stays as it
    // was.
    for (ContinuityJump jump : part.jumps) {
      jump.contour = ci;
      out.push_back(jump);
    }
    now.push_back(std::move(part));
  }
  // Only this call's contours are kept, so the store never outgrows the layer last asked for.
  last = std::move(now);
  return out;
}

void paint_curvature_marks(const OverlayContext& c, ui::CanvasPainter& p) {
  for (const ContinuityJump& m : layer_report_reusing_contours(c.editor, c.layer)) {
    const Point2 at = c.view.to_screen(m.x, m.y);
    p.circle(at, 7, {2, c.palette.warning});
    // The ring is drawn for every jump, the text only while the pointer is less than 12 points
    // from its centre.
    if (!c.pointer || std::hypot(c.pointer->x - at.x, c.pointer->y - at.y) >= 12) continue;
    const std::string text =
        std::string(m.line_join ? (tr(c.lang, "Droite → courbe sans transition", "Line → curve with no transition"))
                                : (tr(c.lang, "À-coup de courbure", "Curvature kink"))) +
        " · " + format_decimal4(c.lang, std::fabs(m.k_in)) + " → " + format_decimal4(c.lang, std::fabs(m.k_out));
    const Point2 size = ui::measure_text(ui::monospace(10), text);
    const ui::Rect box{{at.x + 10, at.y - 10 - size.y}, {at.x + 10 + size.x + 8, at.y - 10 + 4}};
    p.filled_rect(box, c.palette.raised, 3);
    p.rect({{box.min.x - 0.5f, box.min.y - 0.5f}, {box.max.x + 0.5f, box.max.y + 0.5f}}, {1, c.palette.warning}, 3);
    p.text({box.min.x + 4, box.min.y + 2}, ui::TextAnchor::LeftTop, ui::monospace(10), c.palette.warning, text);
  }
}

void paint_tunni_lines(const OverlayContext& c, ui::CanvasPainter& p) {
  for (std::size_t ci = 0; ci < c.layer.contours.size(); ++ci) {
    const Contour& contour = c.layer.contours[ci];
    const std::size_t n = contour.nodes.size();
    for (std::size_t i = 0; i < n; ++i) {
      // cubic_at_node checks the on, off, off, on pattern (wrapping on closed contours).
      if (!cubic_at_node(contour, i)) continue;
      const auto t = segment_tension(contour, i);
      if (!t) continue;
      bool lit = c.hover.kind == HoverKind::TunniPoint && c.hover.a == ci && c.hover.b == i;
      // While the point is dragged it stays lit even if the hover no longer names it.
      if (!lit && c.editor.drag_mode == DragMode::MovingTunni && c.editor.tunni_target)
        lit = c.editor.tunni_target->first == ci && c.editor.tunni_target->second == i;
      const ui::Rgba colour = lit ? c.palette.accent : c.palette.text_muted;
      // The indices wrap for a segment that crosses the end of a closed contour: with 12 nodes and
      // i = 11 the handles are nodes 0 and 1.
      const Node& h1 = contour.nodes[(i + 1) % n];
      const Node& h2 = contour.nodes[(i + 2) % n];
      const Point2 a = c.view.to_screen(h1.x, h1.y), b = c.view.to_screen(h2.x, h2.y);
      p.dashed_line(a, b, {1, colour}, 4, 3);
      const Point2 mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
      const ui::Rect sq{{mid.x - 3, mid.y - 3}, {mid.x + 3, mid.y + 3}};
      p.filled_rect(sq, c.palette.panel, 1);
      p.rect(sq, {1, colour}, 1);
      if (lit) {
        // French puts a no-break space before the percent sign and English nothing, so ratios of
        // 0.55 and 0.6 read as 55 and 60 percent in either style.
        const char* sep = tr(c.lang, "\u00A0", "");
        p.text({mid.x + 8, mid.y + 4}, ui::TextAnchor::LeftTop, ui::monospace(10), c.palette.text,
               fmt::format("{}{}% · {}{}%", std::llround(t->first_ratio * 100), sep,
                           std::llround(t->second_ratio * 100), sep));
      }
    }
  }
}

void paint_flow_overlays(const OverlayContext& c, ui::CanvasPainter& p) {
  // The switches are independent, and the order is the stacking order, with the tension lines on
  // top.
  if (c.settings.show_comb) paint_curvature_comb(c, p);
  if (c.settings.comb_marks) paint_curvature_marks(c, p);
  if (c.settings.show_tunni) paint_tunni_lines(c, p);
}

}  // namespace quillora
