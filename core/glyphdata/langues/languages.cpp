/*
 * Works out which characters a font needs for each language of a fixed table, and which of them it
 * lacks or holds undrawn. A row's letters are expanded into an ordered character list, computed
 * once for the table rows and reused by the later queries. A font comes in as glyph facts, is
 * reduced to a set of code points and a map of drawn states, and is compared with each list. The
 * resulting rows point back into the table, and a formatter turns one row into a line of text.
 * Typed language names go through the same normalisation as the table's own names before they are
 * compared.
 */
#include "core/glyphdata/langues/languages.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "base/lang_text.h"
#include "core/common/text.h"
#include "core/unicode/unicode.h"

namespace quillora {
namespace {

using enum LanguageScript;

// Row order matters: searches return the first match, reports follow it, and cached lists are
// found by row position. A Latin row leaves out a–z because the expansion adds them; a Greek or
// Cyrillic row must spell out its whole alphabet.
const Language kLanguages[] = {
    {"english", "en", "anglais", "English", "", "", Latin},
    {"french", "fr", "français", "French", "àâæçéèêëîïôœùûüÿ", "", Latin},
    {"german", "de", "allemand", "German", "äöüß", "", Latin},
    {"spanish", "es", "espagnol", "Spanish", "áéíñóúü", "", Latin},
    {"italian", "it", "italien", "Italian", "àèéìòóù", "", Latin},
    {"portuguese", "pt", "portugais", "Portuguese", "áàâãçéêíóôõú", "", Latin},
    {"dutch", "nl", "néerlandais", "Dutch", "áäéëíïóöúü\u0133", "", Latin},
    {"danish", "da", "danois", "Danish", "æøå", "", Latin},
    {"norwegian", "no", "norvégien", "Norwegian", "æøåéòóô", "", Latin},
    {"swedish", "sv", "suédois", "Swedish", "åäöé", "", Latin},
    {"finnish", "fi", "finnois", "Finnish", "åäö", "", Latin},
    {"icelandic", "is", "islandais", "Icelandic", "áðéíóúýþæö", "", Latin},
    {"polish", "pl", "polonais", "Polish", "ąćęłńóśźż", "", Latin},
    {"czech", "cs", "tchèque", "Czech", "áčďéěíňóřšťúůýž", "", Latin},
    {"slovak", "sk", "slovaque", "Slovak", "áäčďéíĺľňóôŕšťúýž", "", Latin},
    {"hungarian", "hu", "hongrois", "Hungarian", "áéíóöőúüű", "", Latin},
    // Comma below (U+0219, U+021B), not cedilla.
    {"romanian", "ro", "roumain", "Romanian", "ăâî\u0219\u021B", "", Latin},
    {"croatian", "hr", "croate", "Croatian", "čćđšž", "", Latin},
    {"slovenian", "sl", "slovène", "Slovenian", "čšž", "", Latin},
    // Dotless ı (U+0131); its capital I is already there, the dotted İ is extra.
    {"turkish", "tr", "turc", "Turkish", "çğ\u0131öşü", "\u0130", Latin},
    {"lithuanian", "lt", "lituanien", "Lithuanian", "ąčęėįšųūž", "", Latin},
    {"latvian", "lv", "letton", "Latvian", "āčēģīķļņšūž", "", Latin},
    {"estonian", "et", "estonien", "Estonian", "äõöšüž", "", Latin},
    {"vietnamese", "vi", "vietnamien", "Vietnamese",
     "àáảãạăằắẳẵặâầấẩẫậèéẻẽẹêềếểễệìíỉĩịòóỏõọôồốổỗộơờớởỡợùúủũụưừứửữựỳýỷỹỵđ", "", Latin},
    {"greek", "el", "grec", "Greek", "αβγδεζηθικλμνξοπρσςτυφχψωάέήίόύώϊϋΐΰ", "", Greek},
    {"russian", "ru", "russe", "Russian", "абвгдеёжзийклмнопрстуфхцчшщъыьэюя", "", Cyrillic},
    {"ukrainian", "uk", "ukrainien", "Ukrainian", "абвгґдеєжзиіїйклмнопрстуфхцчшщьюя", "", Cyrillic},
    {"bulgarian", "bg", "bulgare", "Bulgarian", "абвгдежзийклмнопрстуфхцчшщъьюя", "", Cyrillic},
    {"serbian", "sr", "serbe", "Serbian", "абвгдђежзијклљмнњопрстћуфхцчџш", "", Cyrillic},
    {"macedonian", "mk", "macédonien", "Macedonian", "абвгдѓежзѕијклљмнњопрстќуфхцчџш", "", Cyrillic},
};

// The linear search keeps the order of first appearance, which a hash set would lose; the lists
// are only as long as one alphabet in both cases.
void append_unique(std::vector<uint32_t>& out, uint32_t cp) {
  if (std::find(out.begin(), out.end(), cp) == out.end()) out.push_back(cp);
}

std::vector<uint32_t> compute_language_chars(const Language& language) {
  std::vector<uint32_t> base;
  if (language.script == Latin)
    for (uint32_t c = 'a'; c <= 'z'; ++c) base.push_back(c);
  for (char32_t c : unicode::utf8_to_utf32(language.letters)) base.push_back(c);
  std::vector<uint32_t> out;
  for (uint32_t c : base) append_unique(out, c);
  // Capitals come in a second pass so that they all follow the lower-case letters. Greek σ and ς
  // both map to Σ, which is kept once.
  for (uint32_t c : base) {
    const std::u32string upper = unicode::to_upper(c);
    // A letter whose capital is more than one character adds none: ß becomes "SS", and S is
    // already there from a–z.
    if (upper.size() == 1 && upper[0] != c) append_unique(out, upper[0]);
  }
  for (char32_t c : unicode::utf8_to_utf32(language.extra)) append_unique(out, c);
  return out;
}

// The characters of each table row, computed once.
const std::vector<uint32_t>* cached_chars(const Language& language) {
  static const auto cache = [] {
    std::array<std::vector<uint32_t>, std::size(kLanguages)> all;
    for (size_t i = 0; i < all.size(); ++i) all[i] = compute_language_chars(kLanguages[i]);
    return all;
  }();
  const Language* first = kLanguages;
  // Rows are recognised by address, not content: a caller's own copy of a row lies outside the
  // table, gets null here and has its list computed afresh. The subtraction below is only
  // meaningful once this test has passed.
  if (&language < first || &language >= first + std::size(kLanguages)) return nullptr;
  return &cache[static_cast<size_t>(&language - first)];
}

// The first glyph carrying each code point, as whether it is drawn.
std::unordered_map<uint32_t, bool> drawn_by_code_point(std::span<const GlyphFacts> glyphs) {
  std::unordered_map<uint32_t, bool> drawn;
  // emplace leaves an existing key alone, so the first glyph decides: if an empty glyph and a
  // later drawn one both carry U+0041, it counts as not drawn.
  for (const GlyphFacts& g : glyphs)
    for (uint32_t cp : g.unicodes) drawn.emplace(cp, g.drawn);
  return drawn;
}

std::vector<uint32_t> undrawn(const std::unordered_map<uint32_t, bool>& drawn, const Language& language) {
  std::vector<uint32_t> out;
  // A code point that no glyph carries is skipped here, since it belongs to the missing list; one
  // character is therefore never reported in both.
  for (uint32_t cp : language_chars(language))
    if (auto it = drawn.find(cp); it != drawn.end() && !it->second) out.push_back(cp);
  return out;
}

}  // namespace

std::span<const Language> languages() { return kLanguages; }

std::string language_key(std::string_view text) {
  std::u32string chars = unicode::utf8_to_utf32(text);
  size_t b = 0, e = chars.size();
  while (b < e && unicode::is_white_space(chars[b])) ++b;
  while (e > b && unicode::is_white_space(chars[e - 1])) --e;
  std::string key;
  // Decomposition splits ç into c and a combining cedilla, and the filter then drops the mark.
  // Inner spaces and punctuation go the same way, and so does a letter with no ASCII base, such as
  // ø.
  for (size_t i = b; i < e; ++i)
    for (char32_t c : unicode::canonical_decomposition(chars[i])) {
      // Setting bit 0x20 lower-cases an ASCII capital: A (0x41) becomes a (0x61).
      if (c >= 'A' && c <= 'Z') key.push_back(static_cast<char>(c | 0x20));
      else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) key.push_back(static_cast<char>(c));
    }
  return key;
}

