/*
 * Walks a JSON text with the pointer p_ and hands each value straight to the caller, without
 * building a tree. The read methods skip white space through peek, consume their value and return
 * false on a failure. The first failure is kept and later reports are ignored, so callers can
 * simply pass false upwards. Some errors start without a place and get one when the enclosing
 * array or record closes, or in finish, so that closing code has to run after a failure too.
 * finish comes last: it refuses text left over after the value, and error_text then turns the
 * stored offset into a line and column.
 */
#include "core/json/reader.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/json/number.h"

namespace quillora {
namespace {

// The table behind json_error_in knows these texts by their wording, so a text changed here has to
// change there too or it is shown untranslated.
constexpr std::string_view kEofValue = "EOF while parsing a value";
constexpr std::string_view kEofList = "EOF while parsing a list";
constexpr std::string_view kEofObject = "EOF while parsing an object";
constexpr std::string_view kEofString = "EOF while parsing a string";
constexpr std::string_view kExpectedColon = "expected `:`";
constexpr std::string_view kExpectedListCommaOrEnd = "expected `,` or `]`";
constexpr std::string_view kExpectedObjectCommaOrEnd = "expected `,` or `}`";
constexpr std::string_view kExpectedIdent = "expected ident";
constexpr std::string_view kExpectedValue = "expected value";
constexpr std::string_view kInvalidEscape = "invalid escape";
constexpr std::string_view kInvalidNumber = "invalid number";
constexpr std::string_view kNumberOutOfRange = "number out of range";
constexpr std::string_view kInvalidCodePoint = "invalid unicode code point";
constexpr std::string_view kControlCharacter =
    "control character (\\u0000-\\u001F) found while parsing a string";
constexpr std::string_view kKeyMustBeString = "key must be a string";
constexpr std::string_view kLoneSurrogate = "lone leading surrogate in hex escape";
constexpr std::string_view kTrailingComma = "trailing comma";
constexpr std::string_view kTrailingCharacters = "trailing characters";
constexpr std::string_view kEndOfHexEscape = "unexpected end of hex escape";
constexpr std::string_view kRecursionLimit = "recursion limit exceeded";

inline bool is_space(int c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }
inline bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Bytes that end the plain run of a string: the quotation mark, the backslash
// and the control characters.
struct StringStops {
  // Indexed by the byte as unsigned char; a plain char could be negative. Bytes from 0x80 up are
  // not stops, so UTF-8 sequences stay inside the run and are copied as they are.
  bool stop[256] = {};
  constexpr StringStops() {
    for (int c = 0; c < 0x20; ++c) stop[c] = true;
    stop[int('"')] = true;
    stop[int('\\')] = true;
  }
};
constexpr StringStops kStops;

// Takes both letter cases; -1 marks a byte that is no hex digit, which parse_hex4 turns into an
// error.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Expects a code point up to 0x10FFFF that is no surrogate, which parse_escape ensures. For
// example 0xE9 takes the two-byte branch: 0xC0 | 3 and 0x80 | 0x29 give the bytes C3 A9.
void append_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// The text read, quoted and escaped for an error message.
std::string quoted_for_message(std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\u{";
          if (c >= 16) out += kHex[c >> 4];
          out += kHex[c & 15];
          out += '}';
        } else {
          out += char(c);
        }
    }
  }
  out += '"';
  return out;
}

// An integer comes as sign and magnitude, because the magnitude of the smallest int64_t, 2^63,
// does not fit that type. For an integer f is ignored.
std::string found_number(bool is_float, double f, bool negative_int, uint64_t magnitude) {
  if (is_float) return "floating point `" + json_f64_text(f) + "`";
  return std::string("integer `") + (negative_int ? "-" : "") + std::to_string(magnitude) + "`";
}

// The wording depends on the count: one name stands alone, two read "`a` or `b`", three read "one
// of `a`, `b`, `c`".
std::string variant_list(std::span<const JsonVariant> variants) {
  auto quoted = [](std::string_view name) { return "`" + std::string(name) + "`"; };
  switch (variants.size()) {
    case 0: return "there are no variants";
    case 1: return quoted(variants[0].name);
    case 2: return quoted(variants[0].name) + " or " + quoted(variants[1].name);
    default: {
      std::string out = "one of ";
      for (size_t i = 0; i < variants.size(); ++i) {
        if (i) out += ", ";
        out += quoted(variants[i].name);
      }
      return out;
    }
  }
}

// Keys and variant names are short: a plain loop beats a library call.
bool same_text(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t j = 0; j < a.size(); ++j)
    if (a[j] != b[j]) return false;
  return true;
}

