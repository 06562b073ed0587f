/*
 * Folds text one code point at a time: each is lower-cased and looked up in a replacement table,
 * and one without a replacement stays only if it is an ASCII letter or digit, or a hyphen that was
 * asked for. Both file-stem functions rest on that single loop; one passes the whole text through
 * it, the other cuts the text at its hyphens first and puts them back itself.
 */
#include "core/formats/ufo/ascii_fold.h"

#include "core/unicode/unicode.h"

namespace quillora {
namespace {

// The replacement of a lower-case Latin letter, or none.
std::string_view folded_letter(char32_t l) {
  if (l >= 0xE0 && l <= 0xE5) return "a";
  if (l >= 0xE8 && l <= 0xEB) return "e";
  if (l >= 0xEC && l <= 0xEF) return "i";
  // The ranges for o and u leave out 0xF7, the division sign, which is no letter; 0xF8 is a letter
  // again and has its case in the switch.
  if (l >= 0xF2 && l <= 0xF6) return "o";
  if (l >= 0xF9 && l <= 0xFC) return "u";
  switch (l) {
    case 0x101: case 0x103: case 0x105: return "a";
    case 0xE6: return "ae";
    case 0xE7: case 0x107: case 0x10D: return "c";
    case 0xF0: case 0x10F: case 0x111: return "d";
    case 0x113: case 0x117: case 0x119: case 0x11B: return "e";
    case 0x12B: case 0x12F: case 0x131: return "i";
    case 0x142: return "l";
    case 0xF1: case 0x144: case 0x148: return "n";
    case 0xF8: case 0x14D: case 0x151: return "o";
    case 0x153: return "oe";
    case 0x159: return "r";
    case 0x15B: case 0x15F: case 0x161: return "s";
    case 0xDF: return "ss";
    case 0x165: return "t";
    case 0xFE: return "th";
    case 0x16B: case 0x16F: case 0x171: case 0x173: return "u";
    case 0xFD: case 0xFF: return "y";
    case 0x17A: case 0x17C: case 0x17E: return "z";
    default: return {};
  }
}

bool is_ascii_alnum(char32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::string ascii_fold_name(std::string_view text, Hyphens hyphens) {
  std::string out;
  for (char32_t c : unicode::utf8_to_utf32(text)) {
    std::u32string lower = unicode::to_lower(c);
    char32_t l = lower.empty() ? c : lower[0];
    std::string_view rep = folded_letter(l);
    if (!rep.empty()) {
      // Lower-casing changed the code point, so the source was upper-case. Only the first
      // replacement letter is raised: U+00C6 gives "Ae", while U+00E6 gives "ae".
      bool upper = l != c;
      out += upper && rep[0] >= 'a' && rep[0] <= 'z' ? char(rep[0] - 'a' + 'A') : rep[0];
      out.append(rep.substr(1));
    } else if (is_ascii_alnum(c)) {
      out += char(c);
    } else if (c == U'-' && hyphens == Hyphens::Keep) {
      out += '-';
    }
  }
  return out;
}

std::string ufo_file_stem(std::string_view text) {
  std::string stem = fold_name_chars(text);
  return stem.empty() ? std::string("Fonte") : stem;
}

std::string ascii_file_stem(std::string_view name) {
  std::string stem;
  std::size_t start = 0;
  while (true) {
    const std::size_t hyphen = name.find('-', start);
    stem += ascii_fold_name(name.substr(start, hyphen == std::string_view::npos ? hyphen : hyphen - start));
    if (hyphen == std::string_view::npos) break;
    stem += '-';
    // After a trailing hyphen start equals the length of the name, which substr accepts: the last
    // part is empty and "A-" stays "A-".
    start = hyphen + 1;
  }
  return stem;
}

}  // namespace quillora
