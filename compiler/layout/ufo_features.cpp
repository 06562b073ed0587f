// The kern, mark, mkmk and curs features that a font's kerning and anchors call
// for, written as feature-file statements so that they compile with the rest.
#include <algorithm>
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

void add_kern_feature(fea::Document& doc, const KerningInput& kerning, const fea::GlyphMap& glyph_order) {
  if (defines_feature(doc, "kern")) return;
  std::vector<uint8_t> is_mark(glyph_order.names.size());
  for (const auto& m : kerning.marks)
    if (auto id = glyph_order.ids.find(m); id != glyph_order.ids.end()) is_mark[id->second] = 1;
  // A key's glyphs that the font has, in glyph order, and whether one is a
  // mark; each key worked out once.
  struct Members {
    std::vector<uint16_t> ids;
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
    const bool any_mark = std::any_of(ids.begin(), ids.end(), [&](uint16_t g) { return is_mark[g] != 0; });
    slot->second = Members{std::move(ids), any_mark};
    return slot->second;
  };
  // Pairs of two glyphs first; then the pairs of a glyph and a group, spelt
  // out glyph by glyph where no pair of the same two glyphs came before (so an
  // exception wins); all of them go into glyph-pair subtables. Pairs of two
  // groups come last, in class subtables. A glyph-and-group pair kept as a
  // class pair would cover its glyph in a class subtable and so hide the pairs
  // of that glyph's own group from the subtables after it.
  struct Pair {
    const Members *first, *second;
    const std::string *first_key, *second_key;
    int value;
    const fea::VariableScalar* variable;
  };
  std::vector<Pair> tiers[3];  // by the number of groups the pair names
  for (const auto& [first, seconds] : kerning.kerning) {
    const auto& a = members(first);
    if (!a) continue;
    const auto varying = kerning.variable.find(first);
    for (const auto& [second, value] : seconds) {
      const fea::VariableScalar* variable = nullptr;
      if (varying != kerning.variable.end())
        if (auto v = varying->second.find(second); v != varying->second.end()) variable = &v->second;
      if (const auto& b = members(second))
        tiers[is_group(first) + is_group(second)].push_back({&*a, &*b, &first, &second, value, variable});
    }
  }
  struct GlyphPair {
    uint16_t first, second;
    int value;
    const fea::VariableScalar* variable;
  };
  std::vector<GlyphPair> glyph_pairs;
  std::unordered_set<uint32_t> taken;  // first << 16 | second
  for (int tier = 0; tier < 2; ++tier)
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
  plain.reserve(first_rule + glyph_pairs.size() + tiers[2].size());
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
  auto group_class = [&](const std::string& key, const Members& m) -> fea::GlyphSet {
    auto [it, fresh] = class_index.try_emplace(key, static_cast<std::uint32_t>(doc.classes.size()));
    if (fresh) {
      fea::NamedClass c;
      c.name = key;
      fea::GlyphClassDefinition def;
      def.name = key;
      fea::GlyphClass items;
      c.glyphs.reserve(m.ids.size());
      items.items.reserve(m.ids.size());
      for (uint16_t g : m.ids) {
        c.glyphs.push_back(glyph(glyph_order.names[g]));
        items.items.emplace_back(c.glyphs.back());
      }
      def.glyphs = std::move(items);
      doc.classes.push_back(std::move(c));
      definitions.push_back(make(std::move(def)));
    }
    return fea::ClassReference{key, false, it->second, {}};
  };
  for (const auto& p : tiers[2]) {
    fea::PairPos pos;
    pos.first = group_class(*p.first_key, *p.first);
    pos.second = group_class(*p.second_key, *p.second);
    pos.first_value = value_of(p.value, p.variable);
    (p.first->any_mark || p.second->any_mark ? with_marks : plain).push_back(make(std::move(pos)));
  }
  if (plain.size() == first_rule && with_marks.size() == first_rule) return;
  doc.statements.reserve(doc.statements.size() + definitions.size() + 1);
  for (auto& d : definitions) doc.statements.push_back(std::move(d));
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
  doc.statements.push_back(make(std::move(kern)));
}