// The index returned is the position in the spec, and read_json_fields picks its target by that
// same position, so the order of a spec's fields must match the order of the targets.
int match_key(std::span<const JsonField> fields, std::string_view key) {
  for (size_t i = 0; i < fields.size(); ++i)
    if (same_text(fields[i].key, key)) return int(i);
  return -1;
}

// Exact powers of ten as doubles (10^22 is the largest that is exact).
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

// The text is not copied: the reader keeps pointers into it, so it must outlive the reader and the
// views parse_string gives out.
JsonReader::JsonReader(std::string_view text)
    : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

std::string JsonReader::error_text() const {
  // Line and column of the error offset: the column counts the bytes of its
  // line up to the offset.
  size_t offset = std::min<size_t>(error_offset_, size_t(end_ - begin_));
  size_t line_start = 0;
  size_t line = 1;
  for (size_t i = 0; i < offset; ++i) {
    if (begin_[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  return message_ + " at line " + std::to_string(line) + " column " + std::to_string(offset - line_start);
}

int JsonReader::peek_after_space() {
  while (p_ < end_ && is_space(static_cast<unsigned char>(*p_))) ++p_;
  // The byte is widened as unsigned, so that 0xFF gives 255 and cannot be taken for the -1 that
  // means the end of the text.
  return p_ < end_ ? static_cast<unsigned char>(*p_) : -1;
}

// To be called after a failed read as well, as read_json_text_with does: an error still without a
// place gets the offset where reading stopped.
bool JsonReader::finish() {
  if (!failed_) {
    if (peek() >= 0) return error_peek(kTrailingCharacters);
    return true;
  }
  place_error();
  return false;
}

// For an error at a byte not yet consumed: the offset counts that byte too, up to the end of the
// text. In "[1 x" with the reader at x (offset 3) the error is at column 4, where error_here would
// say column 3.
bool JsonReader::error_peek(std::string_view message) {
  if (failed_) return false;
  failed_ = true;
  message_ = message;
  error_offset_ = std::min<size_t>(size_t(p_ - begin_) + 1, size_t(end_ - begin_));
  error_placed_ = true;
  return false;
}

// For an error whose offending byte is already consumed, or that belongs after the value just
// read: the offset is the count of bytes consumed so far.
bool JsonReader::error_here(std::string_view message) {
  if (failed_) return false;
  failed_ = true;
  message_ = message;
  error_offset_ = size_t(p_ - begin_);
  error_placed_ = true;
  return false;
}

// Keeps the message but leaves the place open. The place is filled in by place_error, when the
// reader has moved on to the end of the enclosing array or record.
bool JsonReader::error_unplaced(std::string message) {
  if (failed_) return false;
  failed_ = true;
  message_ = std::move(message);
  error_placed_ = false;
  return false;
}

// The way for mapping code to report its own message, such as that of the Base64 decoder; it is
// ignored when an earlier error is already held.
bool JsonReader::fail(std::string message) { return error_unplaced(std::move(message)); }

// Does nothing once a place is set, so each level of nesting may call it on the way out and the
// innermost place stays.
void JsonReader::place_error() {
  if (failed_ && !error_placed_) {
    error_offset_ = size_t(p_ - begin_);
    error_placed_ = true;
  }
}

// The caller has already consumed the first letter. The mismatching byte is consumed before the
// error, so "nul!" fails at column 4.
bool JsonReader::parse_ident(std::string_view rest) {
  for (char expected : rest) {
    if (p_ == end_) return error_here(kEofValue);
    if (*p_++ != expected) return error_here(kExpectedIdent);
  }
  return true;
}

// Reads a number whose sign is already consumed. Integers without fraction and
// exponent that fit 64 bits stay integers (-0 is the float negative zero);
// everything else is converted with correct rounding.
bool JsonReader::parse_number(bool positive, Number& out) {
  // from_chars needs the minus sign in its input, so start goes back one byte. A caller passing
  // false must therefore have stepped over "-" just before.
  const char* start = positive ? p_ : p_ - 1;
  if (p_ == end_) return error_here(kEofValue);
  char first = *p_++;
  uint64_t significand = 0;
  bool integral_overflow = false;
  bool nonzero_digit = false;
  if (first == '0') {
    // JSON allows no leading zeros: "01" fails here, at its second digit.
    if (p_ < end_ && is_digit(*p_)) return error_peek(kInvalidNumber);
  } else if (first >= '1' && first <= '9') {
    nonzero_digit = true;
    significand = uint64_t(first - '0');
    while (p_ < end_ && is_digit(*p_)) {
      uint64_t digit = uint64_t(*p_ - '0');
      if (!integral_overflow) {
        // Tested before multiplying, so the product cannot wrap. After 1844674407370955161 a digit
        // 5 still fits and gives the largest uint64_t, while a 6 sets the overflow flag. The
        // remaining digits are then only stepped over, and the number is converted from its text
        // as a float.
        if (significand > (std::numeric_limits<uint64_t>::max() - digit) / 10) integral_overflow = true;
        else significand = significand * 10 + digit;
      }
      ++p_;
    }
  } else {
    return error_here(kInvalidNumber);
  }
  const char* integral_end = p_;
  bool is_float = integral_overflow;
  int leading_fraction_zeros = 0;
  // Every digit, kept while they fit, for the exact conversion below.
  uint64_t mantissa = significand;
  int fraction_digits = 0;
  bool mantissa_exact = !integral_overflow && significand < (uint64_t(1) << 53);
  if (p_ < end_ && *p_ == '.') {
    is_float = true;
    ++p_;
    const char* digits = p_;
    bool seen_nonzero = nonzero_digit;
    while (p_ < end_ && is_digit(*p_)) {
      if (*p_ != '0') {
        nonzero_digit = true;
        seen_nonzero = true;
      } else if (!seen_nonzero) {
        ++leading_fraction_zeros;
      }
      // The limit of 2^53 is checked after each digit, so the multiplication by ten stays far
      // below 2^64. Once the limit is passed, mantissa and fraction_digits stop growing and the
      // conversion falls to from_chars.
      if (mantissa_exact) {
        mantissa = mantissa * 10 + uint64_t(*p_ - '0');
        ++fraction_digits;
        mantissa_exact = mantissa < (uint64_t(1) << 53);
      }
      ++p_;
    }
    // At least one digit must follow the point: "1.x" is an invalid number, while "1." at the end
    // of the text is reported as an unexpected end.
    if (p_ == digits) return p_ < end_ ? error_peek(kInvalidNumber) : error_peek(kEofValue);
  }
  int64_t exponent = 0;
  if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
    is_float = true;
    ++p_;
    bool negative_exponent = false;
    if (p_ < end_ && (*p_ == '+' || *p_ == '-')) negative_exponent = *p_++ == '-';
    if (p_ == end_) return error_here(kEofValue);
    if (!is_digit(*p_++)) return error_here(kInvalidNumber);
    exponent = p_[-1] - '0';
    while (p_ < end_ && is_digit(*p_)) {
      ++p_;
      exponent = exponent * 10 + (p_[-1] - '0');
      // Checked after each digit, so the exponent is at most about 2.1e10 here and the 64-bit
      // value cannot overflow however many digits follow.
      if (exponent > std::numeric_limits<int32_t>::max()) {
        // An exponent beyond any range: infinite values are refused, the
        // others are zero.
        if (nonzero_digit && !negative_exponent) return error_here(kNumberOutOfRange);
        while (p_ < end_ && is_digit(*p_)) ++p_;
        out = {Number::F64, 0, 0, positive ? 0.0 : -0.0};
        return true;
      }
    }
    if (negative_exponent) exponent = -exponent;
  }
  if (!is_float) {
    if (positive) {
      out = {Number::U64, significand, 0, 0};
    } else if (significand == 0) {
      out = {Number::F64, 0, 0, -0.0};
    } else if (significand <= uint64_t(1) << 63) {
      // Subtracting as unsigned lets the magnitude 2^63 wrap to the bits of the smallest int64_t,
      // where negating a signed value would overflow. I64 is thus produced for negative integers
      // only, and error messages rely on that.
      out = {Number::I64, 0, int64_t(0 - significand), 0};
    } else {
      out = {Number::F64, 0, 0, -double(significand)};
    }
    return true;
  }
  // A mantissa below 2^53 and a power of ten up to 10^22 are both exact, so
  // one multiplication or division rounds correctly.
  int64_t decimal_exponent = exponent - fraction_digits;
  // "1.25" arrives as mantissa 125 with two fraction digits, so its decimal exponent is -2 and 125
  // / 100 gives 1.25. "1e23" is outside the table and goes to from_chars.
  if (mantissa_exact && decimal_exponent >= -22 && decimal_exponent <= 22) {
    double v = double(mantissa);
    // Negative exponents divide by the positive power, because 10^-2 and its like have no exact
    // double and multiplying by one would round twice.
    v = decimal_exponent < 0 ? v / kPowersOfTen[-decimal_exponent] : v * kPowersOfTen[decimal_exponent];
    out = {Number::F64, 0, 0, positive ? v : -v};
    return true;
  }
  double value = 0;
  auto result = std::from_chars(start, p_, value);
  // from_chars reports too large and too small alike, so a rough decimal magnitude tells them
  // apart: 1e400 gives 1 + 400 = 401 and is refused, 1e-400 gives 1 - 400 = -399 and becomes a
  // signed zero.
  if (result.ec == std::errc::result_out_of_range || (result.ec == std::errc() && std::isinf(value))) {
    // Out of range either way: beyond the largest value, or below the smallest.
    int64_t magnitude = (integral_end - start - (positive ? 0 : 1)) + exponent;
    // With a zero before the point, the zeros after it lower the magnitude instead: 0.001e-400
    // gives -400 - 2 = -402.
    if (first == '0') magnitude = exponent - leading_fraction_zeros;
    if (magnitude > 0) return error_here(kNumberOutOfRange);
    value = positive ? 0.0 : -0.0;
  } else if (result.ec != std::errc()) {
    return error_here(kInvalidNumber);
  }
  out = {Number::F64, 0, 0, value};
  return true;
}

// The expected text matters only when the value is no number; invalid_type then reads that value
// so the message can name it.
bool JsonReader::read_number(std::string_view expected, Number& out) {
  int c = peek();
  if (c < 0) return error_peek(kEofValue);
  if (c == '-') {
    ++p_;
    return parse_number(false, out);
  }
  if (is_digit(c)) return parse_number(true, out);
  return invalid_type(expected);
}

bool JsonReader::parse_hex4(unsigned& out) {
  out = 0;
  for (int k = 0; k < 4; ++k) {
    if (p_ == end_) return error_here(kEofString);
    int v = hex_value(*p_++);
    if (v < 0) return error_here(kEndOfHexEscape);
    out = out * 16 + unsigned(v);
  }
  return true;
}

// Runs with the backslash already consumed and appends the decoded character to scratch_, so
// parse_string must first have moved the plain text before it there.
bool JsonReader::parse_escape() {
  if (p_ == end_) return error_here(kEofString);
  switch (*p_++) {
    case '"': scratch_ += '"'; return true;
    case '\\': scratch_ += '\\'; return true;
    case '/': scratch_ += '/'; return true;
    case 'b': scratch_ += '\b'; return true;
    case 'f': scratch_ += '\f'; return true;
    case 'n': scratch_ += '\n'; return true;
    case 'r': scratch_ += '\r'; return true;
    case 't': scratch_ += '\t'; return true;
    case 'u': break;
    default: return error_here(kInvalidEscape);
  }
  unsigned n = 0;
  if (!parse_hex4(n)) return false;
  // A trailing surrogate with no leading one before it stands for no character.
  if (n >= 0xDC00 && n <= 0xDFFF) return error_here(kInvalidCodePoint);
  if (n >= 0xD800 && n <= 0xDBFF) {
    // A leading surrogate: the trailing one must follow as a second escape.
    for (char expected : {'\\', 'u'}) {
      if (p_ == end_) return error_here(kEofString);
      if (*p_++ != expected) return error_here(kLoneSurrogate);
    }
    unsigned n2 = 0;
    if (!parse_hex4(n2)) return false;
    if (n2 < 0xDC00 || n2 > 0xDFFF) return error_here(kLoneSurrogate);
    // Each half carries ten bits: D83D and DE00 give (0x3D << 10 | 0x200) + 0x10000 = 0x1F600.
    n = (((n - 0xD800) << 10) | (n2 - 0xDC00)) + 0x10000;
  }
  append_utf8(scratch_, n);
  return true;
}

// Expects the opening quotation mark to be consumed. A string without escapes comes back as a view
// into the text itself. One with escapes is a view into scratch_, which the next escaped string
// overwrites, so a caller that reads on must copy it first.
bool JsonReader::parse_string(std::string_view& out) {
  const char* run = p_;
  bool copied = false;
  for (;;) {
    while (p_ < end_ && !kStops.stop[static_cast<unsigned char>(*p_)]) ++p_;
    if (p_ == end_) return error_here(kEofString);
    char c = *p_;
    if (c == '"') {
      if (copied) {
        // Adds the plain tail after the last escape. For a\nb the loop has appended "a" and the
        // decoded newline, and "b" comes in here.
        scratch_.append(run, size_t(p_ - run));
        out = scratch_;
      } else {
        out = std::string_view(run, size_t(p_ - run));
      }
      ++p_;
      return true;
    }
    if (c == '\\') {
      // Cleared at the first escape of this string only; clearing at later ones would drop what is
      // already decoded.
      if (!copied) scratch_.clear();
      copied = true;
      scratch_.append(run, size_t(p_ - run));
      ++p_;
      if (!parse_escape()) return false;
      run = p_;
    } else {
      // Stepping over the control character makes the error's column count it.
      ++p_;
      return error_here(kControlCharacter);
    }
  }
}

// Reads the value found in order to name it, so the error lies after a scalar but at the start of
// an array or object, which is not entered. Asking for a boolean at the text "ab" in quotes fails
// at column 4, past the closing quotation mark. If the found value is itself malformed, its own
// syntax error is reported instead.
bool JsonReader::invalid_type(std::string_view expected) {
  std::string found;
  int c = p_ < end_ ? static_cast<unsigned char>(*p_) : 0;
  switch (c) {
    case 'n':
      ++p_;
      if (!parse_ident("ull")) return false;
      found = "null";
      break;
    case 't':
      ++p_;
      if (!parse_ident("rue")) return false;
      found = "boolean `true`";
      break;
    case 'f':
      ++p_;
      if (!parse_ident("alse")) return false;
      found = "boolean `false`";
      break;
    case '-':
    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9': {
      bool positive = c != '-';
      if (!positive) ++p_;
      Number n{};
      if (!parse_number(positive, n)) return false;
      // I64 holds negative values only, so the sign is passed as true and the unsigned subtraction
      // recovers the magnitude: -3 gives 3.
      found = n.kind == Number::F64 ? found_number(true, n.f, false, 0)
              : n.kind == Number::U64 ? found_number(false, 0, false, n.u)
                                      : found_number(false, 0, true, uint64_t(0) - uint64_t(n.i));
      break;
    }
    case '"': {
      ++p_;
      std::string_view s;
      if (!parse_string(s)) return false;
      found = "string " + quoted_for_message(s);
      break;
    }
    case '[': found = "sequence"; break;
    case '{': found = "map"; break;
    default: return error_peek(kExpectedValue);
  }
  return error_here("invalid type: " + found + ", expected " + std::string(expected));
}

bool JsonReader::read_bool(bool& value) {
  int c = peek();
  if (c < 0) return error_peek(kEofValue);
  if (c == 't' || c == 'f') {
    ++p_;
    // The first letter decides the value before the rest is checked, so value may have changed
    // even when the read fails.
    value = c == 't';
    return parse_ident(value ? "rue" : "alse");
  }
  return invalid_type("a boolean");
}

bool JsonReader::read_f64(double& value) {
  Number n{};
  if (!read_number("f64", n)) return false;
  value = n.as_double();
  return true;
}

bool JsonReader::read_f64_or_nan(double& value) {
  if (peek() == 'n') {
    ++p_;
    value = std::numeric_limits<double>::quiet_NaN();
    return parse_ident("ull");
  }
  return read_f64(value);
}

bool JsonReader::read_coordinate(double& value) {
  // null takes the way that gives not-a-number and skips the limit check.
  if (peek() == 'n') return read_f64_or_nan(value);
  Number n{};
  if (!read_number("f64", n)) return false;
  value = n.as_double();
  // A value equal to the limit is accepted. The message below names the number by how it was
  // written, as an integer or a floating point value.
  if (!(std::fabs(value) > coordinate_limit_)) return true;
  const std::string found = n.kind == Number::F64   ? found_number(true, n.f, false, 0)
                            : n.kind == Number::U64 ? found_number(false, 0, false, n.u)
                                                    : found_number(false, 0, true, uint64_t(0) - uint64_t(n.i));
  const std::string limit = std::to_string(std::int64_t(coordinate_limit_));
  return error_here("invalid value: " + found + ", expected a coordinate from -" + limit + " to " + limit);
}

bool JsonReader::read_f32(float& value) {
  Number n{};
  if (!read_number("f32", n)) return false;
  double d = n.as_double();
  // Rounded to the nearest 32-bit value; beyond the range, an infinity.
  constexpr double kLargest = double(std::numeric_limits<float>::max());
  constexpr double kOverflow = 0x1.ffffffp127;  // halfway between the largest float and 2^128
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  // Both cases beyond the range are settled without a cast, because converting a double outside
  // the range of float is undefined behaviour. 1e39 therefore reads as infinity and not as an
  // error.
  if (std::fabs(d) >= kOverflow) value = d < 0 ? -kInfinity : kInfinity;
  else if (std::fabs(d) > kLargest) value = d < 0 ? -std::numeric_limits<float>::max() : std::numeric_limits<float>::max();
  else value = float(d);
  return true;
}

// The type name serves as the expected text in each message: 300 with a maximum of 255 and the
// name "u8" gives "invalid value: integer `300`, expected u8". value is written only on success.
bool JsonReader::read_unsigned(uint64_t& value, uint64_t max, std::string_view type_name) {
  Number n{};
  if (!read_number(type_name, n)) return false;
  switch (n.kind) {
    case Number::U64:
      if (n.u > max)
        return error_here("invalid value: " + found_number(false, 0, false, n.u) + ", expected " +
                          std::string(type_name));
      value = n.u;
      return true;
    case Number::I64:
      return error_here("invalid value: " + found_number(false, 0, true, uint64_t(0) - uint64_t(n.i)) +
                        ", expected " + std::string(type_name));
    // A fraction or an exponent makes a number F64, so 1.0 and 1e2 are refused even though they
    // are whole, and so is -0.
    case Number::F64:
      return error_here("invalid type: " + found_number(true, n.f, false, 0) + ", expected " +
                        std::string(type_name));
  }
  return false;
}

bool JsonReader::read_string(std::string& value) {
  int c = peek();
  if (c < 0) return error_peek(kEofValue);
  if (c != '"') return invalid_type("a string");
  ++p_;
  std::string_view s;
  if (!parse_string(s)) return false;
  // Copied at once, since the view may point into scratch_.
  value.assign(s.data(), s.size());
  return true;
}

bool JsonReader::read_unit() {
  int c = peek();
  if (c < 0) return error_peek(kEofValue);
  if (c != 'n') return invalid_type("unit");
  ++p_;
  return parse_ident("ull");
}

// A first letter n commits to null, so "nope" fails here. At the end of the text the result is
// true with was_null false, and the read that follows reports the missing value.
bool JsonReader::read_null_if_present(bool& was_null) {
  was_null = peek() == 'n';
  if (!was_null) return true;
  ++p_;
  return parse_ident("ull");
}

// The value is parsed in full although nothing is kept, so bad syntax or a number out of range
// fails even under a key nobody reads.
bool JsonReader::skip_value() {
  int c = peek();
  switch (c) {
    case -1: return error_peek(kEofValue);
    case 'n': ++p_; return parse_ident("ull");
    case 't': ++p_; return parse_ident("rue");
    case 'f': ++p_; return parse_ident("alse");
    case '"': {
      ++p_;
      std::string_view s;
      return parse_string(s);
    }
    case '[': return read_array("", [this] { return skip_value(); });
    case '{':
      return read_map([this](std::string_view) { return skip_value(); });
    default: {
      if (c != '-' && !is_digit(c)) return error_peek(kExpectedValue);
      Number n{};
      if (c == '-') ++p_;
      return parse_number(c != '-', n);
    }
  }
}

bool JsonReader::enter() {
  // Counted before the bracket is consumed, so the error points at the bracket that goes too deep.
  // Each successful enter needs a leave, which end_record and end_variant do.
  if (--remaining_depth_ == 0) return error_peek(kRecursionLimit);
  ++p_;
  return true;
}

// Steps over the "," between members: 1 when a member follows (the reader at
// it), 0 at the closing bracket, -1 on a failure. A "," directly before the
// closing bracket is a trailing comma.
int JsonReader::next_member(bool& first, char close, std::string_view comma_or_end, std::string_view eof) {
  int c = peek();
  // The closing bracket is left in place; end_seq or end_map steps over it.
  if (c == close) return 0;
  if (c == ',' && !first) {
    ++p_;
    c = peek();
  } else if (c >= 0) {
    if (!first) return error_peek(comma_or_end), -1;
    // A comma before the first member also lands here and returns 1 with the reader still at it,
    // so "[,1]" fails when the element is read.
    first = false;
  } else {
    return error_peek(eof), -1;
  }
  if (c == close) return error_peek(kTrailingComma), -1;
  if (c < 0) return error_peek(kEofValue), -1;
  return 1;
}

int JsonReader::next_element(bool& first) { return next_member(first, ']', kExpectedListCommaOrEnd, kEofList); }

// Returns the codes of next_member. On 1 the reader stands before the colon, and key is valid only
// until the next string with escapes is parsed, so it is copied where it has to last.
int JsonReader::next_key(bool& first, std::string_view& key) {
  int s = next_member(first, '}', kExpectedObjectCommaOrEnd, kEofObject);
  if (s <= 0) return s;
  if (peek() != '"') return error_peek(kKeyMustBeString), -1;
  ++p_;
  return parse_string(key) ? 1 : -1;
}

bool JsonReader::parse_colon() {
  int c = peek();
  if (c == ':') {
    ++p_;
    return true;
  }
  return error_peek(c >= 0 ? kExpectedColon : kEofObject);
}

// The closing bracket of an array. It runs after a failed read too, so that an
// error without a place is placed after what it consumed.
bool JsonReader::end_seq(bool ok) {
  int c = peek();
  if (c == ']') {
    ++p_;
  } else if (c == ',') {
    // After a successful read a comma here means more elements than were wanted: reading [1,2,3]
    // as a pair fails at the 3 with "trailing characters". After a failed read the comma is
    // stepped over before the error gets its place.
    ++p_;
    bool comma = peek() == ']';
    if (ok) return error_peek(comma ? kTrailingComma : kTrailingCharacters);
  } else if (ok) {
    return error_peek(c >= 0 ? kTrailingCharacters : kEofList);
  }
  // Placed only now, after the bracket or comma is consumed, so an error without a place lands
  // behind it.
  if (!ok) place_error();
  return ok;
}

// Works like end_seq, but after a failure only a closing brace is consumed; a comma is left where
// it is.
bool JsonReader::end_map(bool ok) {
  int c = peek();
  if (c == '}') {
    ++p_;
  } else if (ok) {
    return error_peek(c == ',' ? kTrailingComma : c >= 0 ? kTrailingCharacters : kEofObject);
  }
  if (!ok) place_error();
  return ok;
}

// The comparison is exact, letter case included. The index is the position in variants, which
// read_json_enum casts to the enumerator and read_json_union uses as the alternative.
bool JsonReader::variant_name(std::span<const JsonVariant> variants, size_t& index) {
  int c = peek();
  if (c < 0) return error_peek(kEofValue);
  if (c != '"') return invalid_type("variant identifier");
  ++p_;
  std::string_view name;
  if (!parse_string(name)) return false;
  for (size_t i = 0; i < variants.size(); ++i) {
    if (same_text(variants[i].name, name)) {
      index = i;
      return true;
    }
  }
  return error_here("unknown variant `" + std::string(name) + "`, expected " + variant_list(variants));
}

// A variant is written as "Name" or as {"Name": data}. For the object form the reader is left at
// the data with one level entered, so end_variant(true) must follow once the data is read.
bool JsonReader::begin_variant(std::span<const JsonVariant> variants, size_t& index, bool& object_form) {
  int c = peek();
  object_form = c == '{';
  if (c == '"') return variant_name(variants, index);
  if (buffered_) {
    // A kept value: a name string, or an object of exactly one member.
    if (c != '{') return invalid_type("string or map");
    // Looks through the whole object to see that it has exactly one member, then goes back to the
    // start so that the code below reads it properly.
    const char* start = p_;
    ++p_;
    bool single = peek() != '}';
    if (single) {
      std::string_view key;
      bool first = true;
      if (next_key(first, key) <= 0 || !parse_colon() || !skip_value()) return false;
      single = peek() == '}';
    }
    if (!single) {
      // Going back first puts the error at the opening brace and not at the second member.
      p_ = start;
      return error_here("invalid value: map, expected map with a single key");
    }
    p_ = start;
  } else if (c != '{') {
    // A number, null or a boolean in its place is named, with the variants
    // it should have been one of.
    const bool scalar = c == 'n' || c == 't' || c == 'f' || c == '-' || (c >= '0' && c <= '9');
    // With the variants a and b, the number 5 gives "invalid type: integer `5`, expected `a` or
    // `b`". What remains, such as an array, is reported as "expected value".
    if (scalar) return invalid_type(variant_list(variants));
    return error_peek(c < 0 ? kEofValue : kExpectedValue);
  }
  if (!enter()) return false;
  return variant_name(variants, index) && parse_colon();
}

bool JsonReader::end_variant(bool object_form) {
  if (!object_form) return true;
  // Undoes the enter of begin_variant. A second member, as in {"a":null,"b":1}, fails below with
  // the reader at its comma.
  leave();
  int c = peek();
  if (c == '}') {
    ++p_;
    return true;
  }
  return error_here(c >= 0 ? kExpectedValue : kEofObject);
}

bool JsonReader::read_enum(std::span<const JsonVariant> variants, size_t& index) {
  bool object_form = false;
  if (!begin_variant(variants, index, object_form)) return false;
  // {"Name": null} reads the same as "Name".
  if (object_form) return read_unit() && end_variant(true);
  // A bare name is not enough for a variant that carries data. The error gets its place when the
  // enclosing array or record closes, or in finish.
  if (variants[index].kind == JsonVariantKind::Newtype)
    return error_unplaced("invalid type: unit variant, expected newtype variant");
  if (variants[index].kind == JsonVariantKind::Struct)
    return error_unplaced("invalid type: unit variant, expected struct variant");
  return true;
}

bool JsonReader::begin_record(RecordState& state) {
  const JsonRecordSpec& spec = *state.spec;
  assert(spec.fields.size() <= 128 && spec.group.size() <= 128);  // the seen-key sets hold 128
  int c = peek();
  if (c < 0) return error_peek(kEofValue);
  state.object = c == '{';
  // A record may also come as an array of its fields in spec order, but only when the spec allows
  // it and has no group, since group fields are found by key.
  if (!state.object && !(c == '[' && spec.array_form && spec.group.empty())) {
    invalid_type(spec.type_text);
    place_error();
    return false;
  }
  return enter();
}

// The index of the next field read at the reader (its value comes next), -1
// at the end of the record, -2 on a failure.
int JsonReader::next_field(RecordState& state) {
  const JsonRecordSpec& spec = *state.spec;
  if (!state.object) {
    // Stops once each field has had its element, without looking at what follows; end_seq refuses
    // surplus elements.
    if (state.count == spec.fields.size()) return -1;
    int s = next_element(state.first);
    if (s <= 0) return s == 0 ? -1 : -2;
    // In the array form the position is the field index, and the count tells check_missing where
    // the elements ended.
    return int(state.count++);
  }
  // Goes round once for each key the record does not know, so the caller gets control back only
  // for a known field, the end or a failure.
  for (;;) {
    std::string_view key;
    int s = next_key(state.first, key);
    if (s <= 0) return s == 0 ? -1 : -2;
    int i = match_key(spec.fields, key);
    if (i >= 0 && state.seen.test(size_t(i))) return error_unplaced("duplicate field `" + std::string(key) + "`"), -2;
    // The key is copied before anything else is parsed, as the view may point into scratch_.
    // Without a group, unknown keys are dropped silently.
    if (i < 0 && !spec.group.empty()) state.kept.push_back({std::string(key), 0});
    if (!parse_colon()) return -2;
    if (i >= 0) return i;
    if (!spec.group.empty()) {
      // Skips the white space after the colon, so that the stored offset is that of the value's
      // first byte.
      peek();
      state.kept.back().value = size_t(p_ - begin_);
    }
    if (!skip_value()) return -2;
  }
}

bool JsonReader::check_missing(RecordState& state) {
  const JsonRecordSpec& spec = *state.spec;
  // In the object form only a field marked Required must be present.
  if (state.object) return check_required(spec.fields, state.seen);
  for (size_t i = state.count; i < spec.fields.size(); ++i) {
    // In the array form a field past the last element must be Optional. Two elements for "struct
    // Node" with three fields, the third not Optional, give "invalid length 2, expected struct
    // Node with 3 elements".
    if (spec.fields[i].need != JsonNeed::Optional) {
      size_t n = spec.fields.size();
      return error_unplaced("invalid length " + std::to_string(i) + ", expected " + std::string(spec.type_text) +
                            " with " + std::to_string(n) + (n == 1 ? " element" : " elements"));
    }
  }
  return true;
}

// Matches a key kept by next_field against the group's fields: the index in the group, -1 when the
// group does not know it, -2 when it was seen before. seen belongs to the group's fields, whose
// indices start again at 0.
int JsonReader::match_group_key(const RecordState& state, size_t kept_index, std::bitset<128>& seen) {
  const std::string& key = state.kept[kept_index].key;
  int j = match_key(state.spec->group, key);
  if (j >= 0 && seen.test(size_t(j))) return error_unplaced("duplicate field `" + key + "`"), -2;
  return j;
}

// Reports the first missing field in spec order, whatever the order of keys in the text.
bool JsonReader::check_required(std::span<const JsonField> fields, const std::bitset<128>& seen) {
  for (size_t i = 0; i < fields.size(); ++i) {
    if (!seen.test(i) && fields[i].need == JsonNeed::Required)
      return error_unplaced("missing field `" + std::string(fields[i].key) + "`");
  }
  return true;
}

// Pairs with the enter in begin_record and must also run with ok false, so that the closing
// bracket is consumed and an open error gets its place behind it.
bool JsonReader::end_record(RecordState& state, bool ok) {
  leave();
  return state.object ? end_map(ok) : end_seq(ok);
}

}  // namespace quillora
