/*
 * Carries values between parsed plist trees, the KeptValue trees stored with the font, and Glyphs
 * text, and converts some of them to model data: guides, rules, colour marks and master order.
 * kept_from_glyphs copies a parsed tree into strings of its own; append_value and append_entries
 * call each other to print such a tree. glyphs_number is the common reader for numbers that may be
 * held as text, used by the colour and rule readers. No function keeps state between calls, and
 * most bad input is met with a fallback or by leaving the item out.
 */
#include "core/formats/glyphs/glyphs_kept.h"

#include "core/model/location.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "core/formats/glyphs/glyphs_file.h"
#include "core/formats/glyphs/plist_text.h"
#include "core/model/location.h"
#include "core/model/mark_color.h"

namespace quillora {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Declared ahead because dictionaries and values print each other.
void append_value(std::string& out, const KeptValue& v);

// Keys are printed here and not in append_value, so a key set on an array item or on the outermost
// value does not reach the text.
void append_entries(std::string& out, const KeptValue& dict) {
  for (const KeptValue& e : dict.items) {
    out += quote_glyphs_string(e.key);
    out += " = ";
    append_value(out, e);
    out += ";\n";
  }
}

void append_value(std::string& out, const KeptValue& v) {
  switch (v.kind) {
    case KeptValue::Kind::String: out += quote_glyphs_string(v.text); return;
    // A bare value is printed unquoted, exactly as held. An empty one needs the quotes, or nothing
    // would stand between "=" and ";".
    case KeptValue::Kind::Bare: out += v.text.empty() ? std::string("\"\"") : v.text; return;
    case KeptValue::Kind::Integer: out += std::to_string(v.integer); return;
    case KeptValue::Kind::Real: out += format_glyphs_number(v.real); return;
    case KeptValue::Kind::Boolean: out += v.boolean ? "1" : "0"; return;
    case KeptValue::Kind::Data:
      out += '<';
      out += v.text;
      out += '>';
      return;
    case KeptValue::Kind::Date: out += quote_glyphs_string(v.text); return;
    case KeptValue::Kind::Array: {
      // Arrays of plain values stay on one line, as the files write points.
      const bool flat = std::all_of(v.items.begin(), v.items.end(), [](const KeptValue& i) {
        return i.kind != KeptValue::Kind::Dict && i.kind != KeptValue::Kind::Array;
      });
      out += '(';
      if (!flat) out += '\n';
      for (std::size_t i = 0; i < v.items.size(); ++i) {
        append_value(out, v.items[i]);
        // Commas separate items and none follows the last, unlike the ";" that ends every
        // dictionary entry.
        if (i + 1 < v.items.size()) out += ',';
        if (!flat) out += '\n';
      }
      out += ')';
      return;
    }
    case KeptValue::Kind::Dict:
      out += "{\n";
      append_entries(out, v);
      out += '}';
      return;
  }
}

// The twelve colours of Glyphs by index, and the label each stands nearest to.
constexpr std::array<std::uint8_t, 12> kLabelOfGlyphsIndex = {0, 1, 1, 2, 3, 3, 4, 5, 6, 6, 7, 7};
// Must stay in step with the table above: each label's index maps back to that label, as 2 gives 3
// and 3 gives 2. The reverse does not hold, since twelve colours share eight labels: index 2 reads
// as label 1, which is written as 1.
constexpr std::array<int, 8> kGlyphsIndexOfLabel = {0, 1, 3, 4, 6, 7, 8, 10};

}  // namespace

std::optional<double> glyphs_number(const KeptValue* v) {
  if (!v) return std::nullopt;
  if (auto n = v->as_number()) return n;
  const std::string* text = v->as_text();
  // An empty text has to be refused here, because strtod would return 0 with `end` on the
  // terminator and pass the check below.
  if (!text || text->empty()) return std::nullopt;
  char* end = nullptr;
  const double d = std::strtod(text->c_str(), &end);
  // The text must be used up to its end, so "12 " and "12pt" are no numbers, nor are "inf" and
  // "nan".
  if (*end != '\0' || !std::isfinite(d)) return std::nullopt;
  return d;
}

