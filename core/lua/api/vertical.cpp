// Letter rules, zones and vertical metrics: rule_check, rule_stems, zones,
// zone_check, vertical_metrics and set_vertical_metrics.
#include "core/fontbuild/vertical_metrics.h"
#include "core/lua/api/bodies.h"
#include "core/lua/api/support.h"
#include "core/rules/letter_rules.h"
#include "core/rules/rule_reports.h"
#include "core/rules/zones.h"

namespace quillora::lua {
namespace {

// The master argument, checked against the font.
bool master_arg(Call& call, std::string& master) {
  // The index that the lookup yields is dropped: the bodies pass the master's key on, and need
  // just the error for an unknown one.
  return call.text(1, master) && take(call, lua_master_index(call.run().font, master, call.lang()));
}

// An optional number field of the options table, checked within [min, max]
// under "{fn} {key}"; the value stays as it was when the key is absent.
bool ranged_field(Call& call, const char* key, double min, double max, double& value) {
  std::optional<double> given;
  if (!number_field(call, 2, key, given)) return false;
  return !given || take(call, check_number_range(*given, std::string(call.name()) + " " + key, min, max, call.lang()), value);
}

// The options table at argument 2, when given, with its accepted keys.
bool options(Call& call, std::span<const char* const> keys, bool& given) {
  // When given is false nothing has been checked at argument 2, so a body must not read option
  // fields from it.
  given = !call.is_none_or_nil(2);
  return !given || (call.table(2) && check_known_fields(call, 2, keys, call.name()));
}

// An empty value counts as success and writes no key, so the && chains go on and the script reads
// nil for that field.
bool set_optional_number(Call& call, const char* key, std::optional<double> v) { return !v || set_number(call, key, v.value()); }

}  // namespace

// Checks one master against the letter rules and returns lower, upper, stems and shapes. A step
// that returns false has already failed the call, so the body just returns and leaves returns(1)
// out. While the result is built, the stack holds the result table, then the current list, then
// the current row.
void rule_check_body(Call& call) {
  static constexpr const char* kKeys[] = {"stem_tol", "min_shape"};
  std::string master;
  bool given = false;
  if (!master_arg(call, master) || !options(call, kKeys, given)) return;
  const Font& font = call.run().font;
  // Defaults that ranged_field replaces one by one: options of {min_shape = 0.9} leave the font's
  // own stem tolerance in force.
  double stem_tol = default_stem_tolerance(font), min_shape = 0.93;
  if (given && (!ranged_field(call, "stem_tol", 0, font_em(font), stem_tol) ||
                !ranged_field(call, "min_shape", 0, 1, min_shape)))
    return;
  const RuleReport report = check_letter_rules(font, master, stem_tol, min_shape);
  if (!call.new_table(0, 4) || !set_optional_number(call, "lower", report.lower) ||
      !set_optional_number(call, "upper", report.upper) || !call.new_table(static_cast<int>(report.stems.size()), 0))
    return;
  // set_index(-2) takes the finished row off the top and stores it in the list below it. Lua lists
  // start at 1, hence i + 1.
  for (std::size_t i = 0; i < report.stems.size(); ++i) {
    const StemIssue& s = report.stems[i];
    if (!call.new_table(0, 6) || !set_text(call, "glyph", s.glyph) || !set_number(call, "a", s.a) ||
        !set_number(call, "b", s.b) || !set_number(call, "width", s.width) || !set_number(call, "expected", s.expected) ||
        !set_number(call, "delta", s.delta) || !call.set_index(-2, static_cast<std::int64_t>(i + 1)))
      return;
  }
  // Storing the list takes it off the stack and leaves the result table on top, where the new
  // shapes list needs it for the set_field that follows the loop.
  if (!call.set_field(-2, "stems") || !call.new_table(static_cast<int>(report.shapes.size()), 0)) return;
  for (std::size_t i = 0; i < report.shapes.size(); ++i) {
    const ShapeIssue& s = report.shapes[i];
    if (!call.new_table(0, 4) || !set_text(call, "glyph", s.glyph) || !set_text(call, "rule", s.rule) ||
        !set_text(call, "reference", s.reference) || !set_number(call, "agreement", s.agreement) ||
        !call.set_index(-2, static_cast<std::int64_t>(i + 1)))
      return;
  }
  if (!call.set_field(-2, "shapes")) return;
  call.returns(1);
}

// Unifies the stems of one master and returns the counts done, ok and skipped. Unlike rule_check
// it writes to the font, so all the options are read and checked before unify_stems runs.
void rule_stems_body(Call& call) {
  static constexpr const char* kKeys[] = {"lower", "upper", "tol"};
  std::string master;
  bool given = false;
  if (!master_arg(call, master) || !options(call, kKeys, given)) return;
  RunState& run = call.run();
  const double em = font_em(run.font);
  double tol = default_stem_unification_tolerance(run.font), lower = 0, upper = 0;
  // These hold the raw options and tell whether they were given; lower and upper receive the
  // values that passed the check from 1 to the em.
  std::optional<double> lower_given, upper_given;
  if (given) {
    if (!number_field(call, 2, "lower", lower_given) || !number_field(call, 2, "upper", upper_given)) return;
    if (lower_given && !take(call, check_number_range(*lower_given, "rule_stems lower", 1, em, call.lang()), lower)) return;
    if (upper_given && !take(call, check_number_range(*upper_given, "rule_stems upper", 1, em, call.lang()), upper)) return;
    if (!ranged_field(call, "tol", 0, em, tol)) return;
  }
  // An absent width is passed as nullopt, not as the 0 that lower and upper start with, which is
  // below the smallest width accepted.
  const StemUnification counts =
      unify_stems(run.font, master, lower_given ? std::optional(lower) : std::nullopt,
                  upper_given ? std::optional(upper) : std::nullopt, tol);
  // With nothing unified the generation stays as it is, so realign_if_stale has no new work to do.
  if (counts.done > 0) mark_changed(run);
  if (!call.new_table(0, 3) || !set_integer(call, "done", static_cast<std::int64_t>(counts.done)) ||
      !set_integer(call, "ok", static_cast<std::int64_t>(counts.ok)) ||
      !set_integer(call, "skipped", static_cast<std::int64_t>(counts.skipped)))
    return;
  call.returns(1);
}

// Returns a table keyed by zone name instead of a list, so a second zone of the same name would
// replace the first.
void zones_body(Call& call) {
  std::string master;
  if (!master_arg(call, master)) return;
  const std::vector<AlignmentZone> zones = measure_zones(call.run().font, master);
  if (!call.new_table(0, static_cast<int>(zones.size()))) return;
  // The overshoot keeps its sign: flat 700 and round 712 give 12, while flat 0 and round -12 give
  // -12.
  for (const AlignmentZone& z : zones) {
    if (!call.new_table(0, 5) || !set_number(call, "flat", z.flat) || !set_number(call, "round", z.round) ||
        !set_number(call, "overshoot", z.round - z.flat) ||
        !set_integer(call, "n_flat", static_cast<std::int64_t>(z.n_flat)) ||
        !set_integer(call, "n_round", static_cast<std::int64_t>(z.n_round)) || !call.set_field(-2, z.name))
      return;
  }
  call.returns(1);
}

// Returns one row for each deviation from the zones, and an empty table when there is none. The
// tolerance is a plain second argument here, not a field of an options table.
void zone_check_body(Call& call) {
  std::string master;
  std::optional<double> given;
  if (!master_arg(call, master) || !optional_number(call, 2, given)) return;
  const Font& font = call.run().font;
  // The font's default goes through the same range check as a given value, so tolerance is between
  // 0 and the em from here on.
  double tolerance = 0;
  if (!take(call, check_number_range(given.value_or(default_zone_tolerance(font)), "zone_check tolerance", 0,
                                     font_em(font), call.lang()),
            tolerance))
    return;
  const ZoneCheck check = check_zones(font, master, tolerance);
  if (!call.new_table(static_cast<int>(check.deviations.size()), 0)) return;
  for (std::size_t i = 0; i < check.deviations.size(); ++i) {
    // Where the deviation has no shift, the row has no such key.
    const ZoneDeviation& d = check.deviations[i];
    if (!call.new_table(0, 7) || !set_text(call, "glyph", d.glyph) || !set_text(call, "zone", d.zone) ||
        !set_text(call, "edge", d.edge) || !set_number(call, "y", d.y) || !set_number(call, "expected", d.expected) ||
        !set_number(call, "delta", d.delta) || !set_optional_number(call, "shift", d.shift) ||
        !call.set_index(-2, static_cast<std::int64_t>(i + 1)))
      return;
  }
  call.returns(1);
}

// Analyzes the line metrics of the font for a target line height, 1.25 unless given and from 1 to
// 2. The result nests a list of masters and a table of recommended values. The font is not
// changed; set_vertical_metrics_body does the writing.
void vertical_metrics_body(Call& call) {
  std::optional<double> given;
  if (!optional_number(call, 1, given)) return;
  double target = 0;
  if (!take(call,
            check_number_range(given.value_or(1.25),
                               bilingual(call.lang(), {"vertical_metrics, interligne visé", "vertical_metrics, target line height"}), 1, 2, call.lang()),
            target))
    return;
  const VerticalMetricsAnalysis a = analyze_vertical_metrics(call.run().font, {}, target);
  // The 13 are the ten plain fields written here, then masters, recommended and report, added
  // after the loop.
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
  // The descender is subtracted, so a negative one adds to the leading: 950, -250 and a gap of 0
  // give 1200. The masters list must be stored first, so that the recommended table is created
  // directly above the result.
  if (!call.set_field(-2, "masters") || !call.new_table(0, 4) ||
      !set_number(call, "ascender", a.recommended_ascender) ||
      !set_number(call, "descender", a.recommended_descender) ||
      !set_number(call, "line_gap", a.recommended_line_gap) ||
      !set_number(call, "leading", a.recommended_ascender - a.recommended_descender + a.recommended_line_gap) ||
      !call.set_field(-2, "recommended") || !set_text(call, "report", format_vertical_metrics_report(a, call.lang())))
    return;
  call.returns(1);
}

// Sets the same three metrics on all masters of the font. The checks run in order (finite, sign,
// size) and finish before the first write, so a refused call leaves the masters as they were.
void set_vertical_metrics_body(Call& call) {
  double ascender = 0, descender = 0;
  std::optional<double> given_gap;
  if (!call.number(1, ascender) || !call.number(2, descender) || !optional_number(call, 3, given_gap)) return;
  // An absent gap means 0 and replaces the gap the masters have; it does not keep it.
  double gap = given_gap.value_or(0);
  // This must come before the comparisons below: they are all false for NaN, which would pass both
  // as neither out of sign nor too large.
  if (!take(call, check_finite(ascender, bilingual(call.lang(), {"ascendante", "ascender"}), call.lang()), ascender) ||
      !take(call, check_finite(descender, bilingual(call.lang(), {"descendante", "descender"}), call.lang()), descender) ||
      !take(call, check_finite(gap, bilingual(call.lang(), {"interligne", "line gap"}), call.lang()), gap))
    return;
  const std::string a = plain_number(ascender), d = plain_number(descender), g = plain_number(gap);
  // The descender is written as a negative number: 800, -200, 0 passes, 800, 200, 0 is refused,
  // and a descender of 0 is accepted.
  if (ascender <= 0 || descender > 0 || gap < 0) {
    return call.fail(bilingual(call.lang(), {"métriques verticales : ascendante > 0, descendante ≤ 0 et interligne ≥ 0 attendus (reçu {}, {}, {})",
                               "vertical metrics: ascender > 0, descender ≤ 0 and line gap ≥ 0 expected (got {}, {}, {})"},
                               a, d, g));
  }
  if (ascender > kCoordinateLimit || descender < -kCoordinateLimit || gap > kCoordinateLimit) {
    return call.fail(bilingual(call.lang(), {"métriques verticales : au plus {} (limite TrueType), reçu {}, {}, {}",
                               "vertical metrics: at most {} (TrueType limit), got {}, {}, {}"}, 32767, a, d, g));
  }
  RunState& run = call.run();
  bool changed = false;
  for (Master& m : run.font.masters) {
    // Masters that already hold these values are passed over, so repeating a call raises neither
    // the changed flag nor the generation.
    if (m.ascender == ascender && m.descender == descender && m.line_gap == gap) continue;
    m.ascender = ascender;
    m.descender = descender;
    m.line_gap = gap;
    changed = true;
  }
  // Raised once after the loop, however many masters were written.
  if (changed) mark_changed(run);
  call.returns(0);
}

}  // namespace quillora::lua
