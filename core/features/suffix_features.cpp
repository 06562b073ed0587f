// The families that follow naming conventions with one-to-one and many-to-one
// substitutions: localised forms, ligatures, small capitals, the single-suffix
// features and glyph composition.
#include <algorithm>
#include <map>
#include <set>

#include "core/features/generator.h"
#include "core/glyphdata/glyph_names.h"
#include "core/glyphdata/recipes.h"
#include "core/unicode/unicode.h"

namespace quillora::features {
namespace {

bool is_capital_ascii(char c) { return c >= 'A' && c <= 'Z'; }

// Empty parts are kept, so "f__i" gives "f", "" and "i", and the caller can reject such a name.
// The parts are views into the text and must not outlive it.
std::vector<std::string_view> split_at(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

struct LigatureEntry {
  std::vector<std::string_view> components;
  std::string_view name;
};

// Longer sequences come first, so that f f i is tried before f f can take its first two glyphs.
// Equal lengths are ordered by name, which makes the output independent of the input order.
std::vector<std::string> ligature_lines(std::vector<LigatureEntry> entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const LigatureEntry& a, const LigatureEntry& b) {
    if (a.components.size() != b.components.size()) return a.components.size() > b.components.size();
    return a.name < b.name;
  });
  std::vector<std::string> lines;
  for (const LigatureEntry& e : entries)
    lines.push_back("    sub " + joined_names(e.components) + " by " + fea_name(e.name) + ";");
  return lines;
}

void single_suffix_feature(Generation& g, std::string_view suffix) {
  g.add_feature(std::string(suffix), pair_lines(suffix_pairs(g, suffix)));
}

}  // namespace

// Accepts suffixes of exactly "locl" plus three capitals: Scedilla.loclROM files its pair under
// ROM and records the system "latn ROM". The map groups the pairs by language and writes the
// languages in sorted order.
void locl_feature(Generation& g) {
  std::map<std::string, NamePairs> by_language;
  for (const VariantEntry& v : g.variants) {
    const std::string_view s = v.suffix;
    if (s.size() != 7 || !s.starts_with("locl") || !is_capital_ascii(s[4]) || !is_capital_ascii(s[5]) ||
        !is_capital_ascii(s[6]))
      continue;
    if (!g.exported(v.base)) continue;
    const std::string language(s.substr(4));
    by_language[language].emplace_back(v.base, v.name);
    g.language_systems.insert("latn " + language);
  }
  if (by_language.empty()) return;
  std::vector<std::string> lines{"    script latn;"};
  for (const auto& [language, pairs] : by_language) {
    lines.push_back("    language " + language + ";");
    // pair_line already indents by four spaces; four more place the rule under its language.
    for (const auto& [base, name] : pairs) lines.push_back("    " + pair_line(base, name));
  }
  g.add_feature("locl", std::move(lines));
}

void ligature_features(Generation& g) {
  // Names built from the Ligature fixes, such as f_i for the pair f and i. They are left out of
  // the automatic rules below.
  std::set<std::string> collision_ligatures;
  for (const Fix& fix : g.font.fixes)
    if (fix.kind == FixKind::Ligature) collision_ligatures.insert(fix.first + "_" + fix.second);
  // The empty suffix stands for names without a dot, which go to liga.
  for (const std::string_view suffix : {std::string_view(), std::string_view("dlig"), std::string_view("hlig")}) {
    std::vector<LigatureEntry> entries;
    for (const std::string_view name : g.names) {
      const std::size_t dot = name.find('.');
      std::string_view base = name;
      if (dot != std::string_view::npos) {
        // Everything after the first dot must equal the suffix, so f_i.dlig is taken for dlig but
        // f_i.dlig.alt is not.
        if (suffix.empty() || name.substr(dot + 1) != suffix) continue;
        base = name.substr(0, dot);
      } else if (!suffix.empty()) {
        continue;
      }
      if (base.empty() || base.find('_') == std::string_view::npos) continue;
      if (collision_ligatures.count(std::string(name))) continue;
      std::vector<std::string_view> components = split_at(base, '_');
      // One missing or empty component discards the ligature, since a rule may only name glyphs
      // the font exports.
      const bool usable = components.size() >= 2 && std::all_of(components.begin(), components.end(), [&](auto c) {
                            return !c.empty() && g.exported(c);
                          });
      if (usable) entries.push_back({std::move(components), name});
    }
    g.add_feature(suffix.empty() ? "liga" : std::string(suffix), ligature_lines(std::move(entries)));
  }
}

