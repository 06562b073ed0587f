#pragma once
// The thirty languages the editor knows, with the letters a font needs to
// write each, lookups by whatever the user types, and coverage of a font.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/lang_text.h"
#include "core/glyphdata/glyph_facts.h"

namespace quillora {

// The values coincide with the first three of CharScript.
enum class LanguageScript : uint8_t { Latin = 0, Greek = 1, Cyrillic = 2 };

struct Language {
  std::string_view key;      // canonical identifier, a lower-case English word ("polish")
  std::string_view tag;      // ISO 639-1 code ("pl")
  std::string_view name_fr;  // "polonais"
  std::string_view name_en;  // "Polish"
  std::string_view letters;  // lower-case letters; beyond a–z for Latin, the whole alphabet otherwise
  std::string_view extra;    // further characters taken as they are (no case mapping)
  LanguageScript script;
};

// The 30 rows in their fixed order (the order of every search and report).
std::span<const Language> languages();

// The matching form of a typed text: trimmed, decomposed, ASCII letters and
// digits only, lower case ("  Français " → "francais").
std::string language_key(std::string_view text);

// The first row whose key, tag, French or English name matches the text.
const Language* language_by_name(std::string_view text);

// The language as a report names it: in English its key, which is its English
// name; in French its French name followed by the key that commands take
// ("polonais (polish)").
std::string language_report_name(const Language& language, Lang lang);

// a–z (Latin only), the language's letters, A–Z (Latin only), the single
// capitals of its letters, the extra characters; no character twice.
std::vector<uint32_t> language_chars(const Language& language);

using CodePointSet = std::unordered_set<uint32_t>;

// Every code point of every glyph.
CodePointSet code_point_set_of(std::span<const GlyphFacts> glyphs);

// The characters of the language that are not in the set, in order.
std::vector<uint32_t> missing_language_chars(const CodePointSet& have, const Language& language);

// The characters of the language whose glyph (the first carrying it) exists
// but is not drawn, in order.
std::vector<uint32_t> undrawn_language_chars_of(std::span<const GlyphFacts> glyphs, const Language& language);

struct LanguageCoverage {
  std::vector<uint32_t> missing;
  std::vector<uint32_t> to_draw;
  const Language* language = nullptr;
};

// One row per language, in table order.
std::vector<LanguageCoverage> language_coverage_report_of(std::span<const GlyphFacts> glyphs);
std::vector<std::pair<const Language*, std::vector<uint32_t>>> language_missing_report_of(
    std::span<const GlyphFacts> glyphs);

// "polish : 2 manquant(s) ąę ; 1 à dessiner ł" / "polish: 2 missing ąę; 1 to draw ł",
// in `lang`.
std::string coverage_line(const LanguageCoverage& row, Lang lang);

}  // namespace quillora
