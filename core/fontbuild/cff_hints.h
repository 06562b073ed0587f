#pragma once
// The hint values of a CFF font, measured on the outlines: blue zones from the
// master's vertical metrics with the overshoot of "o", stems from pairs of
// opposite straight edges, standard widths and snap lists from the most
// frequent stem widths.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/font.h"
#include "core/model/path.h"

namespace quillora {

struct Stem {
  std::int32_t position = 0;  // y of the lower edge, or x of the left edge
  std::int32_t width = 0;
  bool operator==(const Stem&) const = default;
};

inline constexpr std::size_t kMaxGlyphStems = 48;

struct GlyphStems {
  std::vector<Stem> horizontal;  // sorted by position then width
  std::vector<Stem> vertical;
};

struct Zone {
  std::int32_t bottom = 0;
  std::int32_t top = 0;
  bool operator==(const Zone&) const = default;
};

struct CffHints {
  std::vector<Zone> blue_values;  // the baseline zone first
  std::vector<Zone> other_blues;
  std::vector<Zone> family_blues, family_other_blues;
  std::optional<double> blue_scale, blue_shift, blue_fuzz;  // unset: the CFF defaults
  std::vector<std::int32_t> stem_snap_h;  // ascending, at most 12
  std::vector<std::int32_t> stem_snap_v;
  std::optional<std::int32_t> std_hw;
  std::optional<std::int32_t> std_vw;
  bool force_bold = false;
};

struct CffGlyph {
  std::string name;
  Path path;
  // glyph_stems of the path when already measured: the hint values and the
  // charstring both need them, and measuring merges overlaps.
  std::optional<GlyphStems> stems;
};

// The glyph's stems, measured now unless already known.
GlyphStems stems_of(const CffGlyph& glyph);

// Rounds halves away from zero and saturates to the signed 32-bit range.
std::int32_t round_to_i32(double v);

GlyphStems glyph_stems(const Path& path);
// Width → how often it was seen.
std::vector<std::int32_t> stem_snap_widths(const std::map<std::int32_t, std::size_t>& counts);
// The hint values a source states (its PostScript font information): the
// zones as bottom, top pairs, the snap widths.
struct StatedHints {
  std::optional<std::vector<double>> blue_values, other_blues, family_blues, family_other_blues;
  std::optional<std::vector<double>> stem_snap_h, stem_snap_v;
  std::optional<double> blue_scale, blue_shift, blue_fuzz;
  std::optional<bool> force_bold;
};

// Empty hints when no master has the identifier. Where the source states
// zones, they are the zones, and none is measured; stated snap widths are the
// snap lists, their first the standard width; the rest is measured.
CffHints cff_private_values(const Font& font, std::string_view master_id, const std::vector<CffGlyph>& glyphs,
                            const StatedHints& stated = {});

}  // namespace quillora
