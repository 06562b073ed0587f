/*
 * Turns filled contours into effect contours in three steps: the input is united with itself and
 * framed, the frame goes to the inflation or to the construction of the requested kind, and the
 * contours that come back are cleaned in place. Constructions may therefore return slivers, mixed
 * directions and fractional nodes. When inflation declines or a kind has no construction, the
 * function returns before the cleaning, with no contours and a status that tells why.
 */
#include "core/effects/generate.h"

#include <cmath>

#include "core/effects/effect_geometry.h"
#include "core/effects/effect_kinds.h"
#include "core/inflate/inflate.h"
#include "core/model/outline.h"
#include "core/outline/bezier_boolean.h"
#include "core/outline/combine.h"
#include "core/outline/overlap.h"
#include "core/outline/point_ops.h"

namespace quillora {

using namespace point_ops;
namespace {

using Construction = std::vector<Contour> (*)(const EffectFrame&, const EffectParams&);

// Inflate breaks out to the null return because generate_effect calls it directly, with its own
// settings and outcome. A null construction is reported as Unavailable instead of being called.
Construction construction_of(EffectKind kind) {
  switch (kind) {
    case EffectKind::Stripes: return stripes_effect;
    case EffectKind::Halftone: return halftone_effect;
    case EffectKind::Rings: return rings_effect;
    case EffectKind::Slices: return slices_effect;
    case EffectKind::Extrude: return extrude_effect;
    case EffectKind::Stencil: return stencil_effect;
    case EffectKind::Rough: return rough_effect;
    case EffectKind::Zigzag: return zigzag_effect;
    case EffectKind::Truchet: return truchet_effect;
    case EffectKind::Wire: return wire_effect;
    case EffectKind::Pixels: return pixels_effect;
    case EffectKind::Shards: return shards_effect;
    case EffectKind::Voronoi: return voronoi_effect;
    case EffectKind::Hatch: return hatch_effect;
    case EffectKind::Neon: return neon_effect;
    case EffectKind::Shadow: return shadow_effect;
    case EffectKind::Inflate: break;
  }
  return nullptr;
}

EffectStatus inflate_status(InflateOutcome outcome) {
  switch (outcome) {
    case InflateOutcome::Applied: return EffectStatus::Applied;
    case InflateOutcome::NoClosedContour: return EffectStatus::NoClosedContour;
    case InflateOutcome::NothingDrawn: return EffectStatus::NothingDrawn;
    case InflateOutcome::GridTooLarge: return EffectStatus::GridTooLarge;
  }
  return EffectStatus::Unavailable;
}

}  // namespace

void clean_effect_result(std::vector<Contour>& contours) {
  // The comparison is negated so that a not-a-number area is dropped too: it fails "> 4", whereas
  // a plain "<= 4" test would keep it. An area of -5 stays, one of -4 goes.
  std::erase_if(contours, [](const Contour& c) { return !(std::abs(contour_area(c)) > 4); });
  Layer layer;
  // The contours travel through a temporary layer because the direction correction works on a
  // Layer. Rounding comes last, so areas and nesting are judged on the unrounded nodes.
  layer.contours = std::move(contours);
  correct_contour_direction(layer);
  contours = std::move(layer.contours);
  for (Contour& c : contours)
    for (Node& n : c.nodes) round_node(n);
}

std::optional<EffectFrame> prepared_effect_frame(const std::vector<Contour>& contours, const EffectParams& params) {
  std::vector<Contour> united = effect_boolean(contours, {}, geom::kBooleanUnion);
  // The path must be built before the contours are moved into the frame below.
  Path path = contour_list_path(united);
  if (path.empty()) return std::nullopt;
  return effect_frame(std::move(united), std::move(path), params);
}

EffectResult generate_effect(const std::vector<Contour>& contours, const EffectParams& params) {
  EffectResult result;
  const std::optional<EffectFrame> frame = prepared_effect_frame(contours, params);
  if (!frame) return result;
  if (params.kind == EffectKind::Inflate) {
    InflateResult inflated = inflate_contours(frame->outline, params.inflate);
    result.status = inflate_status(inflated.outcome);
    if (result.status != EffectStatus::Applied) return result;
    result.contours = std::move(inflated.contours);
  } else {
    const Construction build = construction_of(params.kind);
    if (!build) {
      result.status = EffectStatus::Unavailable;
      return result;
    }
    result.contours = build(*frame, params);
  }
  clean_effect_result(result.contours);
  return result;
}

}  // namespace quillora
