/*
 * Answers questions about single characters and converts whole texts, using ICU for the character
 * data and its own code for UTF-8. Texts are decoded by next_utf8, which turns malformed input
 * into U+FFFD at the level of its callers, so the case and normalisation functions work on
 * well-formed text. ICU works in UTF-16, so results are widened back to one char32_t per character
 * before they are returned or encoded. When ICU reports an error, the conversions fall back to
 * their input or its repaired form instead of failing. The only state kept between calls is the
 * pair of normaliser pointers and the constant code tables.
 */
#include "core/unicode/unicode.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <cstring>

namespace quillora::unicode {
namespace {

// The static is initialised once, even when threads race for the first call, and ICU owns the
// instance, so nobody deletes it. A failed load leaves a null pointer for the rest of the run,
// which is why callers test the result before using it.
const icu::Normalizer2* nfd() {
  static const icu::Normalizer2* instance = [] {
    UErrorCode status = U_ZERO_ERROR;
    return icu::Normalizer2::getNFDInstance(status);
  }();
  return instance;
}

const icu::Normalizer2* nfc() {
  static const icu::Normalizer2* instance = [] {
    UErrorCode status = U_ZERO_ERROR;
    return icu::Normalizer2::getNFCInstance(status);
  }();
  return instance;
}

// Checks the upper bound alone. Surrogate code points pass, which is how general_category can
// answer Cs.
bool valid_scalar(char32_t c) { return c <= 0x10FFFF; }

// char32At joins a surrogate pair into one character, so the index must advance by one or two
// units to avoid reading the second half again.
std::u32string from_unicode_string(const icu::UnicodeString& s) {
  std::u32string out;
  for (int32_t i = 0; i < s.length();) {
    UChar32 c = s.char32At(i);
    out.push_back(static_cast<char32_t>(c));
    i += U16_LENGTH(c);
  }
  return out;
}

// Maps one character by passing it to ICU as a string of one or two UTF-16 units, because a full
// mapping may yield several characters. The empty locale name selects the root locale, so results
// do not depend on the user's language. A code point out of range, or any ICU error, gives the
// character back unchanged.
template <class Mapper>
std::u32string full_case(char32_t c, Mapper mapper) {
  if (!valid_scalar(c)) return std::u32string(1, c);
  UChar src[2];
  int32_t len = 0;
  U16_APPEND_UNSAFE(src, len, static_cast<UChar32>(c));
  UChar dest[16];
  UErrorCode status = U_ZERO_ERROR;
  int32_t n = mapper(dest, 16, src, len, "", &status);
  if (U_FAILURE(status)) return std::u32string(1, c);
  return from_unicode_string(icu::UnicodeString(dest, n));
}

}  // namespace

std::string to_nfc(std::string_view text) {
  // The round trip through UTF-32 replaces malformed bytes by U+FFFD, so ICU gets valid UTF-8 and
  // the fallbacks below return valid text too.
  const std::string valid = utf32_to_utf8(utf8_to_utf32(text));
  if (!nfc()) return valid;
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString out =
      nfc()->normalize(icu::UnicodeString::fromUTF8(icu::StringPiece(valid.data(), int32_t(valid.size()))), status);
  if (U_FAILURE(status)) return valid;
  std::string result;
  out.toUTF8String(result);
  return result;
}

std::u32string canonical_decomposition(char32_t c) {
  if (!valid_scalar(c) || !nfd()) return std::u32string(1, c);
  // Most characters have no decomposition and are their own: the lookup of
  // the mapping is a table read, the normalization a string's round trip.
  icu::UnicodeString mapping;
  if (!nfd()->getDecomposition(static_cast<UChar32>(c), mapping)) return std::u32string(1, c);
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString out = nfd()->normalize(icu::UnicodeString(static_cast<UChar32>(c)), status);
  if (U_FAILURE(status)) return std::u32string(1, c);
  return from_unicode_string(out);
}

std::optional<char32_t> compose(char32_t first, char32_t second) {
  if (!valid_scalar(first) || !valid_scalar(second) || !nfc()) return std::nullopt;
  // composePair answers with a negative number when the two characters have no primary composite.
  UChar32 r = nfc()->composePair(static_cast<UChar32>(first), static_cast<UChar32>(second));
  if (r < 0) return std::nullopt;
  return static_cast<char32_t>(r);
}

// Code points beyond U+10FFFF are reported as unassigned, like those ICU has no category for.
GeneralCategory general_category(char32_t c) {
  if (!valid_scalar(c)) return GeneralCategory::Cn;
  switch (u_charType(static_cast<UChar32>(c))) {
    case U_UPPERCASE_LETTER: return GeneralCategory::Lu;
    case U_LOWERCASE_LETTER: return GeneralCategory::Ll;
    case U_TITLECASE_LETTER: return GeneralCategory::Lt;
    case U_MODIFIER_LETTER: return GeneralCategory::Lm;
    case U_OTHER_LETTER: return GeneralCategory::Lo;
    case U_NON_SPACING_MARK: return GeneralCategory::Mn;
    case U_COMBINING_SPACING_MARK: return GeneralCategory::Mc;
    case U_ENCLOSING_MARK: return GeneralCategory::Me;
    case U_DECIMAL_DIGIT_NUMBER: return GeneralCategory::Nd;
    case U_LETTER_NUMBER: return GeneralCategory::Nl;
    case U_OTHER_NUMBER: return GeneralCategory::No;
    case U_CONNECTOR_PUNCTUATION: return GeneralCategory::Pc;
    case U_DASH_PUNCTUATION: return GeneralCategory::Pd;
    case U_START_PUNCTUATION: return GeneralCategory::Ps;
    case U_END_PUNCTUATION: return GeneralCategory::Pe;
    case U_INITIAL_PUNCTUATION: return GeneralCategory::Pi;
    case U_FINAL_PUNCTUATION: return GeneralCategory::Pf;
    case U_OTHER_PUNCTUATION: return GeneralCategory::Po;
    case U_MATH_SYMBOL: return GeneralCategory::Sm;
    case U_CURRENCY_SYMBOL: return GeneralCategory::Sc;
    case U_MODIFIER_SYMBOL: return GeneralCategory::Sk;
    case U_OTHER_SYMBOL: return GeneralCategory::So;
    case U_SPACE_SEPARATOR: return GeneralCategory::Zs;
    case U_LINE_SEPARATOR: return GeneralCategory::Zl;
    case U_PARAGRAPH_SEPARATOR: return GeneralCategory::Zp;
    case U_CONTROL_CHAR: return GeneralCategory::Cc;
    case U_FORMAT_CHAR: return GeneralCategory::Cf;
    case U_SURROGATE: return GeneralCategory::Cs;
    case U_PRIVATE_USE_CHAR: return GeneralCategory::Co;
    default: return GeneralCategory::Cn;
  }
}

const char* general_category_code(GeneralCategory category) {
  // Indexed by the enum's value, so the order here must match the declaration of GeneralCategory;
  // a new enumerator needs its string at the same position.
  static const char* const kCodes[] = {"Lu", "Ll", "Lt", "Lm", "Lo", "Mn", "Mc", "Me", "Nd", "Nl",
                                       "No", "Pc", "Pd", "Ps", "Pe", "Pi", "Pf", "Po", "Sm", "Sc",
                                       "Sk", "So", "Zs", "Zl", "Zp", "Cc", "Cf", "Cs", "Co", "Cn"};
  return kCodes[static_cast<int>(category)];
}

bool is_mark(char32_t c) {
  auto g = general_category(c);
  return g == GeneralCategory::Mn || g == GeneralCategory::Mc || g == GeneralCategory::Me;
}

bool is_numeric(char32_t c) {
  auto g = general_category(c);
  return g == GeneralCategory::Nd || g == GeneralCategory::Nl || g == GeneralCategory::No;
}

// These four read Unicode's binary properties, not the general category, and the two can differ:
// the circled letter U+24B6 is a symbol (So) yet has the uppercase property, and a tab is a
// control character (Cc) yet is white space. Out-of-range values give false.
bool is_alphabetic(char32_t c) { return valid_scalar(c) && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC); }
bool is_uppercase(char32_t c) { return valid_scalar(c) && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE); }
bool is_lowercase(char32_t c) { return valid_scalar(c) && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_LOWERCASE); }
bool is_white_space(char32_t c) { return valid_scalar(c) && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE); }

