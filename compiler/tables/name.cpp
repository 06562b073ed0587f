/*
 * Turns a font's naming data into the binary name table in two stages. font_name_records settles
 * the text of each name ID, deriving those the source leaves unstated from family, style and
 * version. build_name then encodes these texts as UTF-16, joins them with the ready-made platform
 * records, sorts the whole and writes the record directory followed by the string storage.
 * style_map_style is shared with the OS/2 table, so the style name and the selection bits there
 * follow the same decision.
 */
#include <algorithm>
#include <tuple>

#include <fmt/format.h>

#include "base/lang_text.h"
#include "compiler/tables/tables.h"
#include "compiler/ttf/byte_writer.h"

namespace quillora::compiler {
namespace {

// Matches lower-case words exactly; any other text gives "Regular".
std::string capitalised_style(const std::string& style_map) {
  if (style_map == "bold") return "Bold";
  if (style_map == "italic") return "Italic";
  if (style_map == "bold italic") return "Bold Italic";
  return "Regular";
}

// Family and style without spaces, characters PostScript names cannot hold dropped.
std::string postscript_name(const FontNames& n) {
  std::string out;
  auto add = [&](const std::string& s) {
    // Works byte by byte, so every byte of a non-ASCII UTF-8 character is dropped, whether char is
    // signed or not.
    for (char c : s)
      if (c > 32 && c < 127 && std::string_view("[](){}<>/%").find(c) == std::string_view::npos) out += c;
  };
  add(n.family);
  out += '-';
  add(n.style);
  // PostScript names are held to 63 characters; the text is pure ASCII here, so the cut cannot
  // split a character.
  if (out.size() > 63) out.resize(63);
  return out;
}

std::string lower_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Expects text already passed through lower_ascii.
bool is_style_map_style(const std::string& lower) {
  return lower == "regular" || lower == "italic" || lower == "bold" || lower == "bold italic";
}

}  // namespace

// Decodes UTF-8. A byte that cannot start a sequence becomes U+FFFD and the loop advances by one,
// so it always ends.
std::u16string utf16_text(std::string_view s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    uint8_t c = static_cast<uint8_t>(s[i]);
    uint32_t cp;
    int len;
    if (c < 0x80) { cp = c; len = 1; }
    else if ((c >> 5) == 6) { cp = c & 0x1F; len = 2; }
    else if ((c >> 4) == 14) { cp = c & 0x0F; len = 3; }
    else if ((c >> 3) == 30) { cp = c & 0x07; len = 4; }
    else { cp = 0xFFFD; len = 1; }
    // A sequence running past the end yields U+FFFD for its lead byte alone; this must precede the
    // next loop, which reads the following bytes.
    if (i + len > s.size()) { cp = 0xFFFD; len = 1; }
    for (int k = 1; k < len && cp != 0xFFFD; ++k) cp = cp << 6 | (static_cast<uint8_t>(s[i + k]) & 0x3F);
    i += len;
    if (cp >= 0x10000) {
      // Surrogate pair: U+1F600 leaves 0xF600, whose upper bits give 0xD83D and lower ten bits
      // 0xDE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

// A stated value is returned unchanged, while a derived one is in lower case, the form
// capitalised_style and build_os2 look for.
std::string style_map_style(const FontNames& n) {
  if (n.style_map_style) return *n.style_map_style;
  // Unstated: the style name when it is one of the four, else regular.
  const std::string style = lower_ascii(n.preferred_subfamily.value_or(n.style));
  return is_style_map_style(style) ? style : "regular";
}

NameRecords font_name_records(const StaticFontInput& in) {
  const FontNames& n = in.names;
  const std::string family16 = n.preferred_family.value_or(n.family);
  const std::string style17 = n.preferred_subfamily.value_or(n.style);
  // Unstated, the style-map family is the family with the style's words, unless
  // the style is one of the four the style map names.
  std::string family1 = family16;
  // With family "Foo", style "Light" gives ID 1 "Foo Light", ID 2 "Regular", ID 16 "Foo" and ID 17
  // "Light"; style "Bold" gives just "Foo" and "Bold".
  if (n.style_map_family) family1 = *n.style_map_family;
  else if (!is_style_map_style(lower_ascii(style17)) && !style17.empty()) family1 += " " + style17;
  const std::string style2 = capitalised_style(style_map_style(n));
  // The PostScript name is derived from the typographic family and style, so the preferred names
  // must replace the plain ones in this copy first.
  FontNames typographic = n;
  typographic.family = family16;
  typographic.style = style17;
  // The minor version is padded to three digits: 1 and 5 give "Version 1.005".
  const std::string version = n.version.value_or(fmt::format("Version {}.{:03}", in.version_major, in.version_minor));
  const std::string ps = n.postscript_name.value_or(postscript_name(typographic));
  NameRecords r;
  // An empty text makes no record, so optional fields can be passed without a check.
  auto add = [&](uint16_t id, const std::string& text) {
    if (!text.empty()) r.entries.emplace_back(id, text);
  };
  add(0, n.copyright);
  add(1, family1);
  add(2, style2);
  // Built on the PostScript name, hence settled after it.
  add(3, n.unique_id.value_or(fmt::format("{}.{:03};{};{}", in.version_major, in.version_minor, in.vendor_id, ps)));
  add(4, n.full_name.value_or(family16 + " " + style17));
  add(5, version);
  add(6, ps);
  add(7, n.trademark);
  add(8, n.manufacturer);
  add(9, n.designer);
  add(10, n.description);
  add(11, n.vendor_url);
  add(12, n.designer_url);
  add(13, n.license);
  add(14, n.license_url);
  // The typographic names only where they say more than the style-map ones.
  if (family16 != family1) add(16, family16);
  // The comparison is case-sensitive, and an empty style17 is dropped by add.
  if (style17 != style2) add(17, style17);
  return r;
}

Bytes build_name(const NameRecords& names, Lang lang) {
  std::vector<PlatformName> records;
  records.reserve(names.entries.size() + names.others.size());
  for (const auto& [id, text] : names.entries) {
    std::u16string u = utf16_text(text);
    // 30000 units make 60000 bytes, which fits the record's 16-bit length field.
    if (u.size() > 30000) u.resize(30000);
    PlatformName r;
    r.name_id = id;
    // Name strings are stored big-endian, high byte first.
    for (char16_t c : u) {
      r.bytes.push_back(static_cast<uint8_t>(c >> 8));
      r.bytes.push_back(static_cast<uint8_t>(c & 0xFF));
    }
    records.push_back(std::move(r));
  }
  for (const auto& r : names.others) {
    records.push_back(r);
    if (records.back().bytes.size() > 60000) records.back().bytes.resize(60000);
  }
  // Records go by platform, encoding, language and name ID.
  std::stable_sort(records.begin(), records.end(), [](const PlatformName& a, const PlatformName& b) {
    // Records equal in all four keys keep their order of insertion, entries before others.
    return std::tie(a.platform_id, a.encoding_id, a.language_id, a.name_id) <
           std::tie(b.platform_id, b.encoding_id, b.language_id, b.name_id);
  });
  ByteWriter head, strings;
  head.u16(0);
  head.u16(static_cast<uint16_t>(records.size()));
  // Storage offset: a 6-byte header and 12 bytes per record, so 246 for 20 records.
  head.u16(static_cast<uint16_t>(6 + 12 * records.size()));
  // Offsets into the string storage are 16 bits: every text but the last must
  // start within its first 65535 bytes.
  uint64_t storage = 0, last_start = 0;
  // Runs after the sort, since the order decides which text comes last. Texts of 40000, 20000 and
  // 10000 bytes pass: the last starts at 60000, though the total is 70000.
  for (const auto& r : records) {
    last_start = storage;
    storage += r.bytes.size();
  }
  if (last_start > UINT16_MAX)
    throw FieldRangeError(fmt::format(fmt::runtime(tr(lang,
                                          "table name : les textes des noms sont trop longs ({} octets en UTF-16 ; "
                                          "la table en place 65535 au plus) : raccourcissez la famille ou les autres noms",
                                          "name table: the name texts are too long ({} bytes in UTF-16; the table "
                                          "places 65535 at most): shorten the family or the other names")),
                                      storage));
  for (const auto& r : records) {
    head.u16(r.platform_id);
    head.u16(r.encoding_id);
    head.u16(r.language_id);
    head.u16(r.name_id);
    head.u16(static_cast<uint16_t>(r.bytes.size()));
    // The offset is the storage size before this record's bytes are appended.
    head.u16(static_cast<uint16_t>(strings.size()));
    for (uint8_t b : r.bytes) strings.u8(b);
  }
  head.bytes(strings.data());
  return head.take();
}

}  // namespace quillora::compiler
