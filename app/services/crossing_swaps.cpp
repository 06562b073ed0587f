/*
 * Looks up each listed glyph name in the font's rules and records whether one of their
 * substitutions replaces it.
 */
#include "app/services/crossing_swaps.h"

#include "core/model/font.h"

namespace quillora {

std::unordered_map<std::string, bool> morph_swap_flags(const std::vector<std::string>& entries, const Font& font) {
  std::unordered_map<std::string, bool> flags(entries.size());
  for (const std::string& name : entries) {
    bool swapped = false;
    for (const Rule& rule : font.rules) {
      if (rule.name != "morph") continue;
      for (const GlyphSub& sub : rule.subs)
        if (sub.first == name) {
          swapped = true;
          break;
        }
      // The inner break leaves only one rule's substitutions; this one ends the rule scan.
      if (swapped) break;
    }
    flags[name] = swapped;
  }
  return flags;
}

}  // namespace quillora
