/*
 * Finds the string of one name ID in a font's naming table and returns it as UTF-8. The font's
 * bytes go to find_sfnt_table, the table found is decoded record by record, and one pass over the
 * records then picks a string by language. Decoding comes before choosing, so records in an
 * encoding that is not decoded still take part in the choice, with empty text. No state is kept
 * between calls.
 */
#include "core/binary/name_table.h"

#include "compiler/tables/localized_names.h"
#include "core/binary/sfnt.h"
#include "core/unicode/unicode.h"

namespace quillora {

namespace {

std::string utf16be_text(ByteView s) {
  std::string out;
  // Stopping at i + 1 drops an odd last byte instead of reading past the end.
  for (size_t i = 0; i + 1 < s.size(); i += 2) {
    char32_t c = load_u16(s.data() + i);
    if (c >= 0xD800 && c < 0xDC00 && i + 3 < s.size()) {
      const char32_t low = load_u16(s.data() + i + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step of 2 skips the
        // low half, which would otherwise be decoded again as a lone surrogate.
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      } else {
        // Only the high half is replaced; the unit after it is left for the next round and decoded
        // by itself.
        c = 0xFFFD;
      }
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    unicode::append_utf8(out, c);
  }
  return out;
}

std::string mac_roman_text(ByteView s) {
  std::string out;
  for (uint8_t b : s) unicode::append_utf8(out, b < 0x80 ? char32_t{b} : char32_t{compiler::kMacRoman[b - 0x80]});
  return out;
}

std::string record_text(uint16_t platform, uint16_t encoding, ByteView s) {
  if (platform == 0 || (platform == 3 && (encoding == 0 || encoding == 1 || encoding == 10))) {
    return utf16be_text(s);
  }
  if (platform == 1 && encoding == 0) return mac_roman_text(s);
  return {};
}

enum class Language { EnglishUs, English, Other, Unknown };

// Windows language IDs name a language when their primary language is set;
// IDs from 0x8000 point into a language-tag table that is not read here. Mac
// language 0 is English without a region.
Language record_language(const NameRecord& r) {
  if (r.platform_id == 3) {
    if (r.language_id == 0x0409) return Language::EnglishUs;
    // The low ten bits are the primary language. 0x0809 (British English) has 9 there and so
    // counts as Other: only 0x0409 gets the preference for English on this platform.
    return (r.language_id < 0x8000 && (r.language_id & 0x3FF) != 0) ? Language::Other : Language::Unknown;
  }
  if (r.platform_id == 1) {
    if (r.language_id == 0) return Language::English;
    return r.language_id <= 150 ? Language::Other : Language::Unknown;
  }
  return Language::Unknown;
}

}  // namespace

std::vector<NameRecord> read_name_records(ByteView table) {
  std::vector<NameRecord> out;
  if (table.size() < 6) return out;
  const uint16_t count = load_u16(table.data() + 2);
  const uint16_t storage = load_u16(table.data() + 4);
  // Checks the whole record array at once, so the loop reads its fields without further tests.
  // With 3 records the table must hold 6 + 36 = 42 bytes.
  if (!range_inside(6, 12 * uint64_t{count}, table.size())) return out;
  out.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* p = table.data() + 6 + 12 * i;
    NameRecord r{load_u16(p), load_u16(p + 2), load_u16(p + 4), load_u16(p + 6), {}};
    const uint64_t length = load_u16(p + 8), offset = uint64_t{storage} + load_u16(p + 10);
    // A string out of range leaves the text empty but keeps the record, so the result has one
    // entry for each record in the table.
    if (range_inside(offset, length, table.size())) {
      r.text = record_text(r.platform_id, r.encoding_id, table.subspan(offset, length));
    }
    out.push_back(std::move(r));
  }
  return out;
}

std::optional<std::string> name_record_string(const std::vector<NameRecord>& records, uint16_t name_id) {
  // Slots stand in order of preference, and each keeps the first record that fits it. An en-US
  // record ends the search, as nothing can outrank it.
  const NameRecord* chosen[4] = {nullptr, nullptr, nullptr, nullptr};  // en-US, en, unknown, first
  for (const NameRecord& r : records) {
    if (r.name_id != name_id) continue;
    const Language lang = record_language(r);
    if (lang == Language::EnglishUs) {
      chosen[0] = &r;
      break;
    }
    if (lang == Language::English && !chosen[1]) chosen[1] = &r;
    if (lang == Language::Unknown && !chosen[2]) chosen[2] = &r;
    if (!chosen[3]) chosen[3] = &r;
  }
  for (const NameRecord* r : chosen) {
    if (!r) continue;
    // An empty string in the best slot ends the lookup; lower slots are not tried in its place.
    if (r->text.empty()) return std::nullopt;
    return r->text;
  }
  return std::nullopt;
}

std::optional<std::string> name_table_string(ByteView font, uint16_t name_id) {
  auto table = find_sfnt_table(font, make_tag("name"));
  if (!table) return std::nullopt;
  return name_record_string(read_name_records(*table), name_id);
}

}  // namespace quillora
