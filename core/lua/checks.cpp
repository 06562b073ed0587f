/*
 * Turns a script's raw arguments into values the model can take, or into a refusal in the run's
 * language, and changes nothing in the font. The lookups scan the font's lists in order, and the
 * number checks build on each other: the coordinate and range checks call check_finite first, so
 * NaN and infinities get their own message. Callers must test the result before using the value.
 */
#include "core/lua/checks.h"

#include <algorithm>
#include <cmath>

#include "core/lua/script_error.h"
#include "core/model/glyph_set.h"
#include "core/model/location.h"

namespace quillora::lua {

Result<std::size_t> lua_glyph_index(const Font& font, std::string_view name, Lang lang) {
  if (auto index = glyph_index(font, name)) return *index;
  return fail(bilingual(lang, {"glyphe « {} » inconnu", "unknown glyph \"{}\""}, name));
}

// A key in braces is only parsed: success does not mean that a layer exists under it, which
// callers must still look up.
Status lua_master_index(const Font& font, std::string_view key, Lang lang) {
  for (const Master& m : font.masters)
    if (m.id == key) return {};
  // The empty test comes first because front() on an empty view is undefined.
  if (!key.empty() && key.front() == '{' && parse_location_key(key)) return {};
  std::string ids;
  for (const Master& m : font.masters) {
    if (!ids.empty()) ids += ", ";
    ids += m.id;
  }
  return fail(bilingual(lang, {"master « {} » inconnu : masters {}", "unknown master \"{}\": masters {}"}, key, ids));
}

Status check_glyph_name(std::string_view name, Lang lang) {
  // Plain ASCII ranges ignore the locale, and the bytes of an accented letter fall outside them.
  auto allowed = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_';
  };
  // "a.alt" and "_x" pass; ".alt", "1a" and a name of 64 bytes do not.
  bool ok = !name.empty() && name.size() <= 63 && std::all_of(name.begin(), name.end(), allowed) &&
            !(name.front() >= '0' && name.front() <= '9') && (name.front() != '.' || name == ".notdef" || name == ".null");
  if (ok) return {};
  return fail(bilingual(lang, {"nom de glyphe invalide « {} » : lettres ASCII, chiffres, point, tiret et soulignement, 63 "
                        "caractères au plus, ni chiffre ni point en tête",
                        "invalid glyph name \"{}\": ASCII letters, digits, period, hyphen and underscore, 63 characters "
                        "at most, not starting with a digit or a period"},
                        name));
}

// No value passes as an empty optional, meaning no code point.
Result<std::optional<char32_t>> check_code_point(std::optional<std::int64_t> value, Lang lang) {
  if (!value) return std::optional<char32_t>();
  if (*value >= 0xD800 && *value <= 0xDFFF) {
    return fail(bilingual(lang, {"point de code U+{:04X} : demi-code de substitution (D800 à DFFF), pas un caractère",
                          "code point U+{:04X}: surrogate (D800 to DFFF), not a character"}, *value));
  }
  // This precedes the cast below, which would wrap a negative number; 0x10FFFF still passes.
  if (*value < 0 || *value >= 0x110000) {
    return fail(bilingual(lang, {"point de code {} hors d'Unicode (0 à 0x10FFFF)", "code point {} outside Unicode (0 to 0x10FFFF)"},
                          *value));
  }
  return std::optional<char32_t>(static_cast<char32_t>(*value));
}

Status check_unicode_free(const Font& font, std::optional<std::uint32_t> code_point, std::string_view name, Lang lang) {
  if (!code_point) return {};
  for (const GlyphHandle& g : font.glyphs) {
    // The named glyph is skipped, so giving it a character it already has is accepted.
    if (g->name == name) continue;
    if (std::find(g->unicodes.begin(), g->unicodes.end(), *code_point) != g->unicodes.end()) {
      return fail(bilingual(lang, {"U+{:04X} est déjà le caractère du glyphe « {} »", "U+{:04X} is already the character of glyph \"{}\""},
                            *code_point, g->name));
    }
  }
  return {};
}

Result<double> check_finite(double x, std::string_view name, Lang lang) {
  if (std::isfinite(x)) return x;
  return fail(bilingual(lang, {"{} : valeur non finie ({})", "{}: non-finite value ({})"}, name, plain_number(x)));
}

Result<double> check_coordinate(double x, std::string_view name, Lang lang) {
  auto finite = check_finite(x, name, lang);
  if (!finite) return finite;
  // Both ends are included: −32767 passes, −32768 is refused.
  if (std::fabs(x) <= kCoordinateLimit) return x;
  return fail(bilingual(lang, {"{} : {} hors de −32767 à 32767", "{}: {} outside −32767 to 32767"}, name, whole_number(x)));
}

Result<double> check_number_range(double x, std::string_view name, double min, double max, Lang lang) {
  auto finite = check_finite(x, name, lang);
  if (!finite) return finite;
  if (x >= min && x <= max) return x;
  return fail(bilingual(lang, {"{} : {} hors de {} à {}", "{}: {} outside {} to {}"}, name, plain_number(x), whole_number(min),
                        whole_number(max)));
}

}  // namespace quillora::lua