// A character mapped alone has no neighbours, so a capital sigma becomes the ordinary small sigma
// here, while to_lower_text can choose the final form at the end of a word.
std::u32string to_upper(char32_t c) { return full_case(c, u_strToUpper); }
std::u32string to_lower(char32_t c) { return full_case(c, u_strToLower); }

namespace {

using TextCaseMap = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

// Maps the text in one call, so that ICU sees the context of each letter. The map parameter is
// u_strToUpper or u_strToLower, which share this signature.
std::string map_text_case(std::string_view text, TextCaseMap map) {
  std::u16string in;
  for (char32_t c : utf8_to_utf32(text)) {
    if (c < 0x10000) {
      in.push_back(char16_t(c));
    } else {
      // Splits a character above U+FFFF into a surrogate pair: for U+10400 the offset is 0x400,
      // whose upper bits give 0xD801 and whose lower ten bits give 0xDC00.
      in.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
      in.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
  }
  if (in.empty()) return {};
  // Full mappings grow a text by at most three units per unit.
  std::u16string out(in.size() * 3 + 4, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  const int32_t n = map(reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
                        reinterpret_cast<const UChar*>(in.data()), int32_t(in.size()), "", &status);
  if (U_FAILURE(status) || n < 0) return std::string(text);
  // Cuts the oversized buffer to the length ICU wrote; otherwise the padding zeros would end up in
  // the result as characters.
  out.resize(std::size_t(n));
  std::u32string wide;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const char16_t u = out[i];
    // Rejoins a surrogate pair, the reverse of the split above. The bound on i + 1 comes first so
    // that a high surrogate in last place is not paired with a unit past the end.
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < out.size() && out[i + 1] >= 0xDC00 && out[i + 1] < 0xE000) {
      wide.push_back(0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(out[i + 1]) - 0xDC00));
      ++i;
    } else {
      wide.push_back(u);
    }
  }
  return utf32_to_utf8(wide);
}

}  // namespace

