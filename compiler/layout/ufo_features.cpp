// The kern, mark, mkmk and curs features that a font's kerning and anchors call
// for, written as feature-file statements so that they compile with the rest.
#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "compiler/layout/layout_build.h"

namespace quillora::compiler::layout {

namespace {

fea::Statement make(auto node) {
  fea::Statement s;
  s.node = std::move(node);
  return s;
}

fea::GlyphClass glyph_class(const std::vector<std::string>& names) {
  fea::GlyphClass c;
  for (const auto& n : names) c.items.emplace_back(fea::GlyphName{n, std::nullopt, {}});
  return c;
}

fea::GlyphName glyph(const std::string& name) { return fea::GlyphName{name, std::nullopt, {}}; }

bool is_group(const std::string& key) { return key.rfind("public.kern", 0) == 0; }

}  // namespace

bool defines_feature(const fea::Document& doc, const std::string& tag) {
  return std::any_of(doc.statements.begin(), doc.statements.end(), [&](const fea::Statement& s) {
    const auto* f = std::get_if<fea::FeatureBlock>(&s.node);
    return f && f->tag == tag;
  });
}

namespace {

// The top-level kern block holding the insertion marker, if any.
std::size_t kern_marker_block(const fea::Document& doc) {
  for (std::size_t i = 0; i < doc.statements.size(); ++i) {
    const auto* f = std::get_if<fea::FeatureBlock>(&doc.statements[i].node);
    if (!f || f->tag != "kern") continue;
    for (const auto& s : f->statements)
      if (const auto* c = std::get_if<fea::Comment>(&s.node); c && c->text.rfind("# Automatic Code", 0) == 0) return i;
  }
  return doc.statements.size();
}

}  // namespace

KernOutcome add_kern_feature(fea::Document& doc, const KerningInput& kerning, const fea::GlyphMap& glyph_order) {
  if (kerning.kerning.empty()) return KernOutcome::NoPairs;
  if (kerning.mode == KerningInput::Mode::None) return KernOutcome::NoWriter;
  // Where the pairs go: at the end, or just before the block with the marker.
  std::size_t insert_at = doc.statements.size();
  const bool own_kern = defines_feature(doc, "kern");
  if (own_kern && kerning.mode == KerningInput::Mode::Skip) {
    insert_at = kern_marker_block(doc);
    if (insert_at == doc.statements.size()) return KernOutcome::LeftOut;
  }
  std::vector<uint8_t> is_mark(glyph_order.names.size());
  for (const auto& m : kerning.marks)
    if (auto id = glyph_order.ids.find(m); id != glyph_order.ids.end()) is_mark[id->second] = 1;
  // A key's glyphs that the font has, in glyph order, and whether one is a
  // mark; each key worked out once.
  struct Members {
    std::vector<uint16_t> ids;
    std::vector<uint16_t> bases, marks;  // the ids split by whether they are marks
    bool any_mark = false;
  };
  std::unordered_map<std::string_view, std::optional<Members>> known;
  auto members = [&](const std::string& key) -> const std::optional<Members>& {
    auto [slot, fresh] = known.try_emplace(key);
    if (!fresh) return slot->second;
    std::vector<uint16_t> ids;
    if (!is_group(key)) {
      if (auto id = glyph_order.ids.find(key); id != glyph_order.ids.end()) ids.push_back(id->second);
    } else if (auto it = kerning.groups.find(key); it != kerning.groups.end()) {
      for (const auto& g : it->second)
        if (auto id = glyph_order.ids.find(g); id != glyph_order.ids.end()) ids.push_back(id->second);
      std::sort(ids.begin(), ids.end());
      ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    }
    if (ids.empty()) return slot->second;
    Members m;
    for (uint16_t g : ids) (is_mark[g] ? m.marks : m.bases).push_back(g);
    m.any_mark = !m.marks.empty();
    m.ids = std::move(ids);
    slot->second = std::move(m);
    return slot->second;
  };
  // Pairs of two glyphs first; then the pairs of a glyph and a group, then
  // those of a group and a glyph, spelt out glyph by glyph where no pair of
  // the same two glyphs came before (so an exception wins, and a glyph's pair
  // with a group wins over its group's pair with a glyph, as a pair's kerning
  // is read); all of them go into glyph-pair subtables. Pairs of two groups
  // come last, in class subtables. A glyph-and-group pair kept as a class pair
  // would cover its glyph in a class subtable and so hide the pairs of that
  // glyph's own group from the subtables after it.
  struct Pair {
    const Members *first, *second;
    const std::string *first_key, *second_key;
    int value;
    const fea::VariableScalar* variable;
  };
  // By the groups the pair names: none, the second, the first, both.
  std::vector<Pair> tiers[4];
  for (const auto& [first, seconds] : kerning.kerning) {
    const auto& a = members(first);
    if (!a) continue;
    const auto varying = kerning.variable.find(first);
    for (const auto& [second, value] : seconds) {
      const fea::VariableScalar* variable = nullptr;
      if (varying != kerning.variable.end())
        if (auto v = varying->second.find(second); v != varying->second.end()) variable = &v->second;
      if (const auto& b = members(second))
        tiers[2 * is_group(first) + is_group(second)].push_back({&*a, &*b, &first, &second, value, variable});
    }
  }
  struct GlyphPair {
    uint16_t first, second;
    int value;
    const fea::VariableScalar* variable;
  };
  std::vector<GlyphPair> glyph_pairs;
  std::unordered_set<uint32_t> taken;  // first << 16 | second
  for (int tier = 0; tier < 3; ++tier)
    for (const auto& p : tiers[tier])
      for (uint16_t x : p.first->ids)
        for (uint16_t y : p.second->ids)
          if (taken.insert(static_cast<uint32_t>(x) << 16 | y).second)
            glyph_pairs.push_back({x, y, p.value, p.variable});
  // With marks in the font, pairs of two non-marks skip the marks between them
  // (a mark above a letter does not break its kerning); pairs that name a mark
  // go into a lookup of their own that sees the marks.
  // The rules are written straight into the statements of their lookups,
  // each led by its flag when there are two.
  const bool two_lookups = !kerning.marks.empty();
  const std::size_t first_rule = two_lookups ? 1 : 0;
  fea::Statements plain, with_marks;
  plain.reserve(first_rule + glyph_pairs.size() + tiers[3].size());
  if (two_lookups) {
    fea::LookupFlag skip, see;
    skip.flags = 8;  // IgnoreMarks
    plain.push_back(make(skip));
    with_marks.push_back(make(see));
  }
  // Pairs of one value share its record (a varying value: of one scalar).
  std::map<std::pair<int, const fea::VariableScalar*>, std::shared_ptr<const fea::ValueRecord>> values;
  auto value_of = [&](int value, const fea::VariableScalar* variable) {
    auto& v = values[{value, variable}];
    if (!v) {
      auto record = std::make_shared<fea::ValueRecord>();
      record->short_form = true;
      record->x_advance.value = value;
      if (variable) record->x_advance.variable = *variable;
      v = std::move(record);
    }
    return v;
  };
  for (const auto& p : glyph_pairs) {
    fea::PairPos pos;
    pos.first = glyph(glyph_order.names[p.first]);
    pos.second = glyph(glyph_order.names[p.second]);
    pos.first_value = value_of(p.value, p.variable);
    (is_mark[p.first] || is_mark[p.second] ? with_marks : plain).push_back(make(std::move(pos)));
  }
  // Each group of a class pair is defined once as a named class, which the
  // pairs refer to: thousands of pairs need not each spell their groups out.
  std::unordered_map<std::string_view, std::uint32_t> class_index;
  fea::Statements definitions;
  // A group's class is named after it; its part without marks and its marks
  // alone, where a group holds both, after it with " bases" and " marks".
  std::deque<std::string> part_names;  // where the class index's names of parts live
  auto group_class = [&](const std::string& key, const std::vector<uint16_t>& ids) -> fea::GlyphSet {
    auto [it, fresh] = class_index.try_emplace(key, static_cast<std::uint32_t>(doc.classes.size()));
    if (fresh) {
      fea::NamedClass c;
      c.name = key;
      fea::GlyphClassDefinition def;
      def.name = key;
      fea::GlyphClass items;
      c.glyphs.reserve(ids.size());
      items.items.reserve(ids.size());
      for (uint16_t g : ids) {
        c.glyphs.push_back(glyph(glyph_order.names[g]));
        items.items.emplace_back(c.glyphs.back());
      }
      def.glyphs = std::move(items);
      doc.classes.push_back(std::move(c));
      definitions.push_back(make(std::move(def)));
    }
    return fea::ClassReference{key, false, it->second, {}};
  };
  auto part_class = [&](const std::string& key, const Members& m, bool marks) -> fea::GlyphSet {
    if (!m.any_mark) return group_class(key, m.ids);
    std::string name = key + (marks ? " marks" : " bases");
    if (class_index.count(name)) return group_class(name, {});
    return group_class(part_names.emplace_back(std::move(name)), marks ? m.marks : m.bases);
  };
  auto class_pair = [&](const Pair& p, bool first_marks, bool second_marks) {
    const Members& a = *p.first;
    const Members& b = *p.second;
    if ((first_marks ? a.marks : a.bases).empty() || (second_marks ? b.marks : b.bases).empty()) return;
    fea::PairPos pos;
    pos.first = part_class(*p.first_key, a, first_marks);
    pos.second = part_class(*p.second_key, b, second_marks);
    pos.first_value = value_of(p.value, p.variable);
    (first_marks || second_marks ? with_marks : plain).push_back(make(std::move(pos)));
  };
  // A pair of groups that hold marks is cut along them: its glyphs that are
  // no marks kern in the lookup that skips marks, and each pair with a mark in
  // the lookup of marks. Kept whole in the lookup of marks, it would kern two
  // letters a second time after their own pair in the other lookup.
  for (const auto& p : tiers[3]) {
    class_pair(p, false, false);
    class_pair(p, true, false);
    class_pair(p, false, true);
    class_pair(p, true, true);
  }
  if (plain.size() == first_rule && with_marks.size() == first_rule) return KernOutcome::NoPairs;
  fea::FeatureBlock kern;
  kern.tag = "kern";
  if (!two_lookups) {
    // One lookup: the statements stay in the feature block itself.
    kern.statements = std::move(plain);
  } else {
    auto lookup = [&](const char* name, fea::Statements& rules) {
      if (rules.size() == first_rule) return;  // the flag alone
      fea::LookupBlock block;
      block.name = name;
      block.statements = std::move(rules);
      kern.statements.push_back(make(std::move(block)));
    };
    lookup("kern_skipping_marks", plain);
    lookup("kern_of_marks", with_marks);
  }
  definitions.push_back(make(std::move(kern)));
  doc.statements.insert(doc.statements.begin() + static_cast<std::ptrdiff_t>(insert_at),
                        std::make_move_iterator(definitions.begin()), std::make_move_iterator(definitions.end()));
  return own_kern && kerning.mode == KerningInput::Mode::Append ? KernOutcome::Appended : KernOutcome::Written;
}

namespace {

// What an anchor's name says: a mark's anchor ("_top": key "top"), a base's
// ("top"), or a ligature component's ("top_2": key "top", component 2; "_2"
// alone: component 2 without marks, an empty key).
struct AnchorName {
  bool mark = false;
  std::string key;
  int component = 0;  // from 1; 0: not a ligature's
  bool usable = true;  // false for names that say nothing usable ("_top_1", "top_0")
};

AnchorName parse_anchor_name(const std::string& name) {
  AnchorName out;
  out.key = name;
  std::size_t digits = name.size();
  while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
  if (digits < name.size() && digits > 0 && name[digits - 1] == '_') {
    const std::string number = name.substr(digits);
    out.key = name.substr(0, digits - 1);
    // A ligature of more components than this is no ligature a font means:
    // the anchor is passed over rather than a lookup of that many made.
    constexpr int kMostComponents = 1000;
    out.component = number.size() > 6 ? kMostComponents + 1 : std::stoi(number);
    if (out.component < 1 || out.component > kMostComponents) out.usable = false;
  }
  if (name.size() > 1 && name[0] == '_' && !out.key.empty()) {
    if (out.component != 0) out.usable = false;  // a mark's anchor has no component
    out.mark = true;
    out.key = out.key.substr(1);
  }
  return out;
}

// The anchors of every glyph that may attach, parsed once; each name counts
// once, by its first anchor.
struct ParsedGlyph {
  const std::string* name;
  std::vector<std::pair<AnchorName, const GlyphAnchor*>> anchors;
};

// Without a glyph order every glyph counts: a kerning key names glyphs by name.
std::vector<ParsedGlyph> parse_glyphs(const AnchorInput& input, const fea::GlyphMap* glyph_order) {
  std::vector<ParsedGlyph> out;
  const GlyphClasses* classes = input.classes ? &*input.classes : nullptr;
  for (const auto& [name, list] : input.glyphs) {
    if (glyph_order && !glyph_order->ids.count(name)) continue;
    if (classes && !classes->base.count(name) && !classes->ligature.count(name) && !classes->mark.count(name)) continue;
    ParsedGlyph g{&name, {}};
    std::set<std::string_view> seen;
    for (const auto& a : list) {
      if (!seen.insert(a.name).second) continue;
      AnchorName parsed = parse_anchor_name(a.name);
      if (parsed.usable) g.anchors.emplace_back(std::move(parsed), &a);
    }
    if (!g.anchors.empty()) out.push_back(std::move(g));
  }
  return out;
}

// The mark anchor keys that some glyph pairs with: "_top" counts when a
// glyph has "top" or "top_1".
std::set<std::string> paired_keys(const std::vector<ParsedGlyph>& glyphs) {
  std::set<std::string> marks, bases;
  for (const auto& g : glyphs)
    for (const auto& [a, anchor] : g.anchors) (a.mark ? marks : bases).insert(a.key);
  std::set<std::string> out;
  for (const auto& k : marks)
    if (bases.count(k)) out.insert(k);
  return out;
}

bool is_mark_glyph(const ParsedGlyph& g, const std::set<std::string>& paired, const GlyphClasses* classes) {
  if (classes && !classes->mark.count(*g.name)) return false;
  return std::any_of(g.anchors.begin(), g.anchors.end(),
                     [&](const auto& a) { return a.first.mark && paired.count(a.first.key); });
}

fea::Anchor anchor_at(const GlyphAnchor& a) {
  fea::Anchor out;
  out.x = {a.x, a.vx};
  out.y = {a.y, a.vy};
  return out;
}

// Lookups by anchor key, "top" and then "bottom" last.
std::vector<std::string> lookup_order(const std::map<std::string, fea::Statements>& lookups) {
  std::vector<std::string> out;
  for (const auto& [key, rules] : lookups)
    if (key != "top" && key != "bottom") out.push_back(key);
  for (const char* last : {"top", "bottom"})
    if (lookups.count(last)) out.emplace_back(last);
  return out;
}

}  // namespace

std::optional<GlyphClasses> choose_glyph_classes(
    const fea::Document& doc, const std::optional<std::vector<std::pair<std::string, std::string>>>& categories) {
  for (const auto& st : doc.statements) {
    const auto* table = std::get_if<fea::TableBlock>(&st.node);
    if (!table || table->tag != "GDEF") continue;
    for (const auto& inner : table->statements) {
      const auto* def = std::get_if<fea::GdefGlyphClasses>(&inner.node);
      if (!def) continue;
      GlyphClasses out;
      out.from_feature_code = true;
      auto fill = [&](const std::shared_ptr<const fea::GlyphSet>& set, std::set<std::string>& into) {
        if (set)
          for (const auto& g : fea::glyphs_of(*set, doc)) into.insert(g.name);
      };
      fill(def->base, out.base);
      fill(def->ligature, out.ligature);
      fill(def->mark, out.mark);
      fill(def->component, out.component);
      return out;
    }
  }
  if (!categories) return std::nullopt;
  GlyphClasses out;
  bool any = false;
  for (const auto& [glyph, category] : *categories) {
    std::set<std::string>* into = category == "base"       ? &out.base
                                  : category == "ligature" ? &out.ligature
                                  : category == "mark"     ? &out.mark
                                  : category == "component" ? &out.component
                                                            : nullptr;
    if (into) into->insert(glyph);
    any |= into || category == "unassigned";
  }
  if (!any) return std::nullopt;
  return out;
}

void add_glyph_class_definition(fea::Document& doc, const GlyphClasses& classes, const fea::GlyphMap& glyph_order) {
  auto in_order = [&](const std::set<std::string>& names) {
    std::vector<std::pair<uint16_t, const std::string*>> ids;
    for (const auto& n : names)
      if (auto id = glyph_order.ids.find(n); id != glyph_order.ids.end()) ids.emplace_back(id->second, &n);
    std::sort(ids.begin(), ids.end());
    fea::GlyphClass c;
    for (const auto& [id, n] : ids) c.items.emplace_back(glyph(*n));
    return std::make_shared<const fea::GlyphSet>(std::move(c));
  };
  fea::GdefGlyphClasses def;
  def.base = in_order(classes.base);
  def.ligature = in_order(classes.ligature);
  def.mark = in_order(classes.mark);
  def.component = in_order(classes.component);
  for (auto& st : doc.statements)
    if (auto* table = std::get_if<fea::TableBlock>(&st.node); table && table->tag == "GDEF") {
      table->statements.push_back(make(std::move(def)));
      return;
    }
  fea::TableBlock table;
  table.tag = "GDEF";
  table.statements.push_back(make(std::move(def)));
  doc.statements.push_back(make(std::move(table)));
}

std::set<std::string> mark_glyphs(const AnchorInput& anchors) {
  const auto glyphs = parse_glyphs(anchors, nullptr);
  const auto paired = paired_keys(glyphs);
  std::set<std::string> out;
  for (const auto& g : glyphs)
    if (is_mark_glyph(g, paired, anchors.classes ? &*anchors.classes : nullptr)) out.insert(*g.name);
  return out;
}

void add_mark_features(fea::Document& doc, const AnchorInput& anchors, const fea::GlyphMap& glyph_order) {
  bool want_mark = !defines_feature(doc, "mark"), want_mkmk = !defines_feature(doc, "mkmk");
  if (!want_mark && !want_mkmk) return;
  const GlyphClasses* classes = anchors.classes ? &*anchors.classes : nullptr;
  const auto glyphs = parse_glyphs(anchors, &glyph_order);
  const auto paired = paired_keys(glyphs);
  std::vector<uint8_t> is_mark(glyphs.size());
  std::set<std::string> defined;  // keys with a mark class
  std::map<std::string, std::vector<std::string>> class_marks;  // key → the marks of its class, in glyph order
  std::vector<fea::Statement> definitions;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const auto& g = glyphs[i];
    if (!is_mark_glyph(g, paired, classes)) continue;
    is_mark[i] = 1;
    for (const auto& [a, anchor] : g.anchors) {
      if (!a.mark || !paired.count(a.key)) continue;
      fea::MarkClassDefinition def;
      def.glyphs = glyph_class({*g.name});
      def.anchor = std::make_shared<fea::Anchor>(anchor_at(*anchor));
      def.mark_class = "MC_" + a.key;
      definitions.push_back(make(std::move(def)));
      defined.insert(a.key);
      class_marks[a.key].push_back(*g.name);
    }
  }
  if (defined.empty()) return;
  auto attachment = [](const GlyphAnchor& at, const std::string& key) {
    fea::MarkAttachment m;
    m.anchor = anchor_at(at);
    m.mark_class = fea::ClassReference{"MC_" + key, true, 0, {}};
    return m;
  };
  // One lookup per anchor key in each feature: a mark that carries two
  // attaching anchors ("_bottom" and "_top.case") is in two mark classes, and
  // a lookup may hold each mark in one class only.
  std::map<std::string, fea::Statements> onto_bases, onto_ligatures, onto_marks;  // by anchor key
  std::map<std::string, std::vector<std::string>> base_marks;  // key → the marks that carry it, in glyph order
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const auto& g = glyphs[i];
    const bool base = !is_mark[i] && (!classes || classes->base.count(*g.name));
    const bool ligature = !is_mark[i] && (!classes || classes->ligature.count(*g.name));
    // A ligature's components by key: anchors by component number, from 1.
    std::map<std::string, std::map<int, const GlyphAnchor*>> components;
    int last_component = 0;
    for (const auto& [a, anchor] : g.anchors) {
      if (a.mark) continue;
      if (a.component != 0) {
        if (!ligature) continue;
        if (a.key.empty() || defined.count(a.key)) last_component = std::max(last_component, a.component);
        if (defined.count(a.key)) components[a.key][a.component] = anchor;
        continue;
      }
      if (!defined.count(a.key)) continue;
      if (is_mark[i]) {
        fea::MarkMarkPos p;
        p.base_marks = glyph(*g.name);
        p.marks.push_back(attachment(*anchor, a.key));
        onto_marks[a.key].push_back(make(std::move(p)));
        base_marks[a.key].push_back(*g.name);
      } else if (base) {
        fea::MarkBasePos p;
        p.bases = glyph(*g.name);
        p.marks.push_back(attachment(*anchor, a.key));
        onto_bases[a.key].push_back(make(std::move(p)));
      }
    }
    for (const auto& [key, by_number] : components) {
      fea::MarkLigaturePos p;
      p.ligatures = glyph(*g.name);
      for (int c = 1; c <= last_component; ++c) {
        auto it = by_number.find(c);
        if (it != by_number.end()) {
          p.components.push_back({attachment(*it->second, key)});
        } else {
          fea::MarkAttachment none;
          none.anchor.null = true;
          p.components.push_back({std::move(none)});
        }
      }
      onto_ligatures[key].push_back(make(std::move(p)));
    }
  }
  auto add_lookups = [](fea::FeatureBlock& f, const char* prefix, std::map<std::string, fea::Statements>& lookups) {
    for (const auto& key : lookup_order(lookups)) {
      fea::LookupBlock block;
      block.name = prefix + key;
      block.statements = std::move(lookups[key]);
      f.statements.push_back(make(std::move(block)));
    }
  };
  const bool add_mark = want_mark && (!onto_bases.empty() || !onto_ligatures.empty());
  const bool add_mkmk = want_mkmk && !onto_marks.empty();
  if (!add_mark && !add_mkmk) return;
  doc.statements.reserve(doc.statements.size() + definitions.size() + 2);
  for (auto& d : definitions) doc.statements.push_back(std::move(d));
  if (add_mark) {
    fea::FeatureBlock mark;
    mark.tag = "mark";
    add_lookups(mark, "mark2base_", onto_bases);
    add_lookups(mark, "mark2liga_", onto_ligatures);
    doc.statements.push_back(make(std::move(mark)));
  }
  if (add_mkmk) {
    fea::FeatureBlock mkmk;
    mkmk.tag = "mkmk";
    // Each lookup sees only the marks it attaches, those of its class and
    // those that carry its anchor: another mark between the two (a cedilla
    // between a letter's two marks above) does not break the stacking, as
    // UFO compilers write these lookups.
    for (auto& [key, rules] : onto_marks) {
      std::vector<std::string> members = class_marks[key];
      for (const auto& m : base_marks[key])
        if (std::find(members.begin(), members.end(), m) == members.end()) members.push_back(m);
      fea::LookupFlag filter;
      filter.mark_filtering = glyph_class(members);
      rules.insert(rules.begin(), make(std::move(filter)));
    }
    add_lookups(mkmk, "mark2mark_", onto_marks);
    doc.statements.push_back(make(std::move(mkmk)));
  }
}

