/*
 * Turns what a Glyphs font keeps beyond the model into things a UFO and designspace export can
 * hold: named backup layers, alternate glyphs with substitution rules for bracket layers,
 * component anchor choices and axes on which the masters do not vary. The input is the data stored
 * under kGlyphsSection in a font's, glyph's, layer's, master's or instance's kept values, and
 * where that data is absent the functions give empty results or change nothing. Kept layers are
 * turned back into property-list text, parsed and converted whenever a drawing is needed.
 * glyphs_bracket_glyphs works in design values, and font_with_bracket_alternates builds on its
 * result to give a font whose rules are in user values.
 */
#include "core/formats/glyphs/glyphs_to_ufo.h"

#include "core/formats/glyphs/glyphs_file.h"
#include "core/formats/glyphs/glyphs_kept.h"
#include "core/formats/glyphs/glyphs_source.h"
#include "core/formats/glyphs/plist_text.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "core/model/glyph_set.h"
#include "core/model/location.h"

namespace quillora {

// Gives name and drawing of each plain layer tied to the given master, in kept order. Names are
// not made unique here, so two backups with one name give two entries.
std::vector<std::pair<std::string, Layer>> glyphs_other_layers(const Glyph& glyph, std::string_view master_id) {
  std::vector<std::pair<std::string, Layer>> out;
  const KeptValue* section = glyph.kept.find(kGlyphsSection);
  const KeptValue* others = section ? section->find("other_layers") : nullptr;
  if (!others) return out;
  for (const KeptValue& whole : others->items) {
    const KeptValue* master = whole.find("associatedMasterId");
    const KeptValue* name = whole.find("name");
    if (!master || !master->as_text() || *master->as_text() != master_id || !name || !name->as_text() ||
        name->as_text()->empty())
      continue;
    // Colour, bracket and other special layers carry attributes: only plain
    // named layers (backups above all) are layers of the master's UFO.
    if (const KeptValue* attr = whole.find("attr"); attr && !attr->items.empty()) continue;
    // The kept layer is read again as the file gave it; its messages are
    // never shown, so any language serves.
    auto doc = glyphs::parse_plist_text(glyphs_value_text(whole), Lang::En);
    // A kept layer that does not parse is left out, and the rest still come through.
    if (!doc) continue;
    out.emplace_back(*name->as_text(), convert_glyphs_layer(glyphs::read_glyphs_layer(*doc, 3)));
  }
  return out;
}

namespace {

// A bracket layer's bounds on the first axis (design values): (min, max), one
// of them set; none for a layer that is no bracket layer or one that
// glyphsLib cannot make rules of.
std::optional<std::pair<std::optional<double>, std::optional<double>>> bracket_bounds(const KeptValue& whole, double axis_min,
                                                                                       double axis_max) {
  // Bracket layers carry their bounds in attr, so glyphs_other_layers, which takes only layers
  // with an empty or absent attr, passes over them.
  const KeptValue* attr = whole.find("attr");
  const KeptValue* rules = attr ? attr->find("axisRules") : nullptr;
  const KeptValue* name = whole.find("name");
  if (!rules || rules->items.empty() || (name && name->as_text() && name->as_text()->find(".background") != std::string::npos))
    return std::nullopt;
  // The export can only express a range on the first axis, so a non-empty rule on any later axis
  // rules the layer out; empty entries are mere placeholders for axes without a bound.
  for (std::size_t i = 1; i < rules->items.size(); ++i)
    if (!rules->items[i].items.empty()) return std::nullopt;
  const KeptValue& first = rules->items.front();
  auto bound = [&](const char* key) -> std::optional<double> {
    const auto v = glyphs_number(first.find(key));
    return v && std::isfinite(*v) ? v : std::nullopt;
  };
  std::optional<double> min = bound("min");
  std::optional<double> max = bound("max");
  // A bound at the axis's end says nothing.
  if (min && *min == axis_min) min.reset();
  if (max && *max == axis_max) max.reset();
  // Exactly one bound must remain. On an axis from 100 to 900, min 100 with max 300 becomes (none,
  // 300), while min 300 with max 600 keeps both and is rejected, as is a layer whose bounds both
  // fell away.
  if (min.has_value() == max.has_value()) return std::nullopt;
  const double at = min ? *min : *max;
  if (!(axis_min <= at && at <= axis_max)) return std::nullopt;
  return std::pair(min, max);
}

// A number of a glyph or rule name: whole numbers without a point.
std::string bracket_number(double v) {
  // The size test keeps the cast within the range of long long; 600.0 gives "600" and not
  // "600.000000".
  if (v == std::floor(v) && std::abs(v) < 1e15) return std::to_string(static_cast<long long>(v));
  return format_location_number(v);
}

std::string bracket_glyph_name(const std::string& glyph, bool reverse, double at) {
  return glyph + (reverse ? ".REV_BRACKET." : ".BRACKET.") + bracket_number(at);
}

}  // namespace

// Works in two steps: the kept layers are first grouped by glyph and range, then rules and
// drawings are made from those groups. Each returned glyph has one layer per master, in the order
// of font.masters, and font_with_bracket_alternates indexes by that.
GlyphsBrackets glyphs_bracket_glyphs(const Font& font) {
  GlyphsBrackets out;
  if (font.axes.empty() || font.masters.empty()) return out;
  const Axis& axis = font.axes.front();
  const double axis_min = axis_user_to_design(axis, axis.min), axis_max = axis_user_to_design(axis, axis.max);
  // Per glyph, its ranges in the order met: (min, max) → the layer of each master.
  struct Range {
    // Exactly one of the two is set, as bracket_bounds ensures; later code tells the direction
    // from min alone.
    std::optional<double> min, max;
    // These point into the kept values of the font passed in, so they hold only as long as that
    // font is left unchanged.
    std::vector<const KeptValue*> layers;  // per master, none where the master lends its own
  };
  struct Bracketed {
    std::size_t glyph;
    std::vector<Range> ranges;
  };
  std::vector<Bracketed> bracketed;
  for (std::size_t g = 0; g < font.glyphs.size(); ++g) {
    const Glyph& glyph = *font.glyphs[g];
    if (!glyph.export_) continue;
    const KeptValue* section = glyph.kept.find(kGlyphsSection);
    const KeptValue* others = section ? section->find("other_layers") : nullptr;
    if (!others) continue;
    Bracketed b{g, {}};
    for (const KeptValue& whole : others->items) {
      const KeptValue* master = whole.find("associatedMasterId");
      if (!master || !master->as_text()) continue;
      auto m = std::find_if(font.masters.begin(), font.masters.end(), [&](const Master& x) { return x.id == *master->as_text(); });
      if (m == font.masters.end()) continue;
      auto bounds = bracket_bounds(whole, axis_min, axis_max);
      if (!bounds) continue;
      auto r = std::find_if(b.ranges.begin(), b.ranges.end(),
                            [&](const Range& x) { return x.min == bounds->first && x.max == bounds->second; });
      // A new range starts with an empty slot for every master, so masters that draw no layer for
      // it can be told apart later.
      if (r == b.ranges.end())
        r = b.ranges.insert(b.ranges.end(), Range{bounds->first, bounds->second, std::vector<const KeptValue*>(font.masters.size())});
      auto& slot = r->layers[std::size_t(m - font.masters.begin())];
      // When a master has several layers for the same range, the first one met is used.
      if (!slot) slot = &whole;
    }
    if (!b.ranges.empty()) bracketed.push_back(std::move(b));
  }
  // The rules: per glyph, the ranges between its crossovers; glyphs sharing a
  // range share its rule. Ranges below a value ("reverse") come first.
  std::map<std::pair<long long, long long>, std::vector<std::string>> below, above;
  // Sorting indices and not the groups themselves puts the names within each rule in alphabetical
  // order while the glyphs returned keep the font's order.
  std::vector<std::size_t> by_name(bracketed.size());
  for (std::size_t i = 0; i < by_name.size(); ++i) by_name[i] = i;
  std::sort(by_name.begin(), by_name.end(), [&](std::size_t x, std::size_t y) {
    return font.glyphs[bracketed[x].glyph]->name < font.glyphs[bracketed[y].glyph]->name;
  });
  for (std::size_t i : by_name) {
    const std::string& name = font.glyphs[bracketed[i].glyph]->name;
    std::set<double> mins, maxes;
    for (const Range& r : bracketed[i].ranges) (r.min ? mins.insert(*r.min) : maxes.insert(*r.max));
    // Each crossover starts or ends a range, and the axis's ends close the outer ones. On an axis
    // from 100 to 900, maxes 300 and 500 give 100–300 and 300–500, using the drawings for 300 and
    // 500; mins 600 and 800 give 600–800 and 800–900, using those for 600 and 800. With no maxes,
    // lo holds a single value and makes no range.
    std::vector<double> lo(maxes.begin(), maxes.end()), hi(mins.begin(), mins.end());
    if (!maxes.count(axis_min)) lo.insert(lo.begin(), axis_min);
    if (!mins.count(axis_max)) hi.push_back(axis_max);
    for (std::size_t k = 0; k + 1 < lo.size(); ++k) below[{(long long)lo[k], (long long)lo[k + 1]}].push_back(name);
    for (std::size_t k = 0; k + 1 < hi.size(); ++k) above[{(long long)hi[k], (long long)hi[k + 1]}].push_back(name);
  }
  for (const bool reverse : {true, false})
    for (const auto& [range, names] : reverse ? below : above) {
      ufo::DsRule rule;
      rule.name = "BRACKET." + std::to_string(range.first) + "." + std::to_string(range.second);
      rule.conditionsets.push_back({{{.name = axis.name, .minimum = float(range.first), .maximum = float(range.second)}}});
      for (const std::string& name : names)
        rule.subs.push_back({name, bracket_glyph_name(name, reverse, double(reverse ? range.second : range.first))});
      out.rules.push_back(std::move(rule));
    }
  // The glyphs, each master's drawing read again from the kept layer.
  for (const Bracketed& b : bracketed) {
    const Glyph& glyph = *font.glyphs[b.glyph];
    for (const Range& r : b.ranges) {
      GlyphsBracketGlyph alternate{bracket_glyph_name(glyph.name, !r.min, r.min ? *r.min : *r.max), b.glyph, {}};
      for (std::size_t m = 0; m < font.masters.size(); ++m) {
        const KeptValue* whole = r.layers[m];
        std::optional<Layer> layer;
        if (whole)
          if (auto doc = glyphs::parse_plist_text(glyphs_value_text(*whole), Lang::En))
            layer = convert_glyphs_layer(glyphs::read_glyphs_layer(*doc, 3));
        // A master without a layer for this range, or with one that does not parse, lends its
        // normal drawing, or an empty layer if it has none. The string beside the layer is the
        // bracket layer's name, empty for a borrowed drawing.
        if (layer) {
          const KeptValue* name = whole->find("name");
          alternate.layers.emplace_back(std::move(*layer), name && name->as_text() ? *name->as_text() : std::string());
        } else {
          auto own = glyph.layers.find(font.masters[m].id);
          alternate.layers.emplace_back(own == glyph.layers.end() ? Layer{} : own->second, std::string());
        }
      }
      out.glyphs.push_back(std::move(alternate));
    }
  }
  return out;
}

// Returns a changed copy and leaves the given font alone; none means there is nothing to add and
// the caller can go on with its own font.
std::optional<Font> font_with_bracket_alternates(const Font& font) {
  GlyphsBrackets brackets = glyphs_bracket_glyphs(font);
  if (brackets.glyphs.empty()) return std::nullopt;
  Font out = font;
  // All the names are gathered before any glyph is built, so a component can point to an alternate
  // that comes later in the list.
  std::set<std::string, std::less<>> names;
  for (const auto& alternate : brackets.glyphs) names.insert(alternate.name);
  for (auto& alternate : brackets.glyphs) {
    // A glyph that already has the alternate's name is kept as it is, with its groups and kerning
    // untouched.
    if (glyph_index(out, alternate.name)) continue;
    const Glyph& base = *font.glyphs[alternate.glyph];
    Glyph glyph = new_glyph(alternate.name);
    glyph.category = base.category;
    glyph.built_without_advance = base.built_without_advance;
    // For "A.BRACKET.600" made from "A" this is ".BRACKET.600". A component "acutecomb" then
    // becomes "acutecomb.BRACKET.600" if such an alternate exists, and otherwise keeps pointing to
    // the plain glyph.
    const std::string suffix = alternate.name.substr(base.name.size());
    for (std::size_t m = 0; m < font.masters.size(); ++m) {
      Layer layer = std::move(alternate.layers[m].first);
      for (Component& c : layer.components)
        if (names.count(c.base + suffix)) c.base += suffix;
      glyph.layers[font.masters[m].id] = std::move(layer);
    }
    out.glyphs.emplace_back(std::move(glyph));
    // The alternate joins its base glyph's kerning groups only; other groups stay as they were.
    for (auto& [group, members] : out.groups)
      if ((group.starts_with("public.kern1.") || group.starts_with("public.kern2.")) &&
          std::find(members.begin(), members.end(), base.name) != members.end())
        members.push_back(alternate.name);
    // Copies the base glyph's own pairs to the alternate. New pairs are collected in added first,
    // so the loops never walk a map while it grows. Since each alternate sees the pairs added for
    // earlier ones, a pair A V where both have alternates ends up with all four combinations. A
    // pair of the base with itself gives only the alternate with itself.
    for (Master& master : out.masters) {
      KerningMap added;
      for (const auto& [first, seconds] : master.kerning)
        for (const auto& [second, value] : seconds) {
          const bool a = first == base.name, b = second == base.name;
          if (a || b) added[a ? alternate.name : first][b ? alternate.name : second] = value;
        }
      for (const auto& [first, seconds] : added)
        for (const auto& [second, value] : seconds) master.kerning[first][second] = value;
    }
  }
  // Glyphs were appended straight to the list, so the index has to be rebuilt before the font is
  // handed on.
  reindex_glyphs(out);
  const Axis& axis = font.axes.front();
  for (const ufo::DsRule& r : brackets.rules) {
    Rule rule;
    rule.name = r.name.value_or("");
    // Taking the first set and condition loses nothing, because glyphs_bracket_glyphs writes one
    // set with one condition into each rule. Likewise font.axes cannot be empty here, since no
    // bracket glyphs are made without an axis.
    const ufo::DsCondition& c = r.conditionsets.front().conditions.front();
    rule.axis = axis.tag;
    rule.min = axis_design_to_user(axis, c.minimum.value_or(0));
    rule.max = axis_design_to_user(axis, c.maximum.value_or(0));
    for (const auto& sub : r.subs) rule.subs.emplace_back(sub.name, sub.with);
    out.rules.push_back(std::move(rule));
  }
  return out;
}

// The result runs parallel to layer.components, with an empty string where no anchor is named.
std::vector<std::string> glyphs_component_anchors(const Layer& layer) {
  std::vector<std::string> out(layer.components.size());
  const KeptValue* section = layer.kept.find(kGlyphsSection);
  const KeptValue* extras = section ? section->find("components") : nullptr;
  if (!extras) return out;
  for (std::size_t i = 0; i < layer.components.size() && i < extras->items.size(); ++i) {
    const KeptValue& extra = extras->items[i];
    const KeptValue* ref = extra.find("ref");
    const KeptValue* anchor = extra.find("anchor");
    // Entries are matched by position, so the reference is checked too: if the components were
    // changed or reordered since the file was read, an anchor is not handed to a different base.
    if (ref && ref->as_text() && *ref->as_text() == layer.components[i].base && anchor && anchor->as_text())
      out[i] = *anchor->as_text();
  }
  return out;
}

void add_glyphs_flat_axes(ufo::Designspace& doc, const Font& font) {
  const KeptValue* section = font.kept.find(kGlyphsSection);
  const KeptValue* flat = section ? section->find("flat_axes") : nullptr;
  if (!flat || font.masters.empty()) return;
  auto text = [](const KeptValue* v) { return v && v->as_text() ? *v->as_text() : std::string(); };
  // Looks up a master's or instance's own value for the axis by tag; callers fall back on the
  // axis's common value when there is none.
  auto own_value = [](const Kept& kept, const char* entry, const std::string& tag) -> std::optional<double> {
    const KeptValue* s = kept.find(kGlyphsSection);
    const KeptValue* values = s ? s->find(entry) : nullptr;
    const KeptValue* v = values ? values->find(tag) : nullptr;
    return v ? v->as_number() : std::nullopt;
  };
  // In the order of the file's axes.
  std::vector<std::pair<std::size_t, const KeptValue*>> axes;
  for (const KeptValue& a : flat->items) {
    // An axis with no index, or a negative one, is placed by the number of axes the document had
    // on entry.
    const auto index = a.find("index") ? a.find("index")->as_number() : std::nullopt;
    axes.emplace_back(index && *index >= 0 ? std::size_t(*index) : doc.axes.size(), &a);
  }
  // Insertion must go from the lowest index up, as each index counts the flat axes before it. With
  // axes w and x in the document and flat axes a at 1 and b at 2, this gives w, a, b, x; inserting
  // b first would give w, a, x, b.
  std::stable_sort(axes.begin(), axes.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  for (const auto& [index, a] : axes) {
    const std::string name = text(a->find("name")), tag = text(a->find("tag"));
    const auto value = a->find("value") ? a->find("value")->as_number() : std::nullopt;
    const KeptValue* variable = a->find("variable");
    auto bound = [&](const char* key) { return variable->find(key) ? variable->find(key)->as_number() : std::nullopt; };
    // The test for variable must stay ahead of the calls to bound, which dereference it. An axis
    // whose tag or name the document already has is skipped, including one inserted by an earlier
    // turn of this loop.
    if (name.empty() || tag.empty() || !value || !variable || !bound("minimum") || !bound("default") || !bound("maximum") ||
        std::any_of(doc.axes.begin(), doc.axes.end(), [&](const ufo::DsAxis& d) { return d.tag == tag || d.name == name; }))
      continue;
    ufo::DsAxis axis{.name = name,
                     .tag = tag,
                     .minimum = float(*bound("minimum")),
                     .maximum = float(*bound("maximum")),
                     .default_value = float(*bound("default"))};
    // Map entries that are not two numbers are passed over, and the axis is still added.
    if (const KeptValue* map = variable->find("map"))
      for (const KeptValue& pair : map->items)
        if (pair.items.size() == 2 && pair.items[0].as_number() && pair.items[1].as_number())
          axis.map.push_back({float(*pair.items[0].as_number()), float(*pair.items[1].as_number())});
    doc.axes.insert(doc.axes.begin() + std::ptrdiff_t(std::min(index, doc.axes.size())), std::move(axis));
    // Sources are matched to masters by position; any beyond the masters take the axis's common
    // value, so every source has a place on the new axis.
    for (std::size_t i = 0; i < doc.sources.size(); ++i) {
      const double at = i < font.masters.size() ? own_value(font.masters[i].kept, "flat_axes", tag).value_or(*value) : *value;
      doc.sources[i].location.push_back({.name = name, .xvalue = float(at)});
    }
    // Instances are matched by position as well, but those beyond the font's own get no location
    // on this axis.
    for (std::size_t i = 0; i < doc.instances.size() && i < font.instances.size(); ++i)
      doc.instances[i].location.push_back(
          {.name = name, .xvalue = float(own_value(font.instances[i].kept, "flat_axes", tag).value_or(*value))});
  }
}

}  // namespace quillora
