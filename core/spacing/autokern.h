#pragma once
// Automatic kerning of one master: for each pair of kerning keys (a group
// through its first member, else a glyph) the white that spacing cannot
// remove is measured on the facing side profiles and a share of it becomes a
// negative value; inks that come too close are loosened. Existing kerning is
// tested by exact keys.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/lang_text.h"
#include "base/result.h"
#include "core/common/task_progress.h"
#include "core/model/font.h"

namespace quillora {

struct AutokernParams {
  double depth_percent = 15;  // of the band height
  double strength = 0.7;      // share of the white that becomes kerning
  double touch_gap = 25;      // units per 1000 em
  double min_value = 12;      // units per 1000 em: smaller magnitudes are not written
  double max_value = 200;     // units per 1000 em
  bool caps_caps = true;
  bool lower_lower = true;
  bool caps_lower = true;
  bool accented = false;
  bool replace = false;
  Lang lang = Lang::Fr;  // the language of a refusal
};

struct AutokernCounts {
  std::size_t measured = 0;
  std::size_t written = 0;
  std::size_t kept = 0;
  std::size_t cleared = 0;
  bool cancelled = false;  // stopped by the cancel flag; nothing was written
  bool operator==(const AutokernCounts&) const = default;
};

struct SideKey {
  std::string key;  // a group name of the side, or a glyph name
  std::size_t glyph = 0;
  std::uint8_t category = 0;  // capital 0, lowercase 1
};

// The keys of one side in glyph order, a group standing once for all its members.
std::vector<SideKey> side_kerning_keys(const Font& font, bool accented, std::string_view side_prefix);

inline constexpr int kProfileSamples = 64;

struct GlyphProfile {
  // Depths from the outline's box edge to the ink at heights (j + 0.5) / 64 ×
  // band; NaN where the height meets no ink.
  std::array<double, kProfileSamples> left{};
  std::array<double, kProfileSamples> right{};
  double lsb = 0;
  double rsb = 0;
};

std::optional<GlyphProfile> glyph_profile(const Font& font, std::size_t glyph, std::string_view master_id,
                                          double band_height);

// Measures every enabled pair family and writes the values into the master's
// kerning. Parameters that are not finite numbers are refused with a message;
// a cancelled run writes nothing and says so.
Result<AutokernCounts> autokern_master(Font& font, std::string_view master_id, const AutokernParams& params,
                                       TaskProgress* progress = nullptr);

}  // namespace quillora