std::string to_upper_text(std::string_view text) { return map_text_case(text, u_strToUpper); }
std::string to_lower_text(std::string_view text) { return map_text_case(text, u_strToLower); }

BidiClass bidi_class(char32_t c) {
  if (!valid_scalar(c)) return BidiClass::L;
  switch (u_charDirection(static_cast<UChar32>(c))) {
    case U_LEFT_TO_RIGHT: return BidiClass::L;
    case U_RIGHT_TO_LEFT: return BidiClass::R;
    case U_RIGHT_TO_LEFT_ARABIC: return BidiClass::AL;
    case U_EUROPEAN_NUMBER: return BidiClass::EN;
    case U_EUROPEAN_NUMBER_SEPARATOR: return BidiClass::ES;
    case U_EUROPEAN_NUMBER_TERMINATOR: return BidiClass::ET;
    case U_ARABIC_NUMBER: return BidiClass::AN;
    case U_COMMON_NUMBER_SEPARATOR: return BidiClass::CS;
    case U_DIR_NON_SPACING_MARK: return BidiClass::NSM;
    case U_BOUNDARY_NEUTRAL: return BidiClass::BN;
    case U_BLOCK_SEPARATOR: return BidiClass::B;
    case U_SEGMENT_SEPARATOR: return BidiClass::S;
    case U_WHITE_SPACE_NEUTRAL: return BidiClass::WS;
    case U_OTHER_NEUTRAL: return BidiClass::ON;
    case U_LEFT_TO_RIGHT_EMBEDDING: return BidiClass::LRE;
    case U_LEFT_TO_RIGHT_OVERRIDE: return BidiClass::LRO;
    case U_RIGHT_TO_LEFT_EMBEDDING: return BidiClass::RLE;
    case U_RIGHT_TO_LEFT_OVERRIDE: return BidiClass::RLO;
    case U_POP_DIRECTIONAL_FORMAT: return BidiClass::PDF;
    case U_LEFT_TO_RIGHT_ISOLATE: return BidiClass::LRI;
    case U_RIGHT_TO_LEFT_ISOLATE: return BidiClass::RLI;
    case U_FIRST_STRONG_ISOLATE: return BidiClass::FSI;
    case U_POP_DIRECTIONAL_ISOLATE: return BidiClass::PDI;
    default: return BidiClass::L;
  }
}