void add_ligature_carets(fea::Document& doc, const AnchorInput& anchors, const fea::GlyphMap& glyph_order) {
  fea::TableBlock* gdef = nullptr;
  for (auto& st : doc.statements)
    if (auto* table = std::get_if<fea::TableBlock>(&st.node); table && table->tag == "GDEF") {
      for (const auto& inner : table->statements)
        if (std::holds_alternative<fea::GdefLigatureCaretByPos>(inner.node) ||
            std::holds_alternative<fea::GdefLigatureCaretByIndex>(inner.node))
          return;
      if (!gdef) gdef = table;
    }
  fea::Statements carets;
  for (const auto& [name, list] : anchors.glyphs) {
    if (!glyph_order.ids.count(name)) continue;
    std::set<int> at;
    for (const auto& a : list) {
      if (a.name.rfind("caret_", 0) == 0) at.insert(a.x);
      else if (a.name.rfind("vcaret_", 0) == 0) at.insert(a.y);
    }
    if (at.empty()) continue;
    fea::GdefLigatureCaretByPos p;
    p.glyphs = glyph(name);
    p.carets.assign(at.begin(), at.end());
    carets.push_back(make(std::move(p)));
  }
  if (carets.empty()) return;
  if (!gdef) {
    fea::TableBlock table;
    table.tag = "GDEF";
    doc.statements.push_back(make(std::move(table)));
    gdef = &std::get<fea::TableBlock>(doc.statements.back().node);
  }
  for (auto& c : carets) gdef->statements.push_back(std::move(c));
}

