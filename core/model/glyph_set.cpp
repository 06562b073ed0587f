/*
 * Keeps a font consistent while glyphs and masters are found, added, renamed or removed, and finds
 * and breaks loops among components. Lookups by name go through `glyph_index`, which tests the
 * font's name index against the glyph list and scans when the two disagree, so an edit may leave
 * the index stale until `reindex_glyphs` runs at its end. Glyphs sit behind handles that copies of
 * a font can share: most edits read through the const handle first and call `edit()` just where
 * something changes. The cycle functions build on each other, from `component_bases` up to
 * `break_component_cycles`.
 */
#include "core/model/glyph_set.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_set>

#include <fmt/format.h>

namespace quillora {

namespace {

std::optional<std::size_t> scan_for_name(const Font& font, std::string_view name) {
  for (std::size_t i = 0; i < font.glyphs.size(); ++i)
    if (font.glyphs[i]->name == name) return i;
  return std::nullopt;
}

bool listed(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Layer width of a glyph made by insert_glyph: 0.6 em, halves away from zero.
double new_glyph_width(const Font& font) { return std::round(0.6 * font.info.upm); }

// Moves map[from] to map[to], replacing what `to` held.
template <class V>
void move_key(OrderedMap<V>& map, std::string_view from, std::string_view to) {
  auto it = map.find(from);
  if (it == map.end()) return;
  // The value is moved out before the erase, which would destroy it, and the insertion comes last
  // because it may move the map's entries.
  V value = std::move(it->second);
  map.erase(it);
  map.insert_or_assign(std::string(to), std::move(value));
}

}  // namespace

std::optional<std::size_t> glyph_index(const Font& font, std::string_view name) {
  // A hit counts only if the position is in range and the glyph there still has the name. After a
  // rename or a removal the index can point at another glyph or past the end.
  if (auto hit = font.name_index.find(name))
    if (*hit < font.glyphs.size() && font.glyphs[*hit]->name == name) return *hit;
  return scan_for_name(font, name);
}

}  // namespace quillora

namespace quillora {

// The pointer leads into the font's glyph storage, so use it before the glyphs are changed. It is
// null when no glyph has the name.
const Glyph* glyph_by_name(const Font& font, std::string_view name) {
  auto index = glyph_index(font, name);
  return index ? &font.glyphs[*index].get() : nullptr;
}

std::optional<std::size_t> glyph_index_by_unicode(const Font& font, std::uint32_t code_point) {
  for (std::size_t i = 0; i < font.glyphs.size(); ++i) {
    const auto& unicodes = font.glyphs[i]->unicodes;
    if (std::find(unicodes.begin(), unicodes.end(), code_point) != unicodes.end()) return i;
  }
  return std::nullopt;
}

CodePointIndex::CodePointIndex(const Font& font) {
  std::size_t count = 0;
  for (const GlyphHandle& g : font.glyphs) count += g->unicodes.size();
  // The size is a power of two so that `slot_of` can mask instead of divide, and at least twice
  // the number of code points so that a free slot ends each probe. With 20 code points the size
  // goes 16, 32, 64, since 32 is below 40.
  std::size_t size = 16;
  while (size < 2 * count) size *= 2;
  slots_.assign(size, {0, 0});
  for (std::size_t i = 0; i < font.glyphs.size(); ++i)
    for (std::uint32_t cp : font.glyphs[i]->unicodes) {
      auto& slot = slots_[slot_of(cp)];
      // Storing the position plus one keeps 0 free to mean an empty slot, so code point 0 and
      // glyph 0 both work: glyph 0 is stored as 1.
      if (slot.second == 0) slot = {cp, std::uint32_t(i + 1)};  // the first glyph of a code point wins
    }
}

// Gives the slot that holds the code point, or the empty slot where it would go, so building and
// finding share one probe. The product wraps at 32 bits and the probe wraps at the end of the
// table: with 16 slots, slot 15 is followed by slot 0. A full table would make a search for an
// absent code point loop forever.
std::size_t CodePointIndex::slot_of(std::uint32_t code_point) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = (code_point * 0x9E3779B1u) & mask;
  while (slots_[i].second != 0 && slots_[i].first != code_point) i = (i + 1) & mask;
  return i;
}

std::optional<std::size_t> CodePointIndex::find(std::uint32_t code_point) const {
  const auto& slot = slots_[slot_of(code_point)];
  if (slot.second == 0) return std::nullopt;
  return slot.second - 1;
}

void reindex_glyphs(Font& font) {
  std::vector<std::string_view> names;
  names.reserve(font.glyphs.size());
  for (const GlyphHandle& g : font.glyphs) names.push_back(g->name);
  // The index is rebuilt before the scans are visited, because `glyph_index` below relies on it to
  // avoid a scan of the glyphs for each name.
  font.name_index = NameIndex::build(names);
  for (const ScanGlyph& scan : font.scans) {
    if (!scan.image) continue;
    auto index = glyph_index(font, scan.name);
    if (!index) continue;
    // The layers are examined through a const reference, so `edit()` is reached only when at least
    // one lacks a transform.
    const Glyph& glyph = *font.glyphs[*index];
    bool missing = std::any_of(glyph.layers.begin(), glyph.layers.end(),
                               [](const auto& entry) { return !entry.second.scan_xform; });
    if (!missing) continue;  // leave the glyph shared with copies
    for (auto& [key, layer] : font.glyphs[*index].edit().layers)
      if (!layer.scan_xform) layer.scan_xform = Affine{};
  }
}

std::vector<std::string> duplicate_glyph_names(const Font& font) {
  std::unordered_set<std::string_view> seen;
  std::set<std::string_view> reported;
  std::vector<std::string> result;
  for (const GlyphHandle& g : font.glyphs) {
    // The second insertion is tried only when the first finds the name already seen. For A, B, A,
    // A the third glyph reports A and the fourth finds it reported, which gives just A.
    if (!seen.insert(g->name).second && reported.insert(g->name).second)
      result.push_back(g->name);
  }
  return result;
}

std::size_t insert_glyph(Font& font, Glyph glyph) {
  if (auto existing = glyph_index(font, glyph.name)) return *existing;
  // An em of 1000 units gives a width of 600. Layers the glyph brings along keep their own width.
  const double width = new_glyph_width(font);
  for (const Master& master : font.masters)
    if (!glyph.layers.contains(master.id)) glyph.layers[master.id].width = width;
  // The position and the name are taken before the glyph is moved into the list, since the move
  // can leave `glyph.name` empty. Adding to the index then avoids a full rebuild.
  const std::size_t position = font.glyphs.size();
  std::string name = glyph.name;
  font.glyphs.emplace_back(std::move(glyph));
  font.name_index.add(name, position);
  return position;
}

bool rename_glyph_and_refs(Font& font, std::string_view old_name, std::string_view new_name) {
  // This also refuses a rename to the same name, as the lookup finds the glyph itself.
  if (new_name.empty() || glyph_index(font, new_name)) return false;
  auto index = glyph_index(font, old_name);
  if (!index) return false;
  // The arguments may be views of the glyph's own name, which the next line overwrites, so the
  // rest works on copies.
  const std::string from(old_name), to(new_name);
  // Only the first glyph of that name is renamed. From here until `reindex_glyphs` the name index
  // is stale, which `glyph_index` tolerates.
  edit_glyph(font, *index).name = to;

  for (GlyphHandle& handle : font.glyphs) {
    const Glyph& glyph = *handle;
    bool refers = std::any_of(glyph.color_layers.begin(), glyph.color_layers.end(),
                              [&](const ColorLayer& c) { return c.glyph == from; });
    for (const auto& [key, layer] : glyph.layers)
      for (const Component& c : layer.components) refers = refers || c.base == from;
    if (!refers) continue;  // unchanged glyphs stay shared
    Glyph& g = handle.edit();
    for (auto& [key, layer] : g.layers)
      for (Component& c : layer.components)
        if (c.base == from) c.base = to;
    for (ColorLayer& c : g.color_layers)
      if (c.glyph == from) c.glyph = to;
  }
  for (auto& [group, members] : font.groups)
    for (std::string& member : members)
      if (member == from) member = to;
  for (ScanGlyph& scan : font.scans)
    if (scan.name == from) scan.name = to;
  for (Fix& fix : font.fixes) {
    if (fix.first == from) fix.first = to;
    if (fix.second == from) fix.second = to;
  }
  // A glyph name can be the first key of a kerning row or a second key inside any row, so both
  // levels are moved. Deleting a glyph leaves its kerning behind: a leftover row under the new
  // name is replaced by the renamed glyph's row, if it has one.
  for (Master& master : font.masters) {
    move_key(master.kerning, from, to);
    for (auto& [first, seconds] : master.kerning) move_key(seconds, from, to);
  }
  reindex_glyphs(font);
  return true;
}

void delete_glyphs(Font& font, const std::vector<std::string>& names) {
  // The set holds views into `names`, so that list must stay unchanged until the function ends.
  const std::unordered_set<std::string_view> gone(names.begin(), names.end());
  auto doomed = [&gone](std::string_view name) { return gone.contains(name); };
  // Every glyph with a listed name goes, duplicates included, unlike a rename, which takes the
  // first. Names that no glyph has still lose their references below.
  std::erase_if(font.glyphs, [&](const GlyphHandle& g) { return doomed(g->name); });
  for (GlyphHandle& handle : font.glyphs) {
    const Glyph& glyph = *handle;
    bool refers = std::any_of(glyph.color_layers.begin(), glyph.color_layers.end(),
                              [&](const ColorLayer& c) { return doomed(c.glyph); });
    for (const auto& [key, layer] : glyph.layers)
      for (const Component& c : layer.components) refers = refers || doomed(c.base);
    if (!refers) continue;
    Glyph& g = handle.edit();
    for (auto& [key, layer] : g.layers)
      std::erase_if(layer.components, [&](const Component& c) { return doomed(c.base); });
    std::erase_if(g.color_layers, [&](const ColorLayer& c) { return doomed(c.glyph); });
  }
  for (auto& [group, members] : font.groups)
    std::erase_if(members, [&](const std::string& m) { return doomed(m); });
  // A fix needs both of its glyphs, so losing either one removes it.
  std::erase_if(font.fixes, [&](const Fix& f) {
    return doomed(f.first) || doomed(f.second);
  });
  std::erase_if(font.scans, [&](const ScanGlyph& s) { return doomed(s.name); });
  // Removal shifts positions: without glyph 2 of five, the last two move from 3 and 4 to 2 and 3,
  // so the index has to be rebuilt.
  reindex_glyphs(font);
}

const Master* master_by_id(const Font& font, std::string_view id) {
  for (const Master& master : font.masters)
    if (master.id == id) return &master;
  return nullptr;
}

// The result is a view of the master's name or of the `id` passed in, so it lasts no longer than
// whichever it came from.
std::string_view master_display_name(const Font& font, std::string_view id) {
  const Master* master = master_by_id(font, id);
  return master && !master->name.empty() ? std::string_view(master->name) : id;
}

// The font must have at least one master. An axis the master's location leaves out counts as being
// at its default, and a font without axes yields its first master. With a default of 400, a master
// at 700 is passed over.
const Master& default_location_master(const Font& font) {
  for (const Master& master : font.masters) {
    bool at_default = std::all_of(font.axes.begin(), font.axes.end(), [&](const Axis& axis) {
      auto it = master.location.find(axis.tag);
      double value = it == master.location.end() ? axis.default_ : it->second;
      return std::abs(value - axis.default_) < 1e-9;
    });
    if (at_default) return master;
  }
  return font.masters.front();
}

// Gaps below the starting number are not filled: with masters m01 and m03 the search starts at
// m03, finds it taken and returns m04.
std::string fresh_master_id(const Font& font) {
  std::size_t n = font.masters.size() + 1;
  auto candidate = [](std::size_t k) { return fmt::format("m{:02}", k); };
  std::string id = candidate(n);
  while (master_by_id(font, id)) id = candidate(++n);
  return id;
}

std::string create_master(Font& font, std::string_view name_view, std::string_view source_view) {
  // The views may point into the masters, which the push below can move.
  const std::string name(name_view);
  const std::string source_id(source_view);
  const std::string id = fresh_master_id(font);

  const Master* source = master_by_id(font, source_id);
  // The source is copied before the push, which can move the masters and leave `source` dangling.
  Master master = source ? *source : default_master();
  master.id = id;
  master.name = name;
  font.masters.push_back(std::move(master));

  for (GlyphHandle& handle : font.glyphs) {
    Glyph& glyph = handle.edit();
    auto it = glyph.layers.find(source_id);
    // A glyph without a layer for the source, or an unknown source, gets an empty layer. The copy
    // is made before the insertion, which may move the map's entries.
    Layer layer = it != glyph.layers.end() ? it->second : Layer{};
    glyph.layers.insert_or_assign(id, std::move(layer));
  }
  return id;
}

void delete_master(Font& font, std::string_view id) {
  if (font.masters.size() < 2) return;
  auto it = std::find_if(font.masters.begin(), font.masters.end(),
                         [&](const Master& m) { return m.id == id; });
  if (it == font.masters.end()) return;
  font.masters.erase(it);
  // A file may give two masters one id: the layers stay with the one left.
  if (master_by_id(font, id)) return;
  // Looking before `edit()` leaves glyphs that have no such layer shared with other copies of the
  // font.
  for (GlyphHandle& handle : font.glyphs)
    if (handle->layers.find(id) != handle->layers.end()) handle.edit().layers.erase(std::string(id));
}

// Bases are collected over all layers, so a link in one master's layer is enough to form a cycle.
// An unknown glyph has no bases, which ends a path at a missing component.
std::vector<std::string> component_bases(const Font& font, std::string_view glyph_name) {
  std::vector<std::string> bases;
  const Glyph* glyph = glyph_by_name(font, glyph_name);
  if (!glyph) return bases;
  for (const auto& [key, layer] : glyph->layers)
    for (const Component& c : layer.components)
      if (!listed(bases, c.base)) bases.push_back(c.base);
  return bases;
}

// Searches depth first from each base, keeping whole paths on the stack so that the cycle can be
// returned. `bases` need not be what the glyph uses now, so a change can be tested before it is
// made. With start A, bases B and C, and C using A, B leads nowhere and the result is A, C, A.
std::optional<std::vector<std::string>> component_cycle_through(
    const Font& font, std::string_view start, const std::vector<std::string>& bases) {
  const std::string first(start);
  for (const std::string& b : bases) {
    if (b == start) return std::vector<std::string>{first, first};
    std::unordered_set<std::string> visited;
    std::vector<std::vector<std::string>> stack{{b}};
    while (!stack.empty()) {
      std::vector<std::string> path = std::move(stack.back());
      stack.pop_back();
      // Two paths can reach one glyph before it is expanded. Expanding it once is enough, and it
      // also ends the search when there are loops that do not pass through `start`.
      if (!visited.insert(path.back()).second) continue;
      for (const std::string& c : component_bases(font, path.back())) {
        if (c == start) {
          std::vector<std::string> cycle{first};
          cycle.insert(cycle.end(), path.begin(), path.end());
          cycle.push_back(first);
          return cycle;
        }
        if (!visited.contains(c)) {
          std::vector<std::string> longer = path;
          longer.push_back(c);
          stack.push_back(std::move(longer));
        }
      }
    }
  }
  return std::nullopt;
}

// Glyphs are tried in order, and the first one that lies on a cycle becomes the start of the
// result.
std::optional<std::vector<std::string>> find_component_cycle(const Font& font) {
  for (const GlyphHandle& g : font.glyphs) {
    std::vector<std::string> bases = component_bases(font, g->name);
    if (bases.empty()) continue;
    if (auto cycle = component_cycle_through(font, g->name, bases)) return cycle;
  }
  return std::nullopt;
}

std::string component_cycle_text(const std::vector<std::string>& cycle) {
  std::string text;
  for (std::size_t i = 0; i < cycle.size(); ++i) text += (i ? " \xE2\x86\x92 " : "") + cycle[i];
  return text;
}

std::vector<std::string> break_component_cycles(Font& font) {
  std::vector<std::string> broken;
  for (int round = 0; round < 1000; ++round) {
    auto cycle = find_component_cycle(font);
    if (!cycle) break;
    // The last step is the glyph before the end and the one it uses: for A, B, A the components
    // with base A leave every layer of B. For a glyph that uses itself, A, A, both are A. These
    // references point into `cycle`, which lives until the round ends.
    const std::string& g = (*cycle)[cycle->size() - 2];
    const std::string& b = cycle->back();
    if (auto index = glyph_index(font, g))
      for (auto& [key, layer] : edit_glyph(font, *index).layers)
        std::erase_if(layer.components, [&](const Component& c) { return c.base == b; });
    broken.push_back(component_cycle_text(*cycle));
  }
  return broken;
}

GlyphCounts count_glyphs(const Font& font) {
  GlyphCounts counts;
  counts.glyphs = font.glyphs.size();
  for (const GlyphHandle& g : font.glyphs)
    if (g->export_) ++counts.exported;
  return counts;
}

}  // namespace quillora
