/*
 * Makes new glyphs from existing ones: figures of equal width, small capitals, and small raised or
 * lowered figures. Each generator gathers the indices of its source glyphs and passes them to
 * generate_on_copy, which runs the work on a copy of the font and puts it in place at the end.
 * Figures go through derive_glyph with a transform for each layer, while small capitals build
 * their copies themselves because their names are lowercased. The indices come from the original
 * font and derive_glyph uses them on the copy, so inserting a glyph must not shift the earlier
 * ones.
 */
#include "core/interpolation/derived_glyphs.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/glyphdata/font_repertoire.h"
#include "core/glyphdata/stems.h"
#include "core/model/glyph_set.h"
#include "core/model/location.h"
#include "core/model/outline.h"
#include "core/outline/decompose.h"
#include "core/outline/embolden.h"
#include "core/unicode/unicode.h"

namespace quillora {
namespace {

constexpr const char* kFigureNames[] = {"zero", "one",  "two",   "three", "four",
                                        "five", "six", "seven", "eight", "nine"};

bool drawn(const Layer& layer) { return !layer.contours.empty() || !layer.components.empty(); }

// Figures are found by glyph name, not by code point, and those the font lacks are skipped.
std::vector<std::size_t> figure_indices(const Font& font) {
  std::vector<std::size_t> sources;
  for (const char* name : kFigureNames)
    if (auto i = glyph_index(font, name)) sources.push_back(*i);
  return sources;
}

// The copy a derived glyph starts from: the whole glyph under its new name,
// without code points or note.
Glyph renamed_copy(const Glyph& source, std::string name) {
  Glyph copy = source;
  copy.name = std::move(name);
  copy.unicodes.clear();
  copy.note.clear();
  return copy;
}

// The master a layer takes its metrics from: its own, or for an intermediate
// layer the master nearest to its location (an unreadable key counts as the
// empty location).
const Master* reference_master(const Font& font, std::string_view key) {
  // The result is null only for a font without masters.
  if (const Master* m = master_by_id(font, key)) return m;
  if (font.masters.empty()) return nullptr;
  return &nearest_master(font, parse_location_key(key).value_or(Location{}));
}

// A positive scale from the caller wins. Otherwise the small capitals stand 5% above the x-height,
// at most 0.95 of the capitals: an x-height of 500 and a cap height of 700 give 0.75.
double small_cap_scale(const Master* master, double asked) {
  if (asked > 0) return asked;
  if (master && master->cap_height > 0) return std::min(master->x_height * 1.05 / master->cap_height, 0.95);
  return 0.72;
}

// Works on whole code points, so letters outside ASCII in a name are lowercased too.
std::string lowercased(std::string_view name) {
  std::u32string out;
  for (char32_t c : unicode::utf8_to_utf32(name)) out += unicode::to_lower(c);
  return unicode::utf32_to_utf8(out);
}

// Runs `make` (which tells whether it created a glyph) for each item on a
// copy of the font, which replaces the font at the end: a cancel leaves the
// font as it was.
template <class Item, class Make>
GeneratedGlyphs generate_on_copy(Font& font, const std::vector<Item>& items, TaskProgress& progress, Make make) {
  Font work = font;
  GeneratedGlyphs out;
  progress.total.store(items.size());
  for (const Item& item : items) {
    // Checked before each item. Returning here throws the working copy away, which is why the
    // count is 0 even if glyphs had been made.
    if (progress.cancelled()) return {0, true};
    progress.step();
    if (make(work, item)) ++out.created;
  }
  reindex_glyphs(work);
  font = std::move(work);
  return out;
}

// The rows are indexed by the value of SmallFormKind, so both must keep the same order. The raise
// is a share of the cap height: at 700, 0.55 lifts by 385 and -0.18 lowers by 126.
constexpr struct {
  const char* suffix;
  double raise;
} kSmallForms[] = {{"sups", 0.55}, {"subs", -0.18}, {"numr", 0.4}, {"dnom", 0}};

}  // namespace

DerivedGlyph derive_glyph(Font& font, std::size_t source, std::string_view suffix,
                          const DerivedLayerTransform& transform) {
  const std::string name = font.glyphs[source]->name + "." + std::string(suffix);
  // A glyph that already has the name is returned untouched, so a second run creates nothing and
  // keeps edits made to the first result.
  if (auto existing = glyph_index(font, name)) return {false, *existing};
  Glyph copy = renamed_copy(*font.glyphs[source], name);
  for (auto& [key, layer] : copy.layers) {
    // Components become contours first, so that the transform acts on the full outline. Rounding
    // comes last, so the transform works with unrounded values.
    decompose_layer_components(font, layer, key);
    transform(font, key, layer);
    round_layer_coordinates(layer);
  }
  return {true, insert_glyph(font, std::move(copy))};
}

GeneratedGlyphs make_tabular_figures(Font& font, TaskProgress& progress) {
  const std::vector<std::size_t> sources = figure_indices(font);
  if (sources.empty()) return {};

  OrderedMap<double> targets;
  for (const Master& m : font.masters) {
    // The -1 marks that no drawn figure was found. Empty figures count only in that case: drawn
    // widths of 520 and 560 beside an empty 600 give 560, while nothing but empty figures would
    // give 600.
    double widest_drawn = -1, widest = 0;
    for (std::size_t i : sources) {
      const auto it = font.glyphs[i]->layers.find(m.id);
      if (it == font.glyphs[i]->layers.end()) continue;
      widest = std::max(widest, it->second.width);
      if (drawn(it->second)) widest_drawn = std::max(widest_drawn, it->second.width);
    }
    targets[m.id] = std::round(widest_drawn >= 0 ? std::max(widest_drawn, 0.0) : widest);
  }
  const auto centre = [&](const Font&, std::string_view key, Layer& layer) {
    const auto target = targets.find(key);
    // The targets are keyed by master, so an intermediate layer keeps its own width and position.
    if (target == targets.end()) return;
    // Half of the spare width goes to the left, in whole units: a width of 501 in a target of 560
    // shifts by 29.5, rounded to 30. The old width is needed here, so it is replaced only
    // afterwards.
    const double shift = std::round((target->second - layer.width) / 2);
    transform_layer_outline(layer, Affine{1, 0, 0, 1, shift, 0});
    layer.width = target->second;
  };

  return generate_on_copy(font, sources, progress, [&](Font& work, std::size_t i) {
    return derive_glyph(work, i, "tf", centre).created;
  });
}

GeneratedGlyphs make_tabular_figures(Font& font) {
  TaskProgress unwatched;
  return make_tabular_figures(font, unwatched);
}

// Expects a layer that is already scaled and a font whose stems still have full weight. It
// thickens the outline and then restores its former top.
void compensate_scaled_weight(const Font& font, std::string_view layer_key, Layer& layer, double scale) {
  const auto stem = measure_stem_width(font, layer_key);
  if (!stem) return;
  // This is half of what the stem lost: a stem of 80 at a scale of 0.75 shrinks to 60, so b is 10.
  const double b = (1 - scale) * *stem * 0.5;
  // Refuses changes of half a unit or less, and enlargements, where b is negative.
  if (!(b > 0.5) || layer.contours.empty()) return;
  const auto before = path_bounds(layer_outline_path(layer));
  embolden_layer(layer, b, 0.6 * b);
  const auto after = path_bounds(layer_outline_path(layer));
  // Thickening raises the top, so the height is scaled back: a top of 525 that grew to 531 is
  // multiplied by about 0.989. Outlines whose top is at 1 or below are left alone, which keeps the
  // ratio positive and the divisor away from zero.
  if (before && after && before->y_max > 1 && after->y_max > 1)
    transform_layer(layer, Affine{1, 0, 0, before->y_max / after->y_max, 0, 0});
}

GeneratedGlyphs make_small_caps(Font& font, const DerivedGlyphParams& params, TaskProgress& progress) {
  std::vector<std::size_t> sources;
  for (std::size_t i = 0; i < font.glyphs.size(); ++i) {
    const Glyph& g = *font.glyphs[i];
    // A dot in the name marks a variant such as A.alt, which gets no small capital of its own.
    if (glyph_category(g) == GlyphCategory::Upper && g.name.find('.') == std::string::npos && g.export_)
      sources.push_back(i);
  }
  return generate_on_copy(font, sources, progress, [&](Font& work, std::size_t i) {
    std::string target = lowercased(font.glyphs[i]->name) + ".sc";
    // Looks in the working copy, so it also finds glyphs made earlier in this run. If two names
    // become equal in lowercase, the first one wins.
    if (glyph_index(work, target)) return false;
    Glyph copy = renamed_copy(*font.glyphs[i], std::move(target));
    for (auto& [key, layer] : copy.layers) {
      // The scale is chosen for each layer, because the ratio of x-height to cap height can differ
      // between masters.
      const double s = small_cap_scale(reference_master(font, key), params.scale);
      decompose_layer_components(font, layer, key);
      transform_layer_outline(layer, Affine{s, 0, 0, s, 0, 0});
      layer.width = std::round(layer.width * s);
      // Must follow the scaling, since it compares tops before and after thickening on the scaled
      // outline.
      if (params.compensate) compensate_scaled_weight(font, key, layer, s);
      round_layer_coordinates(layer);
    }
    insert_glyph(work, std::move(copy));
    return true;
  });
}

GeneratedGlyphs make_small_caps(Font& font, const DerivedGlyphParams& params) {
  TaskProgress unwatched;
  return make_small_caps(font, params, unwatched);
}

GeneratedGlyphs make_small_forms(Font& font, const std::vector<SmallFormKind>& kinds,
                                 const DerivedGlyphParams& params, TaskProgress& progress) {
  // One item for each kind and figure, so two kinds and ten figures make twenty progress steps.
  std::vector<std::pair<SmallFormKind, std::size_t>> items;
  for (SmallFormKind kind : kinds)
    for (std::size_t i : figure_indices(font)) items.emplace_back(kind, i);
  GeneratedGlyphs out = generate_on_copy(font, items, progress, [&](Font& work, const auto& item) {
    const auto& form = kSmallForms[static_cast<int>(item.first)];
    const auto shrink = [&](const Font& f, std::string_view key, Layer& layer) {
      const Master* m = master_by_id(f, key);
      // A layer that belongs to no master is raised as if its cap height were 700.
      const double a = m ? m->cap_height : 700;
      // At a scale of 0.6, a raise of 0.55 and a cap height of 700, the top of a figure 700 high
      // lands at 420 + 385 = 805.
      transform_layer_outline(layer, Affine{params.scale, 0, 0, params.scale, 0, a * form.raise});
      layer.width = std::round(layer.width * params.scale);
      if (params.compensate) compensate_scaled_weight(f, key, layer, params.scale);
    };
    return derive_glyph(work, item.second, form.suffix, shrink).created;
  });
  const auto asked = [&](SmallFormKind k) { return std::find(kinds.begin(), kinds.end(), k) != kinds.end(); };
  // The fraction glyph is added only when numerators and denominators were both asked for and the
  // font has none yet. It is not part of the progress total, and it is added even if the font has
  // no figures.
  if (out.cancelled || !asked(SmallFormKind::Numerator) || !asked(SmallFormKind::Denominator) ||
      glyph_index(font, "fraction"))
    return out;
  Glyph bar = new_glyph("fraction", 0x2044);
  // The layers get a width but no contours; an x-height of 500 gives 200.
  for (const Master& m : font.masters) bar.layers[m.id].width = std::round(std::max(0.0, 0.4 * m.x_height));
  insert_glyph(font, std::move(bar));
  ++out.created;
  return out;
}

GeneratedGlyphs make_small_forms(Font& font, const std::vector<SmallFormKind>& kinds,
                                 const DerivedGlyphParams& params) {
  TaskProgress unwatched;
  return make_small_forms(font, kinds, params, unwatched);
}

}  // namespace quillora
