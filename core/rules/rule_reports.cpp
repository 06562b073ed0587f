/*
 * Turns the results of the letter, zone, redraw and offset commands into one printable line each,
 * in French or English, and scales the default tolerances to the font's em. Every result line goes
 * through line(), which picks the text for the language and hands it to counted_format; lists of
 * glyphs or zones are first flattened by joined() and passed in as ready strings. Nothing here
 * measures or changes a font. Redraw totals belong to the caller, which fills them through
 * add_redraw_counts before asking for the line.
 */
#include "core/rules/rule_reports.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/common/number_text.h"
#include "core/common/text.h"

namespace quillora {

namespace {

// Both language texts receive the same arguments in the same order, so an edit to the placeholders
// of one must be matched in the other.
template <class... Args>
std::string line(Lang lang, TextPair text, const Args&... args) {
  return counted_format(text.in(lang), lang, args...);
}

// Stops at the limit or at the end of the list, whichever comes first. The separator goes before
// each item but the first, so an empty list gives an empty string.
template <class T, class F>
std::string joined(const std::vector<T>& items, std::size_t limit, std::string_view separator, F&& each) {
  std::string out;
  for (std::size_t i = 0; i < std::min(limit, items.size()); ++i) {
    if (i) out += separator;
    out += each(items[i]);
  }
  return out;
}

}  // namespace

// In font units: this one gives 4 at 1000 units per em and 8.192 at 2048. font_em returns a
// double, so the division truncates nothing.
double default_stem_tolerance(const Font& font) { return 4 * font_em(font) / 1000; }
double default_stem_unification_tolerance(const Font& font) { return 12 * font_em(font) / 1000; }
double default_zone_tolerance(const Font& font) { return 5 * font_em(font) / 1000; }
double default_redraw_tolerance(const Font& font) { return 4.5 * font_em(font) / 1000; }
double default_zone_margin(const Font& font) { return 14 * font_em(font) / 1000; }

std::string rules_result_line(const RuleReport& report, Lang lang) {
  const std::string stems = joined(report.stems, report.stems.size(), " ", [](const StemIssue& s) {
    return fmt::format("{} {:+.0f}", s.glyph, s.delta);
  });
  const std::string shapes = joined(report.shapes, report.shapes.size(), " · ", [](const ShapeIssue& s) {
    // The agreement is a fraction: 0.934 prints as 93.4 %.
    return fmt::format("{} {:.1f} %", s.glyph, s.agreement * 100);
  });
  return line(lang, {"fût des minuscules {}, des capitales {} ; {} {fût|fûts} hors règle : {} ; panses et arches à revoir : {}",
               "lowercase stem {}, capital stem {}; {} {stem|stems} off rule: {}; bowls and arches to review: {}"},
              format_optional_number(report.lower), format_optional_number(report.upper), report.stems.size(), stems,
              shapes);
}

std::string rule_stems_result_line(const StemUnification& counts, Lang lang) {
  return line(lang, {"{} {fût ramené|fûts ramenés} à la règle, {} {déjà juste|déjà justes}, {} {laissé|laissés}",
               "{} {stem|stems} brought to the rule, {} already right, {} left"},
              counts.done, counts.ok, counts.skipped);
}

std::string zones_result_line(const ZoneCheck& check, Lang lang) {
  const std::string zones = joined(check.measured_zones, check.measured_zones.size(), " · ", [](const AlignmentZone& z) {
    return fmt::format("{} {}/{}", z.name, format_number(z.flat), format_number(z.round));
  });
  // check_zones puts the largest deviations first, so the cut at 24 drops the smallest; the count
  // printed before the rows still covers the full list.
  const std::string rows = joined(check.deviations, 24, " ", [](const ZoneDeviation& d) {
    return fmt::format("{} {}", d.glyph, format_number(d.delta));
  });
  return line(lang, {"zones (plat/rond) : {} ; {} {bord|bords} hors zone : {}", "zones (flat/round): {}; {} {edge|edges} off zone: {}"},
              zones, check.deviations.size(), rows);
}

std::string redraw_result_line(std::size_t layers, const RedrawCounts& total,
                               const std::vector<std::string>& skipped_glyphs, Lang lang) {
  std::string out = line(lang, {"{} {calque|calques} : {} {contour refait|contours refaits}, {} {laissé|laissés} sans gain, {} {sauté|sautés}, {} → {} {point|points}",
                          "{} {layer|layers}: {} {contour|contours} redrawn, {} left (no gain), {} skipped, {} → {} {point|points}"},
                         layers, total.redrawn, total.unchanged, total.skipped, total.points_before, total.points_after);
  // Appended after the formatting, so glyph names are not read as part of the template.
  if (!skipped_glyphs.empty())
    out += " (" + joined(skipped_glyphs, skipped_glyphs.size(), " ", [](const std::string& s) { return s; }) + ")";
  return out;
}

std::string align_zones_result_line(std::size_t layers, std::size_t nodes, Lang lang) {
  return line(lang, {"{} {calque|calques}, {} {nœud calé|nœuds calés} sur les zones", "{} {layer|layers}, {} {node|nodes} aligned to the zones"}, layers,
              nodes);
}

std::string offset_grid_result_line(std::size_t layers, Lang lang) {
  return line(lang, {"{} {calque décalé|calques décalés}, grille gardée", "{} {layer|layers} offset, grid kept"}, layers);
}

// Sums field by field: a new count in RedrawCounts needs its own line here to reach the total.
void add_redraw_counts(RedrawCounts& total, const RedrawCounts& layer) {
  total.redrawn += layer.redrawn;
  total.unchanged += layer.unchanged;
  total.skipped += layer.skipped;
  total.points_before += layer.points_before;
  total.points_after += layer.points_after;
}

}  // namespace quillora
