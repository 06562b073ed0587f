#pragma once
// The generative effects: their kinds, the one parameter record every effect
// reads, the per-glyph drift of the parameters and the random numbers the
// effects draw.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/common/text.h"
#include "core/inflate/inflate_settings.h"

namespace quillora {

enum class EffectKind : std::uint8_t {
  Inflate = 0,
  Stripes = 1,
  Halftone = 2,
  Rings = 3,
  Slices = 4,
  Extrude = 5,
  Stencil = 6,
  Rough = 7,
  Zigzag = 8,
  Truchet = 9,
  Wire = 10,
  Pixels = 11,
  Shards = 12,
  Voronoi = 13,
  Hatch = 14,
  Neon = 15,
  Shadow = 16,
};
inline constexpr std::size_t kEffectKindCount = 17;

// Never written to the project file; the Lab keeps one as its settings.
struct EffectParams {
  double p1 = 0;
  double p2 = 0;
  double angle = 0;  // degrees
  double p4 = 0;
  std::uint64_t seed = 7;
  double variation = 0;  // 0 no drift, 1 (or more) the full drift
  InflateSettings inflate;
  EffectKind kind = EffectKind::Inflate;
  bool operator==(const EffectParams&) const = default;
};

// The variant identifier ("Stripes"), by which the console names a kind.
std::string_view effect_kind_name(EffectKind kind);
// The kind of that variant identifier, ASCII letter case ignored.
std::optional<EffectKind> effect_kind_by_name(std::string_view name);
// The name the Lab shows, French and English.
TextPair effect_display_name(EffectKind kind);

// Slider range of a slot for a kind; the drift clamps to it.
struct SlotRange {
  double lo = 0;
  double hi = 0;
};
SlotRange effect_p1_range(EffectKind kind);
SlotRange effect_p4_range(EffectKind kind);
inline constexpr SlotRange kEffectP2Range{0, 160};
inline constexpr SlotRange kEffectAngleRange{-180, 180};

EffectParams effect_defaults(EffectKind kind);
// The defaults with their lengths in font units (the pitch, cell, thickness,
// gap and distance slots, given for a 1000-unit em) scaled by `em`, rounded
// to whole units and kept within the slots' ranges.
EffectParams effect_defaults(EffectKind kind, double em);
// Labels of p1, p2, angle and p4; none for a slot the kind does not read.
std::array<std::optional<TextPair>, 4> effect_param_labels(EffectKind kind);

// 64-bit FNV-1a of the bytes.
std::uint64_t fnv1a64(std::string_view bytes);

// A number in [−1, 1) that depends only on the three arguments (SplitMix64 mixing).
double effect_random(std::uint64_t seed, std::uint64_t i, std::uint64_t j);
// Smooth noise along x for stream i, periodic with `period` when it is not 0.
double effect_value_noise(std::uint64_t seed, std::uint64_t i, double x, std::int64_t period);

// The parameters drifted for one glyph, by its name's hash: the slots move by
// up to `variation` of their value (the angle by up to 45°), clamped to their
// ranges, and the seed takes the hash in. variation ≤ 0 returns a copy.
EffectParams vary_effect_params(const EffectParams& params, std::string_view glyph_name);

// A float converted to a signed 64-bit integer, clipped at the type's limits,
// not-a-number giving 0.
std::int64_t saturating_i64(double v);

}  // namespace quillora
