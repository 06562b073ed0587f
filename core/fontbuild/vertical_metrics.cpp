/*
 * Finds how high and how low the text glyphs of each master reach, and derives from it one
 * ascender, descender and line gap for the whole family. Glyphs are first filtered by script, so
 * that a few letters of a secondary script do not set the extremes. Cheap enclosing boxes then
 * order the candidates, and the costly inked outline is measured only until no remaining box can
 * win. The analysis gathers the masters' results with those of the other styles, and the small
 * functions after it derive overlap, uniformity and warnings from that one structure. The report
 * turns the same values into text and measures nothing itself.
 */
#include "core/fontbuild/vertical_metrics.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>

#include <fmt/format.h>

#include "base/lang_text.h"
#include "core/common/text.h"

#include "core/formats/ufo/ufo_convert.h"
#include "core/glyphdata/categories.h"
#include "core/glyphdata/glyph_names.h"
#include "core/model/glyph_set.h"
#include "core/stroke/inking.h"
#include "core/unicode/unicode.h"

namespace quillora {
namespace {

// Components below the layer measured, as in the quick boxes of the model.
constexpr int kMaxDepth = kMaxLayerBoundsDepth;

struct Range {
  std::uint32_t first, last;
  ScriptGroup group;
};

// Both ends of a range are included. Characters below 0x41, the figures 0 to 9 among them, belong
// to no group, and script_qualifies lets such characters through.
constexpr Range kScriptRanges[] = {
    {0x41, 0x24F, ScriptGroup::Latin},         {0x1E00, 0x1EFF, ScriptGroup::Latin},
    {0x2C60, 0x2C7F, ScriptGroup::Latin},      {0xA720, 0xA7FF, ScriptGroup::Latin},
    {0x370, 0x3FF, ScriptGroup::Greek},        {0x1F00, 0x1FFF, ScriptGroup::Greek},
    {0x400, 0x52F, ScriptGroup::Cyrillic},     {0x2DE0, 0x2DFF, ScriptGroup::Cyrillic},
    {0xA640, 0xA69F, ScriptGroup::Cyrillic},   {0x530, 0x58F, ScriptGroup::Armenian},
    {0x590, 0x5FF, ScriptGroup::Hebrew},       {0x600, 0x6FF, ScriptGroup::Arabic},
    {0x750, 0x77F, ScriptGroup::Arabic},       {0x8A0, 0x8FF, ScriptGroup::Arabic},
    {0xFB50, 0xFDFF, ScriptGroup::Arabic},     {0xFE70, 0xFEFF, ScriptGroup::Arabic},
    {0x900, 0x97F, ScriptGroup::Devanagari},   {0x980, 0x9FF, ScriptGroup::Bengali},
    {0xE00, 0xE7F, ScriptGroup::Thai},         {0x10A0, 0x10FF, ScriptGroup::Georgian},
    {0xAC00, 0xD7AF, ScriptGroup::Hangul},     {0x1100, 0x11FF, ScriptGroup::Hangul},
    {0x3130, 0x318F, ScriptGroup::Hangul},     {0x3040, 0x30FF, ScriptGroup::Kana},
    {0x3400, 0x4DBF, ScriptGroup::Han},        {0x4E00, 0x9FFF, ScriptGroup::Han},
};

// Halves move away from zero on both sides of the baseline: 712.5 gives 713 and -212.5 gives -213.
double round_half_away(double v) { return std::round(v); }

// An empty box takes the first rectangle whole; starting from a zero rectangle would wrongly pull
// the origin into every result.
void unite(std::optional<Rect>& box, const Rect& r) {
  if (!box) {
    box = r;
    return;
  }
  box->x_min = std::min(box->x_min, r.x_min);
  box->y_min = std::min(box->y_min, r.y_min);
  box->x_max = std::max(box->x_max, r.x_max);
  box->y_max = std::max(box->y_max, r.y_max);
}

// All four corners are mapped because a rotation, slant or flip can make any of them the extreme
// one. The result holds the transformed shape but may be larger than its exact box, as for a
// rotated circle.
Rect mapped_box(const Affine& t, const Rect& r) {
  std::optional<Rect> out;
  for (Point c : {Point{r.x_min, r.y_min}, Point{r.x_max, r.y_min}, Point{r.x_min, r.y_max}, Point{r.x_max, r.y_max}}) {
    const Point p = apply(t, c);
    unite(out, Rect{p.x, p.y, p.x, p.y});
  }
  return *out;
}

// The inner box is in the base glyph's coordinates and is mapped by the component's transform at
// each level on the way up. One budget is passed through the whole recursion, so nested components
// draw on the same allowance. Empty when neither the contours nor the components give a box.
std::optional<Rect> layer_box_at(const Font& font, const Layer& layer, std::string_view key, int depth,
                                 ComponentBudget& budget) {
  std::optional<Rect> box = path_bounds(contours_path(layer));
  if (box) box = grown_by_ink(layer, *box);
  for_each_component_layer(font, layer, key, depth, kMaxDepth, budget, [&](const Component& c, const Layer& base) {
    if (auto inner = layer_box_at(font, base, key, depth + 1, budget)) unite(box, mapped_box(c.xform, *inner));
  });
  return box;
}

// Once ink is found, the short circuit stops further descent, though the remaining sibling
// components are still visited.
bool has_ink_at(const Font& font, const Layer& layer, std::string_view key, int depth, ComponentBudget& budget) {
  if (layer.ink) return true;
  bool found = false;
  for_each_component_layer(font, layer, key, depth, kMaxDepth, budget, [&](const Component&, const Layer& base) {
    found = found || has_ink_at(font, base, key, depth + 1, budget);
  });
  return found;
}

// Appends to a single path instead of uniting boxes: the transform is accumulated on the way down,
// so the final bounds are taken on the outlines in place, without the slack mapped_box can add.
void collect_ink(const Font& font, const Layer& layer, std::string_view key, int depth, const Affine& t, Path& out,
                 ComponentBudget& budget) {
  // Measured as exported, the offset outline standing in where the inking fails;
  // a measurement records no fallback, only the export reports them.
  append_path(out, contours_path(layer.ink ? ink_layer_for_export(layer).layer : layer), t);
  for_each_component_layer(font, layer, key, depth, kMaxDepth, budget, [&](const Component& c, const Layer& base) {
    collect_ink(font, base, key, depth + 1, compose(t, c.xform), out, budget);
  });
}

std::string number(double v) {
  if (v == 0) v = 0;  // no "-0"
  return fmt::format("{}", v);
}

// The floor of 1 keeps a font with zero units per em from dividing by zero.
double em_of(double units, std::uint16_t upm) { return units / std::max<double>(upm, 1); }

}  // namespace

std::optional<ScriptGroup> script_of(std::uint32_t cp) {
  for (const Range& r : kScriptRanges)
    if (cp >= r.first && cp <= r.last) return r.group;
  return std::nullopt;
}

bool is_base_letter(std::uint32_t cp) {
  if (!is_scalar_value(cp) || unicode::is_mark(cp)) return false;
  const GlyphCategory cat = char_category(cp);
  if (cat != GlyphCategory::Upper && cat != GlyphCategory::Lower && cat != GlyphCategory::Figure &&
      cat != GlyphCategory::Punctuation && !is_caseless_letter(cp))
    return false;
  const std::u32string d = unicode::canonical_decomposition(cp);
  // Marks are counted in the canonical decomposition: é gives e and one acute, and passes.
  // Characters with stacked accents are refused, so they do not raise the measured top.
  return std::count_if(d.begin(), d.end(), [](char32_t c) { return unicode::is_mark(c); }) <= 1;
}

// Counts a glyph once, under its first code point, whether or not it is exported. Figures and
// punctuation are left out even when their code lies in a script's range, so the counts reflect
// letters alone.
ScriptCounts script_letter_counts(const Font& font) {
  ScriptCounts counts;
  for (const auto& handle : font.glyphs) {
    const Glyph& g = *handle;
    if (g.unicodes.empty()) continue;
    const std::uint32_t c = g.unicodes.front();
    if (!is_base_letter(c)) continue;
    const auto group = script_of(c);
    const GlyphCategory cat = glyph_category_of(g.name, g.unicodes);
    const bool letter = cat == GlyphCategory::Upper || cat == GlyphCategory::Lower || is_caseless_letter_of(g.name, g.unicodes);
    if (group && letter) ++counts[*group];
  }
  return counts;
}

// A script counts when it has the most letters, ties included, or at least ten. With 52 Latin, 10
// Cyrillic and 9 Greek letters, Latin and Cyrillic qualify and Greek does not. A base character of
// no listed script always passes; a script without any counted letter never does.
bool script_qualifies(const ScriptCounts& counts, std::uint32_t cp) {
  if (!is_base_letter(cp)) return false;
  const auto group = script_of(cp);
  if (!group) return true;
  const auto it = counts.find(*group);
  if (it == counts.end()) return false;
  std::size_t largest = 0;
  for (const auto& [g, n] : counts) largest = std::max(largest, n);
  return it->second == largest || it->second > 9;
}

bool should_measure_glyph(const ScriptCounts& counts, const Glyph& glyph) {
  if (!glyph.export_) return false;
  if (!glyph.unicodes.empty()) return script_qualifies(counts, glyph.unicodes.front());
  // An unencoded glyph is judged by its name before the first dot: f_i.alt is read as f and i, and
  // both must qualify. A name that starts with a dot, such as .notdef, leaves nothing and is
  // refused.
  const std::string_view base = std::string_view(glyph.name).substr(0, glyph.name.find('.'));
  if (base.empty()) return false;
  std::size_t start = 0;
  // The bound includes base.size() so that a trailing underscore yields an empty last part, which
  // is looked up like the others. After the real last part, start is one past the size and the
  // loop ends.
  while (start <= base.size()) {
    std::size_t end = base.find('_', start);
    if (end == std::string_view::npos) end = base.size();
    const auto c = char_of_glyph_name(base.substr(start, end - start));
    if (!c || !script_qualifies(counts, *c)) return false;
    start = end + 1;
  }
  return true;
}

std::optional<Rect> layer_box(const Font& font, const Layer& layer, std::string_view key, ComponentBudget* budget) {
  ComponentBudget own;
  // A caller that passes a budget shares it over several calls; otherwise each call starts with a
  // fresh one.
  return layer_box_at(font, layer, key, 0, budget ? *budget : own);
}

bool layer_has_ink(const Font& font, const Layer& layer, std::string_view key) {
  ComponentBudget budget;
  return has_ink_at(font, layer, key, 0, budget);
}

std::optional<Rect> ink_box(const Font& font, const Layer& layer, std::string_view key, ComponentBudget* budget) {
  ComponentBudget own;
  Path path;
  collect_ink(font, layer, key, 0, Affine{}, path, budget ? *budget : own);
  return path_bounds(path);
}

// Relies on layer_box never being smaller than the ink: the candidates' boxes serve as upper
// bounds, and the real measurement is put off until a glyph could still win. Were the box too
// tight, the early exits below could miss the true extreme.
MasterExtremes master_vertical_extremes(const Font& font, std::string_view master_id) {
  const ScriptCounts counts = script_letter_counts(font);
  struct Candidate {
    const Glyph* glyph;
    const Layer* layer;
    Rect box;
  };
  std::vector<Candidate> candidates;
  for (const auto& handle : font.glyphs) {
    if (!should_measure_glyph(counts, *handle)) continue;
    auto it = handle->layers.find(master_id);
    if (it == handle->layers.end()) continue;
    // A glyph without a layer for this master, or with an empty one such as a space, is no
    // candidate.
    if (auto box = layer_box(font, it->second, master_id)) candidates.push_back({&*handle, &it->second, *box});
  }
  // Shared by both passes, so a glyph that is a candidate for top and bottom is measured once. The
  // keys are views of names held by the font, which must not change meanwhile.
  std::unordered_map<std::string_view, Rect> measured;
  auto measured_box = [&](const Candidate& c) {
    if (auto it = measured.find(c.glyph->name); it != measured.end()) return it->second;
    Rect box = c.box;
    if (layer_has_ink(font, *c.layer, master_id))
      if (auto ink = ink_box(font, *c.layer, master_id)) box = *ink;
    measured.emplace(c.glyph->name, box);
    return box;
  };
  MasterExtremes out;
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.box.y_max > b.box.y_max; });
  for (const Candidate& c : candidates) {
    // With boxes reaching 760, 742 and 730, a first glyph measured at 738 does not settle it,
    // since 742 is still above. If the second measures 741, the third cannot exceed it and the
    // loop stops. The empty name, not a zero, marks that nothing is found yet, so a top below the
    // baseline is kept too.
    if (!out.top_glyph.empty() && out.top >= round_half_away(c.box.y_max)) break;
    const double v = round_half_away(measured_box(c).y_max);
    if (out.top_glyph.empty() || v > out.top) {
      out.top = v;
      out.top_glyph = c.glyph->name;
    }
  }
  // The mirror of the first pass, lowest box first. The stable sort starts from the order the
  // first pass left, so glyphs with equal bottoms come highest box first, not in font order.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.box.y_min < b.box.y_min; });
  for (const Candidate& c : candidates) {
    if (!out.bottom_glyph.empty() && out.bottom <= round_half_away(c.box.y_min)) break;
    const double v = round_half_away(measured_box(c).y_min);
    if (out.bottom_glyph.empty() || v < out.bottom) {
      out.bottom = v;
      out.bottom_glyph = c.glyph->name;
    }
  }
  return out;
}

