/*
 * Finds closed contours under a point or a rub and replaces them by the results of boolean
 * operations. The shape builder gathers its new contours apart and swaps them in at the end, so a
 * failed operation leaves the layer alone. The eraser turns the rub into closed outlines, adds
 * them to the layer as the shapes to subtract, and puts a saved copy back when the subtraction
 * fails or has no effect.
 */
#include "core/outline/shape_builder.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "core/model/outline.h"
#include "core/outline/bezier_boolean.h"
#include "core/outline/combine.h"
#include "core/outline/overlap.h"
#include "core/outline/path.h"
#include "core/outline/stroke.h"

namespace quillora {
namespace {

// The closed contours whose own outline winds round the point, in index order.
std::vector<std::size_t> hit_contours(const Layer& layer, Point p) {
  std::vector<std::size_t> hits;
  for (std::size_t i = 0; i < layer.contours.size(); ++i) {
    const Contour& c = layer.contours[i];
    // Each contour is tested alone and in either direction, so a point inside a counter hits both
    // the counter and the contour round it.
    if (c.closed && geom::path_winding(contour_path(c), p) != 0) hits.push_back(i);
  }
  return hits;
}

// The summed area of the closed contours, whatever their direction.
double closed_area(const std::vector<Contour>& contours) {
  // A hole adds to the sum instead of reducing it, so cutting a dot out of the middle of a shape
  // makes the total grow. That is why erase_at compares absolute differences.
  double sum = 0;
  for (const Contour& c : contours)
    if (c.closed) sum += std::fabs(contour_area(c));
  return sum;
}

}  // namespace

bool shape_builder_merge(Layer& layer, double x, double y, bool remove) {
  const std::vector<std::size_t> hits = hit_contours(layer, {x, y});
  if (hits.empty()) return false;
  std::vector<Contour> hit;
  for (std::size_t i : hits) hit.push_back(layer.contours[i]);
  // Stays empty when `remove` finds a single contour, which is then dropped with nothing in its
  // place.
  std::vector<Contour> made;
  if (!remove) {
    if (hit.size() < 2) return false;
    std::optional<std::vector<Contour>> united = boolean_contours(hit, {}, geom::kBooleanUnion);
    if (!united) return false;
    made = std::move(*united);
  } else if (hit.size() >= 2) {
    // The common area is narrowed one contour at a time and then cut from each. Spans 0 to 10 and
    // 5 to 15 share 5 to 10, which leaves 0 to 5 and 10 to 15 as separate pieces.
    std::vector<Contour> common{hit[0]};
    for (std::size_t i = 1; i < hit.size(); ++i) {
      std::optional<std::vector<Contour>> next =
          boolean_contours(common, {hit[i]}, geom::kBooleanIntersection);
      if (!next) return false;
      common = std::move(*next);
    }
    if (common.empty()) return false;
    for (const Contour& h : hit) {
      std::optional<std::vector<Contour>> rest =
          boolean_contours({h}, common, geom::kBooleanDifference);
      if (!rest) return false;
      made.insert(made.end(), rest->begin(), rest->end());
    }
  }
  // The binary search relies on hits being in ascending order. Contours that were not hit keep
  // their relative order, but their indices can shift.
  std::vector<Contour> kept;
  for (std::size_t i = 0; i < layer.contours.size(); ++i)
    if (!std::binary_search(hits.begin(), hits.end(), i)) kept.push_back(layer.contours[i]);
  kept.insert(kept.end(), std::make_move_iterator(made.begin()),
              std::make_move_iterator(made.end()));
  layer.contours = std::move(kept);
  correct_contour_direction(layer);
  return true;
}

std::vector<Contour> eraser_outline(const std::vector<Point>& positions, double radius) {
  // Written as a negation so that a radius that is not a number is refused too.
  if (positions.empty() || !(radius > 0)) return {};
  Path rub;
  rub.move_to(positions[0]);
  for (std::size_t i = 1; i < positions.size(); ++i) rub.line_to(positions[i]);
  // A hundredth of a unit gives the single position a segment to stroke, and the round caps make
  // the dot: radius 10 comes out 20 high and 20.01 wide.
  if (positions.size() == 1) rub.line_to({positions[0].x + 0.01, positions[0].y});
  geom::StrokeStyle pen;
  pen.width = 2 * radius;
  pen.join = geom::StrokeJoin::Round;
  pen.cap = geom::StrokeCap::Round;
  pen.miter_limit = 4;
  pen.tolerance = 0.25;
  // The pieces of the stroke cover the same area when their union fails.
  const Path outline = geom::stroke_path(rub, pen).value_or(geom::stroke_pieces(rub, pen));
  std::vector<Contour> contours = contours_from_path(outline);
  for (Contour& c : contours) c.closed = true;
  return contours;
}

bool erase_at(Layer& layer, const std::vector<Point>& positions, double radius) {
  std::vector<Contour> eraser = eraser_outline(positions, radius);
  if (eraser.empty()) return false;
  if (std::none_of(layer.contours.begin(), layer.contours.end(),
                   [](const Contour& c) { return c.closed; }))
    return false;
  const std::vector<Contour> saved = layer.contours;
  const double before = closed_area(saved);
  std::set<std::size_t> chosen;
  // The eraser's contours go behind the existing ones: with three in the layer and two in the
  // eraser, 3 and 4 are chosen.
  for (std::size_t i = 0; i < eraser.size(); ++i) chosen.insert(saved.size() + i);
  layer.contours.insert(layer.contours.end(), eraser.begin(), eraser.end());
  // The subtraction rewrites every closed contour (directions, start nodes)
  // even where the rub misses the ink: only a rub that took area away counts.
  if (boolean_menu_operation(layer, chosen, kMenuSubtract) && std::fabs(closed_area(layer.contours) - before) > 0.01)
    return true;
  // Restoring the copy also takes out the eraser contours appended above.
  layer.contours = saved;
  return false;
}

}  // namespace quillora
