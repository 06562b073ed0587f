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
  // A key's glyphs that the font has, in glyph order.
  auto members = [&](const std::string& key) -> std::optional<std::vector<std::string>> {
    std::vector<std::string> out;
    if (!is_group(key)) {
      if (!contains(glyph_order, key)) return std::nullopt;
      return std::vector<std::string>{key};
    }
    auto it = kerning.groups.find(key);
    if (it == kerning.groups.end()) return std::nullopt;
    std::set<std::string> seen;
    for (const auto& g : it->second)
      if (contains(glyph_order, g) && seen.insert(g).second) out.push_back(g);
    if (out.empty()) return std::nullopt;
    std::sort(out.begin(), out.end(),
              [&](const std::string& a, const std::string& b) { return glyph_order.ids.at(a) < glyph_order.ids.at(b); });
    return out;
  };
  // Glyph pairs first, then pairs of a glyph and a group, then of two
  // groups: within the lookup the first subtable that matches decides.
  std::vector<fea::Statement> tiers[3];
  for (const auto& [first, seconds] : kerning.kerning) {
    auto a = members(first);
    if (!a) continue;
    for (const auto& [second, value] : seconds) {
      auto b = members(second);
      if (!b) continue;
      auto v = std::make_shared<fea::ValueRecord>();
      v->short_form = true;
      v->x_advance.value = value;
      fea::PairPos p;
      int groups = is_group(first) + is_group(second);
      if (groups == 0) {
        p.first = glyph(first);
        p.second = glyph(second);
      } else {
        p.first = glyph_class(*a);
        p.second = glyph_class(*b);
      }
      p.first_value = v;
      tiers[groups].push_back(make(std::move(p)));
    }
  }
  fea::FeatureBlock kern;
  kern.tag = "kern";
  for (auto& tier : tiers)
    for (auto& s : tier) kern.statements.push_back(std::move(s));
  if (kern.statements.empty()) return;
  // One lookup: the statements stay in the feature block itself.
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
