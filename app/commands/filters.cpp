// One outline filter applied to one layer, and the command that applies it to
// the edited layer of the target glyphs.
#include "app/commands/filters.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include "app/shell/app_state.h"
#include "app/commands/frame.h"
#include "core/model/outline.h"
#include "core/model/path.h"
#include "core/outline/handles.h"
#include "core/outline/overlap.h"
#include "core/outline/round_corners.h"
#include "core/outline/simplify.h"
#include "core/rules/layer_redraw.h"
#include "core/scan/vectorise.h"

namespace quillora {
namespace {

constexpr double kDegree = std::numbers::pi / 180;

// The top of the layer's outline as drawn (inked when it carries strokes).
std::optional<double> outline_top(const Layer& layer) {
  const auto box = path_bounds(layer_outline_path(layer));
  if (!box) return std::nullopt;
  return box->y_max;
}

void offset(Layer& layer, const FilterParams& p, const std::set<std::size_t>& contours) {
  // Keeping the height: the offset drawing is scaled back vertically about
  // the baseline to the top it had, when both tops stand above one unit.
  const bool keep = p.keep_height && p.mode != OffsetMode::Stroke;
  // The top must be measured before offset_layer changes the outline. Stroke mode skips the height
  // correction altogether.
  const auto before = keep ? outline_top(layer) : std::nullopt;
  offset_layer(layer, contours, p.dx, p.dy, p.mode, p.round_joins, kOffsetFitAccuracy);
  if (!keep) return;
  const auto after = outline_top(layer);
  // Guards the division below. Written as negated comparisons, the tests also turn away a NaN top.
  if (!before || !after || !(*before > 1) || !(*after > 1)) return;
  // Only y is scaled, so the baseline stays put: a top of 700 grown to 710 gives a factor of about
  // 0.986, which brings 710 back to 700 and moves -210 to about -207. Rounding follows because the
  // scaling leaves fractions.
  transform_layer(layer, Affine{1, 0, 0, *before / *after, 0, 0});
  round_layer_coordinates(layer);
}

// Scale, then slant, then rotation, about the centre of the selection's box.
void transform(Layer& layer, const FilterParams& p, const NodeSelection& selection,
               const std::set<std::size_t>& contours) {
  const auto box = selection_bounds(layer, selection);
  if (!box) return;
  const double cx = (box->x_min + box->x_max) / 2, cy = (box->y_min + box->y_max) / 2;
  const double a = p.angle * kDegree;
  const Affine scale{p.sx / 100, 0, 0, p.sy / 100, 0, 0};
  const Affine slant{1, 0, std::tan(p.slant * kDegree), 1, 0, 0};
  const Affine rotate{std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 0, 0};
  // The innermost map applies first: the centre moves to the origin, the three maps act there, and
  // the centre moves back. With the centre at x = 300 and sx = 110, a node at 500 lands on 520.
  const Affine t =
      compose(translation(cx, cy), compose(rotate, compose(slant, compose(scale, translation(-cx, -cy)))));
  // Copies work on whole contours, not single nodes, and an empty selection means every contour.
  // The early return skips the in-place transform and the rounding below.
  if (p.copies > 0) {
    std::vector<std::size_t> chosen(contours.begin(), contours.end());
    if (chosen.empty())
      for (std::size_t c = 0; c < layer.contours.size(); ++c) chosen.push_back(c);
    transform_copies(layer, chosen, t, p.copies);
    return;
  }
  transform_selection(layer, selection, t);
  round_layer_nodes(layer, true);
}

void trace_background(Layer& layer, const FilterParams& p) {
  if (!layer.image) return;
  const ScanImage image = *layer.image;
  VecParams v;
  v.engine = p.v_engine;
  v.smooth = p.v_smooth;
  v.corner = p.v_corner;
  v.speckle = p.v_speckle;
  v.close = p.v_close;
  // A threshold below 1 leaves the choice to the tracer and passes 0. Otherwise the value is held
  // to 255 and its fraction dropped: 127.6 gives 127, 300 gives 255.
  const bool manual = p.threshold >= 1;
  const auto threshold = static_cast<uint8_t>(std::clamp(manual ? p.threshold : 0.0, 0.0, 255.0));
  // Traced into a layer of its own, so that the placement, direction and rounding steps do not
  // touch contours already drawn.
  Layer traced;
  traced.contours = background_vectorise(image, manual, threshold, p.invert, v);
  if (image.xform) transform_layer_outline(traced, *image.xform);
  // Runs after the image's transform, since a mirroring transform would reverse the contours'
  // direction again.
  correct_contour_direction(traced);
  round_layer_nodes(traced, true);
  if (p.replace) layer.contours.clear();
  // Without replacement the traced contours go to the end, so the existing contours keep their
  // indices.
  for (Contour& c : traced.contours) layer.contours.push_back(std::move(c));
}

}  // namespace

void apply_filter_params(FilterKind kind, const FilterParams& p, Layer& layer, const NodeSelection& selection,
                         double units_per_em) {
  // Some filters take the selected nodes, others the contours those nodes touch; both sets are
  // empty when nothing is selected.
  const std::set<std::size_t> contours = contours_of(selection);
  const double upm = std::max(1.0, units_per_em);
  switch (kind) {
    case FilterKind::RoundCorners: round_corners(layer, selection, p.radius); break;
    case FilterKind::Offset: offset(layer, p, contours); break;
    // Percent to fraction, held between 1 and 200 percent: 57 gives 0.57.
    case FilterKind::FitCurve: fit_curves(layer, selection, std::clamp(p.pct / 100, 0.01, 2.0)); break;
    case FilterKind::Simplify:
      simplify_layer(layer, std::set<uint64_t>(contours.begin(), contours.end()), p.tolerance, p.keep_curves);
      break;
    case FilterKind::Redraw:
      // The tolerance scales with the em: 4.5 stays 4.5 at 1000 units and becomes 9.216 at 2048.
      redraw_layer(layer, contours, p.redraw_tolerance * upm / 1000, static_cast<uint32_t>(std::min(upm, 65535.0)));
      break;
    case FilterKind::Transform: transform(layer, p, selection, contours); break;
    case FilterKind::Interpolate: interpolate_with_background(layer, p.t / 100); break;
    case FilterKind::BgVectorize: trace_background(layer, p); break;
    case FilterKind::Warp: warp_selection(layer, selection, p.warp_kind, p.warp_amount / 100); break;
    // The switch has no default: a new FilterKind without a case here would leave the layer
    // unchanged.
    case FilterKind::Envelope: envelope_selection(layer, selection, p.env); break;
  }
}

void apply_filter(AppState& s, const FilterRequest& request, std::optional<std::string> label) {
  apply_to_target_layers(
      s, LayerScope::Edited, false,
      [&request](Layer& layer, const NodeSelection& selection) {
        apply_filter_params(request.kind, request.params, layer, selection, request.units_per_em);
        // The count is unused here, as this command shows no message.
        return uint64_t(0);
      },
      std::move(label));
}

}  // namespace quillora
