/*
 * Swells closed contours by way of pixels. inflate_grid sizes a grid round the path, ink_raster
 * draws the path on it as a mask of 0 and 1, and inflate_contours swells that mask and traces it
 * back. The Affine into pixels and pixel_to_font out of them must stay inverses, or the result
 * shifts against the input. When the raster step declines, the input contours come back unchanged
 * with the reason as outcome.
 */
#include "core/inflate/inflate.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/inflate/inflate_mask.h"
#include "core/model/outline.h"
#include "core/outline/rasterize.h"
#include "core/scan/vectorise.h"

namespace quillora {

namespace {

constexpr double kUnitsPerPixel = 2.0;

// ceil(v) as a pixel count: negative or undefined values count as 0, values
// past the 64-bit range as its maximum.
std::uint64_t saturated_count(double v) {
  const double c = std::ceil(v);
  if (!(c > 0)) return 0;
  if (c >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return std::uint64_t(c);
}

std::uint64_t grid_side(double extent, double margin) {
  const std::uint64_t c = saturated_count((extent + 2 * margin) * 0.5);
  return c > std::numeric_limits<std::uint64_t>::max() - 2 ? c : c + 2;
}

void release_mask(PixelMask& m) { PixelMask().swap(m); }

}  // namespace

std::optional<InflateGrid> inflate_grid(const Path& path, const InflateSettings& s) {
  const std::optional<Rect> box = path_bounds(path);
  if (!box || !std::isfinite(box->x_min) || !std::isfinite(box->x_max) || !std::isfinite(box->y_min) ||
      !std::isfinite(box->y_max))
    return std::nullopt;
  auto pos = [](double v) { return v > 0 ? v : 0.0; };  // NaN counts as 0 too
  const double f = s.elasticity > 0 ? 1.8 : 1.0;
  InflateGrid g;
  // The factor 1.8 matches the largest elasticity scale in swelling_ring, so the ring has room on
  // the grid. Amount 20, pressure 0.5, tension 4, softness 6 and some elasticity give 4 + 6 + 1.5
  // · 20 · 1.8 + 16 = 80; a box 500 wide then needs 330 + 2 pixels.
  g.margin = pos(s.tension) + pos(s.softness) + (pos(s.pressure) + 1) * pos(s.amount) * f + 16;
  g.width = grid_side(box->x_max - box->x_min, g.margin);
  g.height = grid_side(box->y_max - box->y_min, g.margin);
  g.left = box->x_min - g.margin;
  g.top = box->y_max + g.margin;
  return g;
}

InkRaster ink_raster(const std::vector<Contour>& contours, const InflateSettings& settings) {
  InkRaster out;
  // The outcome is set ahead of each test, so an early return already carries its reason.
  out.outcome = InflateOutcome::NoClosedContour;
  Path path;
  for (const Contour& c : contours)
    if (c.closed) append_contour_path(c, path);
  if (path.empty()) return out;
  const std::optional<InflateGrid> grid = inflate_grid(path, settings);
  if (!grid) return out;
  out.outcome = InflateOutcome::GridTooLarge;
  // Dividing the limit avoids a product that could overflow, and the test against 8 keeps the
  // divisor from being 0.
  if (grid->width < 8 || grid->height < 8 || grid->width > kInflateMaxPixels / grid->height) return out;
  out.grid = *grid;
  const std::size_t w = grid->width, h = grid->height;
  // Halves the scale and flips y, taking font point (left, top) to pixel (0, 0).
  transform_path(path, Affine{0.5, 0, 0, -0.5, -0.5 * grid->left, 0.5 * grid->top});
  const std::vector<float> coverage = rasterize_path(path, 1.0, w, h);
  out.outcome = InflateOutcome::NothingDrawn;
  if (coverage.size() != w * h) return out;
  out.mask.resize(coverage.size());
  bool any = false;
  for (std::size_t i = 0; i < coverage.size(); ++i) {
    out.mask[i] = coverage[i] >= 0.5f ? 1 : 0;
    any = any || out.mask[i];
  }
  if (!any) {
    out.mask.clear();
    return out;
  }
  out.outcome = InflateOutcome::Applied;
  return out;
}

InflateResult inflate_contours(const std::vector<Contour>& contours, const InflateSettings& settings) {
  InkRaster ink = ink_raster(contours, settings);
  if (ink.outcome != InflateOutcome::Applied) return {contours, ink.outcome};
  const std::size_t w = ink.grid.width, h = ink.grid.height;
  InkMark mark;
  {
    // Both working masks are gone before tracing starts, which leaves only the mark's copy in
    // memory.
    const PixelMask inflated = inflate_mask(w, h, ink.mask, settings);
    release_mask(ink.mask);
    mark.mask.assign(inflated.begin(), inflated.end());
  }
  mark.x1 = std::uint32_t(w);
  mark.y1 = std::uint32_t(h);
  mark.area = std::uint32_t(std::count(mark.mask.begin(), mark.mask.end(), 1));

  VecParams vec;
  vec.engine = VectorizeEngine::Precise;
  vec.smooth = 1.6;
  vec.corner = 33;
  const double left = ink.grid.left, top = ink.grid.top;
  const MarkPlacement pixel_to_font = [left, top](Point p) {
    return Point{left + kUnitsPerPixel * p.x, top - kUnitsPerPixel * p.y};
  };
  return {vectorise_marks(mark, vec, pixel_to_font, kUnitsPerPixel), InflateOutcome::Applied};
}

}  // namespace quillora
