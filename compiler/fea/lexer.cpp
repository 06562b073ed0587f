/*
 * Cuts one source text into tokens by a forward pass over pos_, with diagnostics for what it
 * cannot read. next stamps the file index on what next_token finds; next_token picks the token by
 * its first character or two and hands numbers to lex_number. Two flags carry state between calls
 * so that the file name in include(...) is read raw: after_include_ is set by the word,
 * pending_filename_ by its parenthesis. scan_anonymous_block steps outside tokens and moves pos_
 * itself, so the caller must not have read ahead.
 */
#include "compiler/fea/lexer.h"
#include "compiler/wording.h"

#include <array>
#include <charconv>
#include <cmath>

namespace quillora::compiler::fea {

namespace {

constexpr bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool lex_is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(char c) { return lex_is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Glyph names in the wild carry more than the letters, digits, period and
// underscore that the format names; the usual compilers accept these too.
constexpr bool name_start_char(char c) {
  return is_letter(c) || c == '_' || c == '.' || c == '+' || c == '*' || c == ':' || c == '^' || c == '~' || c == '!';
}
constexpr bool name_continuation_char(char c) { return name_start_char(c) || lex_is_digit(c) || c == '/' || c == '-'; }
// Names make most of the text: their characters are looked up in a table.
constexpr std::array<std::uint8_t, 256> kNameChars = [] {
  // The value 1 marks characters that may start a name, 2 those that may continue one. Hyphen,
  // slash and digits have just the second, so a-z and OS/2 each come out as one name token.
  std::array<std::uint8_t, 256> table{};
  for (int c = 0; c < 256; ++c) {
    table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>((name_start_char(static_cast<char>(c)) ? 1 : 0) |
                                                                   (name_continuation_char(static_cast<char>(c)) ? 2 : 0));
  }
  return table;
}();
// The cast matters where char is signed: a byte of 0x80 or more would otherwise index below the
// table.
bool is_name_start(char c) { return kNameChars[static_cast<unsigned char>(c)] & 1; }
bool is_name_continuation(char c) { return kNameChars[static_cast<unsigned char>(c)] & 2; }
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool is_symbol(char c) {
  switch (c) {
    case ';': case ',': case '\'': case '[': case ']': case '<': case '>': case '{': case '}':
    case '(': case ')': case '-': case '=':
      return true;
    default:
      return false;
  }
}

// Values beyond this are refused by every field of the format; capping the
// accumulation keeps the arithmetic defined on absurdly long digit runs.
constexpr std::int64_t kNumberCap = std::int64_t{1} << 40;

}  // namespace

Lexer::Lexer(std::string_view text, std::uint32_t file_index, std::string file_name, Diagnostics& diagnostics,
             Lang lang)
    : text_(text), file_(file_index), file_name_(std::move(file_name)), diagnostics_(diagnostics), lang_(lang) {
  // The byte order mark is stepped over, not removed, so token offsets still count from the start
  // of the text as it was given.
  if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
}

void Lexer::error(std::uint32_t begin, std::uint32_t end, std::string message) {
  diagnostics_.push_back({Severity::error, std::move(message), file_name_, {file_, begin, end}});
}

// `start` is where the token begins, at the minus sign if there is one, while pos_ is already at
// the first digit. The sign is therefore applied by hand to integers, whereas a fraction is parsed
// from the whole token text, sign included.
Token Lexer::lex_number(std::size_t start, bool negative) {
  Token t;
  t.begin = static_cast<std::uint32_t>(start);
  std::size_t p = pos_;
  if (text_[p] == '0' && p + 1 < text_.size() && (text_[p + 1] == 'x' || text_[p + 1] == 'X')) {
    p += 2;
    std::size_t digits = p;
    std::int64_t v = 0;
    while (p < text_.size() && is_hex_digit(text_[p])) {
      char c = text_[p++];
      int d = lex_is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
      // Below the cap of 2^40, one more digit gives less than 2^44, far inside 64 bits; past it
      // further digits are read but not added. The value stays at or above the cap, so a later
      // range check still refuses it.
      if (v < kNumberCap) v = v * 16 + d;
    }
    pos_ = p;
    t.kind = TokenKind::number;
    t.radix = 16;
    t.integer = negative ? -v : v;
    t.end = static_cast<std::uint32_t>(p);
    t.text = text_.substr(start, p - start);
    // No digit after 0x: the error is recorded, and the token still goes out as a number of value
    // 0.
    if (p == digits) {
      error(t.begin, t.end, said(lang_, {"Chiffres hexadécimaux attendus après « 0x »", "Expected hexadecimal digits after '0x'"}));
    }
    return t;
  }
  std::size_t digits_begin = p;
  while (p < text_.size() && lex_is_digit(text_[p])) ++p;
  std::size_t digits_end = p;
  bool fraction = false;
  if (p < text_.size() && text_[p] == '.') {
    fraction = true;
    ++p;
    while (p < text_.size() && lex_is_digit(text_[p])) ++p;
  }
  pos_ = p;
  t.end = static_cast<std::uint32_t>(p);
  t.text = text_.substr(start, p - start);
  if (fraction) {
    t.kind = TokenKind::decimal;
    // Digits with a point and no exponent: parsed without the locale.
    if (std::from_chars(t.text.data(), t.text.data() + t.text.size(), t.real).ec != std::errc() ||
        !std::isfinite(t.real)) {
      t.real = 0;
    }
    return t;
  }
  t.kind = TokenKind::number;
  std::string_view digits = text_.substr(digits_begin, digits_end - digits_begin);
  // A leading zero means octal unless an 8 or 9 rules it out: 010 is 8 with radix 8, 08 is 8 with
  // radix 10, and a lone 0 is decimal.
  bool octal = digits.size() > 1 && digits[0] == '0' && digits.find_first_of("89") == std::string_view::npos;
  t.radix = octal ? 8 : 10;
  std::int64_t v = 0;
  for (char c : digits) {
    if (v < kNumberCap) v = v * t.radix + (c - '0');
  }
  t.integer = negative ? -v : v;
  return t;
}

Token Lexer::next() {
  Token t = next_token();
  t.file = file_;
  return t;
}

Token Lexer::next_token() {
  for (;;) {
    while (pos_ < text_.size() && is_space(text_[pos_])) ++pos_;
    Token t;
    t.begin = t.end = static_cast<std::uint32_t>(pos_);
    if (pos_ >= text_.size()) return t;
    const std::size_t start = pos_;
    const char c = text_[pos_];
    const char n = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';

    if (after_include_ && c == '(') {
      // include(file name): the name is taken raw, spaces and all, as the
      // usual compilers do; surrounding white space is trimmed by the parser.
      after_include_ = false;
      Token open;
      open.kind = TokenKind::symbol;
      open.text = text_.substr(pos_, 1);
      open.begin = static_cast<std::uint32_t>(pos_);
      open.end = static_cast<std::uint32_t>(++pos_);
      // Looked up before the name is promised: with no closing parenthesis ahead of the next
      // semicolon or line end, the parenthesis goes out alone and the text after it is read as
      // ordinary tokens.
      std::size_t close = text_.find(')', pos_);
      std::size_t stop = text_.find_first_of(";\n", pos_);
      if (close == std::string_view::npos || (stop != std::string_view::npos && stop < close)) {
        error(open.begin, open.end, said(lang_, {"Nom de fichier et « ) » attendus après « include ( »",
                                          "Expected a file name and ')' after 'include ('"}));
        return open;
      }
      // Hand back the parenthesis now and the name on the next call.
      pending_filename_ = true;
      return open;
    }
    // Tested ahead of the comment, string and name cases, which would otherwise claim the first
    // character of the file name. The earlier call made sure of the closing parenthesis, so the
    // search finds it; it is left for the next call.
    if (pending_filename_) {
      pending_filename_ = false;
      std::size_t close = text_.find(')', pos_);
      t.kind = TokenKind::filename;
      t.text = text_.substr(pos_, close - pos_);
      pos_ = close;
      t.end = static_cast<std::uint32_t>(pos_);
      return t;
    }
    // Whatever follows the word include other than a parenthesis, even a comment, ends the special
    // reading.
    after_include_ = false;

    if (c == '#') {
      std::size_t e = text_.find('\n', pos_);
      if (e == std::string_view::npos) e = text_.size();
      std::size_t stop = e;
      if (stop > pos_ && text_[stop - 1] == '\r') --stop;
      t.kind = TokenKind::comment;
      t.text = text_.substr(pos_, stop - pos_);
      pos_ = e;
      t.end = static_cast<std::uint32_t>(stop);
      return t;
    }
    if (c == '"') {
      std::size_t e = text_.find('"', pos_ + 1);
      if (e == std::string_view::npos) {
        pos_ = text_.size();
        t.kind = TokenKind::invalid;
        t.end = static_cast<std::uint32_t>(pos_);
        error(t.begin, t.end, said(lang_, {"« \" » attendu pour finir la chaîne", "Expected '\"' to terminate string"}));
        return t;
      }
      t.kind = TokenKind::string;
      // Line breaks inside a string are not part of it.
      const std::string_view inside = text_.substr(pos_ + 1, e - pos_ - 1);
      if (inside.find('\n') == std::string_view::npos) {
        t.text = inside;
      } else {
        auto joined = std::make_shared<std::string>();
        for (std::size_t i = 0; i < inside.size(); ++i) {
          if (inside[i] == '\n' || (inside[i] == '\r' && i + 1 < inside.size() && inside[i + 1] == '\n')) continue;
          *joined += inside[i];
        }
        // The view points into the shared string, which stays put when the pointer is moved and
        // lives as long as some copy of the token does.
        t.text = *joined;
        t.owned = std::move(joined);
      }
      pos_ = e + 1;
      t.end = static_cast<std::uint32_t>(pos_);
      return t;
    }
    if (c == '@') {
      ++pos_;
      while (pos_ < text_.size() && is_name_continuation(text_[pos_])) ++pos_;
      t.kind = TokenKind::glyph_class;
      t.text = text_.substr(start + 1, pos_ - start - 1);
      t.end = static_cast<std::uint32_t>(pos_);
      if (t.text.empty()) error(t.begin, t.end, said(lang_, {"Nom de classe de glyphes attendu", "Expected glyph class name"}));
      return t;
    }
    // A backslash before a digit is a CID, and must be tested before names, since digits may
    // continue a name. The number is decimal even with leading zeros: \007 is 7.
    if (c == '\\' && lex_is_digit(n)) {
      ++pos_;
      std::int64_t v = 0;
      while (pos_ < text_.size() && lex_is_digit(text_[pos_])) {
        if (v < kNumberCap) v = v * 10 + (text_[pos_] - '0');
        ++pos_;
      }
      t.kind = TokenKind::cid;
      t.integer = v;
      t.end = static_cast<std::uint32_t>(pos_);
      t.text = text_.substr(start, pos_ - start);
      return t;
    }
    if (lex_is_digit(c) || (c == '-' && lex_is_digit(n))) {
      bool negative = c == '-';
      if (negative) ++pos_;
      return lex_number(start, negative);
    }
    if (is_name_start(c) || (c == '\\' && is_name_continuation(n))) {
      if (c == '\\') {
        t.escaped = true;
        ++pos_;
      }
      std::size_t name_begin = pos_;
      ++pos_;
      while (pos_ < text_.size() && is_name_continuation(text_[pos_])) ++pos_;
      t.kind = TokenKind::name;
      t.text = text_.substr(name_begin, pos_ - name_begin);
      t.end = static_cast<std::uint32_t>(pos_);
      // An escaped \include is a plain glyph name and does not start a file inclusion.
      if (!t.escaped && t.text == "include") after_include_ = true;
      return t;
    }
    if (is_symbol(c)) {
      ++pos_;
      t.kind = TokenKind::symbol;
      t.text = text_.substr(start, 1);
      t.end = static_cast<std::uint32_t>(pos_);
      return t;
    }
    // A stray character: report the run of them once and go on.
    std::size_t e = pos_ + 1;
    // Stay on whole UTF-8 sequences so the reported range is valid text.
    while (e < text_.size() && (static_cast<unsigned char>(text_[e]) & 0xC0) == 0x80) ++e;
    pos_ = e;
    t.kind = TokenKind::invalid;
    t.end = static_cast<std::uint32_t>(e);
    t.text = text_.substr(start, e - start);
    error(t.begin, t.end, said(lang_, {"Caractère inattendu : « {} »", "Unexpected character: '{}'"}, t.str()));
    return t;
  }
}

// Counts raw characters, those in comments and strings included, so the result serves as an
// estimate and not as a bound.
std::size_t Lexer::semicolons_before_brace() const {
  std::size_t count = 0;
  for (std::size_t i = pos_; i < text_.size() && text_[i] != '}'; ++i) count += text_[i] == ';';
  return count;
}

// Walks line by line from just after the opening brace. The first line may itself hold the
// terminator; the last may lack a line end, hence the loop runs up to and including the text's
// size. On failure the rest of the text is used up.
bool Lexer::scan_anonymous_block(std::string_view tag, std::string& content) {
  // The block ends at the first line that, after white space, reads "} TAG;".
  const std::size_t begin = pos_;
  std::size_t line = pos_;
  while (line <= text_.size()) {
    std::size_t eol = text_.find('\n', line);
    if (eol == std::string_view::npos) eol = text_.size();
    std::string_view l = text_.substr(line, eol - line);
    std::size_t i = 0;
    while (i < l.size() && is_space(l[i])) ++i;
    if (i < l.size() && l[i] == '}') {
      std::size_t j = i + 1;
      while (j < l.size() && is_space(l[j])) ++j;
      if (l.substr(j, tag.size()) == tag) {
        // After the tag, just white space may come before the semicolon: with the tag foo, a line
        // reading } fooo; does not end the block.
        std::size_t k = j + tag.size();
        while (k < l.size() && is_space(l[k])) ++k;
        if (k < l.size() && l[k] == ';') {
          // The content keeps the indentation before the closing brace, and pos_ moves to just
          // after the semicolon.
          content = std::string(text_.substr(begin, line + i - begin));
          pos_ = line + k + 1;
          return true;
        }
      }
    }
    if (eol == text_.size()) break;
    line = eol + 1;
  }
  error(static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(text_.size()),
        said(lang_, {"« }} {}; » attendu pour finir le bloc anonyme", "Expected '}} {};' to terminate anonymous block"}, std::string(tag)));
  pos_ = text_.size();
  return false;
}

}  // namespace quillora::compiler::fea
