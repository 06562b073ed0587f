/*
 * Works out which glyphs make up an accented or lookalike character, and where the anchors that
 * join them belong. Recipes come from a lookalike table or from the Unicode canonical
 * decomposition, and name the base first, then its marks. font_recipe translates those names into
 * the ones a given font uses. The anchor code reads the same recipes the other way round, to learn
 * which bases need an anchor beyond top and bottom. Both lookup structures built from the name
 * tables are static: they are filled on first use and do not depend on a font.
 */
#include "core/glyphdata/recipes.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "core/glyphdata/font_repertoire.h"
#include "core/glyphdata/glyph_names.h"
#include "core/model/glyph_set.h"
#include "core/model/outline.h"
#include "core/unicode/unicode.h"

namespace quillora {

namespace {

// Each row pairs a character with the one whose glyph it reuses, such as Greek U+0391 with Latin
// U+0041. A match yields a recipe of a single part.
constexpr LookalikeRow kLookalikes[] = {
    {0x0391, 0x0041}, {0x0392, 0x0042}, {0x0395, 0x0045}, {0x0396, 0x005A}, {0x0397, 0x0048},
    {0x0399, 0x0049}, {0x039A, 0x004B}, {0x039C, 0x004D}, {0x039D, 0x004E}, {0x039F, 0x004F},
    {0x03A1, 0x0050}, {0x03A4, 0x0054}, {0x03A5, 0x0059}, {0x03A7, 0x0058}, {0x03BF, 0x006F},
    {0x0405, 0x0053}, {0x0406, 0x0049}, {0x0408, 0x004A}, {0x0410, 0x0041}, {0x0412, 0x0042},
    {0x0415, 0x0045}, {0x041A, 0x004B}, {0x041C, 0x004D}, {0x041D, 0x0048}, {0x041E, 0x004F},
    {0x0420, 0x0050}, {0x0421, 0x0043}, {0x0422, 0x0054}, {0x0425, 0x0058}, {0x0430, 0x0061},
    {0x0435, 0x0065}, {0x043E, 0x006F}, {0x0440, 0x0070}, {0x0441, 0x0063}, {0x0443, 0x0079},
    {0x0445, 0x0078}, {0x0455, 0x0073}, {0x0456, 0x0069}, {0x0458, 0x006A}, {0x0110, 0x00D0},
};

// Marks that leave the dot of i and j in place; a mark not listed here counts as sitting above the
// letter.
constexpr uint32_t kBelowMarks[] = {0x031B, 0x0323, 0x0324, 0x0325, 0x0326, 0x0327,
                                    0x0328, 0x032D, 0x032E, 0x0330, 0x0331};

// Code points whose row in the basic name table is a combining-mark name.
const std::unordered_set<uint32_t>& comb_marks() {
  static const std::unordered_set<uint32_t> marks = [] {
    std::unordered_set<uint32_t> set;
    for (const NameRow& row : basic_glyph_names())
      if (std::string_view(row.name).ends_with("comb")) set.insert(row.code_point);
    return set;
  }();
  return marks;
}

// U+0311 is accepted by number, in addition to the marks recognised by their names.
bool usable_mark(uint32_t cp) { return cp == 0x0311 || comb_marks().count(cp) > 0; }

double nearest(double v) { return std::round(v); }  // halves away from zero

// Returns nothing for a character that neither has a lookalike nor decomposes into two or more
// code points, and for bases outside Latin, Greek and Cyrillic.
std::optional<Recipe> recipe_of(uint32_t cp) {
  for (const LookalikeRow& row : kLookalikes)
    if (row.code_point == cp) return Recipe{glyph_name_for_char(row.reuses)};
  const std::u32string d = unicode::canonical_decomposition(cp);
  if (d.size() < 2) return std::nullopt;
  const uint32_t base = d[0];
  const std::u32string_view marks = std::u32string_view(d).substr(1);
  // Appends the marks in decomposition order. At the first unusable mark it returns false with the
  // recipe half filled, so the callers must discard it.
  auto mark_parts = [&](Recipe& recipe) {
    for (char32_t m : marks) {
      if (!usable_mark(m)) return false;
      recipe.push_back(glyph_name_for_char(m));
    }
    return true;
  };
  Recipe recipe;
  switch (char_script(base)) {
    case CharScript::Cyrillic:
      // U+0457 decomposes into U+0456 and U+0308, so its dieresis is set on a dotless i instead of
      // over the dot.
      recipe.push_back(base == 0x0456 ? "idotless" : glyph_name_for_char(base));
      if (!mark_parts(recipe)) return std::nullopt;
      return recipe;
    case CharScript::Greek:
      recipe.push_back(glyph_name_for_char(base));
      // Greek uses its own accent glyphs and accepts just these three patterns: U+0390 becomes
      // iota with the single glyph dieresistonos, U+03AC becomes alpha with tonos. Other
      // combinations get no recipe.
      if (d.size() == 3 && marks[0] == 0x0308 && marks[1] == 0x0301) {
        recipe.push_back("dieresistonos");
      } else if (d.size() == 2 && marks[0] == 0x0308) {
        recipe.push_back("dieresiscomb");
      } else if (d.size() == 2 && marks[0] == 0x0301) {
        recipe.push_back("tonos");
      } else {
        return std::nullopt;
      }
      return recipe;
    case CharScript::Latin: {
      // A single mark above is enough to remove the dot: U+00ED starts with idotless, while
      // U+012F, an i with an ogonek, keeps the dotted i.
      const bool above = std::any_of(marks.begin(), marks.end(), [](char32_t m) {
        return std::find(std::begin(kBelowMarks), std::end(kBelowMarks), m) == std::end(kBelowMarks);
      });
      if (base == 'i' && above) recipe.push_back("idotless");
      else if (base == 'j' && above) recipe.push_back("jdotless");
      else recipe.push_back(glyph_name_for_char(base));
      if (!mark_parts(recipe)) return std::nullopt;
      return recipe;
    }
    default:
      return std::nullopt;
  }
}

using ExtraAnchorMap = std::unordered_map<std::string, std::vector<std::string>>;

// Maps a base glyph's name to its additional anchors, found by going through the recipes of all
// candidate characters. Because U+01A1 is o with a horn, o gets topright.
const ExtraAnchorMap& extra_anchor_map() {
  static const ExtraAnchorMap map = [] {
    struct Pair {
      std::string_view mark;
      std::string_view anchor;
      bool upper_only;
    };
    constexpr Pair pairs[] = {{"ogonekcomb", "ogonek", false},
                              {"horncomb", "topright", false},
                              {"tonos", "topleft", true}};
    ExtraAnchorMap built;
    for (uint32_t cp : name_candidates()) {
      const auto recipe = recipe_of(cp);
      // A recipe of one part is a lookalike without marks and tells nothing about anchors.
      if (!recipe || recipe->size() < 2) continue;
      for (const Pair& pair : pairs) {
        // The tonos stands to the left of a capital but above a small letter, so only capitals
        // gain topleft from it.
        if (pair.upper_only && !unicode::is_uppercase(cp)) continue;
        if (std::find(recipe->begin() + 1, recipe->end(), pair.mark) == recipe->end()) continue;
        auto& list = built[recipe->front()];
        // Many characters can share a base and a mark, as U+01A1 and U+1EDB do with o and the
        // horn; the anchor is listed once.
        if (std::find(list.begin(), list.end(), pair.anchor) == list.end()) list.emplace_back(pair.anchor);
      }
    }
    return built;
  }();
  return map;
}

bool is_below_mark_name(std::string_view name) {
  constexpr std::string_view names[] = {
      "cedilla",          "cedillacomb",        "dotbelowcomb",   "commaaccentcomb",  "ringbelowcomb",
      "dieresisbelowcomb", "circumflexbelowcomb", "brevebelowcomb", "tildebelowcomb", "macronbelowcomb"};
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

}  // namespace

std::span<const LookalikeRow> lookalike_bases() { return kLookalikes; }

std::optional<Recipe> composite_recipe(uint32_t cp) { return recipe_of(cp); }

// All or nothing: if one part cannot be resolved to a glyph name in the font, there is no recipe.
std::optional<Recipe> font_recipe(const Font& font, uint32_t cp) {
  auto recipe = composite_recipe(cp);
  if (!recipe) return std::nullopt;
  for (std::string& part : *recipe) {
    auto resolved = resolve_glyph_name(font, part);
    if (!resolved) return std::nullopt;
    part = std::move(*resolved);
  }
  return recipe;
}

// Gives code points instead of glyph names and ignores the lookalike table. Spacing accents may
// serve as base as well as letters: U+0385 gives U+00A8 and U+0301. Every further code point must
// lie in U+0300 to U+036F.
std::optional<std::vector<uint32_t>> accent_decomposition(uint32_t cp) {
  const std::u32string d = unicode::canonical_decomposition(cp);
  if (d.size() < 2) return std::nullopt;
  const uint32_t first = d[0];
  const CharScript script = char_script(first);
  const bool base_ok = first == 0x00A8 || first == 0x1FBF || first == 0x1FFE ||
                       script == CharScript::Latin || script == CharScript::Greek ||
                       script == CharScript::Cyrillic;
  if (!base_ok) return std::nullopt;
  for (std::size_t i = 1; i < d.size(); ++i)
    if (d[i] < 0x0300 || d[i] > 0x036F) return std::nullopt;
  return std::vector<uint32_t>(d.begin(), d.end());
}

Anchor new_anchor(std::string name, double x, double y) { return Anchor{std::move(name), x, y}; }

// The span points into the static map, so it stays valid; it is empty for a base without
// additional anchors.
std::span<const std::string> extra_anchor_names(std::string_view base_name) {
  const ExtraAnchorMap& map = extra_anchor_map();
  auto it = map.find(std::string(base_name));
  if (it == map.end()) return {};
  return it->second;
}

// The ogonek anchor sits on the baseline at the right edge whatever height is passed; the other
// two use that height.
std::vector<Anchor> extra_anchors(const Glyph& glyph, double left, double right, double height) {
  std::vector<Anchor> out;
  for (const std::string& name : extra_anchor_names(glyph.name)) {
    if (name == "topright") out.push_back(new_anchor(name, right, height));
    else if (name == "ogonek") out.push_back(new_anchor(name, right, 0));
    else if (name == "topleft") out.push_back(new_anchor(name, left, height));
  }
  return out;
}

// Computes the anchors from the drawing's bounds, components included, and the master's heights.
// Returns an empty list when the glyph has no layer for the master, the master is unknown, or the
// category has no rule.
std::vector<Anchor> default_anchors(const Font& font, const Glyph& glyph, std::string_view master_id) {
  auto layer_it = glyph.layers.find(master_id);
  const Master* master = master_by_id(font, master_id);
  if (layer_it == glyph.layers.end() || !master) return {};
  const Layer& layer = layer_it->second;
  const auto box = decomposed_bounds(font, layer, master_id);
  double cx, left, right;
  std::optional<double> top, bottom;
  if (box) {
    cx = nearest((box->x_min + box->x_max) * 0.5);
    left = nearest(box->x_min);
    right = nearest(box->x_max);
    top = nearest(box->y_max);
    bottom = nearest(box->y_min);
  } else {
    // Without an outline the advance stands in for the bounds. top and bottom stay unset, so the
    // mark rules below fall back to cap height and 0.
    cx = nearest(0.5 * layer.width);
    left = 0;
    right = nearest(layer.width);
  }
  const double cap = master->cap_height, xh = master->x_height;
  std::vector<Anchor> out;
  auto append = [&](std::vector<Anchor> more) {
    out.insert(out.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  };
  // A letter without case takes the anchors of a lower-case letter.
  GlyphCategory category = glyph_category(glyph);
  if (category == GlyphCategory::Other && is_caseless_letter_of(glyph.name, glyph.unicodes)) category = GlyphCategory::Lower;
  switch (category) {
    case GlyphCategory::Upper:
      out = {new_anchor("top", cx, cap), new_anchor("bottom", cx, 0)};
      append(extra_anchors(glyph, left, right, cap));
      break;
    case GlyphCategory::Lower: {
      double top_height = xh;
      // Letters reaching clearly above the x-height carry their accents higher. With x-height 500
      // and cap height 700 the limit is 580: a top at 570 leaves the anchor at 500, while one at
      // 750 moves it there, or to the ascender if that is lower.
      if (box && box->y_max > xh + 0.4 * (cap - xh)) top_height = std::min(*top, master->ascender);
      out = {new_anchor("top", cx, top_height), new_anchor("bottom", cx, 0)};
      append(extra_anchors(glyph, left, right, xh));
      break;
    }
    case GlyphCategory::Mark: {
      // Names with a leading underscore are the mark's own attachment points, matching the base
      // anchors of the same name without it. The plain top or bottom, at the mark's outer edge,
      // lets a further mark stack on this one.
      const double t = top.value_or(cap), b = bottom.value_or(0);
      const std::string& name = glyph.name;
      if (name == "tonos") {
        // Attached by its right edge, the tonos ends where a capital's left edge begins; _top
        // serves small letters.
        out = {new_anchor("_topleft", right, t), new_anchor("_top", cx, xh), new_anchor("top", cx, t)};
      } else if (name == "ogonek" || name == "ogonekcomb") {
        out = {new_anchor("_ogonek", right, 0), new_anchor("_bottom", cx, 0), new_anchor("bottom", cx, b)};
      } else if (name == "horncomb") {
        out = {new_anchor("_topright", left, b)};
      } else if (is_below_mark_name(name)) {
        out = {new_anchor("_bottom", cx, 0), new_anchor("bottom", cx, b)};
      } else {
        out = {new_anchor("_top", cx, xh), new_anchor("top", cx, t)};
      }
      break;
    }
    default:
      break;
  }
  return out;
}

}  // namespace quillora
