/*
 * Turns bytes read from a file into a checked pugixml tree, and turns text into numbers or back
 * into escaped XML. parse_xml settles the encoding and the character references before the parser
 * runs, so each kind of fault is reported with its line and column in the text. The number readers
 * share one shape: trim, drop a plus, then accept a value if the whole text was consumed. Nothing
 * is kept between calls; the document and the output string belong to the caller, and failures
 * come back as messages in the caller's language.
 */
#include "ufo/xml_detail.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <cstring>

#include "platform/files.h"
#include "ufo/wording.h"

namespace quillora::ufo::detail {
namespace {

// Strips the four XML blanks alone, so a no-break space stays and the number beside it is then
// refused. The result views the same bytes as the argument.
std::string_view trim(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// from_chars takes a minus but no plus, so "+5" becomes "5" here. "+-5", "++5" and a lone "+" are
// returned whole for from_chars to refuse; stripping "+-5" would let it pass as -5.
std::string_view skip_plus(std::string_view s) {
  if (s.size() > 1 && s[0] == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
  return s;
}

// The characters XML 1.0 allows. Below U+0020 these are tab, line feed and carriage return;
// surrogates, U+FFFE and U+FFFF fall in the gaps between the ranges.
bool xml_char(UChar32 c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// Coordinates are nearly always plain decimals ("-12", "340.5"). One of at most
// 15 digits is the quotient of two doubles that hold their values exactly, so
// one division rounds it correctly, to the value from_chars gives. Anything
// else is left to from_chars.
std::optional<double> plain_decimal(std::string_view s) {
  static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const char* p = s.data();
  const char* const end = p + s.size();
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  // A character below '0' wraps to a large unsigned number, so one comparison tests both ends of
  // the range.
  auto digit = [&] { return p != end && static_cast<unsigned>(*p - '0') < 10; };
  // The digits on both sides of the point gather in one integer: "340.5" gives 3405 with one
  // fraction digit, and 3405 / 10 is 340.5. A very long run of digits may wrap this unsigned
  // value, but the digit count below then discards it.
  uint64_t mantissa = 0;
  const char* const first = p;
  while (digit()) mantissa = mantissa * 10 + static_cast<uint64_t>(*p++ - '0');
  const ptrdiff_t whole = p - first;
  ptrdiff_t fraction = 0;
  if (p != end && *p == '.') {
    const char* const fraction_start = ++p;
    while (digit()) mantissa = mantissa * 10 + static_cast<uint64_t>(*p++ - '0');
    fraction = p - fraction_start;
    // "5." is left to from_chars, and so is ".5", through the test of `whole` below.
    if (fraction == 0) return std::nullopt;
  }
  // 15 digits at most: the mantissa never overflows nor loses a unit.
  if (p != end || whole == 0 || whole + fraction > 15) return std::nullopt;
  // At least one digit stands before the point, so `fraction` is at most 14 and stays inside the
  // table. Negating last lets "-0" give negative zero.
  const double v = static_cast<double>(mantissa) / kPow10[fraction];
  return negative ? -v : v;
}

}  // namespace

// U8_NEXT works on int32_t offsets, so a text longer than INT32_MAX bytes is reported as invalid
// before the loop. Empty text is valid.
bool is_valid_utf8(std::string_view text) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  int32_t n = 0;
  const int32_t len = static_cast<int32_t>(text.size());
  if (text.size() > static_cast<size_t>(INT32_MAX)) return false;
  while (n < len) {
    // Source files are mostly ASCII: skip eight such bytes at a time.
    if (len - n >= 8) {
      uint64_t word;
      // memcpy reads the word at any alignment. The mask tests the top bit of each byte, so the
      // byte order of the machine does not matter.
      std::memcpy(&word, s + n, 8);
      if ((word & 0x8080808080808080ULL) == 0) {
        n += 8;
        continue;
      }
    }
    if (s[n] < 0x80) {
      ++n;
      continue;
    }
    UChar32 c;
    // Moves n past the whole sequence, and makes c negative for an ill-formed one, such as an
    // overlong form, a surrogate or a sequence cut off at `len`.
    U8_NEXT(s, n, len, c);
    if (c < 0) return false;
  }
  return true;
}

std::string text_position(std::string_view text, size_t offset, Lang lang) {
  offset = std::min(offset, text.size());
  size_t line = 1, column = 1;
  for (size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++column;
    }
  }
  return said(lang, {"ligne {}, colonne {}", "line {}, column {}"}, line, column);
}

// pugixml gives a negative offset for a node that has no place in a parsed buffer; the message
// then goes out without a position, as it does when `source` is empty.
Failure<std::string> node_fault(const pugi::xml_node& node, std::string_view source, std::string what, Lang lang) {
  auto off = node.offset_debug();
  if (off >= 0 && !source.empty()) what = said(lang, {"{} à la {}", "{} at {}"}, what, text_position(source, static_cast<size_t>(off), lang));
  return fail(std::move(what));
}

namespace {

// The parser's fault in words of both languages (its own descriptions are English only).
std::string parse_fault_text(pugi::xml_parse_status status, Lang lang) {
  switch (status) {
    case pugi::status_out_of_memory: return said(lang, {"mémoire insuffisante", "out of memory"});
    case pugi::status_unrecognized_tag: return said(lang, {"balise non reconnue", "unrecognized tag"});
    case pugi::status_bad_pi: return said(lang, {"instruction de traitement mal formée", "malformed processing instruction"});
    case pugi::status_bad_comment: return said(lang, {"commentaire mal formé", "malformed comment"});
    case pugi::status_bad_cdata: return said(lang, {"section CDATA mal formée", "malformed CDATA section"});
    case pugi::status_bad_doctype: return said(lang, {"déclaration de type de document mal formée", "malformed document type declaration"});
    case pugi::status_bad_pcdata: return said(lang, {"texte mal formé", "malformed text"});
    case pugi::status_bad_start_element: return said(lang, {"balise ouvrante mal formée", "malformed start tag"});
    case pugi::status_bad_attribute: return said(lang, {"attribut mal formé", "malformed attribute"});
    case pugi::status_bad_end_element: return said(lang, {"balise fermante mal formée", "malformed end tag"});
    case pugi::status_end_element_mismatch: return said(lang, {"la balise fermante ne correspond pas à la balise ouvrante", "the end tag does not match the start tag"});
    case pugi::status_no_document_element: return said(lang, {"le fichier ne contient aucun élément XML", "the file holds no XML element"});
    // Statuses without a wording of their own end here. The position is added by parse_xml.
    default: return said(lang, {"erreur de lecture XML", "XML reading error"});
  }
}

// The offset of the first character reference ("&#65;", "&#x41;") outside
// comments and CDATA sections whose number names no character (U+0000, a
// surrogate, beyond U+10FFFF): the parser would cut the text there or write
// bytes that are not UTF-8. Its length goes to `length`.
std::optional<size_t> bad_character_reference(std::string_view xml, size_t& length) {
  // Most files hold no character reference at all: one search for its start
  // settles them without looking at every character.
  size_t i = xml.find("&#");
  if (i == std::string_view::npos) return std::nullopt;
  // The scan restarts at the beginning, not at the match, because that match may lie in a comment
  // or CDATA section whose opening must be seen first.
  i = 0;
  while (i < xml.size()) {
    // The next '&' or '<' (find_first_of would search the two-character set
    // once for every character passed over).
    const char* const data = xml.data();
    size_t next = i;
    while (next < xml.size() && data[next] != '&' && data[next] != '<') ++next;
    if (next == xml.size()) return std::nullopt;
    i = next;
    if (xml[i] == '<') {
      std::string_view close;
      if (xml.substr(i, 4) == "<!--") close = "-->";
      else if (xml.substr(i, 9) == "<![CDATA[") close = "]]>";
      if (close.empty()) {
        // An ordinary tag is entered rather than skipped, so references in attribute values are
        // examined too.
        ++i;
        continue;
      }
      // Starting after the four characters of "<!--" keeps its own dashes from counting as part of
      // the closing "-->", as they would in "<!-->".
      const size_t end = xml.find(close, i + 4);
      if (end == std::string_view::npos) return std::nullopt;  // the parser reports the open section
      i = end + close.size();
      continue;
    }
    if (xml.substr(i, 2) != "&#") {
      ++i;
      continue;
    }
    size_t j = i + 2;
    const bool hex = j < xml.size() && xml[j] == 'x';
    if (hex) ++j;
    std::uint64_t value = 0;
    const size_t digits_from = j;
    for (; j < xml.size(); ++j) {
      const char c = xml[j];
      int digit = c >= '0' && c <= '9' ? c - '0' : -1;
      if (hex && digit < 0) digit = c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (digit < 0) break;
      // The value sticks at 0x110000, one past the last code point, so a reference with any number
      // of digits cannot overflow and wrap back to a valid character.
      value = std::min<std::uint64_t>(value * (hex ? 16 : 10) + std::uint64_t(digit), 0x110000);
    }
    // A reference without digits or without its semicolon is not judged here. "&#xD800;" is
    // caught, with a length of 8 that takes in the semicolon.
    if (j > digits_from && j < xml.size() && xml[j] == ';' &&
        (value == 0 || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)) {
      length = j + 1 - i;
      return i;
    }
    i = j;
  }
  return std::nullopt;
}

}  // namespace

Status parse_xml(pugi::xml_document& doc, std::string_view xml, Lang lang) {
  // The byte order mark goes first, so every offset below, the parser's included, counts from the
  // text after it.
  if (xml.size() >= 3 && std::memcmp(xml.data(), "\xEF\xBB\xBF", 3) == 0) xml.remove_prefix(3);
  if (!is_valid_utf8(xml)) return fail(said(lang, {"le fichier n’est pas de l’UTF-8 valide", "the file is not valid UTF-8"}));
  size_t length = 0;
  if (auto at = bad_character_reference(xml, length))
    return fail(said(lang, {"la référence « {} » ne nomme aucun caractère Unicode, à la {}", "the reference “{}” names no Unicode character, at {}"},
                     xml.substr(*at, length), text_position(xml, *at, lang)));
  // The encoding is fixed to the one just checked, so a different one named in the XML declaration
  // has no effect. load_buffer works on its own copy, and the tree does not need `xml` to outlive
  // the call.
  auto r = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!r) return fail(said(lang, {"{} à la {}", "{} at {}"}, parse_fault_text(r.status, lang), text_position(xml, static_cast<size_t>(r.offset), lang)));
  if (!doc.document_element()) return fail(said(lang, {"le fichier ne contient aucun élément XML", "the file holds no XML element"}));
  return {};
}

// The fast path answers for short plain decimals; exponents and longer numbers go to from_chars. A
// value out of double range gives nullopt, which parse_float relies on.
std::optional<double> parse_double(std::string_view text) {
  text = skip_plus(trim(text));
  if (auto v = plain_decimal(text)) return v;
  double v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  return v;
}

std::optional<float> parse_float(std::string_view text) {
  text = skip_plus(trim(text));
  float v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || r.ptr != text.data() + text.size()) return std::nullopt;
  // Out-of-range values saturate, as a single-precision reader would give them.
  if (r.ec == std::errc::result_out_of_range) {
    // "1e40" is too large for a float but reads as a double, and is clamped to the largest float;
    // "1e-50" becomes 0 in the cast. "1e400" does not fit a double either and is refused.
    auto d = parse_double(text);
    if (!d) return std::nullopt;
    return static_cast<float>(std::clamp(*d, -3.4028234663852886e38, 3.4028234663852886e38));
  }
  if (r.ec != std::errc()) return std::nullopt;
  return v;
}