const char* bidi_class_code(BidiClass bidi) {
  // The order must follow the declaration of BidiClass, whose values index this table.
  static const char* const kCodes[] = {"L",  "R",  "AL",  "EN",  "ES",  "ET",  "AN",  "CS",
                                       "NSM", "BN", "B",  "S",   "WS",  "ON",  "LRE", "LRO",
                                       "RLE", "RLO", "PDF", "LRI", "RLI", "FSI", "PDI"};
  return kCodes[static_cast<int>(bidi)];
}

int age(char32_t c) {
  // The category is tested first, so a code point of category Cn gives 0 whatever u_charAge would
  // report for it.
  if (!valid_scalar(c) || general_category(c) == GeneralCategory::Cn) return 0;
  UVersionInfo v;
  u_charAge(static_cast<UChar32>(c), v);
  // The minor version takes the last two digits: 12.1 becomes 1201.
  return v[0] * 100 + v[1];
}

// Decodes one UTF-8 sequence at `i`; -1 for an invalid or truncated one, after
// which `i` has moved past the bytes that could not start a valid sequence.
static int32_t next_utf8(std::string_view t, size_t& i) {
  const auto b = [&](size_t k) { return static_cast<uint8_t>(t[k]); };
  const uint8_t c0 = b(i);
  if (c0 < 0x80) {
    ++i;
    return c0;
  }
  int len;
  uint32_t cp;
  // Bounds for the second byte, narrowed for four lead bytes. After E0 and F0 the raised lower
  // bound refuses overlong forms, after ED the lowered upper bound refuses surrogates, and after
  // F4 it stops at U+10FFFF. Later bytes use the full range 80 to BF.
  uint8_t lo = 0x80, hi = 0xBF;
  if (c0 >= 0xC2 && c0 <= 0xDF) { len = 2; cp = c0 & 0x1F; }
  else if (c0 >= 0xE0 && c0 <= 0xEF) {
    len = 3; cp = c0 & 0x0F;
    if (c0 == 0xE0) lo = 0xA0;
    if (c0 == 0xED) hi = 0x9F;
  } else if (c0 >= 0xF0 && c0 <= 0xF4) {
    len = 4; cp = c0 & 0x07;
    if (c0 == 0xF0) lo = 0x90;
    if (c0 == 0xF4) hi = 0x8F;
  } else {
    ++i;
    return -1;
  }
  size_t k = i + 1;
  for (int n = 1; n < len; ++n, ++k) {
    if (k >= t.size()) { i = k; return -1; }
    uint8_t c = b(k);
    // The offending byte is left unread, since it may start a character of its own: E2 82 41 gives
    // one error and then the letter A. In E0 80 the second byte is below A0, so E0 fails alone and
    // 80 fails on the next call.
    if (c < (n == 1 ? lo : 0x80) || c > (n == 1 ? hi : 0xBF)) { i = k; return -1; }
    // Each continuation byte adds six bits: E2 82 AC starts at 2, becomes 0x82, then 0x20AC.
    cp = cp << 6 | (c & 0x3F);
  }
  i = k;
  return static_cast<int32_t>(cp);
}

char32_t next_utf8_char(std::string_view text, size_t& i) {
  int32_t c = next_utf8(text, i);
  return c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
}

std::u32string utf8_to_utf32(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) out.push_back(next_utf8_char(text, i));
  return out;
}

// Writes the shortest form for the value, with the lead byte telling the length: U+20AC becomes E2
// 82 AC. The value is encoded as given, so keeping surrogates and values above U+10FFFF out is up
// to the caller.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | c >> 6));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | c >> 12));
    out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | c >> 18));
    out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string utf32_to_utf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) append_utf8(out, c);
  return out;
}

size_t valid_utf8_length(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    // ASCII runs are the common case: skip them eight bytes at a time.
    while (i + 8 <= text.size()) {
      uint64_t w;
      // memcpy reads the eight bytes at any alignment. The mask tests the top bit of every byte,
      // so byte order does not matter, and a single non-ASCII byte hands the block to the decoder
      // below.
      std::memcpy(&w, text.data() + i, 8);
      if (w & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i >= text.size()) break;
    const size_t start = i;
    // Returns the start of the bad sequence, not i, which next_utf8 has already moved on. A
    // character cut off at the end of the text is therefore excluded whole.
    if (next_utf8(text, i) < 0) return start;
  }
  return text.size();
}

bool is_valid_utf8(std::string_view text) { return valid_utf8_length(text) == text.size(); }

}  // namespace quillora::unicode