KeptValue kept_from_glyphs(const glyphs::PlistValue& value, std::string key) {
  using Kind = glyphs::PlistValue::Kind;
  KeptValue out;
  out.key = std::move(key);
  switch (value.kind) {
    // Strings and tokens are kept as different kinds so that append_value can send the one through
    // quoting and print the other as it was.
    case Kind::String:
      out.kind = KeptValue::Kind::String;
      out.text = std::string(value.text);
      break;
    case Kind::Token:
    case Kind::Deferred:
      out.kind = KeptValue::Kind::Bare;
      out.text = std::string(value.text);
      break;
    case Kind::Data:
      out.kind = KeptValue::Kind::Data;
      // Raw bytes become two upper-case hex digits, high half first: 0x1F gives "1F". append_value
      // can then put the text between "<" and ">" unchanged. The unsigned type matters, as a
      // negative char would index outside kHex.
      for (unsigned char c : value.text) {
        out.text += kHex[c >> 4];
        out.text += kHex[c & 15];
      }
      break;
    case Kind::Array:
      out.kind = KeptValue::Kind::Array;
      // Array items get no key; dictionary items below carry theirs, in file order.
      for (const auto& item : value.items) out.items.push_back(kept_from_glyphs(item));
      break;
    case Kind::Dict:
      out.kind = KeptValue::Kind::Dict;
      for (const auto& item : value.items) out.items.push_back(kept_from_glyphs(item, std::string(item.key)));
      break;
  }
  return out;
}

KeptValue kept_glyphs_dict(const glyphs::PlistValue& dict, const std::vector<std::string_view>& skip,
                           std::string key) {
  KeptValue out = KeptValue::dict(std::move(key));
  if (!dict.is_dict()) return out;
  for (const auto& item : dict.items) {
    // Only the top level is filtered; a listed key inside a nested dictionary stays.
    if (std::find(skip.begin(), skip.end(), item.key) != skip.end()) continue;
    out.items.push_back(kept_from_glyphs(item, std::string(item.key)));
  }
  return out;
}

std::vector<std::size_t> glyphs_file_master_order(const Font& font) {
  std::vector<std::size_t> out(font.masters.size());
  // The model's own order, 0, 1, 2 and so on, is the answer whenever the kept order does not fit.
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = i;
  const KeptValue* section = font.kept.find(kGlyphsSection);
  const KeptValue* order = section ? section->find("master_order") : nullptr;
  if (!order || order->items.size() != font.masters.size()) return out;
  std::vector<std::size_t> ordered;
  for (const KeptValue& id : order->items) {
    auto it = std::find_if(font.masters.begin(), font.masters.end(), [&](const Master& m) { return m.id == id.text; });
    const auto index = static_cast<std::size_t>(it - font.masters.begin());
    // Equal counts, every id found and no index twice together make the result a permutation. With
    // masters A, B, C and a kept order C, A, B it is 2, 0, 1. A single unknown or repeated id
    // discards the whole kept order.
    if (it == font.masters.end() || std::find(ordered.begin(), ordered.end(), index) != ordered.end()) return out;
    ordered.push_back(index);
  }
  return ordered;
}

std::string glyphs_value_text(const KeptValue& value) {
  std::string out;
  append_value(out, value);
  return out;
}

std::string glyphs_entries_text(const KeptValue& dict) {
  std::string out;
  append_entries(out, dict);
  return out;
}

KeptValue glyphs_zone_metrics(std::size_t count, std::string key) {
  KeptValue metrics = KeptValue::array(std::move(key));
  for (std::size_t i = 0; i < count; ++i) {
    KeptValue metric = KeptValue::dict();
    // Names count from 1, while the stem names below count from 0.
    metric.items.push_back(KeptValue::string(fmt::format("zone {}", i + 1), "name"));
    metrics.items.push_back(std::move(metric));
  }
  return metrics;
}

