/*
 * Draws in screen points from values held in font units, converting through the view's zoom and
 * origin. Nothing is kept between calls: each paint function tests the settings and selection it
 * needs and returns early when there is nothing to show. Tick spacing comes from ruler_major_step,
 * and ticks, node coordinates and distances along the axes share ruler_whole, so they round alike.
 */
#include "app/ui/canvas/canvas_rulers.h"

#include <cmath>

#include <fmt/format.h>

#include "app/ui/widgets.h"
#include "core/outline/edit_point.h"

namespace quillora {

using ui::Point2;
using ui::TextAnchor;

namespace {

constexpr float kBand = 16;

std::string ruler_whole(double v) {
  const long long n = std::llround(v);
  return fmt::format("{}", n == 0 ? 0 : n);  // no "-0"
}

// The ruler loops reach v by repeated addition, so it drifts a little; measuring the distance to
// the nearest multiple allows for that where an exact remainder would not.
bool is_multiple(double v, double step) { return std::fabs(step * std::round(v / step) - v) < 1e-6; }

}  // namespace

double ruler_major_step(double scale) {
  // At scale 1 a step of 50 spans 50 points, too few, so 100 is taken; at scale 0.5 the answer is
  // 200.
  for (double s : {10.0, 20.0, 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0})
    if (s * scale >= 56) return s;
  return 10000;
}

std::string measure_line_label(Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  // Font units have y upwards, so a line going straight down reads -90.0°.
  return fmt::format("{:.1f}  (Δx {}, Δy {}, {:.1f}°)", std::hypot(dx, dy), ruler_whole(dx), ruler_whole(dy),
                     std::atan2(dy, dx) * 180 / 3.14159265358979323846);
}

void paint_node_coordinates(const ReadoutContext& c, ui::CanvasPainter& p) {
  if (!c.settings.show_coords || !c.layer || c.editor.node_selection.size() != 1) return;
  const Node* n = selected_node(*c.layer, *c.editor.node_selection.begin());
  if (!n) return;
  const Point2 at = c.view.to_screen(n->x, n->y);
  p.text({at.x + 10, at.y + 10}, TextAnchor::LeftTop, ui::monospace(10), c.palette.text,
         ruler_whole(n->x) + ", " + ruler_whole(n->y));
}

void paint_measure_and_rulers(const ReadoutContext& c, ui::CanvasPainter& p) {
  const ui::Palette& pal = c.palette;
  const EditorState& e = c.editor;
  if (c.effective == Tool::Measure && e.line_active &&
      std::hypot(e.line_end.x - e.line_start.x, e.line_end.y - e.line_start.y) > 0.5) {
    const Point2 a = c.view.to_screen(e.line_start.x, e.line_start.y), b = c.view.to_screen(e.line_end.x, e.line_end.y);
    p.line(a, b, {1, pal.warning});
    p.text({b.x + 10, b.y - 10}, TextAnchor::LeftBottom, ui::monospace(10), pal.text,
           measure_line_label(e.line_start, e.line_end));
  }
  // Tested only here, so the measuring line shows with the rulers off too; painted first, it
  // passes under their bands.
  if (!c.settings.show_rulers) return;
  const float x0 = c.area.min.x, y0 = c.area.min.y, x1 = c.area.max.x, y1 = c.area.max.y;
  const double scale = c.view.zoom;
  // Written so that NaN fails as well; the loops below divide by the scale.
  if (!(scale > 0) || !std::isfinite(scale)) return;
  const Point2 o = c.view.origin;
  p.filled_rect({{x0, y0}, {x1, y0 + kBand}}, pal.panel_alt);
  p.filled_rect({{x0, y0}, {x0 + kBand, y1}}, pal.panel_alt);
  p.line({x0, y0 + 15.5f}, {x1, y0 + 15.5f}, {1, pal.border});
  p.line({x0 + 15.5f, y0}, {x0 + 15.5f, y1}, {1, pal.border});
  const double major = ruler_major_step(scale), minor = major / 5;
  const ui::Stroke tick{1, pal.text_faint};
  // Starts on the multiple of minor at or before the left edge: with x0 0, origin 130, scale 1 and
  // minor 20, -6.5 becomes -7 and v starts at -140. Ticks falling left of the band's end are
  // skipped.
  for (double v = std::floor(((x0 - o.x) / scale) / minor) * minor; v <= (x1 - o.x) / scale; v += minor) {
    const float X = float(o.x + v * scale);
    if (X < x0 + kBand) continue;
    if (is_multiple(v, major)) {
      p.line({X, y0 + 9}, {X, y0 + 16}, tick);
      // A figure that would run past the ruler's end is left out, not cut.
      const std::string label = ruler_whole(v);
      if (X + 3 + ui::text_size(ui::monospace(10), label).x <= x1)
        p.text({X + 3, y0 + 1}, TextAnchor::LeftTop, ui::monospace(10), pal.text_muted, label);
    } else {
      p.line({X, y0 + 13}, {X, y0 + 16}, tick);
    }
  }
  // Screen y grows downwards, so the bottom edge gives the lowest value and v climbs from there.
  for (double v = std::floor(((o.y - y1) / scale) / minor) * minor; v <= (o.y - y0) / scale; v += minor) {
    const float Y = float(o.y - v * scale);
    if (Y < y0 + kBand) continue;
    if (is_multiple(v, major)) {
      p.line({x0 + 9, Y}, {x0 + 16, Y}, tick);
      const std::string label = ruler_whole(v);
      // The text runs upwards, so its width is what it takes along y.
      if (Y - 3 - ui::text_size(ui::monospace(10), label).x >= y0 + kBand)
        p.upward_text({x0 + 1, Y - 3}, ui::monospace(10), pal.text_muted, label);
    } else {
      p.line({x0 + 13, Y}, {x0 + 16, Y}, tick);
    }
  }
  // Last, to cover the two border lines where they cross in the corner.
  p.filled_rect({{x0, y0}, {x0 + kBand, y0 + kBand}}, pal.panel_alt);
}

}  // namespace quillora
