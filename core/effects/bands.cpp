// Stripes, stencil, hatching and slices: the glyph cut by straight bands.
#include <algorithm>
#include <cmath>

#include "effects/effect_kinds.h"
#include "outline/bezier_boolean.h"

namespace quillora {
namespace {

std::vector<Contour> bars_over(const EffectFrame& f, double thickness, double angle) {
  const double reach = f.diagonal / 2 + f.pitch + thickness;
  return bar_family(f.centre, f.pitch, reach, thickness, angle);
}

}  // namespace

std::vector<Contour> stripes_effect(const EffectFrame& f, const EffectParams& p) {
  // A stripe never fills its whole pitch.
  const double t = std::min(0.98 * f.pitch, f.width1);
  return effect_boolean(f.outline, bars_over(f, t, p.angle), geom::kBooleanIntersection);
}

std::vector<Contour> stencil_effect(const EffectFrame& f, const EffectParams& p) {
  return effect_boolean(f.outline, bars_over(f, f.width1, p.angle), geom::kBooleanDifference);
}

std::vector<Contour> hatch_effect(const EffectFrame& f, const EffectParams& p) {
  const double t = std::min(0.95 * f.pitch, f.width1);
  std::vector<Contour> bars = bars_over(f, t, p.angle);
  std::vector<Contour> second = bars_over(f, t, p.angle + std::clamp(p.p4, 10.0, 90.0));
  bars.insert(bars.end(), second.begin(), second.end());
  return effect_boolean(f.outline, bars, geom::kBooleanIntersection);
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
