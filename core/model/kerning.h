#pragma once
// Pair kerning of a master and the kerning groups.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/model/font.h"

namespace quillora {

inline constexpr std::string_view kKern1Prefix = "public.kern1.";
inline constexpr std::string_view kKern2Prefix = "public.kern2.";

// A kerning key is a glyph name or a full group name: a side prefix followed by
// a free short name. A glyph stands first in a pair through its "public.kern1."
// group and second through its "public.kern2." group.

// The side test: the name begins with the side's full prefix.
bool is_side_group(std::string_view name, std::string_view side_prefix);
// The group-key test of the kerning maps: the key begins with "public.kern"
// (so "public.kern1" counts, though it passes neither side test).
bool is_group_key(std::string_view key);
// The key without its side prefix; any other key unchanged.
std::string short_group_name(std::string_view key);

// The kerning of the pair in the master, through the groups: the glyph pair,
// else glyph with right group, else left group with glyph, else the group
// pair; the first entry found wins even when it is 0. 0 without any entry or
// without such a master.
double pair_kerning(const Font& font, std::string_view master_id, std::string_view left,
                    std::string_view right);

// Makes the glyph the only-once member of the side's group prefix + short name
// (appended at the end), or of no group of that side when the short name is
// empty. The glyph leaves every other group of the side, and groups of the side
// left empty are removed; kerning pairs are never touched. Any other prefix
// changes nothing.
void set_kern_group(Font& font, std::string_view glyph_name, std::string_view side_prefix,
                    std::string_view short_name);

// The groups of one side in name order, each by short name with its members.
std::vector<std::pair<std::string, std::vector<std::string>>> side_groups(
    const Font& font, std::string_view side_prefix);

// Stores a pair value in the master's kerning; 0 removes the pair (and an empty
// first-key entry). A value that is not finite is refused. Returns whether the
// value was applied: false for an unknown master or a non-finite value.
bool set_kerning_pair(Font& font, std::string_view master_id, std::string_view first,
                      std::string_view second, double value);

// The first group, in name order, with that prefix that lists the glyph.
std::optional<std::string> kerning_group_of(const Font& font, std::string_view glyph_name,
                                            std::string_view side_prefix);

// What the pair lookups of one master read: glyph → first-side group, glyph →
// second-side group, the master's pairs, and its most negative value (≤ 0).
// Borrows from the font it was built from.
struct KerningContext {
  std::unordered_map<std::string, std::string> left;
  std::unordered_map<std::string, std::string> right;
  const KerningMap* pairs = nullptr;  // none when no master has the id
  double most_negative = 0;
};

KerningContext kerning_context(const Font& font, std::string_view master_id);

// pair_kerning through a context built once for a whole text: the same answer
// while the font is unchanged, without scanning the groups for every pair.
double pair_kerning(const KerningContext& context, std::string_view left, std::string_view right);

}  // namespace quillora
