/*
 * Checks names and colours used in a UFO package and turns user names into file names. Names are
 * decoded to code points, edited there and encoded back to UTF-8, so no step can split a
 * character. A file name passes through replacement, clipping and the device-name test before it
 * is compared with the names already taken. That comparison uses lower-cased keys, and the
 * caller's set carries them from one call to the next.
 */
#include "ufo/names.h"

#include <algorithm>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <vector>

#include "ufo/xml_detail.h"

namespace quillora::ufo {
namespace {

constexpr size_t kMaxFileName = 255;

// Each malformed sequence becomes U+FFFD, so the result holds only code points that can be encoded
// again.
std::vector<UChar32> code_points(std::string_view text) {
  std::vector<UChar32> out;
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t len = static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX));
  int32_t i = 0;
  while (i < len) {
    UChar32 c;
    U8_NEXT(s, i, len, c);
    out.push_back(c < 0 ? 0xFFFD : c);
  }
  return out;
}

void append(std::string& out, UChar32 c) {
  char buf[4];
  int32_t n = 0;
  UBool error = false;
  U8_APPEND(reinterpret_cast<uint8_t*>(buf), n, 4, c, error);
  if (!error) out.append(buf, static_cast<size_t>(n));
}

std::string encode(const std::vector<UChar32>& cps) {
  std::string out;
  for (UChar32 c : cps) append(out, c);
  return out;
}

bool illegal(UChar32 c) {
  if (c < 0x20 || c == 0x7F) return true;
  switch (c) {
    case '"': case '*': case '+': case '/': case ':': case '<': case '>': case '?':
    case '[': case '\\': case ']': case '(': case ')': case '|':
      return true;
    default:
      return false;
  }
}

bool reserved(std::string_view part) {
  static const char* const kNames[] = {"aux",  "clock$", "com1", "com2", "com3", "com4", "com5", "com6",
                                       "com7", "com8",   "com9", "con",  "lpt1", "lpt2", "lpt3", "lpt4",
                                       "lpt5", "lpt6",   "lpt7", "lpt8", "lpt9", "nul",  "prn"};
  std::string lower;
  for (char c : part) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  for (const char* n : kNames)
    if (lower == n) return true;
  return false;
}

// Keeps at most `max_chars` code points and at most `max_bytes` bytes of UTF-8.
void clip(std::vector<UChar32>& cps, size_t max_chars, size_t max_bytes) {
  if (cps.size() > max_chars) cps.resize(max_chars);
  size_t bytes = 0, keep = 0;
  for (; keep < cps.size(); ++keep) {
    // Lengths are added before a character is kept, so one that would cross the byte limit is
    // dropped whole.
    size_t n = static_cast<size_t>(U8_LENGTH(cps[keep]));
    if (bytes + n > max_bytes) break;
    bytes += n;
  }
  cps.resize(keep);
}

// Returns 0 once the limit is used up, because the unsigned subtraction would otherwise wrap to a
// huge budget.
size_t budget(size_t taken) { return taken >= kMaxFileName ? 0 : kMaxFileName - taken; }

}  // namespace

bool is_valid_ufo_name(std::string_view name) {
  // This must come first: all_of is true for an empty range and would accept the empty name.
  if (name.empty()) return false;
  // Printable ASCII, nearly every name, is valid without decoding.
  if (std::all_of(name.begin(), name.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) return true;
  // Must precede decoding, which turns bad bytes into U+FFFD and would let them pass the control
  // character test.
  if (!detail::is_valid_utf8(name)) return false;
  for (UChar32 c : code_points(name))
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
  return true;
}

bool is_valid_ufo_color(std::string_view text) {
  int parts = 0;
  for (;;) {
    size_t comma = text.find(',');
    auto v = detail::parse_double(text.substr(0, comma));
    // Phrased as a negated range test so that a NaN, for which both comparisons are false, is
    // refused too.
    if (!v || !(*v >= 0 && *v <= 1)) return false;
    ++parts;
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return parts == 4;
}

std::string file_name_clash_key(std::string_view file_name) {
  // Nearly every file name is ASCII, whose lower case needs no tables.
  if (std::all_of(file_name.begin(), file_name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::string out(file_name);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  }
  std::string out;
  for (UChar32 c : code_points(file_name)) append(out, u_tolower(c));
  return out;
}

std::string user_name_to_file_name(std::string_view user_name, std::set<std::string>& used, std::string_view prefix,
                                   std::string_view suffix) {
  std::vector<UChar32> in = code_points(user_name);
  if (prefix.empty() && !in.empty() && in[0] == '.') in[0] = '_';
  std::vector<UChar32> name;
  for (UChar32 c : in) {
    if (illegal(c)) {
      name.push_back('_');
    } else {
      name.push_back(c);
      // Keeps case visible on a case-insensitive file system: "A" gives "A_" while "a" stays "a".
      if (u_tolower(c) != c) name.push_back('_');
    }
  }
  const size_t fixed_chars = code_points(prefix).size() + code_points(suffix).size();
  const size_t fixed_bytes = prefix.size() + suffix.size();
  // Both limits apply: with the suffix ".glif" the name may take 250 characters and 250 bytes.
  clip(name, budget(fixed_chars), budget(fixed_bytes));

  // Reserved device names, part by part between the dots.
  std::string stem;
  {
    // Testing each part turns "con.alt" into "_con.alt" and "a.nul" into "a._nul".
    std::string whole = encode(name);
    size_t start = 0;
    for (;;) {
      size_t dot = whole.find('.', start);
      std::string_view part = std::string_view(whole).substr(start, dot == std::string::npos ? std::string::npos : dot - start);
      if (reserved(part)) stem += '_';
      stem += part;
      if (dot == std::string::npos) break;
      stem += '.';
      start = dot + 1;
    }
  }
  // A name made only of dots (possible with a prefix) would name the folder itself.
  if (prefix.empty() && suffix.empty() && (stem.empty() || stem == "." || stem == "..")) stem = "_" + stem;

  std::string full = std::string(prefix) + stem + std::string(suffix);
  // The set must hold keys, not names as written. After "A" has stored "a_", the user name "a_"
  // clashes although the two spellings differ.
  if (!used.count(file_name_clash_key(full))) {
    used.insert(file_name_clash_key(full));
    return full;
  }
  std::vector<UChar32> base = code_points(stem);
  // Clips again to make room for the 15 digits, so with ".glif" the base keeps at most 235
  // characters and bytes.
  clip(base, budget(fixed_chars + 15), budget(fixed_bytes + 15));
  const std::string base_text = encode(base);
  for (uint64_t counter = 1;; ++counter) {
    std::string digits = std::to_string(counter);
    // Zero padding gives a fixed width: a first clash on "a_" with ".glif" yields
    // "a_000000000000001.glif".
    if (digits.size() < 15) digits.insert(0, 15 - digits.size(), '0');
    full = std::string(prefix) + base_text + digits + std::string(suffix);
    std::string key = file_name_clash_key(full);
    if (!used.count(key)) {
      used.insert(std::move(key));
      return full;
    }
  }
}

}  // namespace quillora::ufo
