// Splitting a line into words, reading number arguments and writing numbers
// into reports.
#include <charconv>
#include <cmath>
#include <limits>

#include "core/batch/commands.h"
#include "core/unicode/unicode.h"

namespace quillora {

namespace {

// The words that stand for an option, never for a number (compared after
// ASCII lower-casing).
constexpr std::string_view kOptionWords[] = {
    "grid",  "keep",    "all",   "sups",   "subs",    "frac",    "off",      "round",    "exact",      "curves",
    "expand", "stroke", "nostems", "replace", "refresh", "contract", "editable", "faithful", "compensate"};

// Lower-cases a copy of the word byte by byte and looks for it in kOptionWords, so "Keep" and
// "KEEP" both match "keep". Only A to Z change, so accented letters keep their bytes.
// parse_number_arg uses this to tell an option from a mistyped number: a word missing from the
// list is reported as "not a number" when it stands where a number may.
bool is_option_word(std::string_view word) {
  std::string lower(word);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (auto option : kOptionWords) {
    if (lower == option) return true;
  }
  return false;
}

// Compares without copying either text, folding A to Z alone, so the result does not depend on the
// locale. The length test comes first and keeps b[i] in range.
bool ascii_equal_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Tests the ASCII range directly: any char value is accepted, including the negative ones of UTF-8
// bytes where char is signed.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether the text is digits with an optional fraction (at least one digit on
// either side of the point) and an optional exponent: the only spellings read
// besides inf, infinity and nan.
bool is_decimal_spelling(std::string_view s) {
  // Digits on both sides of the point go into one count, so "5." and ".5" pass while "." fails.
  // The sign is not handled here; parse_optional_number has removed it.
  std::size_t i = 0, digits = 0;
  while (i < s.size() && is_digit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && is_digit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  // An exponent needs at least one digit of its own: "1e5" and "1e-5" pass, "1e" and "1e+" do not.
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < s.size() && is_digit(s[i])) ++i, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  // Reaching the end is part of the test: "12px" stops at i = 2 of 4 and is refused.
  return i == s.size();
}

}  // namespace

// Gathers the bytes of a word until white space ends it. Empty words are never stored, so leading,
// trailing and repeated separators leave no trace: "  a   b " gives "a" and "b". The index of a
// word can therefore be used directly as an argument number.
std::vector<std::string> split_batch_words(std::string_view line) {
  std::vector<std::string> words;
  std::string current;
  std::size_t i = 0;
  while (i < line.size()) {
    const std::size_t start = i;
    // Moves i past the whole character, so the bytes from start to i are copied unchanged, even
    // when they could not be decoded.
    const char32_t c = unicode::next_utf8_char(line, i);
    // Bytes that are not UTF-8 stay ordinary characters of a word.
    if (c != U'\uFFFD' && unicode::is_white_space(c)) {
      if (!current.empty()) words.push_back(std::move(current));
      // A moved-from string has an unspecified value, so it is emptied before the next word is
      // gathered.
      current.clear();
    } else {
      current.append(line.substr(start, i - start));
    }
  }
  if (!current.empty()) words.push_back(std::move(current));
  return words;
}

// Gives the line after its first skipped_words words, with the spacing inside it kept and white
// space at both ends cut off. For "  say  a  b " and one skipped word, first is 7 and end is 11,
// which gives "a  b". The result is a view into line and must not outlive it. When the line has no
// more words, the view is empty.
std::string_view batch_line_rest(std::string_view line, std::size_t skipped_words) {
  // White space as split_batch_words cuts at it: bytes that are not UTF-8 are
  // ordinary characters.
  auto separator_at = [line](std::size_t& i) {
    const char32_t c = unicode::next_utf8_char(line, i);
    return c != U'\uFFFD' && unicode::is_white_space(c);
  };
  std::size_t i = 0;
  auto skip = [&](bool separators) {
    while (i < line.size()) {
      // Looks ahead on a copy of the index, so the character that ends the run is not consumed.
      std::size_t next = i;
      if (separator_at(next) != separators) break;
      i = next;
    }
  };
  skip(true);
  for (std::size_t n = 0; n < skipped_words && i < line.size(); ++n) {
    skip(false);
    skip(true);
  }
  const std::size_t first = i;
  std::size_t end = i;
  while (i < line.size()) {
    // separator_at moves i itself, so end lands just after the last character that is not white
    // space.
    if (!separator_at(i)) end = i;
  }
  return line.substr(first, end - first);
}

// Reads a whole word as a number, or gives nothing when it is not one. Infinities and NaN do come
// back as values, so a caller that needs a finite number must test for it, as parse_number_arg
// does.
std::optional<double> parse_optional_number(std::string_view word) {
  std::string_view body = word;
  bool negative = false;
  // The sign is taken off by hand because from_chars does not accept a leading plus. Only one is
  // removed: "--5" leaves "-5", which is_decimal_spelling refuses.
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  double value = 0;
  if (ascii_equal_nocase(body, "inf") || ascii_equal_nocase(body, "infinity")) {
    value = std::numeric_limits<double>::infinity();
  } else if (ascii_equal_nocase(body, "nan")) {
    value = std::numeric_limits<double>::quiet_NaN();
  } else {
    // The spelling is checked before from_chars, which by itself would read the "12" of "12px" and
    // stop there.
    if (!is_decimal_spelling(body)) return std::nullopt;
    auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    // from_chars leaves value untouched when the number is out of range, so it is set here:
    // "1e400" becomes an infinity and "1e-400" becomes zero.
    if (ec == std::errc::result_out_of_range) {
      // Too large reads as an infinity, too small as zero, as a decimal reader does.
      const auto e = body.find_first_of("eE");
      const bool tiny = e != std::string_view::npos && e + 1 < body.size() && body[e + 1] == '-';
      value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (ec != std::errc() || end != body.data() + body.size()) {
      return std::nullopt;
    }
  }
  return negative ? -value : value;
}

// Reads an optional argument whose bounds are both allowed. A missing word or an option word gives
// the default, so in "autokern all" the strength keeps its default and "all" still acts as a flag.
// The default is returned without a range check, so callers must pass one that suits them.
Result<double> parse_number_arg(const std::vector<std::string>& words, std::size_t index,
                                double default_value, std::string_view name, double minimum,
                                double maximum, Lang lang) {
  if (index >= words.size() || is_option_word(words[index])) return default_value;
  const std::string& word = words[index];
  auto value = parse_optional_number(word);
  if (!value) {
    return fail(batch::say(lang, {"{} : « {} » n'est pas un nombre", "{}: \"{}\" is not a number"}, name, word));
  }
  // Must come before the range test: every comparison with NaN is false, so NaN would pass as in
  // range.
  if (!std::isfinite(*value)) {
    return fail(batch::say(lang, {"{} : « {} » n'est pas un nombre fini", "{}: \"{}\" is not a finite number"}, name,
                           word));
  }
  if (*value < minimum || *value > maximum) {
    return fail(batch::say(lang, {"{} : {} hors bornes ({} à {})", "{}: {} out of range ({} to {})"}, name,
                           format_number(*value), format_number(minimum), format_number(maximum)));
  }
  return *value;
}

Result<double> parse_number_arg_strict(const std::vector<std::string>& words, std::size_t index,
                                       double default_value, std::string_view name,
                                       double minimum, double maximum, Lang lang) {
  auto value = parse_number_arg(words, index, default_value, name, minimum, maximum, lang);
  if (!value) return value;
  if (*value <= minimum || *value >= maximum) {
    return fail(batch::say(lang, {"{} : {} hors bornes (strictement entre {} et {})",
                            "{}: {} out of range (strictly between {} and {})"},
                           name, format_number(*value), format_number(minimum), format_number(maximum)));
  }
  return value;
}

}  // namespace quillora