VerticalMetricsAnalysis analyze_vertical_metrics(const Font& font, const std::vector<const Font*>& others,
                                                 double line_height_factor) {
  VerticalMetricsAnalysis a;
  a.upm = font.info.upm;
  a.line_height_factor = line_height_factor;
  // Flags rather than the zero defaults decide the first find: otherwise a font whose lowest ink
  // lies above the baseline would report a bottom of 0 with no glyph.
  bool top_found = false, bottom_found = false;
  for (const Master& m : font.masters) {
    const MasterExtremes e = master_vertical_extremes(font, m.id);
    a.masters.push_back({m.id, m.name, e.top_glyph, e.bottom_glyph, e.top, e.bottom, m.ascender, m.descender, m.line_gap});
    if (!e.top_glyph.empty() && (!top_found || e.top > a.top)) {
      a.top = e.top;
      a.top_glyph = e.top_glyph;
      top_found = true;
    }
    if (!e.bottom_glyph.empty() && (!bottom_found || e.bottom < a.bottom)) {
      a.bottom = e.bottom;
      a.bottom_glyph = e.bottom_glyph;
      bottom_found = true;
    }
  }
  // Other styles can only widen the extremes, their glyph then named with its master. They do not
  // enter a.masters, so the overlap and uniformity checks concern this font alone.
  for (const Font* other : others) {
    for (const Master& m : other->masters) {
      const MasterExtremes e = master_vertical_extremes(*other, m.id);
      if (!e.top_glyph.empty() && (!top_found || e.top > a.top)) {
        a.top = e.top;
        a.top_glyph = e.top_glyph + " (" + m.name + ")";
        top_found = true;
      }
      if (!e.bottom_glyph.empty() && (!bottom_found || e.bottom < a.bottom)) {
        a.bottom = e.bottom;
        a.bottom_glyph = e.bottom_glyph + " (" + m.name + ")";
        bottom_found = true;
      }
      a.other_masters.push_back(m.name);
    }
  }
  // Rounded outward to tens so the ink stays inside: 743 gives 750 and -212 gives -220. At 1000
  // units per em and a factor of 1.25 the target is 1250, which leaves a line gap of 1250 - 970 =
  // 280. When the ink alone exceeds the target, the gap is 0 rather than negative.
  a.recommended_ascender = 10 * std::ceil(a.top / 10);
  a.recommended_descender = 10 * std::floor(a.bottom / 10);
  const double target = round_half_away(line_height_factor * a.upm);
  a.recommended_line_gap = std::max(0.0, target - (a.recommended_ascender - a.recommended_descender));
  return a;
}

