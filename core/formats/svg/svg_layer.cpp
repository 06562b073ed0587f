// SVG drawings made glyph material: sized, placed on the baseline at the left
// edge, cleaned, and given the contour directions the font model expects.
#include <algorithm>
#include <cmath>

#include "core/formats/svg/svg_document.h"
#include "core/model/outline.h"
#include "core/outline/overlap.h"
#include "core/outline/pencil.h"

namespace quillora {

namespace {

// Nodes closer than this (font units, after scaling) are merged.
constexpr double kSvgMergeDistance = 0.5;

double drawing_scale(const SvgDocument& doc, SvgScaleMode mode, double size) {
  switch (mode) {
    case SvgScaleMode::Units: return 1;
    case SvgScaleMode::Factor: return size;
    case SvgScaleMode::Cap:
    case SvgScaleMode::X: {
      const double h = doc.bounds.y_max - doc.bounds.y_min;
      return h > 1e-9 ? size / h : 1;
    }
  }
  return 1;
}

// Whether the cleaned contour can still form an outline; `closed` is the flag
// it had before cleaning.
bool forms_an_outline(const Contour& c, bool closed) {
  const auto on_curve = std::count_if(c.nodes.begin(), c.nodes.end(),
                                      [](const Node& n) { return is_on_curve(n.kind); });
  if (c.nodes.empty() || on_curve < 2) return false;
  if (closed && (on_curve < 3 || std::fabs(contour_area(c)) < 1e-9)) return false;
  return true;
}

}  // namespace

SvgLayerContours svg_to_layer(const SvgDocument& doc, SvgScaleMode mode, double size,
                              const std::atomic<bool>* cancel) {
  const double s = drawing_scale(doc, mode, size);
  const double x0 = doc.bounds.x_min, y0 = doc.bounds.y_min;
  SvgLayerContours out;
  Layer work;
  for (const Contour& source : doc.contours) {
    if (cancel && cancel->load(std::memory_order_relaxed)) {
      out.stopped = true;
      return out;
    }
    Contour c = source;
    for (Node& n : c.nodes) {
      n.x = s * n.x - s * x0;
      n.y = s * n.y - s * y0;
    }
    merge_close_nodes(c, kSvgMergeDistance);
    if (forms_an_outline(c, source.closed)) {
      work.contours.push_back(std::move(c));
    } else {
      ++out.dropped;
    }
  }
  correct_contour_direction(work);
  out.contours = std::move(work.contours);
  return out;
}

}  // namespace quillora
