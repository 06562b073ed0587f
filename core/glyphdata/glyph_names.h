#pragma once
// Production glyph names for code points and back, the script class of a
// character, and name suggestions for a partly typed glyph name.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillora {

// One row of a built-in name table.
struct NameRow {
  uint32_t code_point;
  const char* name;
};

// The two built-in tables; no code point and no name occurs twice across them.
std::span<const NameRow> basic_glyph_names();     // 156 rows, in their fixed order
std::span<const NameRow> extended_glyph_names();  // 708 rows, by code point

// The code points that the name maps and the suggestions consider, in order; a
// code point may occur more than once.
const std::vector<uint32_t>& name_candidates();

// The script class of a character. The first three values are those of
// LanguageScript.
enum class CharScript : uint8_t { Latin = 0, Greek = 1, Cyrillic = 2, Common = 3, Other = 4 };

// A Unicode scalar value: at most U+10FFFF and not a surrogate.
inline bool is_scalar_value(uint32_t cp) { return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF); }

// Hexadecimal digits of either case after one optional "+" ("+041", "1F600"),
// at most eight digits; nothing for any other text.
std::optional<uint32_t> parse_hex_digits(std::string_view digits);

// The production name of a code point: "A", a table name, a composed name
// ("Adieresis"), or "uniXXXX" / "uXXXXX". Never fails.
std::string glyph_name_for_char(uint32_t cp);

// The character a glyph name stands for ("A.sc" → U+0041, "uni00C4" → U+00C4).
// Only Unicode scalar values are given: "uniD800" stands for nothing.
std::optional<uint32_t> char_of_glyph_name(std::string_view name);

// Whether the name has one of the fallback forms of glyph_name_for_char.
bool is_uni_name(std::string_view name);

CharScript char_script(uint32_t cp);

// The script class of a glyph from its name and code points: the first code
// point, else the character of the name, else that of the name cut before the
// first "." and then before the first "_"; Other when there is none.
CharScript glyph_script_of(std::string_view name, std::span<const uint32_t> unicodes);

// The name of the glyph that plays the role of `name` in a font: `name` itself
// when a glyph has it, else the name of the glyph carrying the character that
// `name` stands for. The font is seen through two lookups: whether a glyph of a
// name exists, and the name of the first glyph carrying a code point.
std::optional<std::string> resolve_glyph_name_with(
    std::string_view name, const std::function<bool(std::string_view)>& has_glyph,
    const std::function<std::optional<std::string>(uint32_t)>& glyph_carrying);

struct NameSuggestion {
  std::string name;
  uint32_t code_point;
};

// Up to `limit` (name, code point) pairs for a partly typed glyph name: the
// typed character itself when the query is one character, then names starting
// with the query as typed, names starting with it in any case, and names
// containing it, each group in candidate order.
std::vector<NameSuggestion> suggest_glyph_names(std::string_view query, size_t limit);

}  // namespace quillora
