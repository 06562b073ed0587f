// Commands that measure, space and kern the current master as a whole.
#include "core/batch/commands.h"
#include "core/interpolation/auto_spacing.h"
#include "core/model/em_scale.h"
#include "core/outline/kerning_cleanup.h"
#include "core/outline/metric_keys.h"
#include "core/rules/letter_rules.h"
#include "core/rules/rule_reports.h"
#include "core/rules/zones.h"
#include "core/spacing/autokern.h"
#include "core/spacing/kern_compression.h"
#include "core/spacing/kern_groups.h"
#include "core/spacing/side_classes.h"

namespace quillora::batch {

namespace {

// Takes no arguments and ignores the selection: the keys are applied to the current master of the
// whole font. The count returned goes straight into the report.
Result<std::string> run_metrics_update(Call& call) {
  const std::uint64_t n = update_metrics_from_keys(call.font, call.master);
  return say(call.lang, {"{} {métrique mise|métriques mises} à jour", "{} {metric|metrics} updated"}, n);
}

// The threshold is in font units, from 0 to one em. Without an argument it is 0. The selection is
// not used.
Result<std::string> run_kern_clean(Call& call) {
  auto threshold = parse_number_arg(call.words, 1, 0, name(call.lang, {"kern-clean seuil", "kern-clean threshold"}), 0,
                                    call.units, call.lang);
  if (!threshold) return fail(threshold.error());
  // The clean-up counts its reasons in its own order; the report names them.
  const KernCleanCounts c = clean_up_kerning(call.font, call.master, *threshold);
  // The total is the sum of the four reasons, so it equals the number of pairs removed only as
  // long as clean_up_kerning counts each pair under a single reason. A new reason must be added
  // both here and in the report.
  const std::uint64_t total = c.zero + c.missing + c.redundant + c.below_threshold;
  return say(call.lang, {"{} {paire retirée|paires retirées} ({} à zéro, {} sans glyphe, {} {redondante|redondantes}, {} sous le seuil)",
              "{} {pair|pairs} removed ({} at zero, {} without glyph, {} redundant, {} below the threshold)"},
             total, c.zero, c.missing, c.redundant, c.below_threshold);
}

// Reads the space, then the depth, and takes each missing one from the font's default parameters.
// "autospace 80" therefore changes the space alone and keeps the default depth.
Result<std::string> run_autospace(Call& call) {
  // Without values the target white is that of a 1000-unit em scaled to the font's.
  const SpacingParams defaults = default_spacing_params(call.font);
  // The bound is one em because the space is a length in font units; the depth below is limited to
  // 100 whatever the em.
  auto space = parse_number_arg(call.words, 1, defaults.space, name(call.lang, {"autospace blanc", "autospace space"}), 0,
                                call.units, call.lang);
  if (!space) return fail(space.error());
  auto depth =
      parse_number_arg(call.words, 2, defaults.depth, name(call.lang, {"autospace profondeur", "autospace depth"}), 0, 100, call.lang);
  if (!depth) return fail(depth.error());
  // An empty list spaces every letter and figure.
  const std::vector<std::size_t> glyphs =
      call.state.selection.empty() ? std::vector<std::size_t>{} : target_glyph_indices(call.font, call.state.selection);
  // An empty selection is passed on as an empty list instead of being expanded by
  // target_glyph_indices, because elsewhere in the batch language it stands for every glyph, while
  // here it must mean letters and figures only.
  const std::size_t n = auto_space(call.font, call.master, glyphs, SpacingParams{*space, *depth});
  return say(call.lang, {"{} {glyphe espacé|glyphes espacés}", "{} {glyph|glyphs} spaced"}, n);
}

// Accepts the strength as a share or as a percentage and hands autokern_master one set of
// parameters. The option words may stand in any position: in "autokern replace" the strength stays
// 0.7 and the replace flag is set.
Result<std::string> run_autokern(Call& call) {
  auto strength = parse_number_arg(call.words, 1, 0.7, name(call.lang, {"autokern force", "autokern strength"}), 0, 100, call.lang);
  if (!strength) return fail(strength.error());
  // A strength above 1 is a percentage: 70 and 0.7 kern alike.
  const double share = *strength > 1 ? *strength / 100 : *strength;
  // The line can change the strength, the accented flag and the replace flag; the other values are
  // fixed for every batch run.
  const AutokernParams params{.depth_percent = 15, .strength = share, .touch_gap = 25, .min_value = 12,
                              .max_value = 200, .caps_caps = true, .lower_lower = true, .caps_lower = true,
                              .accented = call.flag("all"), .replace = call.flag("replace"),
                              .lang = call.lang};
  auto counts = autokern_master(call.font, call.master, params);
  // The counts can be read only after this test, since a failed run holds an error in their place.
  if (!counts) return fail(counts.error());
  return say(call.lang, {"{} {paire mesurée|paires mesurées}, {} {écrite|écrites}, {} {laissée|laissées}, {} {effacée|effacées}",
              "{} {pair|pairs} measured, {} written, {} kept, {} cleared"},
             counts->measured, counts->written, counts->kept, counts->cleared);
}

// Two subcommands whose thresholds have different scales: "propose" takes a share from 0 to 1,
// "compress" a length in font units. The first word has to match exactly, and the threshold is
// read from the word after it.
Result<std::string> run_kerngroups(Call& call) {
  const std::string_view form = call.arg(1);
  if (form == "propose") {
    auto threshold = parse_number_arg(call.words, 2, 0.1,
                                      name(call.lang, {"kerngroups propose seuil", "kerngroups propose threshold"}), 0, 1, call.lang);
    if (!threshold) return fail(threshold.error());
    // Planning and applying are separate steps. The plan is kept until the end because the report
    // takes the number of groups from it, while the number of glyphs assigned comes from
    // apply_kern_groups, which may also refuse.
    const KernGroupPlan plan = plan_kern_groups(call.font, call.master, *threshold);
    auto placed = apply_kern_groups(call.font, plan, call.lang);
    if (!placed) return fail(placed.error());
    return say(call.lang, {"{} {groupe proposé|groupes proposés}, {} {glyphe rangé|glyphes rangés}", "{} {group|groups} proposed, {} {glyph|glyphs} assigned"},
               plan.proposals.size(), *placed);
  } else if (form == "compress") {
    // The default is 5 units in a 1000-unit em and follows the font's scale, so a 2000-unit font
    // starts from 10.
    auto threshold = parse_number_arg(call.words, 2, 5 * em_scale(call.font),
                                      name(call.lang, {"kerngroups compress seuil", "kerngroups compress threshold"}), 0,
                                      call.units, call.lang);
    if (!threshold) return fail(threshold.error());
    const KerningCompression c = compress_master_kerning(call.font, call.master, *threshold);
    return say(call.lang, {"{} {paire|paires} → {} {paire|paires} de groupes + {} {exception|exceptions}, {} {retirée|retirées}, {} après",
                "{} {pair|pairs} → {} group {pair|pairs} + {} {exception|exceptions}, {} removed, {} after"},
               c.before, c.classes, c.exceptions, c.removed, c.after);
  }
  // Reached when the subcommand is missing or unknown; the kerning has not been touched at this
  // point.
  return fail(say(call.lang, {"kerngroups propose [seuil]|compress [seuil]",
                   "kerngroups propose [threshold]|compress [threshold]"}));
}

// Spaces the current master and lists the value held for each key, in the order in which the
// result is iterated. It reads neither arguments nor the selection.
Result<std::string> run_space_classes(Call& call) {
  const SideClassSpacing spaced = space_by_side_classes(call.font, call.master, {}, {});
  std::string classes;
  for (const auto& [key, value] : spaced.values) {
    // The separator goes before every entry but the first, so the list never ends with one and is
    // empty when there are no values.
    if (!classes.empty()) classes += " \u00B7 ";
    classes += key + " " + format_number(value);
  }
  return say(call.lang, {"{} {glyphe espacé|glyphes espacés} : {}", "{} {glyph|glyphs} spaced: {}"}, spaced.spaced, classes);
}

// The tolerance defaults to a value computed from the font and may run from 0 to one em. The
// wording of the result is left to rules_result_line, as with the two commands below, so a change
// to the report text belongs there and not here.
Result<std::string> run_rules(Call& call) {
  auto tolerance = parse_number_arg(call.words, 1, default_stem_tolerance(call.font),
                                    name(call.lang, {"rules tolérance", "rules tolerance"}), 0, call.units, call.lang);
  if (!tolerance) return fail(tolerance.error());
  return rules_result_line(check_letter_rules(call.font, call.master, *tolerance, 0.93), call.lang);
}

// Its default comes from a different function than that of run_rules, so the two commands can use
// different tolerances on the same font when none is given.
Result<std::string> run_rule_stems(Call& call) {
  auto tolerance = parse_number_arg(call.words, 1, default_stem_unification_tolerance(call.font),
                                    name(call.lang, {"rule-stems tolérance", "rule-stems tolerance"}), 0, call.units, call.lang);
  if (!tolerance) return fail(tolerance.error());
  return rule_stems_result_line(unify_stems(call.font, call.master, std::nullopt, std::nullopt, *tolerance), call.lang);
}

// Checks the current master as a whole; the selection has no effect on the result.
Result<std::string> run_zones(Call& call) {
  auto tolerance = parse_number_arg(call.words, 1, default_zone_tolerance(call.font),
                                    name(call.lang, {"zones tolérance", "zones tolerance"}), 0, call.units, call.lang);
  if (!tolerance) return fail(tolerance.error());
  return zones_result_line(check_zones(call.font, call.master, *tolerance), call.lang);
}

// Some words contain a hyphen, such as "kern-clean". Words are cut only at white space, so each of
// them still reaches its entry as a single word.
constexpr CommandEntry kMeasureCommands[] = {
    {"metrics-update", run_metrics_update}, {"kern-clean", run_kern_clean},
    {"autospace", run_autospace},           {"autokern", run_autokern},
    {"kerngroups", run_kerngroups},         {"space-classes", run_space_classes},
    {"rules", run_rules},                   {"rule-stems", run_rule_stems},
    {"zones", run_zones},
};

}  // namespace

// Hands out a view of the static table, without a copy; it can be kept for as long as the program
// runs.
std::span<const CommandEntry> measure_commands() { return kMeasureCommands; }

}  // namespace quillora::batch