void add_mark_features(fea::Document& doc, const AnchorInput& anchors, const fea::GlyphMap& glyph_order) {
  bool want_mark = !defines_feature(doc, "mark"), want_mkmk = !defines_feature(doc, "mkmk");
  if (!want_mark && !want_mkmk) return;
  // Each name of a glyph's list counts once, the first anchor of that name.
  auto first_of_name = [](const std::vector<GlyphAnchor>& list, std::size_t i) {
    for (std::size_t j = 0; j < i; ++j)
      if (list[j].name == list[i].name) return false;
    return true;
  };
  std::vector<uint8_t> is_mark(glyph_order.names.size());  // by glyph id: has an "_x" anchor
  std::set<std::string> classes;                           // anchor names with a mark
  std::vector<fea::Statement> definitions;
  for (const auto& [name, list] : anchors.glyphs) {
    auto id = glyph_order.ids.find(name);
    if (id == glyph_order.ids.end()) continue;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const auto& a = list[i];
      if (a.name.size() < 2 || a.name[0] != '_' || !first_of_name(list, i)) continue;
      is_mark[id->second] = 1;
      std::string base_name = a.name.substr(1);
      auto anchor = std::make_shared<fea::Anchor>();
      anchor->x = {a.x, a.vx};
      anchor->y = {a.y, a.vy};
      fea::MarkClassDefinition def;
      def.glyphs = glyph_class({name});
      def.anchor = anchor;
      def.mark_class = "MC_" + base_name;
      definitions.push_back(make(std::move(def)));
      classes.insert(std::move(base_name));
    }
  }
  if (classes.empty()) return;
  // One lookup per anchor name in each feature: a mark that carries two
  // attaching anchors ("_bottom" and "_top.case") is in two mark classes, and
  // a lookup may hold each mark in one class only.
  std::map<std::string, fea::Statements> onto_bases, onto_marks;  // by anchor name
  for (const auto& [name, list] : anchors.glyphs) {
    auto id = glyph_order.ids.find(name);
    if (id == glyph_order.ids.end()) continue;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const auto& a = list[i];
      if (a.name.empty() || a.name[0] == '_' || !classes.count(a.name) || !first_of_name(list, i)) continue;
      fea::MarkAttachment m;
      m.anchor.x = {a.x, a.vx};
      m.anchor.y = {a.y, a.vy};
      m.mark_class = fea::ClassReference{"MC_" + a.name, true, 0, {}};
      if (is_mark[id->second]) {
        fea::MarkMarkPos p;
        p.base_marks = glyph(name);
        p.marks.push_back(std::move(m));
        onto_marks[a.name].push_back(make(std::move(p)));
      } else {
        fea::MarkBasePos p;
        p.bases = glyph(name);
        p.marks.push_back(std::move(m));
        onto_bases[a.name].push_back(make(std::move(p)));
      }
    }
  }
  auto feature = [](const char* tag, const char* lookup_prefix, std::map<std::string, fea::Statements>& lookups) {
    fea::FeatureBlock f;
    f.tag = tag;
    for (auto& [anchor, rules] : lookups) {
      fea::LookupBlock block;
      block.name = lookup_prefix + anchor;
      block.statements = std::move(rules);
      f.statements.push_back(make(std::move(block)));
    }
    return f;
  };
  bool add_mark = want_mark && !onto_bases.empty(), add_mkmk = want_mkmk && !onto_marks.empty();
  if (!add_mark && !add_mkmk) return;
  doc.statements.reserve(doc.statements.size() + definitions.size() + 2);
  for (auto& d : definitions) doc.statements.push_back(std::move(d));
  if (add_mark) doc.statements.push_back(make(feature("mark", "mark2base_", onto_bases)));
  if (add_mkmk) doc.statements.push_back(make(feature("mkmk", "mark2mark_", onto_marks)));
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
