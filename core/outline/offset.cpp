/*
 * Offsetting strokes the chosen contours with a pen, unites the pieces into one band and then adds
 * the band to the fill, cuts it from the fill or keeps it alone, depending on the mode. The layer
 * is assigned only after both boolean steps have succeeded, so a return of false leaves it
 * unchanged.
 */
#include "core/outline/offset.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/model/outline.h"
#include "core/outline/boolean.h"
#include "core/outline/overlap.h"
#include "core/outline/pencil.h"
#include "core/outline/stroke.h"

namespace quillora {

namespace {

// A turn of the flattened band sharper than this is a corner of the fit; the
// pen's flattening turns by less along any curve of a radius above 3 units.
constexpr double kOffsetCornerAngle = 0.6;

}  // namespace

bool offset_layer(Layer& layer, const std::set<std::size_t>& contours, double dx, double dy,
                  OffsetMode mode, bool round_joins, double fit_accuracy) {
  // The signs of dx and dy are dropped; the mode sets the direction. The lower bound of 0.25 keeps
  // the ratio below finite when one distance is 0. NaN passes through std::max here and is caught
  // by the next test.
  const double rx = std::max(std::abs(dx), 0.25), ry = std::max(std::abs(dy), 0.25);
  if (!std::isfinite(rx) || !std::isfinite(ry)) return false;
  const double r = rx / ry;
  geom::StrokeStyle pen;
  pen.width = 2 * rx;
  pen.join = round_joins ? geom::StrokeJoin::Round : geom::StrokeJoin::Miter;
  pen.cap = round_joins ? geom::StrokeCap::Round : geom::StrokeCap::Square;
  pen.miter_limit = 8;
  pen.tolerance = 0.1;
  // The pen is round, so differing distances are reached by scaling y. With dx = 20 and dy = 10, y
  // is doubled, the pen reaches 20 each way, and halving y afterwards leaves 20 across and 10 up.
  const Affine squeeze{1, 0, 0, r, 0, 0};
  const bool keep_fill = mode == OffsetMode::Expand || mode == OffsetMode::Contract;

  Path band, fill;
  std::vector<Contour> kept;
  bool any = false;
  for (std::size_t i = 0; i < layer.contours.size(); ++i) {
    const Contour& c = layer.contours[i];
    if (!contours.empty() && !contours.count(i)) {
      kept.push_back(c);
      continue;
    }
    any = true;
    Path outline;
    append_contour_path(c, outline);
    transform_path(outline, squeeze);
    append_path(band, geom::stroke_pieces(outline, pen));
    // Open contours have no fill and contribute only their band.
    if (keep_fill && c.closed) append_path(fill, outline);
  }
  if (!any) return false;

  // The stroke pieces overlap one another, so they are united before the band meets the fill.
  geom::BooleanResult united =
      geom::boolean_with_retry(band, Path{}, geom::kFillNonZero, geom::kBooleanUnion);
  if (!united) return false;
  Path u;
  for (const Path& p : *united) append_path(u, p);

  geom::BooleanResult combined;
  if (mode == OffsetMode::Expand)
    combined = geom::boolean_with_retry(fill, u, geom::kFillNonZero, geom::kBooleanUnion);
  else if (mode == OffsetMode::Contract)
    combined = geom::boolean_with_retry(fill, u, geom::kFillNonZero, geom::kBooleanDifference);
  else
    combined = geom::boolean_with_retry(u, Path{}, geom::kFillNonZero, geom::kBooleanUnion);
  if (!combined) return false;

  const Affine stretch{1, 0, 0, 1 / r, 0, 0};
  for (Path& p : *combined) {
    transform_path(p, stretch);
    // The fit runs after y is scaled back, so its accuracy is measured in font units. Zero,
    // negative or NaN skips it.
    if (!(fit_accuracy > 0)) continue;
    // A fit that fails keeps the polyline.
    if (auto fitted = simplify_path_caught(p, fit_accuracy, kOffsetCornerAngle)) p = std::move(*fitted);
  }
  std::vector<Contour> result = clean_boolean_result(*combined);
  // Contours outside the set follow the new ones, so contour indices held by the caller no longer
  // apply.
  result.insert(result.end(), std::make_move_iterator(kept.begin()),
                std::make_move_iterator(kept.end()));
  layer.contours = std::move(result);
  correct_contour_direction(layer);
  return true;
}

}  // namespace quillora
