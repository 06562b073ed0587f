// Commands that measure, space and kern the current master as a whole.
#include "batch/commands.h"
#include "outline/kerning_cleanup.h"
#include "outline/metric_keys.h"
#include "rules/letter_rules.h"
#include "rules/rule_reports.h"
#include "rules/zones.h"

namespace quillora::batch {

namespace {

Result<std::string> run_metrics_update(Call& call) {
  const std::uint64_t n = update_metrics_from_keys(call.font, call.master);
  return say({"{} métrique(s) mise(s) à jour", "{} metric(s) updated"}, n);
}

Result<std::string> run_kern_clean(Call& call) {
  auto threshold = parse_number_arg(call.words, 1, 0, name({"kern-clean seuil", "kern-clean threshold"}), 0,
                                    call.units);
  if (!threshold) return fail(threshold.error());
  // The clean-up counts its reasons in its own order; the report names them.
  const KernCleanCounts c = clean_up_kerning(call.font, call.master, *threshold);
  const std::uint64_t total = c.zero + c.missing + c.redundant + c.below_threshold;
  return say({"{} paire(s) retirée(s) ({} à zéro, {} sans glyphe, {} redondantes, {} sous le seuil)",
              "{} pair(s) removed ({} at zero, {} without glyph, {} redundant, {} below the threshold)"},
             total, c.zero, c.missing, c.redundant, c.below_threshold);
}

Result<std::string> run_autospace(Call& call) {
  auto space = parse_number_arg(call.words, 1, 60, name({"autospace blanc", "autospace space"}), 0, call.units);
  if (!space) return fail(space.error());
  auto depth = parse_number_arg(call.words, 2, 15, name({"autospace profondeur", "autospace depth"}), 0, 100);
  if (!depth) return fail(depth.error());
  return fail(not_available_message("autospace"));
}

Result<std::string> run_autokern(Call& call) {
  auto strength = parse_number_arg(call.words, 1, 0.7, name({"autokern force", "autokern strength"}), 0, 100);
  if (!strength) return fail(strength.error());
  return fail(not_available_message("autokern"));
}

Result<std::string> run_kerngroups(Call& call) {
  const std::string_view form = call.arg(1);
  if (form == "propose") {
    auto threshold = parse_number_arg(call.words, 2, 0.1,
                                      name({"kerngroups propose seuil", "kerngroups propose threshold"}), 0, 1);
    if (!threshold) return fail(threshold.error());
  } else if (form == "compress") {
    auto threshold = parse_number_arg(call.words, 2, 5,
                                      name({"kerngroups compress seuil", "kerngroups compress threshold"}), 0,
                                      call.units);
    if (!threshold) return fail(threshold.error());
  } else {
    return fail(say({"kerngroups propose [seuil]|compress [seuil]",
                     "kerngroups propose [threshold]|compress [threshold]"}));
  }
  return fail(not_available_message("kerngroups"));
}

Result<std::string> run_space_classes(Call&) { return fail(not_available_message("space-classes")); }

Result<std::string> run_rules(Call& call) {
  auto tolerance = parse_number_arg(call.words, 1, default_stem_tolerance(call.font),
                                    name({"rules tolérance", "rules tolerance"}), 0, call.units);
  if (!tolerance) return fail(tolerance.error());
  return rules_result_line(check_letter_rules(call.font, call.master, *tolerance, 0.93));
}

Result<std::string> run_rule_stems(Call& call) {
  auto tolerance = parse_number_arg(call.words, 1, default_stem_unification_tolerance(call.font),
                                    name({"rule-stems tolérance", "rule-stems tolerance"}), 0, call.units);
  if (!tolerance) return fail(tolerance.error());
  return rule_stems_result_line(unify_stems(call.font, call.master, std::nullopt, std::nullopt, *tolerance));
}

Result<std::string> run_zones(Call& call) {
  auto tolerance = parse_number_arg(call.words, 1, default_zone_tolerance(call.font),
                                    name({"zones tolérance", "zones tolerance"}), 0, call.units);
  if (!tolerance) return fail(tolerance.error());
  return zones_result_line(check_zones(call.font, call.master, *tolerance));
}

constexpr CommandEntry kMeasureCommands[] = {
    {"metrics-update", run_metrics_update}, {"kern-clean", run_kern_clean},
    {"autospace", run_autospace},           {"autokern", run_autokern},
    {"kerngroups", run_kerngroups},         {"space-classes", run_space_classes},
    {"rules", run_rules},                   {"rule-stems", run_rule_stems},
    {"zones", run_zones},
};

}  // namespace

std::span<const CommandEntry> measure_commands() { return kMeasureCommands; }

}  // namespace quillora::batch
