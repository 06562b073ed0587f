/*
 * Writes a crossed glyph into a font, either as one glyph with two master layers or as a glyph and
 * a twin exchanged by a substitution rule. Each write begins by taking back an earlier swap, then
 * sets the layers and, for a swap, extends groups, kerning and the rule to the twin. The swap
 * point is stored nowhere but in the rule's min, and the functions that read or set it use the
 * first rule of that name.
 */
#include "core/interpolation/morph_glyph.h"

#include <algorithm>
#include <string>

#include "core/model/glyph_set.h"
#include "core/model/kerning.h"

namespace quillora {
namespace {

bool is_morph_rule(const Rule& rule) { return rule.name == kMorphRuleName; }

// The pointer refers into font.rules, so it holds only until a rule is added or removed.
Rule* first_morph_rule(Font& font) {
  auto it = std::find_if(font.rules.begin(), font.rules.end(), is_morph_rule);
  return it == font.rules.end() ? nullptr : &*it;
}

// Takes back an earlier swap of the glyph: the twin with its kerning, and the
// glyph's pairs in every morph rule.
void undo_swap(Font& font, std::string_view name, const std::string& twin) {
  if (glyph_index(font, twin)) {
    delete_glyphs(font, {twin});
    for (Master& master : font.masters) {
      master.kerning.erase(twin);
      std::vector<std::string> firsts;
      // The first keys are collected before the calls below, so the map is not changed while it is
      // being walked.
      for (const auto& entry : master.kerning)
        if (entry.second.count(twin)) firsts.push_back(entry.first);
      for (const std::string& first : firsts) set_kerning_pair(font, master.id, first, twin, 0);
    }
  }
  for (Rule& rule : font.rules) {
    if (!is_morph_rule(rule)) continue;
    std::erase_if(rule.subs, [&](const GlyphSub& sub) { return sub.first == name; });
  }
}

// The twin kerns like the glyph: a copy of its first-key map, and its value
// wherever the glyph stands second.
void copy_kerning_to_twin(Font& font, std::string_view name, const std::string& twin) {
  for (Master& master : font.masters) {
    if (auto it = master.kerning.find(name); it != master.kerning.end())
      master.kerning[twin] = it->second;
    // The twin's own row already exists here and is visited too. With A/A at -20, the copy above
    // gives twin/A, and this loop adds A/twin and twin/twin, all at -20.
    for (auto& entry : master.kerning)
      if (auto it = entry.second.find(name); it != entry.second.end())
        entry.second[twin] = it->second;
  }
}

}  // namespace

OrderedMap<Layer> master_layer_pair(const Layer& first, const Layer& second) {
  OrderedMap<Layer> layers;
  layers["m01"] = first;
  layers["m02"] = second;
  return layers;
}

double swap_point(const Font& font) {
  auto it = std::find_if(font.rules.begin(), font.rules.end(), is_morph_rule);
  return it == font.rules.end() ? 50 : it->min;
}

void set_swap_point(Font& font, double value) {
  if (Rule* rule = first_morph_rule(font)) rule->min = std::clamp(value, 1.0, 99.0);
}

// Looks at the replaced side of each substitution only, so a twin's own name does not count as
// swapped.
bool is_swapped(const Font& font, std::string_view glyph_name) {
  return std::any_of(font.rules.begin(), font.rules.end(), [&](const Rule& rule) {
    return is_morph_rule(rule) &&
           std::any_of(rule.subs.begin(), rule.subs.end(),
                       [&](const GlyphSub& sub) { return sub.first == glyph_name; });
  });
}

void morph_glyph(Font& font, std::string_view glyph_name, const MorphRecord& record, bool swap) {
  if (!glyph_index(font, glyph_name)) return;
  // An owned copy, since the view may point at text inside the font that the edits below move or
  // delete.
  const std::string name(glyph_name);
  const double point = swap_point(font);
  const std::string twin = name + std::string(kTwinSuffix);
  undo_swap(font, name, twin);
  // Looked up again because deleting the twin can shift positions.
  const std::optional<std::size_t> index = glyph_index(font, name);
  if (!index) return;
  if (!swap) {
    edit_glyph(font, *index).layers =
        master_layer_pair(record.layers[kCompatibleA], record.layers[kCompatibleB]);
  } else {
    // Each glyph holds one design in both masters: this one the first design in either
    // proportions, the twin the second.
    edit_glyph(font, *index).layers =
        master_layer_pair(record.layers[kDrawnA], record.layers[kAInBProportions]);
    Glyph copy = new_glyph(twin);
    copy.layers = master_layer_pair(record.layers[kBInAProportions], record.layers[kDrawnB]);
    font.glyphs.insert(font.glyphs.begin() + static_cast<std::ptrdiff_t>(*index + 1),
                       std::move(copy));
    for (auto& group : font.groups)
      if (std::find(group.second.begin(), group.second.end(), name) != group.second.end())
        group.second.push_back(twin);
    copy_kerning_to_twin(font, name, twin);
    if (Rule* rule = first_morph_rule(font)) {
      rule->subs.emplace_back(name, twin);
    } else {
      Rule created;
      created.name = std::string(kMorphRuleName);
      created.axis = std::string(kMorphAxisTag);
      created.min = point;
      created.max = 100;
      created.subs.emplace_back(name, twin);
      font.rules.push_back(std::move(created));
    }
  }
  // Rules emptied by the undo are dropped only now, so a glyph that is swapped again, even as the
  // rule's sole entry, finds the rule with its min intact.
  std::erase_if(font.rules, [](const Rule& rule) { return is_morph_rule(rule) && rule.subs.empty(); });
  reindex_glyphs(font);
}

}  // namespace quillora
