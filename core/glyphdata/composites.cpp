/*
 * Builds accented letters from components, a base glyph followed by its marks, with one layer for
 * each master. A batch is worked off in rounds, so that a composite used as a part is built before
 * the one that uses it, and components are realigned once at the end. Anchors link the steps:
 * defaults are filled in where marks and bases lack them, and a composite takes over those of its
 * base. Marks can be made beforehand from spacing accents, and the last two functions only read
 * the font to report what could be composed.
 */
#include "core/glyphdata/composites.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_set>

#include "core/glyphdata/charsets.h"
#include "core/glyphdata/font_repertoire.h"
#include "core/glyphdata/glyph_names.h"
#include "core/glyphdata/recipes.h"
#include "core/model/align.h"
#include "core/model/glyph_set.h"
#include "core/model/outline.h"
#include "core/outline/component_snap.h"

namespace quillora {

namespace {

struct MarkRow {
  std::string_view mark;
  std::string_view spacing;
  uint32_t spacing_code_point;
};

constexpr MarkRow kMarksFromSpacing[] = {
    {"acutecomb", "acute", 0x00B4},          {"gravecomb", "grave", 0x0060},
    {"circumflexcomb", "circumflex", 0x02C6}, {"tildecomb", "tilde", 0x02DC},
    {"dieresiscomb", "dieresis", 0x00A8},     {"ringcomb", "ring", 0x02DA},
    {"caroncomb", "caron", 0x02C7},           {"brevecomb", "breve", 0x02D8},
    {"macroncomb", "macron", 0x00AF},         {"dotaccentcomb", "dotaccent", 0x02D9},
    {"cedillacomb", "cedilla", 0x00B8},       {"ogonekcomb", "ogonek", 0x02DB},
    {"hungarumlautcomb", "hungarumlaut", 0x02DD},
};

// A lone underscore names no anchor to attach to; _top attaches to top.
bool is_attaching(std::string_view name) { return name.size() > 1 && name.front() == '_'; }

std::optional<uint32_t> character_of(const Glyph& glyph) {
  if (!glyph.unicodes.empty()) return glyph.unicodes.front();
  return char_of_glyph_name(glyph.name);
}

bool has_anchor(const Layer& layer, std::string_view name) {
  return std::any_of(layer.anchors.begin(), layer.anchors.end(),
                     [&](const Anchor& a) { return a.name == name; });
}

// Gives the mark layers default anchors when they have no attaching one, and
// the base the anchors those marks attach to, for one master.
void prepare_anchors(Font& font, const Recipe& recipe, const std::string& key) {
  std::vector<std::string> needed;
  for (std::size_t p = 1; p < recipe.size(); ++p) {
    auto index = glyph_index(font, recipe[p]);
    if (!index) continue;
    const Glyph& mark = *font.glyphs[*index];
    auto it = mark.layers.find(key);
    if (it == mark.layers.end()) continue;
    if (std::none_of(it->second.anchors.begin(), it->second.anchors.end(),
                     [](const Anchor& a) { return !a.name.empty() && a.name.front() == '_'; })) {
      std::vector<Anchor> defaults = default_anchors(font, mark, key);
      if (!defaults.empty()) {
        auto& anchors = edit_glyph(font, *index).layers.at(key).anchors;
        anchors.insert(anchors.end(), defaults.begin(), defaults.end());
      }
    }
    // Read through the font again, so that defaults added just above count too; _top on a mark
    // asks the base for top.
    for (const Anchor& a : font.glyphs[*index]->layers.at(key).anchors)
      if (is_attaching(a.name)) needed.push_back(a.name.substr(1));
  }
  auto base_index = glyph_index(font, recipe.front());
  if (!base_index) return;
  const Glyph& base = *font.glyphs[*base_index];
  auto it = base.layers.find(key);
  if (it == base.layers.end()) return;
  const Layer& base_layer = it->second;
  // One match is enough to leave the base alone: if the marks ask for top and bottom and the base
  // has only top, no bottom is added.
  if (std::any_of(needed.begin(), needed.end(), [&](const std::string& n) { return has_anchor(base_layer, n); }))
    return;
  std::vector<Anchor> added;
  for (Anchor& a : default_anchors(font, base, key))
    if (std::find(needed.begin(), needed.end(), a.name) != needed.end() && !has_anchor(base_layer, a.name))
      added.push_back(std::move(a));
  if (added.empty()) return;
  auto& anchors = edit_glyph(font, *base_index).layers.at(key).anchors;
  anchors.insert(anchors.end(), added.begin(), added.end());
}

const Layer* layer_of(const Font& font, std::string_view name, std::string_view key) {
  const Glyph* glyph = glyph_by_name(font, name);
  if (!glyph) return nullptr;
  auto it = glyph->layers.find(key);
  return it == glyph->layers.end() ? nullptr : &it->second;
}

// Moves a capital's tonos right when it would stand left of the base's outline.
void keep_tonos_inside(const Font& font, const Recipe& recipe, const std::string& key, Layer& layer) {
  const Layer* base = layer_of(font, recipe[0], key);
  const Layer* tonos = layer_of(font, recipe[1], key);
  if (!base || !tonos) return;
  const auto base_box = decomposed_bounds(font, *base, key);
  const auto tonos_box = decomposed_bounds(font, *tonos, key);
  if (!base_box || !tonos_box) return;
  // The tonos is brought to where the base's left edge was, or to 0 if that edge is negative. With
  // the base at 40 and the tonos at 10 - 20 = -10, t is 50; base, tonos and anchors all move by 50
  // and the width grows by 50, so the distance between letter and accent is kept.
  const double u = std::max(0.0, base_box->x_min);
  const double t = std::round(u - (layer.components[1].xform.dx + tonos_box->x_min));
  if (!(t > 0)) return;
  for (Component& c : layer.components) c.xform.dx += t;
  for (Anchor& a : layer.anchors) a.x += t;
  layer.width += t;
}

}  // namespace

bool build_composite(Font& font, std::size_t g) {
  if (g >= font.glyphs.size()) return false;
  const auto cp = character_of(*font.glyphs[g]);
  if (!cp) return false;
  const auto recipe = font_recipe(font, *cp);
  if (!recipe) return false;
  // A part that is the glyph itself, or that reaches it through its own
  // components, would close a component cycle: the glyph would lose its
  // drawing to a shape that cannot be drawn, and opening would cut it again.
  if (component_cycle_through(font, font.glyphs[g]->name, *recipe)) return false;
  const bool upper = glyph_category(*font.glyphs[g]) == GlyphCategory::Upper;

  std::vector<std::string> keys;
  for (const Master& m : font.masters) keys.push_back(m.id);
  for (const std::string& key : keys) {
    // Anchors come first because the snap below places the marks by them.
    prepare_anchors(font, *recipe, key);
    Layer layer;
    for (const std::string& part : *recipe) layer.components.push_back(new_component(part, Affine{}));
    snap_components_to_anchors(font, layer, key);
    // The composite takes the width and anchors of its base, so it can serve as a base itself.
    // This must precede the tonos shift, which adds to both.
    if (const Layer* base = layer_of(font, recipe->front(), key)) {
      layer.width = base->width;
      layer.anchors = base->anchors;
    }
    if (recipe->size() == 2 && (*recipe)[1] == "tonos" && upper) keep_tonos_inside(font, *recipe, key, layer);
    // The whole layer is replaced, so an earlier drawing of this glyph in this master is gone;
    // layers under other keys stay.
    edit_glyph(font, g).layers[key] = std::move(layer);
  }
  return true;
}

std::size_t build_composites_in_order(Font& font, std::span<const std::size_t> glyph_indices) {
  struct Item {
    std::size_t index;
    std::string name;
    Recipe recipe;
  };
  std::vector<Item> items;
  for (std::size_t index : glyph_indices) {
    if (index >= font.glyphs.size()) continue;
    const Glyph& glyph = *font.glyphs[index];
    const auto cp = character_of(glyph);
    if (!cp) continue;
    auto recipe = font_recipe(font, *cp);
    // The recipe stored here only decides the order, as build_composite looks up its own when the
    // turn comes. The general recipe keeps a glyph in the queue when the font gives none yet.
    if (!recipe) recipe = composite_recipe(*cp);
    if (!recipe) continue;
    items.push_back({index, glyph.name, std::move(*recipe)});
  }

  std::size_t built = 0;
  auto build = [&](const Item& item) {
    if (!build_composite(font, item.index)) return;
    mark_components_aligned(font, item.index);
    ++built;
  };
  // Each round builds what waits for nothing else in the queue. If B uses A and both are queued, A
  // is built in the first round and B in the second. The queue shrinks each time or the loop
  // breaks, so it ends.
  while (!items.empty()) {
    std::unordered_set<std::string> pending;
    for (const Item& item : items) pending.insert(item.name);
    std::vector<Item> ready, waiting;
    for (Item& item : items) {
      // A part equal to the item's own name is not counted, or the item would wait for itself.
      const bool blocked = std::any_of(item.recipe.begin(), item.recipe.end(), [&](const std::string& part) {
        return part != item.name && pending.count(part);
      });
      (blocked ? waiting : ready).push_back(std::move(item));
    }
    if (ready.empty()) {
      for (const Item& item : waiting) build(item);  // a cycle of recipes: build it all now
      break;
    }
    for (const Item& item : ready) build(item);
    items = std::move(waiting);
  }
  if (built > 0) realign_components(font);
  return built;
}

// Code points that already had a glyph are composed again too, which replaces their layers. The
// index is made after the glyphs are added, so it covers the new ones.
std::size_t compose_letters_for_code_points(Font& font, std::span<const uint32_t> code_points) {
  add_glyphs_for_code_points(font, code_points);
  std::vector<std::size_t> indices;
  const CodePointIndex by_code_point(font);
  for (uint32_t cp : code_points)
    if (auto index = by_code_point.find(cp)) indices.push_back(*index);
  return build_composites_in_order(font, indices);
}

std::vector<std::size_t> marks_from_spacing_accents(Font& font, std::span<const std::string> needed) {
  std::vector<std::size_t> created;
  for (const MarkRow& row : kMarksFromSpacing) {
    if (std::find(needed.begin(), needed.end(), row.mark) == needed.end()) continue;
    // Nothing is made for a mark the font has under a name that resolves, nor from an accent that
    // is missing or not drawn.
    if (resolve_glyph_name(font, row.mark)) continue;
    auto spacing_index = glyph_index(font, row.spacing);
    if (!spacing_index) spacing_index = glyph_index_by_unicode(font, row.spacing_code_point);
    if (!spacing_index) continue;
    const Glyph& spacing = *font.glyphs[*spacing_index];
    if (!glyph_is_drawn(spacing)) continue;

    std::optional<uint32_t> cp = char_of_glyph_name(row.mark);
    // If another glyph holds the code point, the mark gets none, so the two do not share it.
    if (cp && glyph_index_by_unicode(font, *cp)) cp.reset();
    Glyph mark = new_glyph(std::string(row.mark), cp);
    for (const Master& master : font.masters) {
      auto it = spacing.layers.find(master.id);
      if (it == spacing.layers.end()) continue;
      const auto box = decomposed_bounds(font, it->second, master.id);
      // The accent is centred on x = 0: a box from 100 to 300 gives a centre of 200, so the
      // component moves by -200 and spans -100 to 100. Without a box, half the width serves
      // instead.
      const double centre = std::round(box ? 0.5 * (box->x_min + box->x_max) : 0.5 * it->second.width);
      Layer layer;
      layer.components.push_back(new_component_at(spacing.name, -centre, 0));
      mark.layers[master.id] = std::move(layer);
    }
    const std::size_t index = insert_glyph(font, std::move(mark));
    reindex_glyphs(font);
    std::vector<std::string> keys;
    for (const Master& master : font.masters) keys.push_back(master.id);
    for (const std::string& key : keys) {
      std::vector<Anchor> anchors = default_anchors(font, *font.glyphs[index], key);
      // Subscripting creates the layer if the accent had none for this master, so each master ends
      // up with one.
      edit_glyph(font, index).layers[key].anchors = std::move(anchors);
    }
    created.push_back(index);
  }
  return created;
}

std::vector<uint32_t> addable_accented_letters(const Font& font, std::string_view layer_key) {
  std::vector<uint32_t> out;
  const CodePointIndex by_code_point(font);
  for (uint32_t cp : charset_chars("latin")) {
    if (by_code_point.find(cp) || glyph_index(font, glyph_name_for_char(cp))) continue;
    const auto recipe = composite_recipe(cp);
    if (!recipe) continue;
    if (std::all_of(recipe->begin(), recipe->end(),
                    [&](const std::string& part) { return glyph_layer_drawn(font, part, layer_key); }))
      out.push_back(cp);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

MissingMarksReport missing_marks_report(const Font& font, std::string_view layer_key) {
  MissingMarksReport report;
  std::map<std::string, std::uint64_t> tally;
  const CodePointIndex by_code_point(font);
  for (uint32_t cp : charset_chars("latin")) {
    if (auto index = by_code_point.find(cp)) {
      auto it = font.glyphs[*index]->layers.find(layer_key);
      // A letter that exists but is empty in this layer still counts as missing.
      if (it != font.glyphs[*index]->layers.end() && layer_is_drawn(it->second)) continue;
    }
    const auto recipe = composite_recipe(cp);
    if (!recipe || !glyph_layer_drawn(font, recipe->front(), layer_key)) continue;
    bool waits = false;
    for (std::size_t p = 1; p < recipe->size(); ++p) {
      if (glyph_layer_drawn(font, (*recipe)[p], layer_key)) continue;
      // A letter that lacks two different marks adds one to each tally but only one to letters.
      ++tally[(*recipe)[p]];
      waits = true;
    }
    if (waits) ++report.letters;
  }
  std::vector<std::pair<std::string, std::uint64_t>> ranked(tally.begin(), tally.end());
  // The map yields names in alphabetical order and the sort is stable, so ties stay alphabetical:
  // acutecomb 3, caroncomb 5, gravecomb 3 gives caroncomb, acutecomb, gravecomb.
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  for (auto& [name, count] : ranked) report.marks.push_back(std::move(name));
  return report;
}

}  // namespace quillora
