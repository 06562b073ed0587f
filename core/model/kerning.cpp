/*
 * Stores kerning values per master, manages the groups on each side of a pair, and works out the
 * value that applies to two glyphs. A pair can be keyed by glyph or group on either side, and
 * `lookup_pair` decides which entry counts. Both forms of `pair_kerning` end there: one searches
 * the groups on each call, while the other uses the maps that `kerning_context` fills once for
 * many lookups. In both, a glyph listed in several groups of a side belongs to the first.
 */
#include "core/model/kerning.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "core/model/glyph_set.h"

namespace quillora {

// Zero removes the pair instead of storing it, and succeeds even when there was none. False means
// an unknown master or a value that is not finite, and nothing has changed.
bool set_kerning_pair(Font& font, std::string_view master_id, std::string_view first,
                      std::string_view second, double value) {
  auto it = std::find_if(font.masters.begin(), font.masters.end(),
                         [&](const Master& m) { return m.id == master_id; });
  if (it == font.masters.end() || !std::isfinite(value)) return false;
  KerningMap& kerning = it->kerning;
  if (value != 0) {
    kerning[std::string(first)].insert_or_assign(std::string(second), value);
    return true;
  }
  if (auto entry = kerning.find(first); entry != kerning.end()) {
    if (auto pair = entry->second.find(second); pair != entry->second.end())
      entry->second.erase(pair);
    // A row left without pairs is removed, so that `kerning.empty()` can serve as a quick test for
    // no kerning.
    if (entry->second.empty()) kerning.erase(entry);
  }
  return true;
}

std::optional<std::string> kerning_group_of(const Font& font, std::string_view glyph_name,
                                            std::string_view side_prefix) {
  for (const auto& [name, members] : font.groups)
    if (is_side_group(name, side_prefix) &&
        std::find(members.begin(), members.end(), glyph_name) != members.end())
      return name;
  return std::nullopt;
}

bool is_side_group(std::string_view name, std::string_view side_prefix) {
  return name.starts_with(side_prefix);
}

bool is_group_key(std::string_view key) { return key.starts_with("public.kern"); }

// The length of the first prefix is cut off for both sides, which relies on the two being equally
// long. Other keys, such as glyph names, come back whole.
std::string short_group_name(std::string_view key) {
  if (is_side_group(key, kKern1Prefix) || is_side_group(key, kKern2Prefix))
    return std::string(key.substr(kKern1Prefix.size()));
  return std::string(key);
}

namespace {

// The four lookups in their order of precedence; the first entry found wins,
// zero included.
double lookup_pair(const KerningMap& kerning, std::string_view left, std::string_view right,
                   const std::string* g1, const std::string* g2) {
  // An empty optional means no entry, as distinct from a stored zero. If the groups have -40 but
  // the glyph pair has 0, the result is 0.
  auto value = [&](std::string_view first, std::string_view second) -> std::optional<double> {
    auto row = kerning.find(first);
    if (row == kerning.end()) return std::nullopt;
    auto entry = row->second.find(second);
    if (entry == row->second.end()) return std::nullopt;
    return entry->second;
  };
  if (auto v = value(left, right)) return *v;
  if (g2)
    if (auto v = value(left, *g2)) return *v;
  if (g1)
    if (auto v = value(*g1, right)) return *v;
  if (g1 && g2)
    if (auto v = value(*g1, *g2)) return *v;
  return 0;
}

// The pointer leads into the map, so it is good while the context is unchanged; null means the
// glyph has no group on that side.
const std::string* group_in(const std::unordered_map<std::string, std::string>& side, std::string_view glyph) {
  auto it = side.find(std::string(glyph));
  return it == side.end() ? nullptr : &it->second;
}

}  // namespace

double pair_kerning(const Font& font, std::string_view master_id, std::string_view left,
                    std::string_view right) {
  const Master* master = master_by_id(font, master_id);
  if (!master || master->kerning.empty()) return 0;
  const auto g1 = kerning_group_of(font, left, kKern1Prefix);
  const auto g2 = kerning_group_of(font, right, kKern2Prefix);
  return lookup_pair(master->kerning, left, right, g1 ? &*g1 : nullptr, g2 ? &*g2 : nullptr);
}

double pair_kerning(const KerningContext& context, std::string_view left, std::string_view right) {
  if (!context.pairs || context.pairs->empty()) return 0;
  return lookup_pair(*context.pairs, left, right, group_in(context.left, left), group_in(context.right, right));
}

// A glyph is put in at most one group per side, so it leaves all groups of the side before it
// joins the new one. An empty short name just takes it out. Kerning stored under a group that
// disappears here is left alone.
void set_kern_group(Font& font, std::string_view glyph_name, std::string_view side_prefix,
                    std::string_view short_name) {
  // An empty prefix would match every group name and strip the glyph from all of them.
  if (side_prefix != kKern1Prefix && side_prefix != kKern2Prefix) return;  // no side: nothing to do
  for (auto it = font.groups.begin(); it != font.groups.end();) {
    if (!is_side_group(it->first, side_prefix)) {
      ++it;
      continue;
    }
    std::erase(it->second, glyph_name);
    // Erasing invalidates the iterator, so the loop goes on from the one `erase` returns. Groups
    // of this side that were already empty are dropped too.
    it = it->second.empty() ? font.groups.erase(it) : std::next(it);
  }
  if (short_name.empty()) return;
  std::string full(side_prefix);
  full += short_name;
  font.groups[full].emplace_back(glyph_name);
}

std::vector<std::pair<std::string, std::vector<std::string>>> side_groups(
    const Font& font, std::string_view side_prefix) {
  std::vector<std::pair<std::string, std::vector<std::string>>> out;
  for (const auto& [name, members] : font.groups)
    if (is_side_group(name, side_prefix)) out.emplace_back(name.substr(side_prefix.size()), members);
  return out;
}

// The context points at the master's kerning instead of copying it, so it must not outlive the
// font or a change to its list of masters. Group changes made later do not reach its maps. An
// unknown master leaves `pairs` unset by this function.
KerningContext kerning_context(const Font& font, std::string_view master_id) {
  KerningContext context;
  for (const auto& [name, members] : font.groups) {
    auto* side = name.starts_with(kKern1Prefix)   ? &context.left
                 : name.starts_with(kKern2Prefix) ? &context.right
                                                  : nullptr;
    if (!side) continue;
    for (const std::string& member : members) side->try_emplace(member, name);  // first group wins
  }
  if (const Master* master = master_by_id(font, master_id)) {
    context.pairs = &master->kerning;
    // All stored pairs count here, group pairs included. Values of -30, 20 and -80 bring the
    // minimum down to -80, unless it started lower.
    for (const auto& [first, seconds] : master->kerning)
      for (const auto& [second, value] : seconds)
        if (value < context.most_negative) context.most_negative = value;  // NaN never is
  }
  return context;
}

}  // namespace quillora
