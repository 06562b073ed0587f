// Letter rules, zones and vertical metrics: rule_check, rule_stems, zones,
// zone_check, vertical_metrics and set_vertical_metrics. The letter-rule and
// zone measurements come with the ink engine: until then those four read and
// check their arguments and answer "not available".
#include "build/vertical_metrics.h"
#include "lua/api/bodies.h"
#include "lua/api/support.h"

namespace quillora::lua {
namespace {

// master [, options table with the accepted keys], then "not available".
void waiting_master_options(Call& call, std::span<const char* const> keys) {
  std::string master;
  if (!call.text(1, master)) return;
  if (!call.is_none_or_nil(2) && (!call.table(2) || !check_known_fields(call, 2, keys, call.name()))) return;
  not_available(call);
}

}  // namespace

void rule_check_body(Call& call) {
  static constexpr const char* kKeys[] = {"stem_tol", "min_shape"};
  waiting_master_options(call, kKeys);
}

void rule_stems_body(Call& call) {
  static constexpr const char* kKeys[] = {"lower", "upper", "tol"};
  waiting_master_options(call, kKeys);
}

void zones_body(Call& call) {
  std::string master;
  if (!call.text(1, master)) return;
  not_available(call);
}

void zone_check_body(Call& call) {
  std::string master;
  std::optional<double> tolerance;
  if (!call.text(1, master) || !optional_number(call, 2, tolerance)) return;
  not_available(call);
}

void vertical_metrics_body(Call& call) {
  std::optional<double> given;
  if (!optional_number(call, 1, given)) return;
  double target = 0;
  if (!take(call,
            check_number_range(given.value_or(1.25),
                               bilingual("vertical_metrics, interligne visé", "vertical_metrics, target line height"), 1, 2),
            target))
    return;
  const VerticalMetricsAnalysis a = analyze_vertical_metrics(call.run().font, {}, target);
  if (!call.new_table(0, 13) || !set_number(call, "upm", a.upm) || !set_number(call, "target", target) ||
      !set_number(call, "top", a.top) || !set_text(call, "top_glyph", a.top_glyph) ||
      !set_number(call, "bottom", a.bottom) || !set_text(call, "bottom_glyph", a.bottom_glyph) ||
      !set_number(call, "overlap", analysis_overlap(a)) || !set_bool(call, "uniform", analysis_uniform(a)) ||
      !set_bool(call, "warns", analysis_warns(a)) || !set_bool(call, "applied", analysis_applied(a)) ||
      !call.new_table(static_cast<int>(a.masters.size()), 0))
    return;
  for (std::size_t i = 0; i < a.masters.size(); ++i) {
    const MasterVerticalMetrics& m = a.masters[i];
    if (!call.new_table(0, 11) || !set_text(call, "id", m.id) || !set_text(call, "name", m.name) ||
        !set_number(call, "ascender", m.ascender) || !set_number(call, "descender", m.descender) ||
        !set_number(call, "line_gap", m.line_gap) || !set_number(call, "leading", master_leading(m)) ||
        !set_number(call, "top", m.top) || !set_text(call, "top_glyph", m.top_glyph) ||
        !set_number(call, "bottom", m.bottom) || !set_text(call, "bottom_glyph", m.bottom_glyph) ||
        !set_number(call, "overlap", master_overlap(m)) || !call.set_index(-2, static_cast<std::int64_t>(i + 1)))
      return;
  }
  if (!call.set_field(-2, "masters") || !call.new_table(0, 4) ||
      !set_number(call, "ascender", a.recommended_ascender) ||
      !set_number(call, "descender", a.recommended_descender) ||
      !set_number(call, "line_gap", a.recommended_line_gap) ||
      !set_number(call, "leading", a.recommended_ascender - a.recommended_descender + a.recommended_line_gap) ||
      !call.set_field(-2, "recommended") || !set_text(call, "report", format_vertical_metrics_report(a)))
    return;
  call.returns(1);
}

void set_vertical_metrics_body(Call& call) {
  double ascender = 0, descender = 0;
  std::optional<double> given_gap;
  if (!call.number(1, ascender) || !call.number(2, descender) || !optional_number(call, 3, given_gap)) return;
  double gap = given_gap.value_or(0);
  if (!take(call, check_finite(ascender, bilingual("ascendante", "ascender")), ascender) ||
      !take(call, check_finite(descender, bilingual("descendante", "descender")), descender) ||
      !take(call, check_finite(gap, bilingual("interligne", "line gap")), gap))
    return;
  const std::string a = plain_number(ascender), d = plain_number(descender), g = plain_number(gap);
  if (ascender <= 0 || descender > 0 || gap < 0) {
    return call.fail(bilingual("métriques verticales : ascendante > 0, descendante ≤ 0 et interligne ≥ 0 attendus (reçu {}, {}, {})",
                               "vertical metrics: ascender > 0, descender ≤ 0 and line gap ≥ 0 expected (got {}, {}, {})",
                               a, d, g));
  }
  if (ascender > kCoordinateLimit || descender < -kCoordinateLimit || gap > kCoordinateLimit) {
    return call.fail(bilingual("métriques verticales : au plus {} (limite TrueType), reçu {}, {}, {}",
                               "vertical metrics: at most {} (TrueType limit), got {}, {}, {}", 32767, a, d, g));
  }
  RunState& run = call.run();
  bool changed = false;
  for (Master& m : run.font.masters) {
    if (m.ascender == ascender && m.descender == descender && m.line_gap == gap) continue;
    m.ascender = ascender;
    m.descender = descender;
    m.line_gap = gap;
    changed = true;
  }
  if (changed) mark_changed(run);
  call.returns(0);
}

}  // namespace quillora::lua
