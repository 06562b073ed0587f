// The kern, mark and mkmk features that a font's kerning and anchors call
// for, written as feature-file statements so that they compile with the rest.
#include <algorithm>
#include <set>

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
  // A key's glyphs that the font has, in glyph order; each key worked out once.
  std::map<std::string, std::optional<std::vector<std::string>>> known;
  auto members = [&](const std::string& key) -> const std::optional<std::vector<std::string>>& {
    auto [slot, fresh] = known.try_emplace(key);
    if (!fresh) return slot->second;
    if (!is_group(key)) {
      if (contains(glyph_order, key)) slot->second = std::vector<std::string>{key};
      return slot->second;
    }
    auto it = kerning.groups.find(key);
    if (it == kerning.groups.end()) return slot->second;
    std::vector<std::pair<uint16_t, const std::string*>> found;
    for (const auto& g : it->second)
      if (auto id = glyph_order.ids.find(g); id != glyph_order.ids.end()) found.emplace_back(id->second, &g);
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end(), [](const auto& x, const auto& y) { return x.first == y.first; }),
                found.end());
    if (found.empty()) return slot->second;
    std::vector<std::string> out;
    out.reserve(found.size());
    for (const auto& f : found) out.push_back(*f.second);
    slot->second = std::move(out);
    return slot->second;
  };
  // Pairs of two glyphs first; then the pairs of a glyph and a group, spelt
  // out glyph by glyph where no pair of the same two glyphs came before (so an
  // exception wins); all of them go into glyph-pair subtables. Pairs of two
  // groups come last, in class subtables. A glyph-and-group pair kept as a
  // class pair would cover its glyph in a class subtable and so hide the pairs
  // of that glyph's own group from the subtables after it.
  struct Pair {
    std::string first, second;
    int value;
  };
  std::vector<Pair> glyph_pairs;
  std::set<std::pair<std::string, std::string>> taken;
  std::vector<std::pair<std::pair<std::string, std::string>, int>> class_pairs;  // group keys
  for (int tier = 0; tier < 3; ++tier)
    for (const auto& [first, seconds] : kerning.kerning) {
      for (const auto& [second, value] : seconds) {
        if (is_group(first) + is_group(second) != tier) continue;
        const auto& a = members(first);
        const auto& b = members(second);
        if (!a || !b) continue;
        if (tier == 2) {
          class_pairs.push_back({{first, second}, value});
          continue;
        }
        for (const auto& x : *a)
          for (const auto& y : *b)
            if (taken.insert({x, y}).second) glyph_pairs.push_back({x, y, value});
      }
    }
  // With marks in the font, pairs of two non-marks skip the marks between them
  // (a mark above a letter does not break its kerning); pairs that name a mark
  // go into a lookup of their own that sees the marks.
  auto names_mark = [&](const std::vector<std::string>& a, const std::vector<std::string>& b) {
    auto any = [&](const std::vector<std::string>& v) {
      return std::any_of(v.begin(), v.end(), [&](const std::string& g) { return kerning.marks.count(g) > 0; });
    };
    return any(a) || any(b);
  };
  fea::Statements plain, with_marks;
  plain.reserve(glyph_pairs.size() + class_pairs.size());
  auto value_of = [](int value) {
    auto v = std::make_shared<fea::ValueRecord>();
    v->short_form = true;
    v->x_advance.value = value;
    return v;
  };
  for (const auto& p : glyph_pairs) {
    fea::PairPos pos;
    pos.first = glyph(p.first);
    pos.second = glyph(p.second);
    pos.first_value = value_of(p.value);
    (names_mark({p.first}, {p.second}) ? with_marks : plain).push_back(make(std::move(pos)));
  }
  // Each group of a class pair is defined once as a named class, which the
  // pairs refer to: thousands of pairs need not each spell their groups out.
  std::map<std::string, std::uint32_t> class_index;
  fea::Statements definitions;
  auto group_class = [&](const std::string& key) -> fea::GlyphSet {
    auto [it, fresh] = class_index.try_emplace(key, static_cast<std::uint32_t>(doc.classes.size()));
    if (fresh) {
      const auto& glyphs = *members(key);
      fea::NamedClass c;
      c.name = key;
      for (const auto& g : glyphs) c.glyphs.push_back(glyph(g));
      doc.classes.push_back(std::move(c));
      fea::GlyphClassDefinition def;
      def.name = key;
      def.glyphs = glyph_class(glyphs);
      definitions.push_back(make(std::move(def)));
    }
    return fea::ClassReference{key, false, it->second, {}};
  };
  for (const auto& [keys, value] : class_pairs) {
    fea::PairPos pos;
    pos.first = group_class(keys.first);
    pos.second = group_class(keys.second);
    pos.first_value = value_of(value);
    (names_mark(*members(keys.first), *members(keys.second)) ? with_marks : plain).push_back(make(std::move(pos)));
  }
  if (plain.empty() && with_marks.empty()) return;
  for (auto& d : definitions) doc.statements.push_back(std::move(d));
  fea::FeatureBlock kern;
  kern.tag = "kern";
  if (kerning.marks.empty()) {
    // One lookup: the statements stay in the feature block itself.
    kern.statements = std::move(plain);
  } else {
    auto lookup = [&](const char* name, fea::Statements rules, bool ignore_marks) {
      if (rules.empty()) return;
      fea::LookupBlock block;
      block.name = name;
      fea::LookupFlag flag;
      flag.flags = ignore_marks ? 8 : 0;  // IgnoreMarks
      block.statements.push_back(make(flag));
      for (auto& r : rules) block.statements.push_back(std::move(r));
      kern.statements.push_back(make(std::move(block)));
    };
    lookup("kern_skipping_marks", std::move(plain), true);
    lookup("kern_of_marks", std::move(with_marks), false);
  }
  doc.statements.push_back(make(std::move(kern)));
}