// The descender is signed, normally negative, so subtracting it adds its depth: 800, -200 and 90
// give 1090.
double master_leading(const MasterVerticalMetrics& m) { return m.ascender - m.descender + m.line_gap; }

// Positive when the ink is taller than the line advance, negative when there is air left. Ink from
// -280 to 950 against a leading of 1090 overlaps by 140.
double master_overlap(const MasterVerticalMetrics& m) {
  return m.top_glyph.empty() ? 0 : (m.top - m.bottom) - master_leading(m);
}

double analysis_overlap(const VerticalMetricsAnalysis& a) {
  if (a.masters.empty()) return 0;
  // Starts from the first master and not from 0, so that when all have air the result is the
  // negative value closest to an overlap.
  double best = master_overlap(a.masters.front());
  for (const auto& m : a.masters) best = std::max(best, master_overlap(m));
  return best;
}

// Comparing neighbours is enough, since equality carries along the list. Fewer than two masters
// are uniform.
bool analysis_uniform(const VerticalMetricsAnalysis& a) {
  for (std::size_t i = 1; i < a.masters.size(); ++i) {
    const auto &p = a.masters[i - 1], &m = a.masters[i];
    if (p.ascender != m.ascender || p.descender != m.descender || p.line_gap != m.line_gap) return false;
  }
  return true;
}

