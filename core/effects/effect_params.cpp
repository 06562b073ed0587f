/*
 * Holds the table of effect kinds with their names, labels and defaults, the slot ranges, and the
 * repeatable random numbers behind the irregular effects. Defaults come from the table, may be
 * scaled by em, and are then drifted per glyph by vary_effect_params. Drift and noise both draw
 * from effect_random, which keeps no state between calls, so the same seed and glyph name give the
 * same result in whatever order glyphs are processed.
 */
#include "core/effects/effect_params.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/common/ascii_case.h"

namespace quillora {
namespace {

// Changing any of these changes every seeded shape. The two multipliers are odd, which makes
// multiplication modulo 2^64 reversible, so distinct inputs stay distinct.
constexpr std::uint64_t kGolden = 0x9e3779b97f4a7c15ULL;
constexpr std::uint64_t kMix1 = 0xbf58476d1ce4e5b9ULL;
constexpr std::uint64_t kMix2 = 0x94d049bb133111ebULL;

// A slot without a label has a default of 0 in every row of the table.
struct KindRow {
  std::string_view name;
  TextPair display;
  std::array<double, 4> defaults;  // p1, p2, angle, p4
  std::array<std::optional<TextPair>, 4> labels;
};

// These labels stand above kKinds because the table copies them, and globals of one file are
// initialised from top to bottom.
const TextPair kPitch{"Pas", "Pitch"};
const TextPair kThickness{"Épaisseur", "Thickness"};
const TextPair kAngle{"Angle", "Angle"};
const TextPair kDirection{"Direction", "Direction"};
const TextPair kWhiteRim{"Filet blanc", "White rim"};
const TextPair kCell{"Cellule", "Cell"};

// Rows must follow the order of EffectKind: row() indexes by the enum value, and
// effect_kind_by_name casts a row index back to the enum.
const std::array<KindRow, kEffectKindCount> kKinds = {{
    {"Inflate", {"Gonflé", "Inflate"}, {0, 0, 0, 0}, {}},
    {"Stripes", {"Rayures", "Stripes"}, {44, 24, 0, 0}, {kPitch, kThickness, kAngle, std::nullopt}},
    {"Halftone",
     {"Trame", "Halftone"},
     {30, 28, 0, 1.1},
     {TextPair{"Pas de la trame", "Screen pitch"}, TextPair{"Profondeur", "Depth"}, std::nullopt,
      TextPair{"Remplissage", "Fill"}}},
    {"Rings", {"Échos", "Echoes"}, {34, 16, 0, 0}, {kPitch, kThickness, std::nullopt, std::nullopt}},
    {"Slices",
     {"Tranches", "Slices"},
     {64, 6, 0, 40},
     {TextPair{"Hauteur de tranche", "Slice height"}, TextPair{"Jour", "Gap"}, std::nullopt,
      TextPair{"Décalage", "Shift"}}},
    {"Extrude",
     {"Relief", "Extrude"},
     {0, 10, -40, 90},
     {std::nullopt, kWhiteRim, kDirection, TextPair{"Profondeur", "Depth"}}},
    {"Stencil",
     {"Pochoir", "Stencil"},
     {1000, 22, 90, 0},
     {TextPair{"Écart des ponts", "Bridge spacing"}, TextPair{"Largeur des ponts", "Bridge width"}, kAngle,
      std::nullopt}},
    {"Rough",
     {"Tremblé", "Rough"},
     {40, 0, 0, 9},
     {TextPair{"Longueur d'onde", "Wavelength"}, std::nullopt, std::nullopt, TextPair{"Amplitude", "Amplitude"}}},
    {"Zigzag",
     {"Dents", "Teeth"},
     {22, 0, 0, 10},
     {TextPair{"Longueur de dent", "Tooth length"}, std::nullopt, std::nullopt, TextPair{"Hauteur", "Height"}}},
    {"Truchet", {"Truchet", "Truchet"}, {64, 22, 0, 0}, {kCell, kThickness, std::nullopt, std::nullopt}},
    {"Wire", {"Filaire", "Wire"}, {0, 18, 0, 0}, {std::nullopt, kThickness, std::nullopt, std::nullopt}},
    {"Pixels",
     {"Mosaïque", "Mosaic"},
     {40, 0, 0, 0.85},
     {kCell, std::nullopt, std::nullopt, TextPair{"Taille du carré", "Square size"}}},
    {"Shards",
     {"Éclats", "Shards"},
     {0, 12, 0, 7},
     {std::nullopt, TextPair{"Écart", "Gap"}, std::nullopt, TextPair{"Coupes", "Cuts"}}},
    {"Voronoi",
     {"Voronoï", "Voronoi"},
     {0, 10, 0, 14},
     {std::nullopt, TextPair{"Joint", "Joint"}, std::nullopt, TextPair{"Cellules", "Cells"}}},
    {"Hatch",
     {"Hachures", "Cross-hatch"},
     {36, 12, 45, 90},
     {kPitch, kThickness, kAngle, TextPair{"Croisement", "Crossing"}}},
    {"Neon",
     {"Néon", "Neon"},
     {34, 12, 0, 0},
     {TextPair{"Écart des tubes", "Tube spacing"}, kThickness, std::nullopt, std::nullopt}},
    {"Shadow",
     {"Ombre", "Shadow"},
     {0, 12, -45, 60},
     {TextPair{"Ombre en contour", "Outlined shadow"}, kWhiteRim, kDirection, TextPair{"Distance", "Distance"}}},
}};

// The remainder keeps an out-of-range kind inside the table; a value equal to kEffectKindCount
// wraps to the first row.
const KindRow& row(EffectKind kind) { return kKinds[std::size_t(kind) % kEffectKindCount]; }

// Multiplication carries only upward, so the shift first folds high bits into the low ones.
std::uint64_t mix(std::uint64_t a) { return (a ^ (a >> 30)) * kMix2; }

}  // namespace

std::string_view effect_kind_name(EffectKind kind) { return row(kind).name; }

// Matches the internal name, not the translated display names, and ignores ASCII case only.
std::optional<EffectKind> effect_kind_by_name(std::string_view name) {
  for (std::size_t k = 0; k < kKinds.size(); ++k)
    if (ascii_iequals(kKinds[k].name, name)) return EffectKind(k);
  return std::nullopt;
}

TextPair effect_display_name(EffectKind kind) { return row(kind).display; }

SlotRange effect_p1_range(EffectKind kind) {
  switch (kind) {
    case EffectKind::Stencil: return {60, 1000};
    case EffectKind::Truchet: return {30, 300};
    // The range starts at 0 because shadow_effect leaves the shadow filled when p1 is below 1.
    case EffectKind::Shadow: return {0, 60};
    default: return {8, 200};
  }
}

SlotRange effect_p4_range(EffectKind kind) {
  switch (kind) {
    case EffectKind::Halftone:
    case EffectKind::Pixels: return {0.1, 1.4};
    case EffectKind::Slices: return {0, 200};
    case EffectKind::Extrude:
    case EffectKind::Shadow: return {5, 300};
    case EffectKind::Shards: return {1, 24};
    case EffectKind::Voronoi: return {2, 60};
    case EffectKind::Hatch: return {10, 90};
    default: return {0, 60};
  }
}

EffectParams effect_defaults(EffectKind kind) {
  const auto& d = row(kind).defaults;
  EffectParams p;
  p.p1 = d[0];
  p.p2 = d[1];
  p.angle = d[2];
  p.p4 = d[3];
  p.seed = 7;
  p.variation = 0;
  p.inflate = inflate_preset(InflateModel::RubberFlop);
  p.kind = kind;
  return p;
}

EffectParams effect_defaults(EffectKind kind, double em) {
  EffectParams p = effect_defaults(kind);
  // For Stripes, an em of 2 turns the pitch of 44 into 88; an em of 5 gives 220, which is cut to
  // 200.
  const auto scaled = [em](double v, SlotRange range) { return std::clamp(std::round(v * em), range.lo, range.hi); };
  // Where a kind uses them, the first two slots are lengths; the fourth is a
  // length for these kinds only (a fill, a size ratio, counts or an angle elsewhere).
  if (p.p1 != 0) p.p1 = scaled(p.p1, effect_p1_range(kind));
  // Zero is skipped here and for p1 because the clamp could lift an absent slot to the bottom of
  // its range: the p1 of Voronoi would go from 0 to 8.
  if (p.p2 != 0) p.p2 = scaled(p.p2, kEffectP2Range);
  switch (kind) {
    case EffectKind::Slices:
    case EffectKind::Extrude:
    case EffectKind::Rough:
    case EffectKind::Zigzag:
    case EffectKind::Shadow: p.p4 = scaled(p.p4, effect_p4_range(kind)); break;
    default: break;
  }
  return p;
}

std::array<std::optional<TextPair>, 4> effect_param_labels(EffectKind kind) { return row(kind).labels; }

std::uint64_t fnv1a64(std::string_view bytes) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  // Reading bytes as unsigned keeps those above 127, as in accented names, from being
  // sign-extended into the hash.
  for (unsigned char b : bytes) h = (h ^ b) * 0x100000001b3ULL;
  return h;
}

