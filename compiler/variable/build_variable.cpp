#include "compiler/variable/build_variable.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>

#include <fmt/format.h>

#include "compiler/cancel.h"
#include "compiler/tables/localized_names.h"
#include "compiler/tables/tables.h"
#include "compiler/ttf/byte_writer.h"
#include "compiler/ttf/cu2qu.h"
#include "compiler/ufo_input.h"
#include "compiler/variable/gvar.h"
#include "compiler/variable/var_tables.h"
#include "compiler/wording.h"
#include "platform/memory.h"
#include "platform/thread_pool.h"

namespace quillora::compiler::var {
namespace {

constexpr double kCurveTolerance = 1.0;

bool same_location(const std::vector<double>& a, const std::vector<double>& b) {
  for (size_t i = 0; i < a.size(); ++i)
    if (std::abs(a[i] - b[i]) > 1e-6) return false;
  return true;
}

std::string point_kind(PointType t) {
  switch (t) {
    case PointType::Move: return "move";
    case PointType::Line: return "line";
    case PointType::OffCurve: return "offcurve";
    case PointType::Curve: return "curve";
    case PointType::QCurve: return "qcurve";
  }
  return "";
}

// Why two sources of a glyph cannot interpolate, or nothing when they can.
std::optional<std::string> incompatibility(const InputGlyph& a, const InputGlyph& b, Lang lang) {
  if (a.contours.size() != b.contours.size())
    return said(lang, {"{} contours contre {}", "{} contours against {}"}, a.contours.size(), b.contours.size());
  for (size_t c = 0; c < a.contours.size(); ++c) {
    const auto& pa = a.contours[c].points;
    const auto& pb = b.contours[c].points;
    if (pa.size() != pb.size()) return said(lang, {"contour {} : {} points contre {}",
                                             "contour {}: {} points against {}"}, c + 1, pa.size(), pb.size());
    for (size_t k = 0; k < pa.size(); ++k)
      if (pa[k].type != pb[k].type)
        return said(lang, {"contour {}, point {} : {} contre {}",
                     "contour {}, point {}: {} against {}"}, c + 1, k + 1, point_kind(pa[k].type), point_kind(pb[k].type));
  }
  if (a.components.size() != b.components.size())
    return said(lang, {"{} composants contre {}", "{} components against {}"}, a.components.size(), b.components.size());
  for (size_t c = 0; c < a.components.size(); ++c)
    if (a.components[c].base != b.components[c].base)
      return said(lang, {"composant {} : {} contre {}", "component {}: {} against {}"}, c + 1, a.components[c].base, b.components[c].base);
  return std::nullopt;
}

// Converts the cubic segments of one contour in every source together, so
// each source gets the same number of quadratic points.
void contours_to_quadratic(std::vector<InputContour*>& contours) {
  const size_t masters = contours.size();
  const auto& first = contours.front()->points;
  const size_t n = first.size();
  size_t first_on = n;
  for (size_t i = 0; i < n; ++i)
    if (first[i].type != PointType::OffCurve) {
      first_on = i;
      break;
    }
  if (first_on == n) return;
  bool any_cubic = false;
  for (const auto& p : first) any_cubic |= p.type == PointType::Curve;
  if (!any_cubic) return;
  std::vector<std::vector<InputPoint>> out(masters);
  for (size_t m = 0; m < masters; ++m) out[m].push_back(contours[m]->points[first_on]);
  std::vector<size_t> offs;  // indices of the handles before the next on-curve point
  auto pt = [&](size_t m, size_t i) { return Pt{contours[m]->points[i].x, contours[m]->points[i].y}; };
  size_t current = first_on;
  for (size_t k = 1; k <= n; ++k) {
    const size_t i = (first_on + k) % n;
    const InputPoint& ip = first[i];
    if (ip.type == PointType::OffCurve) {
      offs.push_back(i);
      continue;
    }
    const bool closing = k == n;
    PointType end_type = ip.type;
    if (ip.type == PointType::Curve && offs.size() >= 2) {
      end_type = PointType::QCurve;
      // A chain of cubics with implied on-curve points between pairs of handles.
      std::vector<Pt> a(masters);
      for (size_t m = 0; m < masters; ++m) a[m] = pt(m, current);
      for (size_t h = 0; h + 1 < offs.size(); h += 2) {
        const bool last = h + 3 >= offs.size();
        std::vector<Cubic> cubics;
        std::vector<Pt> b(masters);
        for (size_t m = 0; m < masters; ++m) {
          const Pt c1 = pt(m, offs[h]), c2 = pt(m, offs[h + 1]);
          b[m] = last ? pt(m, i) : Pt{(c2.x + pt(m, offs[h + 2]).x) / 2, (c2.y + pt(m, offs[h + 2]).y) / 2};
          cubics.push_back({a[m], c1, c2, b[m]});
        }
        const auto splines = cubics_to_quadratic(cubics, kCurveTolerance);
        for (size_t m = 0; m < masters; ++m) {
          for (const Pt& q : splines[m]) out[m].push_back({q.x, q.y, PointType::OffCurve});
          if (!last) out[m].push_back({b[m].x, b[m].y, PointType::QCurve});
          a[m] = b[m];
        }
      }
    } else {
      for (size_t m = 0; m < masters; ++m)
        for (size_t o : offs) out[m].push_back(contours[m]->points[o]);
    }
    for (size_t m = 0; m < masters; ++m) {
      if (closing) out[m].front().type = end_type;
      else out[m].push_back({pt(m, i).x, pt(m, i).y, end_type});
    }
    offs.clear();
    current = i;
  }
  for (size_t m = 0; m < masters; ++m) contours[m]->points = std::move(out[m]);
}

// The model of each set of masters that share a glyph, made once.
class Models {
 public:
  Models(std::vector<Location> locations, Lang lang) : locations_(std::move(locations)), lang_(lang) {}
  const VariationModel& of(const std::vector<bool>& mask) {
    auto it = cache_.find(mask);
    if (it != cache_.end()) return *it->second;
    std::vector<Location> sub;
    for (size_t m = 0; m < mask.size(); ++m)
      if (mask[m]) sub.push_back(locations_[m]);
    return *cache_.emplace(mask, std::make_unique<VariationModel>(sub, lang_)).first->second;
  }

