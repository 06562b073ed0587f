// The collisions block: ligature fixes as a liga lookup (switched off for the
// languages where i and dotless i are two letters when an i takes part), and
// alternate fixes as contextual alternates in calt.
#include <algorithm>
#include <map>

#include "core/features/auto_features.h"
#include "core/glyphdata/fea_glyph_name.h"
#include "core/features/generator.h"
#include "core/model/glyph_set.h"
#include "core/spacing/collision_fixes.h"

namespace quillora {
namespace {

// OpenType language tags, used under the latn script both for the language systems and for the
// exceptions inside liga.
constexpr std::string_view kSpecialLanguages[] = {"TRK", "AZE", "CRT", "KAZ", "TAT"};

// A name without "_" counts as one part, "f_f" as two.
std::size_t part_count(std::string_view name) { return std::count(name.begin(), name.end(), '_') + 1; }

// A glyph the block may name: present in the font and writable as feature code.
bool usable(const Font& font, const std::string& name) { return is_fea_glyph_name(name) && glyph_index(font, name); }

}  // namespace

// Whole parts are compared, so "f_i" and "f_i.alt" match but "fi" and "f_idotless" do not. After
// the last part, start lies one past the size and ends the loop; a trailing "_" only adds an empty
// part.
bool has_i_component(std::string_view name) {
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('_', start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view part = name.substr(start, end - start);
    if (part == "i" || part.starts_with("i.")) return true;
    start = end + 1;
  }
  return false;
}

// A fix counts only when the glyph it leads to exists as well: f with i needs "f_i" as a ligature,
// or "f.short" as an alternate. Other fixes are passed over silently.
std::string collision_feature_block(const Font& font) {
  using features::fea_name;
  // These point into font.fixes, which must not change while the block is being built.
  std::vector<const Fix*> ligatures;
  std::map<std::string, std::vector<std::string>> alternates;
  for (const Fix& fix : font.fixes) {
    if (!usable(font, fix.first) || !usable(font, fix.second)) continue;
    if (fix.kind == FixKind::Ligature && usable(font, fix.first + "_" + fix.second)) ligatures.push_back(&fix);
    if (fix.kind == FixKind::Alternate && usable(font, fix.first + ".short")) alternates[fix.first].push_back(fix.second);
  }
  if (ligatures.empty() && alternates.empty()) return {};
  const auto involves_i = [](const Fix* f) { return has_i_component(f->first) || has_i_component(f->second); };
  const bool dotted = std::any_of(ligatures.begin(), ligatures.end(), involves_i);

  std::vector<std::string> lines;
  // The previous collisions block is taken out before the search. Otherwise its own languagesystem
  // lines would count as present, and the rebuilt block would lose them.
  const std::string stored = strip_collision_block(font);
  features::add_language_system(lines, "DFLT dflt", stored);
  features::add_language_system(lines, "latn dflt", stored);
  if (dotted)
    for (std::string_view language : kSpecialLanguages)
      features::add_language_system(lines, "latn " + std::string(language), stored);

  if (!ligatures.empty()) {
    // Ligatures with more parts come first: f_f with i counts three and precedes f with i, which
    // counts two. Ties go by name, so the text does not depend on the order in which the fixes
    // were recorded.
    std::stable_sort(ligatures.begin(), ligatures.end(), [](const Fix* a, const Fix* b) {
      const std::size_t pa = part_count(a->first) + part_count(a->second);
      const std::size_t pb = part_count(b->first) + part_count(b->second);
      if (pa != pb) return pa > pb;
      if (a->first != b->first) return a->first < b->first;
      return a->second < b->second;
    });
    const auto rule = [](const Fix* f) {
      return "        sub " + fea_name(f->first) + " " + fea_name(f->second) + " by " +
             fea_name(f->first + "_" + f->second) + ";";
    };
    lines.emplace_back();
    lines.push_back("feature liga {");
    lines.push_back("    lookup liga_collisions {");
    for (const Fix* f : ligatures) lines.push_back(rule(f));
    lines.push_back("    } liga_collisions;");
    if (dotted) {
      lines.push_back("    # i et ı sont deux lettres dans ces langues : pas de ligature avec i");
      std::vector<const Fix*> dotless;
      for (const Fix* f : ligatures)
        if (!involves_i(f)) dotless.push_back(f);
      // Holds the ligatures without an i once more, under a name the language sections can call.
      // For the default language it only repeats rules the first lookup has already applied.
      if (!dotless.empty()) {
        lines.push_back("    lookup liga_collisions_dotless {");
        for (const Fix* f : dotless) lines.push_back(rule(f));
        lines.push_back("    } liga_collisions_dotless;");
      }
      lines.push_back("    script latn;");
      for (std::string_view language : kSpecialLanguages) {
        // exclude_dflt stops the language from inheriting the default lookups, which removes every
        // ligature. Those without an i are then brought back by name; if there are none, the
        // section stays empty.
        lines.push_back("    language " + std::string(language) + " exclude_dflt;");
        if (!dotless.empty()) lines.push_back("    lookup liga_collisions_dotless;");
      }
    }
    lines.push_back("} liga;");
  }
  if (!alternates.empty()) {
    lines.emplace_back();
    lines.push_back("feature calt {");
    for (const auto& [first, seconds] : alternates) {
      std::string context;
      for (std::size_t i = 0; i < seconds.size(); ++i) context += (i ? " " : "") + fea_name(seconds[i]);
      // Only the marked glyph is replaced; the class after it is context. Fixes f/i and f/l share
      // one rule, "sub f' [i l] by f.short".
      lines.push_back("    sub " + fea_name(first) + "' [" + context + "] by " + fea_name(first + ".short") + ";");
    }
    lines.push_back("} calt;");
  }
  return features::join_lines(lines);
}

}  // namespace quillora