double effect_random(std::uint64_t seed, std::uint64_t i, std::uint64_t j) {
  // i is stirred in before the first mix and j before the second, so (1, 2) and (2, 1) lead to
  // different draws.
  std::uint64_t a = seed ^ kGolden ^ (i * kMix1);
  a = mix(a);
  a = a ^ (a >> 31) ^ (j * kMix1);
  a = mix(a);
  // The first shift leaves 53 bits, which a double holds exactly, and the second only 22, so u
  // stays below 2^53. The result runs from -1 up to but not including 1; u = 2^52 gives 0.
  const std::uint64_t u = (a >> 11) ^ (a >> 42);
  return 2.0 * double(u) * 0x1p-53 - 1.0;
}

std::int64_t saturating_i64(double v) {
  if (std::isnan(v)) return 0;
  // Converting an out-of-range double to an integer is undefined, so both ends are tested first.
  // 2^63 is already too large, while -2^63 still fits, hence >= here and < below.
  if (v >= 0x1p63) return std::numeric_limits<std::int64_t>::max();
  if (v < -0x1p63) return std::numeric_limits<std::int64_t>::min();
  return std::int64_t(v);
}

double effect_value_noise(std::uint64_t seed, std::uint64_t i, double x, std::int64_t period) {
  // x falls between two whole positions, each with its own fixed random value, and the result
  // blends the two.
  const double f = std::floor(x);
  const std::int64_t k = saturating_i64(f);
  // k + 1 wraps like the unsigned arithmetic the draws use.
  const std::int64_t k_next = std::int64_t(std::uint64_t(k) + 1);
  // A period of 0 leaves the positions unwrapped, so the noise does not repeat by design.
  std::int64_t k0 = k, k1 = k_next;
  if (period != 0) {
    // Euclidean remainder by |P|; computed in unsigned form so |INT64_MIN| is safe.
    const std::uint64_t m = period < 0 ? std::uint64_t(0) - std::uint64_t(period) : std::uint64_t(period);
    // The built-in remainder of a negative number is negative or zero, which would break the cycle
    // at 0. With a period of 5, -1 maps to 4 and -5 to 0.
    auto euclid = [m](std::int64_t v) -> std::int64_t {
      if (v >= 0) return std::int64_t(std::uint64_t(v) % m);
      const std::uint64_t r = (std::uint64_t(0) - std::uint64_t(v)) % m;
      return r == 0 ? 0 : std::int64_t(m - r);
    };
    k0 = euclid(k);
    // With a period of 5 and x = 4.5, k is 4 and its successor 5 wraps to 0, so the noise runs
    // back into its starting value and a closed contour meets without a jump.
    k1 = euclid(k_next);
  }
  const double a = effect_random(seed, i, std::uint64_t(k0));
  const double b = effect_random(seed, i, std::uint64_t(k1));
  const double t = x - f;
  // This weight has zero slope at t = 0 and t = 1, so neighbouring spans join without a corner. t
  // = 0.25 gives 0.15625 and t = 0.5 gives 0.5.
  const double s = t * t * (3 - 2 * t);
  return a + (b - a) * s;
}

