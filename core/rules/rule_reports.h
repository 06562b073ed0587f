#pragma once
// The default tolerances and the French and English result lines of the
// batch commands that check letters and zones and redraw or snap outlines;
// the batch language parses the arguments and prints these lines.
#include <cstddef>
#include <string>
#include <vector>

#include "core/common/text.h"
#include "core/model/font.h"
#include "core/rules/layer_redraw.h"
#include "core/rules/letter_rules.h"
#include "core/rules/zones.h"

namespace quillora {

// 4, 12, 5, 4.5 and 14 thousandths of the em.
double default_stem_tolerance(const Font& font);
double default_stem_unification_tolerance(const Font& font);
double default_zone_tolerance(const Font& font);
double default_redraw_tolerance(const Font& font);
double default_zone_margin(const Font& font);

// The lines in `lang`.
std::string rules_result_line(const RuleReport& report, Lang lang);
std::string rule_stems_result_line(const StemUnification& counts, Lang lang);
// The zones, the number of rows and the first 24 rows.
std::string zones_result_line(const ZoneCheck& check, Lang lang);
// Counts summed over the layers; the glyphs with a skipped contour follow in
// parentheses when there are any.
std::string redraw_result_line(std::size_t layers, const RedrawCounts& total,
                               const std::vector<std::string>& skipped_glyphs, Lang lang);
std::string align_zones_result_line(std::size_t layers, std::size_t nodes, Lang lang);
std::string offset_grid_result_line(std::size_t layers, Lang lang);
inline constexpr TextPair kOffsetKeepAndGrid = {"offset : keep et grid s'excluent",
                                                "offset: keep and grid are mutually exclusive"};

// Adds one layer's counts to a running total.
void add_redraw_counts(RedrawCounts& total, const RedrawCounts& layer);

}  // namespace quillora