void add_mark_features(fea::Document& doc, const AnchorInput& anchors, const fea::GlyphMap& glyph_order) {
  bool want_mark = !defines_feature(doc, "mark"), want_mkmk = !defines_feature(doc, "mkmk");
  if (!want_mark && !want_mkmk) return;
  std::set<std::string> marks;      // glyphs with an "_x" anchor
  std::set<std::string> classes;    // anchor names with a mark
  std::vector<fea::Statement> definitions;
  for (const auto& [name, list] : anchors.glyphs) {
    if (!contains(glyph_order, name)) continue;
    std::set<std::string> seen;
    for (const auto& a : list) {
      if (a.name.size() < 2 || a.name[0] != '_' || !seen.insert(a.name).second) continue;
      marks.insert(name);
      std::string base_name = a.name.substr(1);
      classes.insert(base_name);
      auto anchor = std::make_shared<fea::Anchor>();
      anchor->x.value = a.x;
      anchor->y.value = a.y;
      fea::MarkClassDefinition def;
      def.glyphs = glyph_class({name});
      def.anchor = anchor;
      def.mark_class = "MC_" + base_name;
      definitions.push_back(make(std::move(def)));
    }
  }
  if (classes.empty()) return;
  fea::FeatureBlock mark, mkmk;
  mark.tag = "mark";
  mkmk.tag = "mkmk";
  for (const auto& [name, list] : anchors.glyphs) {
    if (!contains(glyph_order, name)) continue;
    std::vector<fea::MarkAttachment> attachments;
    std::set<std::string> seen;
    for (const auto& a : list) {
      if (a.name.empty() || a.name[0] == '_' || !classes.count(a.name) || !seen.insert(a.name).second) continue;
      fea::MarkAttachment m;
      m.anchor.x.value = a.x;
      m.anchor.y.value = a.y;
      m.mark_class = fea::ClassReference{"MC_" + a.name, true, 0, {}};
      attachments.push_back(std::move(m));
    }
    if (attachments.empty()) continue;
    if (marks.count(name)) {
      fea::MarkMarkPos p;
      p.base_marks = glyph(name);
      p.marks = std::move(attachments);
      mkmk.statements.push_back(make(std::move(p)));
    } else {
      fea::MarkBasePos p;
      p.bases = glyph(name);
      p.marks = std::move(attachments);
      mark.statements.push_back(make(std::move(p)));
    }
  }
  bool add_mark = want_mark && !mark.statements.empty(), add_mkmk = want_mkmk && !mkmk.statements.empty();
  if (!add_mark && !add_mkmk) return;
  for (auto& d : definitions) doc.statements.push_back(std::move(d));
  if (add_mark) doc.statements.push_back(make(std::move(mark)));
  if (add_mkmk) doc.statements.push_back(make(std::move(mkmk)));
}

}  // namespace quillora::compiler::layout