// Whole decimal numbers alone: "12.0" is refused because from_chars stops at the point, and a
// value beyond int64_t is refused rather than clamped.
std::optional<int64_t> parse_integer(std::string_view text) {
  text = skip_plus(trim(text));
  int64_t v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  return v;
}

// Checks and appends one character at a time, so after a failure `out` keeps what was appended
// before the bad character.
Status append_escaped(std::string& out, std::string_view text, bool attribute, Lang lang) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  if (text.size() > static_cast<size_t>(INT32_MAX)) return fail(said(lang, {"texte trop long", "text too long"}));
  const int32_t len = static_cast<int32_t>(text.size());
  int32_t i = 0;
  while (i < len) {
    const int32_t start = i;
    UChar32 c;
    U8_NEXT(s, i, len, c);
    if (c < 0) return fail(said(lang, {"le texte n’est pas de l’UTF-8 valide", "text is not valid UTF-8"}));
    if (!xml_char(c)) return fail(said(lang, {"le texte contient le caractère de contrôle U+{}, que XML ne peut pas porter", "text holds the control character U+{}, which XML cannot carry"}, [c] {
      char b[8];
      std::snprintf(b, sizeof b, "%04X", static_cast<unsigned>(c));
      return std::string(b);
    }()));
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"':
        if (attribute) out += "&quot;";
        else out += '"';
        break;
      // A parser turns a raw line feed or tab in an attribute value into a space, so both are
      // written as references there. Element content keeps them as they are.
      case '\n':
        if (attribute) out += "&#10;";
        else out += '\n';
        break;
      case '\t':
        if (attribute) out += "&#9;";
        else out += '\t';
        break;
      // Written as a reference in content too, since a parser turns a raw carriage return into a
      // line feed.
      case '\r': out += "&#13;"; break;
      // Copies the original bytes of the character, from `start` to where U8_NEXT left i.
      default: out.append(text.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
    }
  }
  return {};
}