// One small capital can serve two features: a.sc replaces a in smcp and, when A is exported, A in
// c2sc. A base that starts with a capital, or the suffix c2sc, feeds c2sc alone.
void small_cap_features(Generation& g) {
  NamePairs smcp, c2sc;
  for (const VariantEntry& v : g.variants) {
    if (v.suffix != "sc" && v.suffix != "smcp" && v.suffix != "c2sc") continue;
    std::size_t after_first = 0;
    const char32_t first = unicode::next_utf8_char(v.base, after_first);
    if (unicode::is_uppercase(first) || v.suffix == "c2sc") {
      if (g.exported(v.base)) c2sc.emplace_back(v.base, v.name);
      continue;
    }
    if (g.exported(v.base)) smcp.emplace_back(v.base, v.name);
    std::string capital = unicode::utf32_to_utf8(unicode::to_upper(first));
    capital.append(v.base.substr(after_first));
    // Nothing to add when the first character has no separate capital.
    if (capital == v.base) continue;
    // Searched in the sorted names to obtain a view that borrows the font. A view of the local
    // string would dangle once this pass of the loop ends.
    const auto it = std::lower_bound(g.names.begin(), g.names.end(), std::string_view(capital));
    if (it != g.names.end() && *it == capital) c2sc.emplace_back(*it, v.name);
  }
  // Needed because a.sc and a.smcp would both claim a, and A.sc and a.sc would both claim A.
  one_target_per_source(smcp);
  one_target_per_source(c2sc);
  g.add_feature("smcp", pair_lines(smcp));
  g.add_feature("c2sc", pair_lines(c2sc));
}

void early_suffix_features(Generation& g) {
  for (const char* suffix : {"sups", "subs", "sinf", "numr", "dnom"}) single_suffix_feature(g, suffix);
}

void late_suffix_features(Generation& g) {
  single_suffix_feature(g, "case");
  NamePairs salt;
  // The order is the priority: one_target_per_source keeps the first pair collected, so a.salt
  // wins over a.alt, and a.alt over a.alt1.
  for (const char* suffix : {"salt", "alt", "alt1"}) {
    NamePairs pairs = suffix_pairs(g, suffix);
    salt.insert(salt.end(), pairs.begin(), pairs.end());
  }
  one_target_per_source(salt);
  g.add_feature("salt", pair_lines(salt));
  for (const char* suffix : {"swsh", "titl", "hist"}) single_suffix_feature(g, suffix);
  for (int n = 1; n <= 20; ++n) {
    const std::string tag = (n < 10 ? "ss0" : "ss") + std::to_string(n);
    single_suffix_feature(g, tag);
  }
}

// Looks up each part of a glyph's decomposition, by code point first and then by glyph name, and
// writes a rule from the parts to the composed glyph. Only the glyph's first code point is
// considered.
void ccmp_feature(Generation& g) {
  struct Composition {
    std::vector<std::string_view> components;
    std::uint32_t code_point;
    std::string_view name;
  };
  std::vector<Composition> entries;
  for (const GlyphHandle& handle : g.font.glyphs) {
    const Glyph& glyph = *handle;
    if (!takes_part(glyph) || glyph.unicodes.empty()) continue;
    const std::uint32_t c = glyph.unicodes.front();
    const auto decomposition = accent_decomposition(c);
    if (!decomposition) continue;
    Composition entry{{}, c, glyph.name};
    for (std::uint32_t part : *decomposition) {
      if (auto it = g.char_map.find(part); it != g.char_map.end()) {
        entry.components.push_back(it->second);
        continue;
      }
      const std::string production = glyph_name_for_char(part);
      const auto found = std::lower_bound(g.names.begin(), g.names.end(), std::string_view(production));
      if (found == g.names.end() || *found != production) {
        // One unresolved part voids the whole entry; the emptied list is what the test after the
        // loop recognises.
        entry.components.clear();
        break;
      }
      entry.components.push_back(*found);
    }
    // A glyph that is its own first component would be produced from itself, so it gets no rule.
    if (entry.components.empty() || entry.components.front() == glyph.name) continue;
    entries.push_back(std::move(entry));
  }
  // Decides who wins when two glyphs share the same components: the lower code point, then the
  // earlier glyph in the font. The set below drops the later ones, as one sequence can have only
  // one result.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Composition& a, const Composition& b) { return a.code_point < b.code_point; });
  std::set<std::vector<std::string_view>> seen;
  std::vector<std::string> lines;
  for (const Composition& e : entries)
    if (seen.insert(e.components).second)
      lines.push_back("    sub " + joined_names(e.components) + " by " + fea_name(e.name) + ";");
  if (lines.empty()) return;
  std::sort(lines.begin(), lines.end());
  // Put in front instead of appended through add_feature: lookups apply in the order they are
  // written, so composition comes before the features collected so far.
  g.features.insert(g.features.begin(), GeneratedFeature{"ccmp", std::move(lines)});
}

}  // namespace quillora::features
