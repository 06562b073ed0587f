/*
 * Judges and builds weight masters from the thickness of their strokes. Both paths start from
 * inked_stroke_widths: the check turns it into one figure per master through master_thickness,
 * while the builder takes its upper median as the reference width for layers that have outlines
 * but no ink. The check only reads the font and compares the new master with its nearest
 * neighbours on wght. The builder works on a copy of the font, adds up to two masters one after
 * the other, reshapes their layers and replaces the caller's font at the very end.
 */
#include "core/interpolation/weight_axis.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/common/text.h"
#include "core/glyphdata/stems.h"
#include "core/interpolation/master_creation.h"
#include "core/model/glyph_set.h"

namespace quillora {
namespace {

// No wght coordinate gives no value rather than 0, so callers can skip the master or choose their
// own default.
std::optional<double> wght_of(const Master& m) {
  const auto it = m.location.find("wght");
  if (it == m.location.end()) return std::nullopt;
  return it->second;
}

// The list must not be empty. With an even count the upper of the two middle values is taken, not
// their mean: 40, 60, 80, 100 gives index 2, so 80.
double upper_median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Whether the two masters differ by more than 0.5 on an axis other than wght
// that both locate.
bool on_another_axis_position(const Master& a, const Master& b) {
  // A tag that just one of the two masters locates is ignored, so a missing coordinate does not
  // count as a difference.
  for (const auto& [tag, value] : a.location) {
    if (tag == "wght") continue;
    const auto other = b.location.find(tag);
    if (other != b.location.end() && std::fabs(other->second - value) > 0.5) return true;
  }
  return false;
}

// A null master means that no neighbour has been found on that side. The pointer leads into the
// font's master list and holds as long as that list is not changed.
struct Neighbour {
  const Master* master = nullptr;
  double wght = 0;
  double thickness = 0;
};

// For messages only: the comparisons use the unrounded thicknesses.
long long whole(double v) { return std::llround(v); }

}  // namespace

std::vector<double> inked_stroke_widths(const Font& font, std::string_view master_id) {
  std::vector<double> out;
  for (const auto& glyph : font.glyphs) {
    // Layers are looked up by the master's own identifier, so layers stored under other keys do
    // not count. A brush from 60 to 100 contributes 80.
    const auto it = glyph->layers.find(master_id);
    if (it != glyph->layers.end() && it->second.ink) out.push_back((it->second.ink->min + it->second.ink->max) / 2);
  }
  return out;
}

std::optional<double> master_thickness(const Font& font, std::string_view master_id) {
  const std::vector<double> widths = inked_stroke_widths(font, master_id);
  // One inked layer is enough for the brushes to decide; the stem is measured only when there is
  // none.
  if (!widths.empty()) return upper_median(widths);
  return measure_stem_width(font, master_id);
}

std::optional<std::string> check_weight_master(const Font& font, std::string_view new_master_id, Lang lang) {
  const Master* fresh = master_by_id(font, new_master_id);
  if (!fresh) return std::nullopt;
  // No result means either that the master fits or that it cannot be judged, for want of a wght
  // coordinate or a thickness.
  const auto k = wght_of(*fresh);
  if (!k) return std::nullopt;
  const auto q = master_thickness(font, new_master_id);
  if (!q) return std::nullopt;
  Neighbour lighter, heavier;
  for (const Master& m : font.masters) {
    if (&m == fresh) continue;
    const auto u = wght_of(m);
    if (!u || on_another_axis_position(m, *fresh)) continue;
    const auto t = master_thickness(font, m.id);
    if (!t) continue;
    // Keeps the closest master on each side. The strict comparisons leave out a master at the same
    // wght as the new one and, between two at equal distance on one side, keep the first in font
    // order.
    if (*u < *k && (!lighter.master || *u > lighter.wght)) lighter = {&m, *u, *t};
    if (*u > *k && (!heavier.master || *u < heavier.wght)) heavier = {&m, *u, *t};
  }
  // The message of a neighbour too close in thickness: its name, Q and its thickness.
  const auto too_close = [&](TextPair text, const Neighbour& n) {
    // The template is chosen at run time, so fmt cannot check it while compiling: both languages
    // must keep the same three placeholders in the same order.
    return fmt::format(fmt::runtime(text.in(lang)), n.master->name, whole(*q), whole(n.thickness));
  };
  // At least 5 % above the lighter neighbour is asked for: against 80 the limit is 84, so 83 is
  // reported and 85 passes.
  if (lighter.master && *q <= 1.05 * lighter.thickness) {
    return too_close({"le nouveau master n\u2019est pas plus gras que « {} » (épaisseur {} contre {}) : partez "
                      "d\u2019un autre master ou augmentez le décalage",
                      "the new master is no bolder than \"{}\" (thickness {} against {}): start from another master "
                      "or increase the offset"},
                     lighter);
  }
  if (!heavier.master) return std::nullopt;
  if (*q >= 0.95 * heavier.thickness) {
    return too_close({"le nouveau master est aussi gras que « {} » (épaisseur {} contre {}) : partez d\u2019un "
                      "autre master ou réduisez le décalage",
                      "the new master is as bold as \"{}\" (thickness {} against {}): start from another master or "
                      "reduce the offset"},
                     heavier);
  }
  if (!lighter.master) return std::nullopt;
  // Straight line between the neighbours. With 60 at wght 300 and 140 at 700, wght 500 expects 200
  // × 80 / 400 + 60 = 100, and the tolerance of 0.35 × 80 accepts 72 to 128. The divisor cannot be
  // 0, since the lighter wght lies strictly below the new one and the heavier strictly above.
  const double expected = (*k - lighter.wght) * (heavier.thickness - lighter.thickness) /
                              (heavier.wght - lighter.wght) +
                          lighter.thickness;
  if (std::fabs(*q - expected) <= 0.35 * std::fabs(heavier.thickness - lighter.thickness)) return std::nullopt;
  return fmt::format(
      fmt::runtime(tr(lang, "le nouveau master s\u2019écarte de l\u2019axe : épaisseur {}, environ {} attendu entre "
                              "« {} » et « {} » ; partez d\u2019un autre master ou changez le décalage",
                              "the new master is off the axis: thickness {}, about {} expected between \"{}\" and "
                              "\"{}\"; start from another master or change the offset")),
      whole(*q), whole(expected), lighter.master->name, heavier.master->name);
}

BrushChange scale_brush_by_factor(double factor) {
  return [factor](Brush& b) {
    // The minimum comes first because the floor of the maximum uses its new value. A brush of 10
    // to 11 at factor 0.5 becomes 5 to 6: 5.5 is raised to 5 + 1.
    b.min = std::round(std::max(b.min * factor, 1.0));
    const double max = b.max * factor;
    // std::max would return a NaN given as its first argument, hence the separate test.
    b.max = std::isnan(max) ? b.min + 1 : std::round(std::max(max, b.min + 1));
  };
}

Result<std::vector<std::string>> make_weight_axis(Font& font, std::string_view source_id, bool make_light,
                                                  double light_factor, bool make_bold, double bold_factor, Lang lang) {
  const Master* source = master_by_id(font, source_id);
  const double s = source ? wght_of(*source).value_or(400) : 400;
  const std::vector<double> widths = inked_stroke_widths(font, source_id);
  if (widths.empty()) {
    return fail(std::string(tr(
        lang, "aucun calque encré dans ce master : squelettisez d'abord le dessin (Tracé › Squelettiser le dessin)",
        "no inked layer in this master: skeletonise the drawing first (Path › Skeletonise the drawing)")));
  }
  const double v = upper_median(widths);
  const std::string source_key(source_id);  // masters may move as new ones are appended
  // Worked on a copy: a refused bold master leaves no light one behind.
  Font work = font;
  struct Step {
    bool asked;
    double factor;
    double wght;
    const char* name;
  };
  std::vector<std::string> made;
  // Both steps share one working copy, so the bold location is checked against a font that already
  // holds the light master.
  for (const Step& step : {Step{make_light, light_factor, 300, "Light"}, Step{make_bold, bold_factor, 700, "Bold"}}) {
    if (!step.asked) continue;
    const Master* from = master_by_id(work, source_key);
    if (!from) return fail(master_not_found_error(lang));
    Location location = from->location;
    // The other coordinates of the source are kept, so the new master differs from it on wght
    // alone.
    location["wght"] = step.wght;
    if (auto taken = check_location_free(work, location, "wght", s, lang)) return fail(*taken);
    ensure_axis(work, "wght", "Weight", s, step.wght);
    auto id = create_master_from(work, source_key, step.name, location, lang);
    if (!id) return fail(id.error());
    // Half the change in the reference width: 80 at factor 1.5 gives 0.5 × 80 × 0.5 = 20. A factor
    // below 1 gives a negative offset.
    const double offset = (step.factor - 1) * v * 0.5;
    const WeightChange change{.dx = offset, .dy = offset, .keep_height = true, .round_joins = true,
                              .keep_structure = true};
    for (std::size_t i = 0; i < work.glyphs.size(); ++i) {
      const auto it = work.glyphs[i]->layers.find(*id);
      if (it == work.glyphs[i]->layers.end()) continue;
      // A layer with neither ink nor contours has no stroke to change, and is left before edit()
      // is called on its glyph.
      if (!it->second.ink && it->second.contours.empty()) continue;
      Layer& layer = work.glyphs[i].edit().layers.find(*id)->second;
      if (layer.ink) adjust_layer_brush(layer, scale_brush_by_factor(step.factor), true);
      else change_layer_weight(layer, change);
    }
    made.push_back(*id);
  }
  reindex_glyphs(work);
  // The caller's font is written here and nowhere else, after the last return of an error.
  font = std::move(work);
  return made;
}

}  // namespace quillora