const Language* language_by_name(std::string_view text) {
  // The matching forms of key, tag, French and English name of every row.
  static const auto row_keys = [] {
    // The row names are normalised once, on the first search, by the function that also treats the
    // query; both sides must keep using the same one or accented names such as "français" would
    // stop matching.
    std::array<std::array<std::string, 4>, std::size(kLanguages)> keys;
    for (size_t i = 0; i < keys.size(); ++i) {
      const Language& row = kLanguages[i];
      keys[i] = {language_key(row.key), language_key(row.tag), language_key(row.name_fr), language_key(row.name_en)};
    }
    return keys;
  }();
  const std::string key = language_key(text);
  // Text without any ASCII letter or digit after decomposition, such as "日本", names no language.
  if (key.empty()) return nullptr;
  for (size_t i = 0; i < row_keys.size(); ++i)
    for (const std::string& field : row_keys[i])
      if (field == key) return &kLanguages[i];
  return nullptr;
}

std::vector<uint32_t> language_chars(const Language& language) {
  // The cached list is copied out, so callers may change what they receive without touching the
  // shared one.
  if (const auto* cached = cached_chars(language)) return *cached;
  return compute_language_chars(language);
}

CodePointSet code_point_set_of(std::span<const GlyphFacts> glyphs) {
  CodePointSet set;
  for (const GlyphFacts& g : glyphs) set.insert(g.unicodes.begin(), g.unicodes.end());
  return set;
}