KeptValue glyphs_stem_definitions(std::size_t horizontal, std::size_t vertical, std::string key) {
  KeptValue stems = KeptValue::array(std::move(key));
  // One run over both groups, horizontal first. The vertical names start again at 0: two
  // horizontal and one vertical stem give hStem0, hStem1, vStem0. Vertical stems carry no
  // `horizontal` key.
  for (std::size_t i = 0; i < horizontal + vertical; ++i) {
    KeptValue stem = KeptValue::dict();
    if (i < horizontal) stem.items.push_back(KeptValue::number(std::int64_t(1), "horizontal"));
    stem.items.push_back(
        KeptValue::string(i < horizontal ? fmt::format("hStem{}", i) : fmt::format("vStem{}", i - horizontal), "name"));
    stems.items.push_back(std::move(stem));
  }
  return stems;
}

std::optional<std::uint8_t> mark_from_glyphs_color(const KeptValue& color) {
  if (color.kind == KeptValue::Kind::Array) {
    // The first three items are the channels and any fourth is ignored. A channel that does not
    // read as a number counts as 0.
    if (color.items.size() < 3) return std::nullopt;
    return nearest_mark(glyphs_number(&color.items[0]).value_or(0), glyphs_number(&color.items[1]).value_or(0),
                        glyphs_number(&color.items[2]).value_or(0));
  }
  // -1 stands for "no number" and fails the range test. Written as a negated "in range", the test
  // also turns away NaN, and it must come before the cast to an index. A fraction is cut off, so
  // 2.7 reads as 2.
  const double index = glyphs_number(&color).value_or(-1);
  if (!(index >= 0 && index < double(kLabelOfGlyphsIndex.size()))) return std::nullopt;
  return kLabelOfGlyphsIndex[std::size_t(index)];
}

// The remainder keeps any mark inside the table: 8 wraps round to label 0.
int glyphs_color_index(std::uint8_t mark) { return kGlyphsIndexOfLabel[mark % kGlyphsIndexOfLabel.size()]; }

std::vector<Guide> guides_from_glyphs(const glyphs::PlistValue& owner, int format) {
  std::vector<Guide> out;
  const glyphs::PlistValue* list = owner.get_array(format >= 3 ? "guides" : "guideLines");
  if (!list) return out;
  for (const auto& g : list->array()) {
    if (!g.is_dict()) continue;
    Guide guide;
    if (format >= 3) {
      if (const glyphs::PlistValue* pos = g.get_array("pos")) {
        // Each coordinate is read on its own, so a list with one item still sets x.
        if (pos->array().size() > 0) guide.x = pos->array()[0].as_number().value_or(0);
        if (pos->array().size() > 1) guide.y = pos->array()[1].as_number().value_or(0);
      }
    } else if (auto position = g.get_text("position")) {
      double x = 0, y = 0;
      // Both numbers must be read before either is used; otherwise the guide keeps its default
      // place. The blanks in the pattern accept any spacing, so "{10,20}" and "{ 10 , 20 }" give
      // the same point.
      if (std::sscanf(std::string(*position).c_str(), " {%lf , %lf}", &x, &y) == 2) guide.x = x, guide.y = y;
    }
    guide.angle = g.get_number("angle").value_or(0);
    guide.locked = g.get_int("locked").value_or(0) != 0;
    // One non-finite number drops the guide, so guides_from_glyphs never returns one that cannot
    // be drawn or written as decimals.
    if (!std::isfinite(guide.x) || !std::isfinite(guide.y) || !std::isfinite(guide.angle)) continue;
    out.push_back(guide);
  }
  return out;
}

