/*
 * Finds the small shift, slant and scaling that best lays a scan's dark pixels over a filled
 * outline. The ink becomes a thinned set of points in font units and the outline a grid of inside
 * cells; a candidate move is scored by the overlap of the two. A coarse scan of slants picks the
 * start, a pattern search with shrinking steps refines it, and the layer's placement is changed
 * only when the score rises enough.
 */
#include "core/scan/realign.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/model/outline.h"
#include "core/outline/path.h"
#include "core/scan/scan_image.h"

namespace quillora {

namespace {

// About this many ink pixels are sampled, whatever the picture's size.
constexpr double kTargetSamples = 40000;

// The centre is the mean of the points, and the moves turn about it. ink_samples never returns an
// empty set, which overlap_score relies on when it divides by the count.
struct Samples {
  std::vector<Point> points;
  double area = 0;  // font-unit area the samples stand for
  Point centre;
};

// The filled outline as square cells; a cell is inside when the winding
// number at its centre is not zero.
struct Raster {
  // (x0, y0) is the corner with the lowest coordinates, and row 0 is the lowest in y, opposite to
  // a picture's rows.
  double x0 = 0, y0 = 0, cell = 1;
  std::size_t cols = 0, rows = 0;
  std::vector<std::uint8_t> inside;
  double area = 0;
  Point inside_mean;