 private:
  std::vector<Location> locations_;
  Lang lang_;
  std::map<std::vector<bool>, std::unique_ptr<VariationModel>> cache_;
};

// The glyph's coordinates as gvar counts them: points (or component offsets)
// then the four phantom points (the vertical pair from the vertical origin
// and advance height when the font has vertical metrics), with room for
// `room` values more.
std::vector<double> coordinates(const TtGlyph& g, bool vertical, size_t room) {
  size_t points = g.components.size();
  if (g.components.empty())
    for (const auto& c : g.contours) points += c.size();
  std::vector<double> v;
  v.reserve(2 * points + 8 + room);
  if (!g.components.empty()) {
    for (const auto& c : g.components) v.push_back(c.dx), v.push_back(c.dy);
  } else {
    for (const auto& c : g.contours)
      for (const auto& p : c) v.push_back(p.x), v.push_back(p.y);
  }
  const double adv = g.advance;
  const double top = vertical ? g.vertical_origin : 0.0;
  const double bottom = vertical ? top - g.advance_height : 0.0;
  for (double x : {0.0, 0.0, adv, 0.0, 0.0, top, 0.0, bottom}) v.push_back(x);
  return v;
}

uint16_t width_class_of(double wdth) {
  static const double widths[] = {50, 62.5, 75, 87.5, 100, 112.5, 125, 150, 200};
  uint16_t best = 1;
  for (uint16_t i = 0; i < 9; ++i)
    if (std::abs(widths[i] - wdth) < std::abs(widths[best - 1] - wdth)) best = static_cast<uint16_t>(i + 1);
  return best;
}

const ufo::DsAxis* designspace_axis(const AxisSpace& a, const ufo::Designspace& doc) {
  for (const auto& d : doc.axes)
    if (d.name == a.name) return &d;
  return nullptr;
}

// An axis's name in fvar: its label names, else the registered English name
// of an axis named as a registered one ("weight", "optical" …), else its own
// name. Label names without English are given the English one.
LocalizedNames fvar_axis_names(const AxisSpace& a, const ufo::Designspace& doc) {
  static const std::pair<std::string_view, std::string_view> registered[] = {
      {"weight", "Weight"}, {"width", "Width"}, {"slant", "Slant"}, {"optical", "Optical Size"}, {"italic", "Italic"}};
  std::string english = a.name;
  for (const auto& [name, text] : registered)
    if (a.name == name) english = text;
  const ufo::DsAxis* d = designspace_axis(a, doc);
  LocalizedNames names = d ? LocalizedNames(d->label_names.begin(), d->label_names.end()) : LocalizedNames{};
  if (std::none_of(names.begin(), names.end(), [](const auto& n) { return n.first == "en"; }))
    names.insert(names.begin(), {"en", english});
  return names;
}

// STAT names an axis by its own name in English, or its English label name,
// beside its label names in other languages.
LocalizedNames stat_axis_names(const AxisSpace& a, const ufo::Designspace& doc) {
  LocalizedNames names{{"en", a.name}};
  if (const ufo::DsAxis* d = designspace_axis(a, doc)) names.insert(names.end(), d->label_names.begin(), d->label_names.end());
  return names;
}

}  // namespace

Result<VariableSpace> variable_space(const ufo::Designspace& doc, const std::vector<const ufo::UfoFont*>& fonts,
                                     const std::vector<std::string>& labels, Lang lang) {
  VariableSpace space;
  space.doc = &doc;
  auto axes = axis_spaces(doc, lang);
  if (!axes) return fail(axes.error());
  space.axes = std::move(axes).value();
  std::vector<double> defaults;
  for (const auto& a : space.axes) defaults.push_back(a.design_default);
  std::optional<size_t> default_source;
  for (size_t s = 0; s < doc.sources.size(); ++s) {
    const ufo::DsSource& src = doc.sources[s];
    VariableSource v;
    v.font = fonts[s];
    v.full = !src.layer;
    v.label = src.layer ? said(lang, {"{} (calque {})", "{} (layer {})"}, labels[s], *src.layer) : labels[s];
    if (src.layer) {
      v.layer = ufo::find_layer(*v.font, *src.layer);
      if (!v.layer) return fail(said(lang, {"la source {} n'a pas de calque {}", "source {} has no layer {}"}, labels[s], *src.layer));
    } else {
      if (v.font->layers.empty()) return fail(said(lang, {"la source {} n'a pas de glyphes", "source {} has no glyphs"}, labels[s]));
      v.layer = &v.font->layers.front();
    }
    v.design = design_location(space.axes, src.location);
    for (size_t a = 0; a < space.axes.size(); ++a) {
      const AxisSpace& ax = space.axes[a];
      if (v.design[a] < ax.design_min - 1e-6 || v.design[a] > ax.design_max + 1e-6)
        return fail(said(lang, {"la source {} est hors de l'axe {} ({} pour {} à {})",
                          "source {} lies outside axis {} ({} for {} to {})"}, v.label, ax.name, v.design[a],
                                ax.design_min, ax.design_max));
    }
    for (const auto& other : space.sources)
      if (same_location(other.design, v.design))
        return fail(said(lang, {"les sources {} et {} sont au même emplacement ({})",
                          "sources {} and {} are at the same location ({})"}, other.label, v.label,
                                location_text(space.axes, v.design)));
    if (same_location(v.design, defaults)) {
      if (!v.full)
        return fail(said(lang, {"la source par défaut {} est un calque : il faut une source complète",
                          "the default source {} is a layer: a whole source is needed"}, v.label));
      default_source = space.sources.size();
    }
    space.sources.push_back(std::move(v));
  }
  if (!default_source)
    return fail(said(lang, {"aucune source à l'emplacement par défaut des axes ({})",
                      "no source at the axes' default location ({})"}, location_text(space.axes, defaults)));
  space.default_source = *default_source;
  return space;
}

namespace {

bool instance_inside(const VariableSpace& space, const std::vector<double>& user) {
  for (size_t a = 0; a < space.axes.size(); ++a)
    if (user[a] < space.axes[a].user_min - 1e-6 || user[a] > space.axes[a].user_max + 1e-6) return false;
  return true;
}

std::string instance_label(const ufo::DsInstance& i) {
  return i.stylename.value_or(i.name.value_or(i.postscriptfontname.value_or("?")));
}

}  // namespace

std::vector<std::string> instance_warnings(const VariableSpace& space, Lang lang) {
  std::vector<std::string> out;
  for (const auto& inst : space.doc->instances) {
    const auto user = user_location(space.axes, inst.location);
    if (!instance_inside(space, user))
      out.push_back(said(lang, {"l'instance {} est hors des axes ({}) : elle n'entre pas dans la fonte variable",
                          "instance {} lies outside the axes ({}): it is left out of the variable font"},
                                instance_label(inst), location_text(space.axes, user)));
  }
  return out;
}

namespace {

// A box of the design space: axis index → normalised (minimum, maximum); an
// axis left out spans its whole range.
using RuleBox = std::map<size_t, std::pair<double, double>>;
// The rules a box gathers, one bit per rule.
using RuleRank = std::vector<bool>;

struct RegionSubs {
  std::vector<RuleBox> region;  // the union of these boxes
  std::map<std::string, std::string> subs;
};

// `top` laid over `bot`: their intersection (none when they share no room
// wider than a point), and what is left of `bot`, a box holding that rest
// (none when `bot` lies within `top`; `bot` whole when the rest is no box).
std::pair<std::optional<RuleBox>, std::optional<RuleBox>> overlay_box(const RuleBox& top, const RuleBox& bot) {
  RuleBox intersection = bot;
  for (const auto& [axis, range] : top) {
    auto it = bot.find(axis);
    if (it == bot.end()) {
      intersection[axis] = range;
      continue;
    }
    const double lo = std::max(range.first, it->second.first), hi = std::min(range.second, it->second.second);
    if (!(lo < hi)) return {std::nullopt, bot};
    intersection[axis] = {lo, hi};
  }
  RuleBox remainder = bot;
  bool extruding = false, inside = true;
  for (const auto& [axis, range] : top)
    if (!bot.count(axis)) {
      extruding = true;
      inside = false;
      break;
    }
  for (const auto& [axis, range] : bot) {
    if (!top.count(axis)) continue;
    const auto [min1, max1] = intersection[axis];
    const auto [min2, max2] = range;
    if (min1 <= min2 && max2 <= max1) continue;
    // A second axis sticking out: the rest is no box.
    if (extruding) return {intersection, bot};
    extruding = true;
    inside = false;
    if (min1 <= min2)
      remainder[axis] = {std::max(max1, min2), max2};
    else if (max2 <= max1)
      remainder[axis] = {min2, std::min(min1, max2)};
    else
      return {intersection, bot};
  }
  if (inside) return {intersection, std::nullopt};
  return {intersection, remainder};
}

// The rules combined so that at every location all those that hold apply,
// in rule order: rules of the same substitutions share one region, rules of
// the same region one set of substitutions (the earlier rule's where both
// change a glyph), then the regions are overlaid, each box keeping the rules
// that cover it, the boxes of more rules first. This is the combination
// fontTools' feature variations make, so that a font built here picks the
// alternates a font built by fontmake picks.
std::vector<std::pair<RuleBox, std::vector<size_t>>> overlay_rules(std::vector<RegionSubs>& rules,
                                                                   const std::vector<std::string>& tags) {
  std::vector<RegionSubs> same_subs;
  for (auto& r : rules) {
    auto it = std::find_if(same_subs.begin(), same_subs.end(), [&](const RegionSubs& o) { return o.subs == r.subs; });
    if (it == same_subs.end())
      same_subs.push_back(std::move(r));
    else
      it->region.insert(it->region.end(), r.region.begin(), r.region.end());
  }
  // A region's key: its boxes without their whole-axis ranges, ordered by
  // their (tag, range) lists.
  using BoxKey = std::vector<std::tuple<std::string, double, double>>;
  auto box_key = [&](const RuleBox& box) {
    BoxKey key;
    for (const auto& [axis, range] : box)
      if (range != std::pair(-1.0, 1.0)) key.emplace_back(tags[axis], range.first, range.second);
    std::sort(key.begin(), key.end());
    return key;
  };
  std::vector<std::pair<std::vector<BoxKey>, RegionSubs>> same_region;
  for (auto r = same_subs.rbegin(); r != same_subs.rend(); ++r) {
    std::vector<std::pair<BoxKey, RuleBox>> boxes;
    for (const RuleBox& box : r->region) {
      RuleBox clean;
      for (const auto& [axis, range] : box)
        if (range != std::pair(-1.0, 1.0)) clean.emplace(axis, range);
      boxes.emplace_back(box_key(box), std::move(clean));
    }
    std::sort(boxes.begin(), boxes.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<BoxKey> key;
    RegionSubs cleaned;
    for (auto& [k, box] : boxes) {
      key.push_back(k);
      cleaned.region.push_back(std::move(box));
    }
    auto it = std::find_if(same_region.begin(), same_region.end(), [&](const auto& e) { return e.first == key; });
    if (it == same_region.end()) {
      cleaned.subs = std::move(r->subs);
      same_region.emplace_back(std::move(key), std::move(cleaned));
    } else {
      for (auto& [from, to] : r->subs) it->second.subs[from] = to;
    }
  }
  rules.clear();
  for (auto r = same_region.rbegin(); r != same_region.rend(); ++r) rules.push_back(std::move(r->second));

  const size_t n = rules.size();
  std::vector<std::pair<RuleBox, RuleRank>> boxes{{RuleBox{}, RuleRank(n, false)}};
  auto merge = [](std::vector<std::pair<RuleBox, RuleRank>>& map, RuleBox box, const RuleRank& rank, size_t also) {
    auto it = std::find_if(map.begin(), map.end(), [&](const auto& e) { return e.first == box; });
    if (it == map.end()) it = map.insert(map.end(), {std::move(box), RuleRank(rank.size(), false)});
    for (size_t b = 0; b < rank.size(); ++b)
      if (rank[b]) it->second[b] = true;
    if (also < rank.size()) it->second[also] = true;
  };
  for (size_t i = 0; i < n; ++i) {
    std::vector<std::pair<RuleBox, RuleRank>> next{{RuleBox{}, RuleRank(n, false)}};
    for (const auto& [box, rank] : boxes)
      for (const RuleBox& current : rules[i].region) {
        auto [intersection, remainder] = overlay_box(current, box);
        if (intersection) merge(next, std::move(*intersection), rank, i);
        if (remainder) merge(next, std::move(*remainder), rank, n);
      }
    boxes = std::move(next);
  }
  std::vector<std::pair<RuleBox, std::vector<size_t>>> out;
  for (auto& [box, rank] : boxes) {
    std::vector<size_t> members;
    for (size_t b = 0; b < n; ++b)
      if (rank[b]) members.push_back(b);
    if (!members.empty()) out.emplace_back(std::move(box), std::move(members));
  }
  std::stable_sort(out.begin(), out.end(), [](const auto& x, const auto& y) { return x.second.size() > y.second.size(); });
  return out;
}

}  // namespace

std::optional<layout::FeatureVariations> rule_variations(const VariableSpace& space) {
  using Condition = layout::FeatureVariations::Condition;
  layout::FeatureVariations fv;
  fv.feature = space.doc->rules_processing == "last" ? "rclt" : "rvrn";
  std::vector<std::string> tags;
  for (const auto& a : space.axes) tags.push_back(a.tag);
  std::vector<RegionSubs> rules;
  for (const auto& rule : space.doc->rules) {
    if (rule.subs.empty() || rule.conditionsets.empty()) continue;
    RegionSubs r;
    for (const auto& s : rule.subs) r.subs[s.name] = s.with;
    for (const auto& set : rule.conditionsets) {
      // Every condition of a set at once; a set on an axis the font lacks,
      // or one that holds nowhere, is left out.
      RuleBox box;
      bool holds = true;
      for (const auto& c : set.conditions) {
        auto axis = std::find_if(space.axes.begin(), space.axes.end(), [&](const auto& a) { return a.name == c.name; });
        if (axis == space.axes.end()) {
          holds = false;
          break;
        }
        auto [range, fresh] = box.try_emplace(size_t(axis - space.axes.begin()), -1.0, 1.0);
        if (c.minimum) range->second.first = std::max(range->second.first, axis->normalize(decimal(*c.minimum)));
        if (c.maximum) range->second.second = std::min(range->second.second, axis->normalize(decimal(*c.maximum)));
        if (range->second.first > range->second.second) holds = false;
      }
      if (holds) r.region.push_back(std::move(box));
    }
    if (!r.region.empty()) rules.push_back(std::move(r));
  }
  if (rules.empty()) return std::nullopt;
  const auto records = overlay_rules(rules, tags);
  for (const auto& r : rules) fv.rules.emplace_back(r.subs.begin(), r.subs.end());
  for (const auto& [box, members] : records) {
    layout::FeatureVariations::Record r;
    for (const auto& [axis, range] : box) r.conditions.push_back(Condition{static_cast<uint16_t>(axis), range.first, range.second});
    r.rules = members;
    fv.records.push_back(std::move(r));
  }
  return fv;
}

Result<std::vector<uint8_t>> build_variable_ttf(const VariableSpace& space, BuildOptions options, BuildReport* report,
                                                std::vector<std::string>* warnings) {
  const Lang lang = options.lang;
  const size_t masters = space.sources.size();
  const size_t def = space.default_source;
  const size_t axis_count = space.axes.size();
  std::vector<Location> locations;
  for (const auto& s : space.sources) locations.push_back(normalized(space.axes, s.design));

  // Each source's records are spent as they are converted, unless another
  // source reads the same layer.
  std::vector<const ufo::UfoLayer*> layers(masters);
  for (size_t m = 0; m < masters; ++m) {
    const ufo::UfoFont& font = *space.sources[m].font;
    layers[m] = m == def ? (font.layers.empty() ? nullptr : &font.layers.front()) : space.sources[m].layer;
  }
  std::vector<bool> spend(masters, false);
  for (size_t m = 0; m < masters; ++m)
    spend[m] = options.spend_sources && std::count(layers.begin(), layers.end(), layers[m]) == 1;
  StaticFontInput base = static_input_from_ufo(*space.sources[def].font, spend[def]);
  for (size_t a = 0; a < axis_count; ++a) {
    if (space.axes[a].tag == "wght")
      base.weight_class = static_cast<int>(std::clamp<int64_t>(ot_round(space.axes[a].user_default), 1, 1000));
    if (space.axes[a].tag == "wdth") base.width_class = width_class_of(space.axes[a].user_default);
  }
  const size_t glyph_count = base.glyphs.size();
  // Each source's glyphs: the default's where it has none of its own.
  std::vector<std::vector<bool>> present(glyph_count, std::vector<bool>(masters, false));
  std::vector<std::vector<InputGlyph>> glyphs(masters);
  for (size_t m = 0; m < masters; ++m) {
    if (m == def) continue;
    glyphs[m].resize(glyph_count);
  }
  const ReleasedIfCancelled released_sources(options.cancel, base, present, glyphs);
  // A glyph whose sources do not interpolate; the first in glyph order is reported.
  std::vector<std::optional<std::string>> incompatible(glyph_count);
  try {
  for_each_index(glyph_count, 64, [&](size_t g) {
    stop_if_cancelled(options.cancel);
    const std::string& name = base.glyphs[g].name;
    std::vector<InputGlyph*> set;
    std::vector<size_t> which;
    for (size_t m = 0; m < masters; ++m) {
      InputGlyph* target = m == def ? &base.glyphs[g] : &glyphs[m][g];
      const ufo::Glif* glif = m == def ? nullptr : ufo::find_glyph(*space.sources[m].layer, name);
      if (glif) *target = input_glyph(*glif, spend[m]);
      if (m == def || glif) {
        present[g][m] = true;
        set.push_back(target);
        which.push_back(m);
      }
    }
    for (size_t k = 1; k < set.size(); ++k)
      if (auto why = incompatibility(*set[0], *set[k], lang)) {
        incompatible[g] = said(lang, {"le glyphe {} n'est pas compatible entre les sources {} et {} : {}",
                                "glyph {} is not compatible between sources {} and {}: {}"}, name,
                                      space.sources[which[0]].label, space.sources[which[k]].label, *why);
        return;
      }
    for (size_t c = 0; c < set[0]->contours.size(); ++c) {
      std::vector<InputContour*> contours;
      for (auto* s : set) contours.push_back(&s->contours[c]);
      contours_to_quadratic(contours);
    }
    // Sources without the glyph take the default's converted outline.
    for (size_t m = 0; m < masters; ++m)
      if (m != def && !present[g][m]) glyphs[m][g] = base.glyphs[g];
  });
  } catch (const std::runtime_error& e) {
    return fail(e.what());
  }
  for (const auto& why : incompatible)
    if (why) return fail(*why);

  // Every other source prepared as the default is: the same glyph order,
  // decompositions and directions, so their points correspond.
  std::vector<std::vector<TtGlyph>> prepared(masters);
  std::vector<StaticFontInput> inputs(masters);
  const ReleasedIfCancelled released_prepared(options.cancel, prepared, inputs);
  // The default's font-wide values, without a copy of its glyphs.
  std::vector<InputGlyph> base_glyphs = std::move(base.glyphs);
  inputs[def] = base;
  base.glyphs = std::move(base_glyphs);
  // The first source that fails, in source order, or what a source threw:
  // either ends the build before anything the default's build reports.
  std::optional<std::string> source_failure;
  std::exception_ptr source_exception;
  bool sources_prepared = false;
  auto prepare_sources = [&] {
    sources_prepared = true;
    try {
      for (size_t m = 0; m < masters; ++m) {
        if (m == def) continue;
        stop_if_cancelled(options.cancel);
        StaticFontInput in = space.sources[m].full ? static_values_from_ufo(*space.sources[m].font) : static_values_from_ufo(*space.sources[def].font);
        in.skip_export = base.skip_export;
        in.production_names = base.production_names;
        in.glyphs = std::move(glyphs[m]);
        auto p = prepare_tt_glyphs(in, options);
        if (!p) {
          source_failure = p.error();
          return;
        }
        prepared[m] = std::move(p).value();
        in.glyphs.clear();
        inputs[m] = std::move(in);
      }
    } catch (...) {
      source_exception = std::current_exception();
    }
  };
  auto source_result = [&]() -> std::optional<std::string> {
    if (!sources_prepared) prepare_sources();
    if (source_exception) std::rethrow_exception(source_exception);
    return source_failure;
  };
  // The layout tables need only the glyph order and take longest: the other
  // sources are prepared beside them, while the default's outlines are.
  if (options.extra_tables) {
    options.extra_tables = [&, layout = std::move(options.extra_tables)](const std::vector<std::string>& order) {
      BackgroundWork sources = BackgroundWork::start(prepare_sources);
      auto tables = layout(order);
      sources.wait();  // prepare_sources keeps what ended it
      return tables;
    };
  }

  stop_if_cancelled(options.cancel);
  std::vector<std::string> instance_notes = instance_warnings(space, lang);
  if (warnings) *warnings = instance_notes;

  options.glyph_tables = [&](const std::vector<TtGlyph>& deflt, uint16_t first_name_id) -> Result<BuildOptions::ExtraTables> {
    if (auto failure = source_result()) return fail(*failure);
    // The layout tables and the other sources' preparation leave much of the
    // helpers' heaps free; in a process that ends with the build, those pages
    // go back to the system before the variations take theirs.
    give_back_freed_memory();
    // Each source's prepared glyphs; the default's are the build's own.
    auto prepared_of = [&](size_t m) -> const std::vector<TtGlyph>& { return m == def ? deflt : prepared[m]; };
    BuildOptions::ExtraTables extra;
    LocalizedNameTable names(first_name_id);
    // The prepared glyphs by source name, to find each source's entry.
    std::unordered_map<std::string, size_t> input_index;
    for (size_t g = 0; g < glyph_count; ++g) input_index.emplace(base.glyphs[g].name, g);
    const size_t n = deflt.size();
    std::vector<GlyphVariations> gv(n);
    std::vector<std::vector<Region>> adv_regions(n);
    std::vector<std::vector<double>> adv_deltas(n), height_deltas(n);
    const ReleasedIfCancelled released_variations(options.cancel, gv, adv_regions, adv_deltas, height_deltas);
    const bool vertical = base.has_vertical_metrics();
    Models models(locations, lang);
    // The glyphs' masks, and the model of each distinct mask made here, so
    // that the glyphs' deltas are then worked out on every thread at once.
    std::vector<const std::vector<bool>*> masks(n);
    const std::vector<bool> everywhere(masters, true);
    for (size_t i = 0; i < n; ++i) {
      auto it = input_index.find(deflt[i].name);
      // The drawn .notdef is in every source.
      masks[i] = it != input_index.end() ? &present[it->second] : &everywhere;
    }
    std::vector<const VariationModel*> model_of(n);
    for (size_t i = 0; i < n; ++i) model_of[i] = &models.of(*masks[i]);
    // A glyph whose point count differs between sources; the first in glyph order is reported.
    std::vector<std::optional<std::string>> mismatches(n);
    for_each_index(n, 64, [&](size_t i) {
      stop_if_cancelled(options.cancel);
      const TtGlyph& g0 = deflt[i];
      const std::vector<bool>& mask = *masks[i];
      // Each source's coordinates, then its advance and advance height: the
      // deltas of all come from the glyph's model in one pass, value by value.
      std::vector<std::vector<double>> coords(masters);
      std::vector<const std::vector<double>*> values;
      for (size_t m = 0; m < masters; ++m) {
        if (!mask[m]) continue;
        coords[m] = coordinates(prepared_of(m)[i], vertical, 2);
      }
      const size_t count = coords[def].size();
      for (size_t m = 0; m < masters; ++m) {
        if (!mask[m]) continue;
        if (coords[m].size() != count) {
          mismatches[i] = said(lang, {"le glyphe {} n'a pas le même nombre de points dans les sources {} et {}",
                                "glyph {} does not have the same number of points in sources {} and {}"},
                                      g0.name, space.sources[def].label, space.sources[m].label);
          return;
        }
        const TtGlyph& gm = prepared_of(m)[i];
        coords[m].push_back(static_cast<double>(gm.advance));
        coords[m].push_back(static_cast<double>(gm.advance_height));
        values.push_back(&coords[m]);
      }
      const VariationModel& model = *model_of[i];
      const auto deltas = model.deltas(values);
      GlyphVariations& out = gv[i];
      out.name = g0.name;
      out.composite = !g0.components.empty();
      const auto& c0 = coords[def];
      out.coords.reserve(count / 2);
      for (size_t k = 0; k + 1 < count; k += 2) out.coords.push_back({c0[k], c0[k + 1]});
      if (out.composite) {
        for (size_t k = 0; k < g0.components.size(); ++k) out.ends.push_back(k);
      } else {
        size_t at = 0;
        for (const auto& c : g0.contours) {
          at += c.size();
          out.ends.push_back(at - 1);
        }
      }
      for (size_t t = 1; t < model.size(); ++t) {
        GlyphTuple tuple;
        tuple.region = model.region(t);
        tuple.deltas.reserve(count / 2);
        for (size_t k = 0; k + 1 < count; k += 2) tuple.deltas.push_back({deltas[t][k], deltas[t][k + 1]});
        out.tuples.push_back(std::move(tuple));
        adv_regions[i].push_back(model.region(t));
        adv_deltas[i].push_back(deltas[t][count]);
        height_deltas[i].push_back(deltas[t][count + 1]);
      }
    });
    for (const auto& m : mismatches)
      if (m) return fail(*m);
    extra.tables["gvar"] = build_gvar(axis_count, gv, lang);

    VarStoreBuilder hstore(axis_count, lang);
    std::vector<uint32_t> rows;
    for (size_t i = 0; i < n; ++i) rows.push_back(hstore.add(adv_regions[i], adv_deltas[i], tr(lang, "variation d'avance",
                                                                                                       "advance variation"), deflt[i].name));
    extra.tables["HVAR"] = build_hvar(hstore.build(), rows);
    if (vertical) {
      VarStoreBuilder vstore(axis_count, lang);
      std::vector<uint32_t> vrows;
      for (size_t i = 0; i < n; ++i) vrows.push_back(vstore.add(adv_regions[i], height_deltas[i], tr(lang, "variation d'avance verticale",
                                                                                                             "vertical advance variation"), deflt[i].name));
      extra.tables["VVAR"] = build_vvar(vstore.build(), vrows);
    }

    // Font-wide metrics that vary between the full sources.
    std::vector<bool> full_mask(masters);
    for (size_t m = 0; m < masters; ++m) full_mask[m] = space.sources[m].full;
    const VariationModel& full_model = models.of(full_mask);
    std::map<std::string, std::vector<double>> metrics;  // tag → value per full source
    for (size_t m = 0; m < masters; ++m) {
      if (!full_mask[m]) continue;
      const StaticFontInput& in = inputs[m];
      const VerticalMetrics vm = vertical_metrics(in, font_box(prepared_of(m)), lang);
      const double upm = in.units_per_em;
      const double underline = in.underline_thickness.value_or(0.05 * upm);
      auto put = [&](const char* tag, double v) { metrics[tag].push_back(static_cast<double>(ot_round(v))); };
      put("hasc", vm.hhea_ascender);
      put("hdsc", vm.hhea_descender);
      put("hlgp", vm.hhea_line_gap);
      put("tasc", vm.typo_ascender);
      put("tdsc", vm.typo_descender);
      put("tlgp", vm.typo_line_gap);
      put("hcla", vm.win_ascent);
      put("hcld", vm.win_descent);
      put("xhgt", in.x_height);
      put("cpht", in.cap_height);
      put("undo", in.underline_position.value_or(-0.075 * upm));
      put("unds", underline);
      put("strs", underline);
      put("stro", in.x_height * 0.6 > 0 ? in.x_height * 0.6 : upm * 0.22);
      const auto [rise, run] = caret_slope(in, lang);
      put("hcrs", rise);
      put("hcrn", run);
      if (vertical) {
        put("vasc", in.vhea_ascender.value_or(0));
        put("vdsc", in.vhea_descender.value_or(0));
        put("vlgp", in.vhea_line_gap.value_or(0));
        put("vcrs", in.vhea_caret_slope_rise.value_or(0));
        put("vcrn", in.vhea_caret_slope_run.value_or(1));
        put("vcof", in.vhea_caret_offset.value_or(0));
      }
    }
    VarStoreBuilder mstore(axis_count, lang);
    std::vector<MvarValue> mvalues;
    std::vector<Region> full_regions;
    for (size_t t = 1; t < full_model.size(); ++t) full_regions.push_back(full_model.region(t));
    for (const auto& [tag, values] : metrics) {
      const double first = values.front();
      if (std::all_of(values.begin(), values.end(), [first](double v) { return v == first; })) continue;
      mvalues.push_back({tag, mstore.add(full_regions, full_model.scalar_deltas(values), said(lang, {"MVAR : variation de {}",
                                                                                               "MVAR: variation of {}"}, tag))});
    }
    if (!mvalues.empty()) extra.tables["MVAR"] = build_mvar(mstore.build(), mvalues);

    // fvar: the axes, then the instances inside them.
    std::vector<FvarAxis> faxes;
    for (const auto& a : space.axes)
      faxes.push_back({a.tag, a.user_min, a.user_default, a.user_max, a.hidden, names.add(fvar_axis_names(a, *space.doc), 256, true)});
    std::vector<FvarInstance> finst;
    for (const auto& inst : space.doc->instances) {
      const auto user = user_location(space.axes, inst.location);
      if (!instance_inside(space, user)) continue;
      FvarInstance fi;
      fi.subfamily_name_id = names.add({{"en", instance_label(inst)}}, 0, false);
      if (inst.postscriptfontname) fi.postscript_name_id = names.add_english(*inst.postscriptfontname);
      fi.coordinates = user;
      finst.push_back(std::move(fi));
    }
    extra.tables["fvar"] = build_fvar(faxes, finst, lang);

    // avar when a map bends an axis.
    bool bent = false;
    std::vector<std::vector<std::pair<double, double>>> maps;
    for (const auto& a : space.axes) {
      std::vector<std::pair<double, double>> m{{-1.0, -1.0}, {0.0, 0.0}, {1.0, 1.0}};
      for (const auto& [u, d] : a.map) {
        double from = 0;
        if (u < a.user_default) from = (u - a.user_default) / (a.user_default - a.user_min);
        else if (u > a.user_default) from = (u - a.user_default) / (a.user_max - a.user_default);
        if (from < -1 || from > 1) continue;
        const double to = a.normalize(d);
        if (std::abs(from - to) > 1.0 / 32768) bent = true;
        if (std::none_of(m.begin(), m.end(), [&](const auto& p) { return std::abs(p.first - from) < 1e-9; }))
          m.emplace_back(from, to);
      }
      std::sort(m.begin(), m.end());
      maps.push_back(std::move(m));
    }
    if (bent) extra.tables["avar"] = build_avar(maps, lang);

    // STAT names each axis by fvar's record where their names agree.
    std::vector<StatAxis> saxes;
    for (const auto& a : space.axes) saxes.push_back({a.tag, names.add(stat_axis_names(a, *space.doc), 256, false)});
    extra.tables["STAT"] = build_stat(saxes, 2);
    if (auto ltag = names.ltag()) extra.tables["ltag"] = std::move(*ltag);
    extra.other_names = std::move(names.records());
    return extra;
  };
  auto built = build_static_ttf(base, options, report);
  if (auto failure = source_result()) {
    if (report) report->source_failed = true;
    return fail(*failure);
  }
  return built;
}

}  // namespace quillora::compiler::var
