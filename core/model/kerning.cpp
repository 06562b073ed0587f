#include "model/kerning.h"

#include <algorithm>
#include <cmath>

#include "model/glyph_set.h"

namespace quillora {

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
    if (entry->second.empty()) kerning.erase(entry);
  }
  return true;
}

std::optional<std::string> kerning_group_of(const Font& font, std::string_view glyph_name,
                                            std::string_view side_prefix) {
  for (const auto& [name, members] : font.groups)
    if (name.starts_with(side_prefix) &&
        std::find(members.begin(), members.end(), glyph_name) != members.end())
      return name;
  return std::nullopt;
}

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
    for (const auto& [first, seconds] : master->kerning)
      for (const auto& [second, value] : seconds)
        if (value < context.most_negative) context.most_negative = value;  // NaN never is
  }
  return context;
}

}  // namespace quillora
