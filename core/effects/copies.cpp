// Rings, extrusion, shadow, wire and neon: the glyph's own offsets and moved copies.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/effects/effect_kinds.h"
#include "core/outline/bezier_boolean.h"
#include "core/outline/point_ops.h"

namespace quillora {

using namespace point_ops;
namespace {

// Caps the work of rings_effect. The ring on the outline itself counts as number 0, so the loop
// runs for 1 to 59 at most.
constexpr std::size_t kMaxRings = 60;

std::vector<Contour> inset(const EffectFrame& f, double d) { return offset_contours(f.outline, d, OffsetMode::Contract); }
std::vector<Contour> enlarged(const EffectFrame& f, double d) { return offset_contours(f.outline, d, OffsetMode::Expand); }

void append(std::vector<Contour>& to, std::vector<Contour> from) {
  for (Contour& c : from) to.push_back(std::move(c));
}

// The result has length 1, so multiplying it by a depth gives a move of exactly that many units.
Point direction(double degrees) {
  const double a = degrees * std::numbers::pi / 180;
  return {std::cos(a), std::sin(a)};
}

// The face followed by the moved part with a white rim cut round the face, or
// (without a rim) both united.
std::vector<Contour> face_and(const EffectFrame& f, const std::vector<Contour>& moved) {
  // width0 is p2 with negatives raised to 0. A rim thinner than 1 unit counts as no rim.
  if (f.width0 >= 1) {
    std::vector<Contour> out = f.outline;
    const std::vector<Contour> rim = enlarged(f, f.width0);
    // A failed cut leaves the face alone.
    if (auto cut = try_effect_boolean(moved, rim, geom::kBooleanDifference)) append(out, std::move(*cut));
    return out;
  }
  std::vector<Contour> both = f.outline;
  both.insert(both.end(), moved.begin(), moved.end());
  // With an empty second list, the union merges the overlapping contours of the first with each
  // other.
  return effect_boolean(both, {}, geom::kBooleanUnion);
}

}  // namespace

std::vector<Contour> rings_effect(const EffectFrame& f, const EffectParams&) {
  std::vector<Contour> out;
  // width1 is at least 1, so a ring keeps some thickness even when p2 is 0.
  const std::vector<Contour> inner0 = inset(f, f.width1);
  // An empty inset means there is no hole to cut, so the whole outline stands as the first ring.
  if (inner0.empty()) append(out, f.outline);
  else append(out, effect_boolean(f.outline, inner0, geom::kBooleanDifference));
  for (std::size_t i = 1; i < kMaxRings; ++i) {
    // With a pitch of 34 and a width of 16, ring 1 lies between the insets at 34 and 50, ring 2
    // between 68 and 84.
    const double d = double(i) * f.pitch;
    std::vector<Contour> outer = inset(f, d);
    if (outer.empty()) break;
    const std::vector<Contour> inner = inset(f, d + f.width1);
    if (inner.empty()) append(out, std::move(outer));
    else append(out, effect_boolean(outer, inner, geom::kBooleanDifference));
  }
  return out;
}

std::vector<Contour> extrude_effect(const EffectFrame& f, const EffectParams& p) {
  const double depth = p.p4;
  const std::int64_t raw = std::max<std::int64_t>(0, saturating_i64(std::ceil(depth / 6)));
  // A depth of 90 gives ceil(90 / 6) = 15 copies, 6 units apart. A depth of 300 asks for 50 and
  // gets 48, 6.25 apart. The last copy always lands at the full depth.
  const std::int64_t n = std::clamp<std::int64_t>(raw, 2, 48);
  const Point dir = direction(p.angle);
  std::vector<Contour> copies;
  for (std::int64_t k = 1; k <= n; ++k) append(copies, translated_contours(f.outline, dir * (double(k) * depth / double(n))));
  const std::vector<Contour> body = effect_boolean(copies, {}, geom::kBooleanUnion);
  return face_and(f, body);
}

std::vector<Contour> shadow_effect(const EffectFrame& f, const EffectParams& p) {
  std::vector<Contour> shadow = translated_contours(f.outline, direction(p.angle) * p.p4);
  // p1 is read directly, since f.pitch never falls below 2 and would hide the 0 that asks for a
  // filled shadow.
  if (p.p1 >= 1) shadow = offset_contours(shadow, p.p1 * 0.5, OffsetMode::Stroke);
  return face_and(f, shadow);
}

std::vector<Contour> wire_effect(const EffectFrame& f, const EffectParams&) {
  return offset_contours(f.outline, f.half_width, OffsetMode::Stroke);
}

std::vector<Contour> neon_effect(const EffectFrame& f, const EffectParams&) {
  const std::vector<Contour> outer = enlarged(f, f.half_pitch);
  const std::vector<Contour> inner = inset(f, f.half_pitch);
  std::vector<Contour> tubes = offset_contours(outer, f.half_width, OffsetMode::Stroke);
  if (!inner.empty()) append(tubes, offset_contours(inner, f.half_width, OffsetMode::Stroke));
  if (tubes.empty()) return {};
  return effect_boolean(tubes, {}, geom::kBooleanUnion);
}

}  // namespace quillora