bool analysis_warns(const VerticalMetricsAnalysis& a) { return analysis_overlap(a) > 0 || !analysis_uniform(a); }

// Exact comparison with the recommended values; true as well for a font without masters.
bool analysis_applied(const VerticalMetricsAnalysis& a) {
  return std::all_of(a.masters.begin(), a.masters.end(), [&](const MasterVerticalMetrics& m) {
    return m.ascender == a.recommended_ascender && m.descender == a.recommended_descender &&
           m.line_gap == a.recommended_line_gap;
  });
}

std::string format_vertical_metrics_report(const VerticalMetricsAnalysis& a, Lang lang) {
  std::string out;
  for (const auto& m : a.masters) {
    const double leading = master_leading(m);
    const double overlap = master_overlap(m);
    // The air is the leading less the ink height, the opposite of the overlap; a master where
    // nothing was measured shows 0.
    const std::string gap = number(m.top_glyph.empty() ? 0 : leading - (m.top - m.bottom));
    const std::string air =
        overlap > 0
            ? fmt::format(fmt::runtime(tr(lang, "chevauchement de {} unités entre deux lignes",
                                          "overlap of {} units between two lines")),
                          number(overlap))
            : fmt::format(
                  fmt::runtime(tr(lang, "air de {} unités entre deux lignes", "{} units of air between two lines")),
                  gap);
    // The text is chosen by language at run time, hence fmt::runtime. The arguments are taken by
    // position, so both translations must keep their placeholders in the same order.
    out += fmt::format(
        fmt::runtime(tr(
            lang,
            "  master {} : ascendante {} descendante {} interligne {} ({:.2f} em) ; sommet {} ({}), bas {} ({}) ; {}\n",
            "  master {}: ascender {} descender {} line gap {} ({:.2f} em); top {} ({}), bottom {} ({}); {}\n")),
        m.name, number(m.ascender), number(m.descender), number(m.line_gap), em_of(leading, a.upm), number(m.top),
        m.top_glyph, number(m.bottom), m.bottom_glyph, air);
  }
  if (!analysis_uniform(a))
    out += tr(lang, "  les masters ne déclarent pas les mêmes valeurs : les styles sautent quand ils se mélangent\n",
              "  the masters do not declare the same values: the styles jump when they mix\n");
  if (!a.other_masters.empty()) {
    std::string names;
    for (std::size_t i = 0; i < a.other_masters.size(); ++i) names += (i ? ", " : "") + a.other_masters[i];
    out += std::string(tr(lang, "  autres styles de la famille pris en compte : ",
                          "  other styles of the family taken into account: ")) +
           names + "\n";
  }
  // The last placeholder receives the already applied note or an empty text, and the em figure is
  // the full recommended line advance over the units per em.
  out += fmt::format(
      fmt::runtime(tr(lang,
                      "  recommandé pour tous les masters : ascendante {} descendante {} interligne {} ({:.2f} em){}\n",
                      "  recommended for all masters: ascender {} descender {} line gap {} ({:.2f} em){}\n")),
      number(a.recommended_ascender), number(a.recommended_descender), number(a.recommended_line_gap),
      em_of(a.recommended_ascender - a.recommended_descender + a.recommended_line_gap, a.upm),
      analysis_applied(a) ? tr(lang, " — déjà appliqué", " — already applied") : "");
  return out;
}

}  // namespace quillora