std::string glyphs_guides_text(const std::vector<Guide>& guides) {
  // Without guides there is no text at all, not an empty "guides" list.
  if (guides.empty()) return {};
  std::string out = "guides = (\n";
  for (std::size_t i = 0; i < guides.size(); ++i) {
    const Guide& g = guides[i];
    out += "{\n";
    // The angle in full (a guide at a measured slant keeps it), in plain decimals.
    if (g.angle != 0) out += fmt::format("angle = {};\n", format_glyphs_number(g.angle));
    // Zero angles and unlocked guides go unsaid; guides_from_glyphs reads the missing keys as 0
    // and false.
    if (g.locked) out += "locked = 1;\n";
    out += fmt::format("pos = ({},{});\n", format_glyphs_number(g.x), format_glyphs_number(g.y));
    out += i + 1 < guides.size() ? "},\n" : "}\n";
  }
  out += ");\n";
  return out;
}

// rules_from_kept reads this same layout: a `name`, `sets` as a list of lists of {axis, min, max},
// and `subs` as pairs. A key renamed here must be renamed there too.
KeptValue kept_rules(const std::vector<Rule>& rules) {
  KeptValue out = KeptValue::array(std::string(kRulesUserDataKey));
  for (const Rule& rule : rules) {
    KeptValue r = KeptValue::dict();
    r.items.push_back(KeptValue::string(rule.name, "name"));
    KeptValue sets = KeptValue::array("sets");
    for (const auto& set : rule_condition_sets(rule)) {
      KeptValue conditions = KeptValue::array();
      for (const RuleCondition& c : set) {
        KeptValue condition = KeptValue::dict();
        condition.items.push_back(KeptValue::string(c.axis, "axis"));
        condition.items.push_back(KeptValue::number(c.min, "min"));
        condition.items.push_back(KeptValue::number(c.max, "max"));
        conditions.items.push_back(std::move(condition));
      }
      sets.items.push_back(std::move(conditions));
    }
    r.items.push_back(std::move(sets));
    KeptValue subs = KeptValue::array("subs");
    for (const auto& [from, to] : rule.subs) {
      // The order within the pair is the meaning: the glyph replaced, then its replacement.
      KeptValue sub = KeptValue::array();
      sub.items.push_back(KeptValue::string(from));
      sub.items.push_back(KeptValue::string(to));
      subs.items.push_back(std::move(sub));
    }
    r.items.push_back(std::move(subs));
    out.items.push_back(std::move(r));
  }
  return out;
}

std::vector<Rule> rules_from_kept(const KeptValue& rules) {
  std::vector<Rule> out;
  for (const KeptValue& r : rules.items) {
    Rule rule;
    if (const std::string* name = r.find("name") ? r.find("name")->as_text() : nullptr) rule.name = *name;
    std::vector<std::vector<RuleCondition>> sets;
    if (const KeptValue* kept_sets = r.find("sets"))
      for (const KeptValue& set : kept_sets->items) {
        std::vector<RuleCondition> conditions;
        for (const KeptValue& c : set.items) {
          // A condition counts only with its axis and both limits. The limits go through
          // glyphs_number because a file read back may hold them as tokens rather than numbers.
          const std::string* axis = c.find("axis") ? c.find("axis")->as_text() : nullptr;
          const auto min = glyphs_number(c.find("min")), max = glyphs_number(c.find("max"));
          if (axis && min && max) conditions.push_back({*axis, *min, *max});
        }
        // A set lacking a condition would hold in more places: left out.
        if (conditions.size() == set.items.size()) sets.push_back(std::move(conditions));
      }
    // Has to run before the axis test below, as nothing else in this loop could give the rule an
    // axis.
    set_rule_condition_sets(rule, std::move(sets));
    // A substitution needs exactly two texts; others are skipped without losing the rule.
    if (const KeptValue* subs = r.find("subs"))
      for (const KeptValue& sub : subs->items)
        if (sub.items.size() == 2 && sub.items[0].as_text() && sub.items[1].as_text())
          rule.subs.emplace_back(*sub.items[0].as_text(), *sub.items[1].as_text());
    if (!rule.axis.empty()) out.push_back(std::move(rule));
  }
  return out;
}

}  // namespace quillora
