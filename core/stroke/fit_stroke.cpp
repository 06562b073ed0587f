/*
 * Fits a chain of pen samples with a few cubic nodes, then gives each on-curve node the pressure
 * and angle of the nearest sample. The samples are smoothed, resampled and simplified into a
 * polyline, which goes to the optimised fit when it is short enough and to the subdividing fit
 * otherwise or on failure. The replaceable fit is held per thread, so installing one does not
 * affect other threads.
 */
#include "core/stroke/fit_stroke.h"

#include <cmath>

#include "core/model/outline.h"
#include "core/outline/curve_fit.h"
#include "core/outline/handles.h"
#include "core/outline/point_ops.h"
#include "core/stroke/run_fit.h"

namespace quillora {

using namespace point_ops;

namespace {

thread_local OptimisedStrokeFit t_optimised_fit = nullptr;

Result<Path> default_optimised_fit(const Path& path, double accuracy, double angle,
                                   std::chrono::steady_clock::time_point deadline) {
  return geom::fit_path_cubics(path, accuracy, angle, geom::FitLevel::Optimising, deadline);
}

constexpr double kCornerThreshold = 1.4;
constexpr auto kOptimisedBudget = std::chrono::milliseconds(1500);

}  // namespace

OptimisedStrokeFit set_optimised_stroke_fit(OptimisedStrokeFit fit) {
  const OptimisedStrokeFit former = t_optimised_fit;
  t_optimised_fit = fit;
  return former;
}

SilhouetteFit fit_silhouette(const Brush& brush, const std::vector<StrokeSample>& samples, double spacing,
                             double accuracy, bool try_optimised) {
  SilhouetteFit out;
  if (samples.empty()) return out;
  const std::vector<StrokeSample> smooth = smooth_stroke_samples(samples, brush_smoothing_radius(brush));
  std::vector<StrokeSample> q = resample_stroke(smooth, spacing);
  // A single sample gets a twin one unit to the right, since a path needs a second point to be
  // fitted.
  if (q.size() == 1) {
    StrokeSample moved = q.front();
    moved.x += 1;
    q.push_back(moved);
  }
  std::vector<Point> pts;
  pts.reserve(q.size());
  for (const StrokeSample& s : q) pts.push_back({s.x, s.y});
  // Half the tolerance is spent here, before the fit. q stays whole because pressures and angles
  // are looked up in it later.
  pts = simplify_polyline(pts, accuracy / 2);
  Path path;
  path.move_to(pts.front());
  for (std::size_t i = 1; i < pts.size(); ++i) path.line_to(pts[i]);

  std::optional<Path> fitted;
  if (pts.size() < 81 && try_optimised) {
    const auto deadline = std::chrono::steady_clock::now() + kOptimisedBudget;
    Result<Path> r = (t_optimised_fit ? t_optimised_fit : default_optimised_fit)(path, accuracy, kCornerThreshold,
                                                                                   deadline);
    if (r) {
      fitted = std::move(r).value();
    } else if (std::chrono::steady_clock::now() >= deadline) {
      // Flagged only when the deadline has passed; an earlier failure falls back to subdivision
      // without a flag.
      out.optimised_timed_out = true;
    }
  }
  if (!fitted) {
    Result<Path> r = geom::fit_path_cubics(path, accuracy, kCornerThreshold, geom::FitLevel::Subdividing);
    if (!r) return out;
    fitted = std::move(r).value();
  }
  std::vector<Contour> contours = contours_from_path(*fitted);
  if (contours.empty()) return out;
  Contour c = std::move(contours.front());
  c.ink.reset();
  for (Node& n : c.nodes) round_node(n);
  // Runs after rounding, so distances are measured from the final node positions. On a tie the
  // earlier sample wins.
  for (Node& n : c.nodes) {
    if (!is_on_curve(n.kind)) continue;
    std::size_t best = 0;
    double best_d = INFINITY;
    for (std::size_t k = 0; k < q.size(); ++k) {
      const double dx = q[k].x - n.x, dy = q[k].y - n.y, d = dx * dx + dy * dy;
      if (d < best_d) {
        best_d = d;
        best = k;
      }
    }
    n.set_w(std::round(q[best].pressure * 100) / 100);
    if (q[best].angle) n.set_a(std::round(*q[best].angle * 10) / 10);
    else n.set_a(std::nullopt);
  }
  detect_smooth_nodes(c);
  extend_short_handles(c);
  out.contour = std::move(c);
  return out;
}

}  // namespace quillora