// A CDATA section splits the text into several nodes: "12<![CDATA[3]]>4" is joined back to "1234".
// Text inside child elements is not taken.
std::string element_text(const pugi::xml_node& node) {
  std::string out;
  for (auto child : node.children())
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) out += child.value();
  return out;
}

namespace {

// `limit` must be the one the read was given, since the message for an oversized file quotes it.
Result<std::string> worded(Result<std::string, BoundedReadFault> text, size_t limit, Lang lang) {
  if (text) return std::move(text).value();
  switch (text.error()) {
    case BoundedReadFault::Missing: return fail(said(lang, {"le fichier manque", "the file is missing"}));
    case BoundedReadFault::SymbolicLink: return fail(said(lang, {"le fichier est un lien symbolique", "the file is a symbolic link"}));
    case BoundedReadFault::NotRegular: return fail(said(lang, {"pas un fichier ordinaire", "not a regular file"}));
    case BoundedReadFault::CannotOpen: return fail(said(lang, {"le fichier ne peut pas être ouvert", "the file cannot be opened"}));
    // The shift turns bytes into whole MiB: 67108864 gives 64, and a remainder is dropped.
    case BoundedReadFault::TooLarge: return fail(said(lang, {"le fichier dépasse {} Mio", "the file is larger than {} MiB"}, limit >> 20));
    // Leaves the switch for the general message below, which also gives the function a return on
    // every path.
    case BoundedReadFault::CannotRead: break;
  }
  return fail(said(lang, {"le fichier ne peut pas être lu", "the file cannot be read"}));
}

}  // namespace

Result<std::string> read_limited(const std::filesystem::path& path, size_t limit, Lang lang) {
  return worded(read_regular_file(path, limit), limit, lang);
}

// Same rules and messages as the overload above, with the file named inside an already opened
// folder instead of by a full path.
Result<std::string> read_limited(const OpenFolder& folder, const std::string& name, size_t limit, Lang lang) {
  return worded(folder.read_regular_file(name, limit), limit, lang);
}

}  // namespace quillora::ufo::detail