EffectParams vary_effect_params(const EffectParams& params, std::string_view glyph_name) {
  EffectParams out = params;
  // The negated test also sends a variation that is not a number down the unchanged path.
  if (!(params.variation > 0)) return out;
  const std::uint64_t h = fnv1a64(glyph_name);
  const double v = std::min(params.variation, 1.0);
  const std::uint64_t i = h >> 1;
  const double r1 = effect_random(params.seed, i, 1);
  const double r2 = effect_random(params.seed, i, 2);
  const double r3 = effect_random(params.seed, i, 3);
  const double r4 = effect_random(params.seed, i, 4);
  const SlotRange a = effect_p1_range(params.kind);
  const SlotRange d = effect_p4_range(params.kind);
  // With p1 = 44, v = 0.5 and r1 = -0.4, the factor is 0.8 and p1 becomes 35.2. Putting the low
  // limit first in max makes it win over not-a-number.
  out.p1 = std::min(a.hi, std::max(a.lo, params.p1 * (1 + v * r1)));
  out.p2 = std::min(kEffectP2Range.hi, std::max(kEffectP2Range.lo, params.p2 * (1 + v * r2)));
  // The angle drifts by addition, up to 45 degrees either way, since a factor would leave an angle
  // of 0 unmoved.
  out.angle = std::clamp(params.angle + r3 * 45 * v, kEffectAngleRange.lo, kEffectAngleRange.hi);
  out.p4 = std::clamp(params.p4 * (1 + v * r4), d.lo, d.hi);
  // Each glyph name gets its own seed for later noise. Without variation the early return keeps
  // the seed common to all glyphs.
  out.seed = params.seed ^ h;
  return out;
}

}  // namespace quillora
