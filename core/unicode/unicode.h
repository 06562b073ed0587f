#pragma once
// The Unicode character data the core needs, behind one small interface so no
// other file sees ICU.
#include <optional>
#include <string>

namespace quillora::unicode {

enum class GeneralCategory {
  Lu, Ll, Lt, Lm, Lo,
  Mn, Mc, Me,
  Nd, Nl, No,
  Pc, Pd, Ps, Pe, Pi, Pf, Po,
  Sm, Sc, Sk, So,
  Zs, Zl, Zp,
  Cc, Cf, Cs, Co, Cn,
};

// Bidirectional classes, named as in the Unicode Character Database.
enum class BidiClass {
  L, R, AL, EN, ES, ET, AN, CS, NSM, BN, B, S, WS, ON, LRE, LRO, RLE, RLO, PDF, LRI, RLI, FSI, PDI,
};

// Full canonical decomposition (NFD) of one character, Hangul syllables
// included; the character itself when it does not decompose.
std::u32string canonical_decomposition(char32_t c);
// The primary composite of two characters, when there is one.
std::optional<char32_t> compose(char32_t first, char32_t second);
// The text in canonical composed form (NFC); invalid UTF-8 becomes U+FFFD.
std::string to_nfc(std::string_view text);

GeneralCategory general_category(char32_t c);
const char* general_category_code(GeneralCategory category);  // "Lu", "Mn", …
bool is_mark(char32_t c);     // general category M*
bool is_numeric(char32_t c);  // general category N*
bool is_alphabetic(char32_t c);
bool is_uppercase(char32_t c);
bool is_lowercase(char32_t c);
bool is_white_space(char32_t c);

// Full case mappings (one character may map to several: "ß" → "SS").
std::u32string to_upper(char32_t c);
std::u32string to_lower(char32_t c);
// Full case mappings of a whole UTF-8 text (context-sensitive, root locale);
// invalid bytes become U+FFFD.
std::string to_upper_text(std::string_view text);
std::string to_lower_text(std::string_view text);

BidiClass bidi_class(char32_t c);
const char* bidi_class_code(BidiClass bidi);  // "L", "AL", …

// The Unicode version in which the character was assigned, as major*100+minor
// (e.g. 1400 for 14.0); 0 for unassigned.
int age(char32_t c);

// UTF-8 helpers for the texts the core handles.
std::u32string utf8_to_utf32(std::string_view text);  // invalid bytes become U+FFFD
std::string utf32_to_utf8(std::u32string_view text);
void append_utf8(std::string& out, char32_t c);
bool is_valid_utf8(std::string_view text);
// The length of the longest start of the text that is valid UTF-8: where the
// first invalid byte stands, or the whole size.
size_t valid_utf8_length(std::string_view text);
// Decodes the character that starts at byte `i` and moves `i` past it; an
// invalid or truncated sequence gives U+FFFD, as in utf8_to_utf32.
char32_t next_utf8_char(std::string_view text, size_t& i);

}  // namespace quillora::unicode
