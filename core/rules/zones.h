#pragma once
// The six alignment zones of a master measured from its drawn letters and
// figures (flat edges and round extremes, so that their difference is the
// overshoot), and the check that lists the edges sitting near but not on
// their zone. Measuring happens in a space of 1000 units per em; results are
// whole font units.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/font.h"

namespace quillora {

enum class ZoneId : unsigned char { Baseline, X, Cap, Ascender, Descender, Figures };
inline constexpr std::size_t kZoneCount = 6;
// "baseline", "x", "cap", "ascender", "descender", "figures".
std::string_view zone_name(ZoneId zone);

struct AlignmentZone {
  std::string_view name;
  double flat = 0;   // whole font units
  double round = 0;  // whole font units
  std::size_t n_flat = 0;   // glyphs that gave a flat height (0 when derived)
  std::size_t n_round = 0;  // glyphs that gave a round height (0 when derived)
  bool operator==(const AlignmentZone&) const = default;
};

struct ZoneRole {
  ZoneId top;
  ZoneId bottom;
};
// The zones a glyph name takes part in: single letters (Q, f, i, j, t
// excluded) and the ten figure names; none for any other name.
std::optional<ZoneRole> zone_role(std::string_view glyph_name);

// One measured glyph, heights in normalised units.
struct ZoneSample {
  std::string glyph;
  std::vector<double> flats;
  std::vector<double> rounds;
  double top = 0;
  double bottom = 0;
};

// Units per em, 1 when the font says 0.
double font_em(const Font& font);
// The normalising scale 1000 / upm (upm 0 counts as 1).
double zone_scale(const Font& font);

std::vector<ZoneSample> collect_zone_samples(const std::vector<GlyphHandle>& glyphs, std::string_view master_id,
                                             double scale);
enum class ZoneEdge : unsigned char { Flat, Round };
// The sample's flat or round heights that may belong to the zone, in order.
std::vector<double> zone_candidates(ZoneId zone, const ZoneSample& sample, ZoneEdge edge);
std::vector<AlignmentZone> zones_from_samples(const std::vector<ZoneSample>& samples, double scale);
// The zones measured, in the fixed order; zones without data left out.
std::vector<AlignmentZone> measure_zones(const Font& font, std::string_view master_id);

struct ZoneDeviation {
  std::optional<double> shift;  // the glyph's common shift, when top and bottom agree
  std::string glyph;
  std::string_view zone;
  std::string_view edge;  // "flat" or "round"
  double y = 0;
  double expected = 0;
  double delta = 0;
};

struct ZoneCheck {
  std::vector<AlignmentZone> measured_zones;
  std::vector<ZoneDeviation> deviations;  // largest |delta| first
};

ZoneCheck check_zones(const Font& font, std::string_view master_id, double tolerance);

}  // namespace quillora