  // Flooring before the range test keeps a point just left of the grid at -1 instead of truncating
  // it into column 0; NaN fails the test and counts as outside.
  bool hit(Point p) const {
    const double i = std::floor((p.x - x0) / cell), j = std::floor((p.y - y0) / cell);
    if (!(i >= 0 && j >= 0 && i < double(cols) && j < double(rows))) return false;
    return inside[std::size_t(j) * cols + std::size_t(i)] != 0;
  }
};

// Translation, shear and scales about the samples' centre.
struct Params {
  // An offset (dx, dy) from the centre becomes (tx + sx dx + shear sy dy, ty + sy dy), so the
  // shear acts on the already scaled height. The defaults leave points where they are.
  double tx = 0, ty = 0, shear = 0, sx = 1, sy = 1;
};

// Scanline fill over the box widened by 5 % on each side, with about 320 cells along the longer
// side but none under half a unit: a 600 by 700 box gives cells of about 2.4 units. None when no
// cell centre falls inside the outline.
std::optional<Raster> outline_raster(const Path& outline, const Rect& box) {
  const double w = box.x_max - box.x_min, h = box.y_max - box.y_min;
  Raster r;
  const double gw = w * 1.1, gh = h * 1.1;
  r.cell = std::max(std::max(gw, gh) / 320, 0.5);
  r.cols = std::size_t(std::ceil(gw / r.cell)) + 1;
  r.rows = std::size_t(std::ceil(gh / r.cell)) + 1;
  r.x0 = box.x_min - 0.05 * w;
  r.y0 = box.y_min - 0.05 * h;
  r.inside.assign(r.cols * r.rows, 0);
  // Every subpath counts as closed for the winding number; the polygons keep
  // within a tenth of a cell of the curves.
  const auto polylines = geom::flatten_path(outline, r.cell / 10);
  std::vector<std::pair<double, int>> crossings;
  std::size_t count = 0;
  double sum_x = 0, sum_y = 0;
  for (std::size_t j = 0; j < r.rows; ++j) {
    const double yc = r.y0 + (double(j) + 0.5) * r.cell;
    crossings.clear();
    for (const geom::Polyline& line : polylines) {
      const auto& pts = line.points;
      for (std::size_t k = 0; k < pts.size(); ++k) {
        const Point a = pts[k], b = pts[(k + 1) % pts.size()];
        // The half-open test counts a vertex lying on the scanline once where the outline passes
        // through it, and skips level edges, which would divide by zero below.
        const bool up = a.y <= yc && yc < b.y, down = b.y <= yc && yc < a.y;
        if (!up && !down) continue;
        const double x = a.x + (yc - a.y) / (b.y - a.y) * (b.x - a.x);
        crossings.push_back({x, up ? 1 : -1});
      }
    }
    // With crossings in order, one sweep along the row keeps the running winding number. A counter
    // drawn against its outer contour brings it back to 0, while overlapping contours of the same
    // direction give 2 and stay filled.
    std::sort(crossings.begin(), crossings.end());
    std::size_t next = 0;
    int winding = 0;
    for (std::size_t i = 0; i < r.cols; ++i) {
      const double xc = r.x0 + (double(i) + 0.5) * r.cell;
      while (next < crossings.size() && crossings[next].first < xc) winding += crossings[next++].second;
      if (winding == 0) continue;
      r.inside[j * r.cols + i] = 1;
      ++count;
      sum_x += xc;
      sum_y += yc;
    }
  }
  if (count == 0) return std::nullopt;
  r.area = double(count) * r.cell * r.cell;
  r.inside_mean = {sum_x / double(count), sum_y / double(count)};
  return r;
}

std::optional<Samples> ink_samples(const ScanImage& picture, const GreyImage& grey, const Affine& extra) {
  std::size_t ink = 0;
  for (std::uint8_t v : grey.pixels) ink += v < 128;
  if (ink == 0) return std::nullopt;
  // The stride applies to rows and columns alike, hence the square root: 1,000,000 ink pixels give
  // a stride of 5 and about 40,000 samples.
  const std::size_t stride = std::max<std::size_t>(1, std::size_t(std::ceil(std::sqrt(double(ink) / kTargetSamples))));
  const Affine placed = compose(extra, picture.xform.value_or(Affine{}));
  const double s = picture.scale;
  Samples out;
  double sum_x = 0, sum_y = 0;
  for (std::size_t row = 0; row < grey.height; row += stride)
    for (std::size_t col = 0; col < grey.width; col += stride) {
      if (grey.pixels[row * grey.width + col] >= 128) continue;
      // Pixel centres are used, and y is subtracted because picture rows run down while font units
      // run up.
      const Point p = apply(placed, {picture.x + (double(col) + 0.5) * s, picture.y - (double(row) + 0.5) * s});
      out.points.push_back(p);
      sum_x += p.x;
      sum_y += p.y;
    }
  // With a stride above 1 the ink can fall wholly between the sampled rows and columns.
  if (out.points.empty()) return std::nullopt;
  const double n = double(out.points.size());
  // The determinant turns picture area into placed area; its sign, negative for a mirrored
  // placement, is dropped.
  const double det = placed.xx * placed.yy - placed.xy * placed.yx;
  out.area = (s * double(stride)) * (s * double(stride)) * n * std::abs(det);
  out.centre = {sum_x / n, sum_y / n};
  return out;
}

// Intersection over union of the moved samples and the outline cells.
double overlap_score(const Samples& samples, const Raster& raster, const Params& q) {
  const Point c = samples.centre;
  std::size_t hits = 0;
  for (const Point& p : samples.points) {
    const double dx = p.x - c.x, dy = p.y - c.y;
    hits += raster.hit({c.x + q.tx + q.sx * dx + q.shear * q.sy * dy, c.y + q.ty + q.sy * dy});
  }
  // Shear leaves area alone, so only the scales change what a sample stands for. With moved ink of
  // 1000, an outline of 1200 and 800 shared, the union is 1400 and the score about 0.57.
  const double scale = std::abs(q.sx * q.sy);
  const double overlap = double(hits) * (samples.area / double(samples.points.size())) * scale;
  const double united = scale * samples.area + raster.area - overlap;
  return overlap / std::max(united, 1e-9);
}

// The move of overlap_score multiplied out into one affine, taking c to c + (tx, ty). The two must
// stay in step, or the correction returned is not the one scored.
Affine correction_affine(const Params& q, Point c) {
  return {q.sx, 0, q.shear * q.sy, q.sy, c.x + q.tx - q.sx * c.x - q.shear * q.sy * c.y,
          c.y + q.ty - q.sy * c.y};
}

}  // namespace

// The correction may be the identity, with equal scores before and after, when no move beats the
// present placement; the caller judges whether the gain is worth applying.
std::optional<BackgroundCorrection> find_background_correction(const ScanImage& picture,
                                                               const Affine& extra,
                                                               const Path& outline) {
  const auto grey = decode_scan_image(picture);
  if (!grey) return std::nullopt;
  const auto samples = ink_samples(picture, *grey, extra);
  if (!samples) return std::nullopt;
  const auto box = path_bounds(outline);
  // A flat or non-finite box is turned away here, before its size sets the raster's cells and
  // dimensions.
  if (!box || !std::isfinite(box->x_max - box->x_min) || !std::isfinite(box->y_max - box->y_min) ||
      !(box->x_max > box->x_min) || !(box->y_max > box->y_min))
    return std::nullopt;
  const auto raster = outline_raster(outline, *box);
  if (!raster) return std::nullopt;

  const double bw = box->x_max - box->x_min, bh = box->y_max - box->y_min;
  const Point c = samples->centre;
  // Brings the ink's centroid onto that of the filled outline.
  const Point t0{raster->inside_mean.x - c.x, raster->inside_mean.y - c.y};
  double min_x = samples->points[0].x, max_x = min_x, min_y = samples->points[0].y, max_y = min_y;
  for (const Point& p : samples->points) {
    min_x = std::min(min_x, p.x);
    max_x = std::max(max_x, p.x);
    min_y = std::min(min_y, p.y);
    max_y = std::max(max_y, p.y);
  }
  // The clamp keeps the start well within the 0.7 to 1.4 the search allows: extents of 700 against
  // 1000 start at 0.8. Ink without extent starts at 1.
  auto start_scale = [](double outline_extent, double sample_extent) {
    return sample_extent <= 1e-6 ? 1.0 : std::clamp(outline_extent / sample_extent, 0.8, 1.25);
  };
  const double sx0 = start_scale(bw, max_x - min_x), sy0 = start_scale(bh, max_y - min_y);
  auto score = [&](const Params& q) { return overlap_score(*samples, *raster, q); };

  const double before = score(Params{});
  Params best;
  double best_score = before;
  // Two scans of the slant from the centroid start: at the present size, then
  // at the size the extents suggest.
  for (int pass = 0; pass < 2; ++pass) {
    const double scale_x = pass == 0 ? 1.0 : sx0, scale_y = pass == 0 ? 1.0 : sy0;
    // Slants run from -0.40 to 0.40, with i = 20 upright. The strict comparison below keeps the
    // present placement on a tie.
    for (int i = 0; i <= 40; ++i) {
      const Params q{t0.x, t0.y, -0.40 + 0.02 * i, scale_x, scale_y};
      const double value = score(q);
      if (value > best_score) {
        best = q;
        best_score = value;
      }
    }
  }

  // Pattern search over tx, ty, shear, sx, sy.
  double steps[5] = {0.03 * std::max(bw, bh), 0.03 * std::max(bw, bh), 0.02, 0.03, 0.03};
  // The order of the cases must match that of the steps above.
  auto field = [](Params& q, int k) -> double& {
    switch (k) {
      case 0: return q.tx;
      case 1: return q.ty;
      case 2: return q.shear;
      case 3: return q.sx;
      default: return q.sy;
    }
  };
  auto allowed = [](const Params& q) {
    return q.sx >= 0.7 && q.sx <= 1.4 && q.sy >= 0.7 && q.sy <= 1.4 && std::abs(q.shear) <= 0.6;
  };
  // Each gain is taken at once, so later trials in the pass start from it.
  for (int pass = 0; pass < 80; ++pass) {
    bool gained = false;
    for (int k = 0; k < 5; ++k)
      for (const double sign : {-1.0, 1.0}) {
        Params trial = best;
        field(trial, k) += sign * steps[k];
        if (!allowed(trial)) continue;
        const double value = score(trial);
        if (value > best_score + 1e-6) {
          best = trial;
          best_score = value;
          gained = true;
        }
      }
    if (gained) continue;
    // Steps halve only after a pass without gain. For a 700-unit box the shift step starts at 21
    // and drops below 0.1 after eight halvings, by when the shear step is fine enough too.
    for (double& step : steps) step /= 2;
    if (steps[0] < 0.1 && steps[2] < 0.0005) break;
  }
  return BackgroundCorrection{correction_affine(best, c), before, best_score};
}

// The layer's own image takes precedence over the specimen piece; with neither, nothing is found
// and the layer stays untouched.
std::optional<BackgroundCorrection> realign_layer_background(Layer& layer,
                                                             const ScanImage* specimen_piece) {
  const Path outline = layer_outline_path(layer);
  std::optional<BackgroundCorrection> found;
  if (layer.image)
    found = find_background_correction(*layer.image, Affine{}, outline);
  else if (specimen_piece)
    found = find_background_correction(*specimen_piece, layer.scan_xform.value_or(Affine{}), outline);
  // A rise from 0.80 to 0.81 is ignored, one to 0.83 is applied.
  if (!found || found->after < found->before + 0.02) return std::nullopt;
  // The correction was measured on ink already placed, so it is composed with the existing
  // placement instead of replacing it. For a specimen piece it goes into the layer's scan_xform,
  // leaving the piece itself unchanged.
  if (layer.image)
    compose_scan_xform(*layer.image, found->correction);
  else
    layer.scan_xform = compose(found->correction, layer.scan_xform.value_or(Affine{}));
  return found;
}

}  // namespace quillora