void add_curs_feature(fea::Document& doc, const AnchorInput& anchors, const fea::GlyphMap& glyph_order) {
  if (defines_feature(doc, "curs")) return;
  auto anchor_of = [](const std::vector<GlyphAnchor>& list, std::string_view name) {
    auto a = std::make_shared<fea::Anchor>();
    a->null = true;
    for (const auto& g : list)
      if (g.name == name) {
        a->null = false;
        a->x = {g.x, g.vx};
        a->y = {g.y, g.vy};
        break;
      }
    return a;
  };
  fea::LookupBlock lookup;
  lookup.name = "curs_connections";
  fea::LookupFlag skip;
  skip.flags = 8;  // IgnoreMarks: a mark on a letter does not break the chain
  lookup.statements.push_back(make(std::move(skip)));
  for (const auto& [name, list] : anchors.glyphs) {
    if (!glyph_order.ids.count(name)) continue;
    auto entry = anchor_of(list, "entry");
    auto exit = anchor_of(list, "exit");
    if (entry->null && exit->null) continue;
    fea::CursivePos pos;
    pos.glyphs = glyph(name);
    pos.entry = std::move(entry);
    pos.exit = std::move(exit);
    lookup.statements.push_back(make(std::move(pos)));
  }
  if (lookup.statements.size() == 1) return;
  fea::FeatureBlock curs;
  curs.tag = "curs";
  curs.statements.push_back(make(std::move(lookup)));
  doc.statements.push_back(make(std::move(curs)));
}

}  // namespace quillora::compiler::layout
