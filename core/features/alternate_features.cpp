// Numbered alternates that cycle through repeated letters, and the positional
// forms with the contextual lookups that choose them outside joining scripts.
#include <algorithm>
#include <map>

#include "core/features/generator.h"
#include "core/glyphdata/cursive.h"
#include "core/glyphdata/font_repertoire.h"
#include "core/model/glyph_set.h"

namespace quillora::features {
namespace {

// The number of an "altN" suffix: an optional "+", then decimal digits, at
// most 4294967295.
std::optional<std::uint32_t> alternate_number(std::string_view digits) {
  // Only one plus sign is taken off: "+2" gives 2, "+" alone gives nothing, and "++2" fails on the
  // second sign.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Testing after each digit keeps the value below 2^32 before the next multiplication, so the
    // 64-bit sum cannot overflow however long the suffix is.
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

// Tests whole code point ranges, not the joining behaviour of the single character.
bool is_joining(std::uint32_t cp) {
  return (cp >= 0x0600 && cp <= 0x077F) || (cp >= 0x07C0 && cp <= 0x07FF) || (cp >= 0x08A0 && cp <= 0x08FF) ||
         (cp >= 0x1800 && cp <= 0x18AF) || (cp >= 0xFB50 && cp <= 0xFEFF);
}

bool is_letter(const Glyph& glyph) { return glyph_is_letter(glyph) || is_lowercase_glyph(glyph); }

// The ignore rules must come before the substitution, because the first rule that matches ends the
// lookup at that position. The last return serves "init": a letter before the source blocks it,
// while what follows is not tested.
std::vector<std::string> positional_rules(std::string_view suffix, const std::string& src, const std::string& dst) {
  if (suffix == "isol")
    return {"        ignore sub @LETTER " + src + "';", "        ignore sub " + src + "' @LETTER;",
            "        sub " + src + "' by " + dst + ";"};
  if (suffix == "medi") return {"        sub @LETTER " + src + "' @LETTER by " + dst + ";"};
  if (suffix == "fina") return {"        ignore sub " + src + "' @LETTER;", "        sub " + src + "' by " + dst + ";"};
  return {"        ignore sub @LETTER " + src + "';", "        sub " + src + "' by " + dst + ";"};
}

}  // namespace

// Each rule replaces a base that follows the previous form, and the context sees glyphs already
// replaced to its left. With a, a.alt1 and a.alt2 the rules are "a a' by a.alt1" and "a.alt1 a' by
// a.alt2", so "aaaa" becomes a, a.alt1, a.alt2, a: no rule follows the last alternate, and the
// cycle starts again.
void alternate_cycle_feature(Generation& g) {
  std::map<std::string_view, std::vector<std::pair<std::uint32_t, std::string_view>>> alternates;
  for (const VariantEntry& v : g.variants) {
    if (v.suffix.size() <= 3 || !v.suffix.starts_with("alt")) continue;
    const auto number = alternate_number(v.suffix.substr(3));
    if (!number || *number == 0 || !g.exported(v.base)) continue;
    alternates[v.base].emplace_back(*number, v.name);
  }
  if (alternates.empty()) return;
  std::vector<std::string> lines{"    lookup calt_repeat {"};
  for (auto& [base, list] : alternates) {
    // Equal numbers, such as alt01 and alt1, keep the name order of the variants and both join the
    // chain. Gaps in the numbering do no harm, since each form links to the one before it in the
    // list.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string_view prev = base;
    for (const auto& [number, name] : list) {
      lines.push_back("        sub " + fea_name(prev) + " " + fea_name(base) + "' by " + fea_name(name) + ";");
      prev = name;
    }
  }
  lines.push_back("    } calt_repeat;");
  g.add_feature("calt", std::move(lines));
}

void positional_features(Generation& g) {
  // This order is also the order of the calt lookups. A lone letter meets the conditions of fina
  // and init as well, so isol has to come first: its replacement has a dotted name, which no
  // source class holds, and the later lookups pass over it.
  constexpr std::string_view kSuffixes[] = {"isol", "medi", "fina", "init"};
  std::map<std::string_view, NamePairs> lists;
  bool any = false;
  for (std::string_view suffix : kSuffixes) {
    lists[suffix] = suffix_pairs(g, suffix);
    any = any || !lists[suffix].empty();
  }
  if (!any) return;
  std::vector<std::string_view> letters;
  for (const GlyphHandle& handle : g.font.glyphs)
    if (takes_part(*handle) && is_letter(*handle)) letters.push_back(handle->name);
  g.class_lines.push_back("@LETTER = [" + joined_names(letters) + "];");
  std::vector<std::string> lookups;
  for (std::string_view suffix : kSuffixes) {
    const NamePairs& pairs = lists[suffix];
    if (pairs.empty()) continue;
    // The feature itself takes all pairs, joining scripts included, since shaping engines apply
    // these features to such scripts themselves. Only the calt lookups below leave them out.
    g.add_feature(std::string(suffix), pair_lines(pairs));
    std::vector<std::string_view> sources, targets;
    for (const auto& [base, name] : pairs) {
      const auto index = glyph_index(g.font, base);
      // One code point in a joining range is enough to exclude the base; a base without code
      // points counts as not joining.
      const bool joining = index && std::any_of(g.font.glyphs[*index]->unicodes.begin(),
                                                g.font.glyphs[*index]->unicodes.end(), is_joining);
      if (joining) continue;
      sources.push_back(base);
      targets.push_back(name);
    }
    if (sources.empty()) continue;
    std::string tag(suffix);
    std::transform(tag.begin(), tag.end(), tag.begin(), [](char c) { return static_cast<char>(c - 'a' + 'A'); });
    const std::string src = "@" + tag + "_SRC";
    const std::string dst = "@" + tag + "_DST";
    // Sources and targets were appended together, so the nth source stands opposite the nth
    // target. The class substitution pairs them by position, and sorting or filtering one list
    // alone would mix up the forms.
    g.class_lines.push_back(src + " = [" + joined_names(sources) + "];");
    g.class_lines.push_back(dst + " = [" + joined_names(targets) + "];");
    lookups.push_back("    lookup calt_" + std::string(suffix) + " {");
    for (std::string& rule : positional_rules(suffix, src, dst)) lookups.push_back(std::move(rule));
    lookups.push_back("    } calt_" + std::string(suffix) + ";");
  }
  g.add_feature("calt", std::move(lookups));
}

}  // namespace quillora::features
