// Commands that reshape the outline of each target glyph in the current master.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/batch/commands.h"
#include "core/model/em_scale.h"
#include "core/model/outline.h"
#include "core/model/path.h"
#include "core/outline/curve_joins.h"
#include "core/outline/handles.h"
#include "core/outline/harmonize.h"
#include "core/outline/node_edit.h"
#include "core/outline/offset.h"
#include "core/outline/overlap.h"
#include "core/outline/round_corners.h"
#include "core/outline/simplify.h"
#include "core/outline/tidy.h"
#include "core/rules/layer_redraw.h"
#include "core/rules/offset_zones.h"
#include "core/rules/rule_reports.h"
#include "core/rules/zones.h"
#include "core/model/glyph_set.h"
#include "core/stroke/skeletonize.h"

namespace quillora::batch {

namespace {

// Layer counts and simple layer operations share one shape: run, then report n.
Result<std::string> layers_report(Call& call, const LayerOperation& operation, TextPair report) {
  // The operation runs on each target layer through each_layer, which fails when the run is
  // stopped, so an interrupted command never reports a count as if it had finished. Lambdas passed
  // here may capture locals of the caller by reference, because the count is already known when
  // this returns.
  auto n = call.each_layer(operation);
  if (!n) return fail(n.error());
  return say(call.lang, report, *n);
}

// The percentage is turned into a fraction once, before the layers are visited: the default of 57
// gives 0.57.
Result<std::string> run_fit(Call& call) {
  auto pct = parse_number_arg(call.words, 1, 57, "fit pct", 0, 100, call.lang);
  if (!pct) return fail(pct.error());
  const double fraction = *pct / 100;
  return layers_report(call, [&](const Font&, Layer& layer) { fit_curves(layer, {}, fraction); },
                       {"{} {calque ajusté|calques ajustés}", "{} {layer|layers} fitted"});
}

Result<std::string> run_round(Call& call) {
  // Lengths left out are those of a 1000-unit em scaled to the font's.
  auto radius = parse_number_arg(call.words, 1, 20 * em_scale(call.font), name(call.lang, {"round rayon", "round radius"}), 0,
                                 call.units, call.lang);
  if (!radius) return fail(radius.error());
  // Calls each_layer directly instead of layers_report because the report also needs the radius,
  // which that helper has no place for.
  auto n = call.each_layer([&](const Font&, Layer& layer) { round_corners(layer, {}, *radius); });
  if (!n) return fail(n.error());
  return say(call.lang, {"{} {calque|calques}, coins arrondis à {}", "{} {layer|layers}, corners rounded to {}"}, *n,
             format_number(*radius));
}

// Has no settings: words after the command word are not looked at.
Result<std::string> run_smooth(Call& call) {
  return layers_report(call, [](const Font&, Layer& layer) { smooth_nodes(layer, {}); },
                       {"{} {calque lissé|calques lissés}", "{} {layer|layers} smoothed"});
}

Result<std::string> run_tidy(Call& call) {
  return layers_report(
      call,
      [](const Font&, Layer& layer) {
        // Contours are tidied one by one before the degenerate ones are dropped. The second step
        // then judges them in their final shape, and the list is not shortened while the loop is
        // walking through it.
        for (auto& contour : layer.contours) tidy_contours(contour, true);
        drop_degenerate_contours(layer.contours);
      },
      {"{} {calque mis|calques mis} au net", "{} {layer|layers} tidied"});
}

// Two counts are kept: each_layer returns the layers visited, while the lambda adds up the
// segments changed in all of them. A layer with nothing to balance adds 0.
Result<std::string> run_balance(Call& call) {
  std::uint64_t segments = 0;
  auto n = call.each_layer([&](const Font&, Layer& layer) { segments += balance_segments(layer, {}); });
  if (!n) return fail(n.error());
  return say(call.lang, {"{} {calque|calques}, {} {segment équilibré|segments équilibrés}", "{} {layer|layers}, {} {segment|segments} balanced"}, *n, segments);
}

Result<std::string> run_curvetoline(Call& call) {
  std::uint64_t joins = 0;
  // Only the smoothed count of the result is added up and reported.
  auto n = call.each_layer([&](const Font&, Layer& layer) { joins += smooth_curve_joins(layer, {}).smoothed; });
  if (!n) return fail(n.error());
  return say(call.lang, {"{} {calque|calques}, {} {jonction|jonctions} droite → courbe {adoucie|adoucies}",
              "{} {layer|layers}, {} line → curve {join|joins} smoothed"},
             *n, joins);
}

// The mode word is optional and moves the number along. "harmonize handles 40" reads the fidelity
// from word 2, while "harmonize 40" reads it from word 1 and keeps the nodes mode.
Result<std::string> run_harmonize(Call& call) {
  HarmonizeMode mode = HarmonizeMode::Nodes;
  std::size_t fidelity_index = 1;
  if (call.arg(1) == "nodes" || call.arg(1) == "handles") {
    mode = call.arg(1) == "handles" ? HarmonizeMode::Handles : HarmonizeMode::Nodes;
    fidelity_index = 2;
  }
  auto fidelity = parse_number_arg(call.words, fidelity_index, 0,
                                   name(call.lang, {"harmonize fidélité", "harmonize fidelity"}), 0, 100, call.lang);
  if (!fidelity) return fail(fidelity.error());
  // The percentage becomes a fraction, so a fidelity of 40 is passed as 0.4. The default of 0 is
  // passed as 0.
  const double f = std::clamp(*fidelity / 100, 0.0, 1.0);
  HarmonizeCounts total;
  auto n = call.each_layer([&](const Font&, Layer& layer) {
    // harmonize_contour takes one contour and its index, so the totals are added up here over
    // every contour of every layer.
    for (std::size_t i = 0; i < layer.contours.size(); ++i) {
      const auto counts = harmonize_contour(layer.contours[i], i, {}, mode, f);
      total.harmonized += counts.harmonized;
      total.held_back += counts.held_back;
    }
  });
  if (!n) return fail(n.error());
  return say(call.lang, {"{} {calque|calques}, {} {nœud harmonisé|nœuds harmonisés}, {} {retenu|retenus} par la fidélité",
              "{} {layer|layers}, {} {node|nodes} harmonized, {} held back by fidelity"},
             *n, total.harmonized, total.held_back);
}

// Reports the layers visited, not the points added.
Result<std::string> run_extremes(Call& call) {
  return layers_report(call, [](const Font&, Layer& layer) { add_extremes(layer); },
                       {"{} {calque|calques}, extrêmes ajoutés", "{} {layer|layers}, extremes added"});
}

// Works within each layer separately and reports the number of layers, not of contours merged.
Result<std::string> run_overlap(Call& call) {
  return layers_report(call, [](const Font&, Layer& layer) { remove_overlap(layer); },
                       {"{} {calque|calques}, chevauchements fusionnés", "{} {layer|layers}, overlaps removed"});
}

// Like its neighbours, it sees one layer at a time, so the direction is settled from that layer's
// own contours.
Result<std::string> run_correct(Call& call) {
  return layers_report(call, [](const Font&, Layer& layer) { correct_contour_direction(layer); },
                       {"{} {calque|calques}, sens corrigé", "{} {layer|layers}, direction corrected"});
}

// Highest y of the layer's outline, or nothing when the path has no bounds. run_offset compares
// the value before and after the offset.
std::optional<double> outline_top(const Layer& layer) {
  auto box = path_bounds(layer_outline_path(layer));
  if (!box) return std::nullopt;
  return box->y_max;
}

// Reads two distances and a set of option words, then takes one of two routes: with "grid" the
// whole job goes to offset_keeping_zones, otherwise each layer is offset by itself and, with
// "keep", brought back to its former height. In "offset 20 keep", dx is 20 and dy keeps its
// default, because "keep" is an option word.
Result<std::string> run_offset(Call& call) {
  const double em = em_scale(call.font);
  auto dx = parse_number_arg(call.words, 1, 10 * em, "offset dx", -call.units, call.units, call.lang);
  if (!dx) return fail(dx.error());
  auto dy = parse_number_arg(call.words, 2, 10 * em, "offset dy", -call.units, call.units, call.lang);
  if (!dy) return fail(dy.error());
  // "contract" wins over "stroke" when both are present. Expanding is what remains, so the word
  // "expand" needs no test.
  const OffsetMode mode = call.flag("contract") ? OffsetMode::Contract
                          : call.flag("stroke") ? OffsetMode::Stroke
                                                : OffsetMode::Expand;
  const bool round_joins = call.flag("round");
  const bool keep = call.flag("keep");
  // The two ways of holding heights exclude each other, and this is settled before any layer is
  // changed.
  if (keep && call.flag("grid")) return fail(std::string(kOffsetKeepAndGrid.in(call.lang)));
  if (call.flag("grid")) {
    // This route does not pass through each_layer, so the stop request has to be tested here.
    if (call.cancelled()) return interrupted(call.lang);
    return offset_grid_result_line(
        offset_keeping_zones(call.font, call.master, call.targets(), *dx, *dy, mode, round_joins), call.lang);
  }
  return layers_report(
      call,
      [&](const Font&, Layer& layer) {
        // The top must be read before offset_layer changes the outline. With a top of 700 that
        // grows to 710, the factor below is 700 / 710, about 0.986.
        const auto before = outline_top(layer);
        if (!offset_layer(layer, {}, *dx, *dy, mode, round_joins, kOffsetFitAccuracy) || !keep) return;
        // Keep the height: scale back about the baseline to the old top.
        const auto after = outline_top(layer);
        // Both tops must lie more than one unit above the baseline. Otherwise the quotient could
        // be negative, which would flip the drawing, or huge, or a division by zero.
        if (before && after && *before > 1.0 && *after > 1.0) {
          // Only y is scaled, so widths stay as the offset left them. Points on the baseline do
          // not move, while those below it move towards it by the same factor.
          transform_layer(layer, Affine{1, 0, 0, *before / *after, 0, 0});
          // Scaling leaves fractional coordinates, so they are rounded afterwards.
          round_layer_coordinates(layer);
        }
      },
      {"{} {calque décalé|calques décalés}", "{} {layer|layers} offset"});
}

// Visits the layers itself instead of using each_layer, because it needs the names of the glyphs
// with skipped contours for the report. Those names are listed in brackets at the end, and the
// brackets are left out when nothing was skipped.
Result<std::string> run_simplify(Call& call) {
  auto tolerance = parse_number_arg(call.words, 1, 2 * em_scale(call.font),
                                    name(call.lang, {"simplify tolérance", "simplify tolerance"}), 0, call.units, call.lang);
  if (!tolerance) return fail(tolerance.error());
  const bool curves = call.flag("curves");
  SimplifyCounts total;
  std::size_t layers = 0;
  std::string skipped;
  for (std::size_t index : call.targets()) {
    // Tested before each glyph, so a stop takes effect between two glyphs and never in the middle
    // of one.
    if (call.cancelled()) return interrupted(call.lang);
    Glyph& glyph = edit_glyph(call.font, index);
    // The result of find is used without a test because targets() returns only glyphs that have a
    // layer under the current master. The same holds in run_redraw and run_skeletonize.
    const auto counts = simplify_layer(glyph.layers.find(call.master)->second, {}, *tolerance, curves);
    total.simplified += counts.simplified;
    total.left += counts.left;
    total.skipped += counts.skipped;
    ++layers;
    // A glyph is named once, however many of its contours were skipped.
    if (counts.skipped) {
      if (!skipped.empty()) skipped += ' ';
      skipped += glyph.name;
    }
  }
  std::string report = say(call.lang, {"{} {calque|calques} : {} {contour simplifié|contours simplifiés}, {} {laissé|laissés} sans gain, {} {sauté|sautés}",
                            "{} {layer|layers}: {} {contour|contours} simplified, {} left (no gain), {} skipped"},
                           layers, total.simplified, total.left, total.skipped);
  if (!skipped.empty()) report += " (" + skipped + ")";
  return report;
}

// Same loop as run_simplify, with a strict tolerance: 0 and a full em are both refused. The totals
// are merged by add_redraw_counts, and the names of glyphs with skipped parts are handed over as a
// list for redraw_result_line to word.
Result<std::string> run_redraw(Call& call) {
  auto tolerance = parse_number_arg_strict(call.words, 1, default_redraw_tolerance(call.font),
                                           name(call.lang, {"redraw tolérance", "redraw tolerance"}), 0, call.units, call.lang);
  if (!tolerance) return fail(tolerance.error());
  RedrawCounts total;
  std::size_t layers = 0;
  std::vector<std::string> skipped;
  for (std::size_t index : call.targets()) {
    if (call.cancelled()) return interrupted(call.lang);
    Glyph& glyph = edit_glyph(call.font, index);
    const RedrawCounts counts = redraw_layer(glyph.layers.find(call.master)->second, {}, *tolerance, call.font.info.upm);
    add_redraw_counts(total, counts);
    ++layers;
    if (counts.skipped) skipped.push_back(glyph.name);
  }
  return redraw_result_line(layers, total, skipped, call.lang);
}

// Builds a linear matrix without a shift from the kind and its value, then applies it to each
// layer around the centre of that layer's own box. Glyphs of different sizes thus turn, grow or
// lean in place. An unknown kind is refused before any layer is touched.
Result<std::string> run_transform(Call& call) {
  const std::string_view kind = call.arg(1);
  Affine m;
  if (kind == "rotate") {
    auto angle = parse_number_arg(call.words, 2, 0, name(call.lang, {"transform rotate degrés", "transform rotate degrees"}),
                                  -360, 360, call.lang);
    if (!angle) return fail(angle.error());
    const double a = *angle * std::numbers::pi / 180;
    // The first pair holds the image of the x axis, the second that of the y axis. A positive
    // angle turns counter-clockwise with y pointing up: 90 degrees sends (1, 0) to (0, 1).
    m = {std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 0, 0};
  } else if (kind == "scale") {
    auto percent = parse_number_arg(call.words, 2, 100, "transform scale pct", 1, 10000, call.lang);
    if (!percent) return fail(percent.error());
    // The same factor serves both axes, so proportions hold: 50 gives 0.5.
    const double s = *percent / 100;
    m = {s, 0, 0, s, 0, 0};
  } else if (kind == "slant") {
    auto angle = parse_number_arg_strict(call.words, 2, 0,
                                         name(call.lang, {"transform slant degrés", "transform slant degrees"}), -60, 60, call.lang);
    if (!angle) return fail(angle.error());
    // The third value moves x in proportion to y, so a positive angle leans the top to the right:
    // 10 degrees gives about 0.176 units per unit of height. The strict bounds keep the angle well
    // short of 90 degrees, where the tangent has no finite value.
    m = {1, 0, std::tan(*angle * std::numbers::pi / 180), 1, 0, 0};
  } else {
    return fail(say(call.lang, {"transform rotate|scale|slant valeur", "transform rotate|scale|slant value"}));
  }
  return layers_report(
      call,
      [&](const Font&, Layer& layer) {
        auto box = path_bounds(layer_outline_path(layer));
        // An outline without bounds has no centre to turn about, so the layer is left as it is.
        if (!box) return;
        // About the centre of the outline's box.
        const Point c{(box->x_min + box->x_max) / 2, (box->y_min + box->y_max) / 2};
        // The shift is chosen so that the centre maps to itself. With a scale of 50 and a centre
        // of (300, 350), the matrix alone gives (150, 175); the shift is then (150, 175), and the
        // centre lands on (300, 350) again.
        const Point moved = apply_linear(m, c);
        Affine about = m;
        about.dx = c.x + m.dx - moved.x;
        about.dy = c.y + m.dy - moved.y;
        transform_selection(layer, {}, about);
        round_layer_coordinates(layer);
      },
      {"{} {calque transformé|calques transformés}", "{} {layer|layers} transformed"});
}

Result<std::string> run_align_zones(Call& call) {
  auto margin = parse_number_arg(call.words, 1, default_zone_margin(call.font),
                                 name(call.lang, {"align-zones marge", "align-zones margin"}), 0, call.units, call.lang);
  if (!margin) return fail(margin.error());
  // The zones are measured once, before any node moves, so every layer is aligned to the same
  // heights. Measuring inside the loop would let glyphs already aligned influence the zones used
  // for the next ones.
  const std::vector<AlignmentZone> zones = measure_zones(call.font, call.master);
  std::size_t nodes = 0;
  auto n = call.each_layer([&](const Font&, Layer& layer) { nodes += align_layer_to_zones(layer, zones, *margin); });
  if (!n) return fail(n.error());
  return align_zones_result_line(*n, nodes, call.lang);
}

// Works in two passes. The first extracts centre lines from every target without changing the
// font; the second inks them with a single brush derived from all the widths found. The brush
// therefore suits the whole set and not one glyph, and a stop or an empty result in the first pass
// leaves every drawing as it was.
Result<std::string> run_skeletonize(Call& call) {
  // The height in pixels has no bounds of its own, but a value that is not
  // finite would reach the rasteriser.
  const auto height_arg = parse_optional_number(call.arg(1));
  if (height_arg && !std::isfinite(*height_arg)) {
    return fail(say(call.lang, {"{} : « {} » n'est pas un nombre fini", "{}: \"{}\" is not a finite number"},
                    name(call.lang, {"skeletonize hauteur", "skeletonize height"}), call.arg(1)));
  }
  // These values serve only when the master is not found.
  double ascender = 800, descender = -200;
  if (const Master* m = master_by_id(call.font, call.master)) ascender = m->ascender, descender = m->descender;
  // Gives pixels per font unit: a height of 200 over 800 and -200 yields 200 / 1000 = 0.2. The
  // minimum of 100 keeps the divisor positive even when the two metrics are equal or reversed. A
  // first word that is not a number leaves the height at 200.
  const double scale = height_arg.value_or(200) / std::max(ascender - descender, 100.0);
  // The preset is read from all words after the command word, the height included. The min keeps
  // the start of the range inside an empty word list.
  const SkeletonParams params =
      skeleton_preset_from_words(std::vector<std::string>(call.words.begin() + std::min<std::size_t>(1, call.words.size()),
                                                          call.words.end()));
  std::vector<std::pair<std::size_t, std::vector<CentreLine>>> kept;
  std::vector<double> widths;
  for (std::size_t index : call.targets()) {
    if (call.cancelled()) return interrupted(call.lang);
    const Glyph& glyph = call.font.glyphs[index].get();
    auto lines = extract_centre_lines(glyph.layers.find(call.master)->second, scale, params);
    // Glyphs without centre lines are left out, so they are neither edited nor counted in the
    // report.
    if (lines.empty()) continue;
    // The widths are copied before the lines are moved into kept; in the other order there would
    // be nothing left to read.
    for (const CentreLine& l : lines) widths.insert(widths.end(), l.widths.begin(), l.widths.end());
    kept.emplace_back(index, std::move(lines));
  }
  if (kept.empty())
    return fail(say(call.lang, {"rien à squelettiser (dessins vides, composites ou déjà encrés)",
                     "nothing to skeletonise (empty drawings, composites or already inked)"}));
  // Computed only once the first pass is complete, because it needs the widths of every kept
  // glyph.
  const Brush brush = skeleton_brush_from_widths(widths);
  std::size_t strokes = 0;
  for (const auto& item : kept) {
    if (call.cancelled()) return interrupted(call.lang);
    // The first pass stored only the index, so the glyph is fetched again here, this time for
    // editing. A stop in this loop comes between glyphs, after some of them may have been inked.
    Glyph& glyph = edit_glyph(call.font, item.first);
    strokes += skeletonize_layer(glyph.layers.find(call.master)->second, item.second, brush, params);
  }
  return say(call.lang, {"{} {glyphe squelettisé|glyphes squelettisés}, {} {trait|traits}, pinceau {:.0f}\u2013{:.0f}",
              "{} {glyph|glyphs} skeletonised, {} {stroke|strokes}, brush {:.0f}\u2013{:.0f}"},
             kept.size(), strokes, brush.min, brush.max);
}

// Each word selects one function, and these functions read their own arguments from the call. The
// order of entries carries no meaning for the functions themselves.
constexpr CommandEntry kOutlineCommands[] = {
    {"offset", run_offset},   {"fit", run_fit},
    {"simplify", run_simplify}, {"redraw", run_redraw},
    {"round", run_round},     {"smooth", run_smooth},
    {"tidy", run_tidy},       {"balance", run_balance},
    {"curvetoline", run_curvetoline}, {"harmonize", run_harmonize},
    {"extremes", run_extremes}, {"overlap", run_overlap},
    {"correct", run_correct}, {"transform", run_transform},
    {"align-zones", run_align_zones}, {"skeletonize", run_skeletonize},
};

}  // namespace

// Gives access to the table without exposing the functions, which stay private to this source in
// the unnamed namespace.
std::span<const CommandEntry> outline_commands() { return kOutlineCommands; }

}  // namespace quillora::batch
