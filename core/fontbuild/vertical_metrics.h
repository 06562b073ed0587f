#pragma once
// How far the ink of the text glyphs reaches above and below the baseline in
// every master, against the declared ascender, descender and line gap, and one
// recommended set of values for all masters (and the family's other styles).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/lang_text.h"
#include "core/model/font.h"
#include "core/model/geometry.h"
#include "core/model/outline.h"

namespace quillora {

enum class ScriptGroup : std::uint8_t {
  Latin, Greek, Cyrillic, Armenian, Hebrew, Arabic, Devanagari, Bengali, Thai, Georgian, Hangul, Kana, Han
};
using ScriptCounts = std::map<ScriptGroup, std::size_t>;

std::optional<ScriptGroup> script_of(std::uint32_t cp);
// A letter, figure or punctuation sign with at most one combining mark.
bool is_base_letter(std::uint32_t cp);
ScriptCounts script_letter_counts(const Font& font);
bool script_qualifies(const ScriptCounts& counts, std::uint32_t cp);
bool should_measure_glyph(const ScriptCounts& counts, const Glyph& glyph);

// A box that holds the layer's ink: the exact box of its contours, grown by
// half the widest brush when inked, united with its components' boxes down to
// 8 levels, within the budget of visited components.
std::optional<Rect> layer_box(const Font& font, const Layer& layer, std::string_view layer_key,
                              ComponentBudget* budget = nullptr);
bool layer_has_ink(const Font& font, const Layer& layer, std::string_view layer_key);
// The box of the inked drawing itself, as it will be exported.
std::optional<Rect> ink_box(const Font& font, const Layer& layer, std::string_view layer_key,
                            ComponentBudget* budget = nullptr);

struct MasterExtremes {
  std::string top_glyph;  // empty when nothing was measured
  std::string bottom_glyph;
  double top = 0;
  double bottom = 0;
};
MasterExtremes master_vertical_extremes(const Font& font, std::string_view master_id);

struct MasterVerticalMetrics {
  std::string id;
  std::string name;
  std::string top_glyph;
  std::string bottom_glyph;
  double top = 0;
  double bottom = 0;
  double ascender = 0;
  double descender = 0;
  double line_gap = 0;
};

struct VerticalMetricsAnalysis {
  std::vector<MasterVerticalMetrics> masters;
  std::string top_glyph;
  double top = 0;
  std::string bottom_glyph;
  double bottom = 0;
  std::vector<std::string> other_masters;
  std::uint16_t upm = 1000;
  double line_height_factor = 1.25;
  double recommended_ascender = 0;
  double recommended_descender = 0;
  double recommended_line_gap = 0;
};

VerticalMetricsAnalysis analyze_vertical_metrics(const Font& font, const std::vector<const Font*>& others,
                                                 double line_height_factor);

// Derived values.
double master_leading(const MasterVerticalMetrics& m);
double master_overlap(const MasterVerticalMetrics& m);
double analysis_overlap(const VerticalMetricsAnalysis& a);
bool analysis_uniform(const VerticalMetricsAnalysis& a);
bool analysis_warns(const VerticalMetricsAnalysis& a);
bool analysis_applied(const VerticalMetricsAnalysis& a);

// French, lines ending with a line feed.
std::string format_vertical_metrics_report(const VerticalMetricsAnalysis& analysis, Lang lang);

}  // namespace quillora
