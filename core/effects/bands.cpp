// Stripes, stencil, hatching and slices: the glyph cut by straight bands.
#include <algorithm>
#include <cmath>

#include "core/effects/effect_kinds.h"
#include "core/outline/bezier_boolean.h"

namespace quillora {
namespace {

// The glyph lies within half its diagonal of the centre, so bars beyond
// d/2 + pitch + min(thickness, pitch) from it add nothing to what the nearer
// ones cover there: the reach stops at that distance, and bridges wider than
// their spacing no longer make a family of millions of bars.
std::vector<Contour> bars_over(const EffectFrame& f, double thickness, double angle) {
  const double reach = f.diagonal / 2 + f.pitch + std::min(thickness, f.pitch);
  return bar_family(f.centre, f.pitch, reach, thickness, angle);
}

}  // namespace

std::vector<Contour> effect_bars(const EffectFrame& f, const EffectParams& p) {
  switch (p.kind) {
    case EffectKind::Stripes:
      // A stripe never fills its whole pitch.
      return bars_over(f, std::min(0.98 * f.pitch, f.width1), p.angle);
    case EffectKind::Hatch: {
      const double t = std::min(0.95 * f.pitch, f.width1);
      std::vector<Contour> bars = bars_over(f, t, p.angle);
      std::vector<Contour> second = bars_over(f, t, p.angle + std::clamp(p.p4, 10.0, 90.0));
      bars.insert(bars.end(), second.begin(), second.end());
      return bars;
    }
    default: return bars_over(f, f.width1, p.angle);
  }
}

std::vector<Contour> stripes_effect(const EffectFrame& f, const EffectParams& p) {
  return effect_boolean(f.outline, effect_bars(f, p), geom::kBooleanIntersection);
}

std::vector<Contour> stencil_effect(const EffectFrame& f, const EffectParams& p) {
  return effect_boolean(f.outline, effect_bars(f, p), geom::kBooleanDifference);
}

std::vector<Contour> hatch_effect(const EffectFrame& f, const EffectParams& p) {
  return effect_boolean(f.outline, effect_bars(f, p), geom::kBooleanIntersection);
}

std::vector<Contour> slices_effect(const EffectFrame& f, const EffectParams& p) {
  std::vector<Contour> out;
  const std::int64_t n = saturating_i64(std::ceil(f.h / f.pitch));
  for (std::int64_t k = 0; k < n; ++k) {
    // The gap is taken at the top of each band; a band keeps at least 1 unit.
    const double yk = f.y0 + double(k) * f.pitch;
    const double top = std::max(yk + f.pitch - f.width0, yk + 1);
    const Contour band = polygon_contour(
        {{f.x0 - 10, yk}, {f.x1 + 10, yk}, {f.x1 + 10, top}, {f.x0 - 10, top}});
    std::vector<Contour> piece = effect_boolean(f.outline, {band}, geom::kBooleanIntersection);
    const double s = std::round(effect_random(p.seed, std::uint64_t(k), 0) * p.p4);
    for (Contour& c : translated_contours(piece, {s, 0})) out.push_back(std::move(c));
  }
  return out;
}

}  // namespace quillora