std::vector<uint32_t> missing_language_chars(const CodePointSet& have, const Language& language) {
  std::vector<uint32_t> out;
  for (uint32_t cp : language_chars(language))
    if (!have.count(cp)) out.push_back(cp);
  return out;
}

std::vector<uint32_t> undrawn_language_chars_of(std::span<const GlyphFacts> glyphs, const Language& language) {
  return undrawn(drawn_by_code_point(glyphs), language);
}

std::vector<LanguageCoverage> language_coverage_report_of(std::span<const GlyphFacts> glyphs) {
  // Both lookups are built once and shared by all rows, so the glyphs are not walked again for
  // each language.
  const CodePointSet have = code_point_set_of(glyphs);
  const auto drawn = drawn_by_code_point(glyphs);
  std::vector<LanguageCoverage> rows;
  rows.reserve(std::size(kLanguages));
  // The braces fill LanguageCoverage by position: missing, to_draw, language. The row pointer
  // refers to the static table and stays valid after the report is returned.
  for (const Language& row : kLanguages) rows.push_back({missing_language_chars(have, row), undrawn(drawn, row), &row});
  return rows;
}

std::vector<std::pair<const Language*, std::vector<uint32_t>>> language_missing_report_of(
    std::span<const GlyphFacts> glyphs) {
  const CodePointSet have = code_point_set_of(glyphs);
  std::vector<std::pair<const Language*, std::vector<uint32_t>>> rows;
  rows.reserve(std::size(kLanguages));
  for (const Language& row : kLanguages) rows.emplace_back(&row, missing_language_chars(have, row));
  return rows;
}

std::string language_report_name(const Language& language, Lang lang) {
  // The key serves as the English name; any other language value gets the French form.
  if (lang == Lang::En) return std::string(language.key);
  return std::string(language.name_fr) + " (" + std::string(language.key) + ")";
}

std::string coverage_line(const LanguageCoverage& row, Lang lang) {
  std::string line = row.language ? language_report_name(*row.language, lang) : std::string();
  // A row without a language yields an empty name, and the line then starts at the colon.
  if (row.missing.empty() && row.to_draw.empty()) return line + tr(lang, " : complet", ": complete");
  line += tr(lang, " : ", ": ");
  // Appends straight to the line: the count, the wording that fits it, then the characters
  // themselves with no separator. Two missing characters in English give "2 missing ąę".
  auto part = [&](const std::vector<uint32_t>& chars, TextPair one, TextPair many) {
    line += std::to_string(chars.size());
    line += count_is_singular(chars.size(), lang) ? one.in(lang) : many.in(lang);
    for (uint32_t cp : chars) unicode::append_utf8(line, cp);
  };
  if (!row.missing.empty()) part(row.missing, {" manquant ", " missing "}, {" manquants ", " missing "});
  // The separator is written only between two parts, so a line with a single part has no stray
  // semicolon.
  if (!row.missing.empty() && !row.to_draw.empty()) line += tr(lang, " ; ", "; ");
  if (!row.to_draw.empty()) part(row.to_draw, {" à dessiner ", " to draw "}, {" à dessiner ", " to draw "});
  return line;
}

}  // namespace quillora
