#pragma once
// Metric keys: texts on a layer that tie its left sidebearing, right
// sidebearing or advance width to another glyph's ("=H", "=|H", "=H+10"),
// the check that lists the glyphs that disagree with their keys, and the
// update that brings them into line.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/model/font.h"

namespace quillora {

enum class MetricKeyOperation : unsigned char { None, Add, Subtract, Multiply };

struct MetricKey {
  std::string reference;  // the glyph name, or "auto" in any letter case
  MetricKeyOperation operation = MetricKeyOperation::None;
  double operand = 0;
  bool opposite = false;  // "=|H": the other side of the reference
  bool is_auto = false;   // the reference is the word auto
  bool operator==(const MetricKey&) const = default;
};

// One disagreement found by the check. `side` is "gauche" (left sidebearing),
// "droite" (right sidebearing) or "chasse" (advance width).
struct MetricKeyMismatch {
  std::string glyph;
  std::string side;
  double expected = 0;
  double current = 0;
  bool operator==(const MetricKeyMismatch&) const = default;
};

// None for any text that is not a key.
std::optional<MetricKey> parse_metric_key(std::string_view text);

// (left, right): the left edge of the decomposed outline (inked when the layer
// has a brush) and the advance width minus its right edge. None for an empty
// outline, or one whose component tree is too large to measure whole.
std::optional<std::pair<double, double>> sidebearings(const Font& font, const Layer& layer,
                                                      std::string_view layer_key);

// The rounded value a left (left = true) or right side key yields for the
// glyph in the master; none when the reference or its outline is missing.
std::optional<double> metric_key_value(const Font& font, std::string_view master_id,
                                       const Glyph& glyph, const MetricKey& key, bool left);

// The disagreements of the master's glyphs in glyph order (only the named
// glyph when a name is given), per glyph "gauche", "droite", "chasse".
std::vector<MetricKeyMismatch> evaluate_metric_keys(
    const Font& font, std::string_view master_id,
    std::optional<std::string_view> glyph_name = std::nullopt);

// Applies the check's findings for at most six rounds, so chains of keys
// settle and keys that refer to each other in a cycle stop. Returns the number
// of corrections made.
std::uint64_t update_metrics_from_keys(Font& font, std::string_view master_id);
// The same for the listed glyphs only (indices past the glyph list skipped):
// what an edit of a few glyphs needs when the glyphs keyed to others are known.
std::uint64_t update_metrics_from_keys(Font& font, std::string_view master_id,
                                       const std::vector<std::size_t>& glyphs);

// The automatic sidebearings (left, right) of a glyph's layer for the master
// with the given spacing parameters, as the automatic spacing measures them.
// The spacing code installs its measurement here; until one is installed,
// "auto" keys yield nothing.
using AutoSidebearings = std::optional<std::pair<double, double>> (*)(
    const Font& font, const Glyph& glyph, std::string_view master_id, const SpacingParams& params);
void set_auto_sidebearings(AutoSidebearings measure);

}  // namespace quillora
