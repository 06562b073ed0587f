/*
 * Reads font files from the two test data directories, edits single tables in memory and imports
 * the result with French messages. A test usually chains the three steps: read the bytes, pass
 * them through with_table or one of its wrappers, then hand them to imported. Each edit parses the
 * font and writes it again as a whole, so edits can be nested and the files on disk stay as they
 * are. Failures on the way are recorded as test failures, and an empty value is returned so that
 * the test can go on.
 */
#pragma once
// The fonts the import tests open, and ways to change one table of a font.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../binary/binary_fixtures.h"
#include "../binary/font_corpus.h"
#include "core/formats/import/import_binary_font.h"
#include "core/formats/import/import_report.h"
#include "core/binary/sfnt.h"
#include "core/model/glyph_set.h"

namespace quillora::testing {

inline Bytes import_fixture(const std::string& name) {
  return read_bytes(fs::path(QUILLORA_TEST_DATA) / "import" / name);
}

inline Bytes mutator_font(bool variable) {
  return read_bytes(fs::path(QUILLORA_THIRD_PARTY_DATA) / "mutatorsans" /
                    (variable ? "MutatorSans-VF.ttf" : "MutatorSans.ttf"));
}

// The font with the table of that tag changed (or added when missing); a
// changer that empties the optional removes the table.
inline Bytes with_table(const Bytes& font, std::string_view tag,
                        const std::function<void(std::optional<Bytes>&)>& change) {
  auto read = read_sfnt_tables(font, Lang::Fr);
  EXPECT_TRUE(read.ok());
  if (!read) return {};
  std::vector<SfntTable> tables;
  bool found = false;
  for (SfntTable& t : read->tables) {
    if (tag_string(t.tag) != tag) {
      tables.push_back(std::move(t));
      continue;
    }
    found = true;
    std::optional<Bytes> data = std::move(t.data);
    change(data);
    if (data) tables.push_back({t.tag, std::move(*data)});
  }
  // An absent table reaches the changer as an empty optional, so a changer that dereferences it
  // needs a font that has the table.
  if (!found) {
    std::optional<Bytes> data;
    change(data);
    if (data) tables.push_back({tag_of(tag), std::move(*data)});
  }
  return write_sfnt(read->sfnt_version, tables);
}

inline Bytes without_table(const Bytes& font, std::string_view tag) {
  return with_table(font, tag, [](std::optional<Bytes>& t) { t.reset(); });
}

inline Font imported(const Bytes& bytes) {
  auto font = import_binary_font(bytes, Lang::Fr);
  EXPECT_TRUE(font.ok()) << font.error();
  return font.ok() ? std::move(font).value() : Font{};
}

inline const Glyph& glyph_named(const Font& font, std::string_view name) {
  // Static, because the function returns a reference that must outlive the call.
  static const Glyph missing;
  const Glyph* g = glyph_by_name(font, name);
  EXPECT_TRUE(g) << name;
  return g ? *g : missing;
}

inline std::vector<std::string> glyph_name_list(const Font& font) {
  std::vector<std::string> out;
  for (const auto& g : font.glyphs) out.push_back(g->name);
  return out;
}

}  // namespace quillora::testing

namespace quillora::testing {

struct NameEntry {
  uint16_t platform, encoding, language, name_id;
  std::string text;  // ASCII; written as UTF-16BE except on the Mac platform
};

// A naming table (format 0) holding the entries in the order given.
inline Bytes name_table_bytes(const std::vector<NameEntry>& entries) {
  Bytes storage, out;
  put_u16(out, 0);
  put_u16(out, static_cast<uint16_t>(entries.size()));
  // Strings start after the 6-byte header and 12 bytes per record: at byte 30 for two entries.
  put_u16(out, static_cast<uint16_t>(6 + 12 * entries.size()));
  for (const NameEntry& e : entries) {
    const size_t start = storage.size();
    for (char c : e.text) {
      // A zero byte before an ASCII character makes it UTF-16BE: "Typo" takes 8 bytes, or 4 on the
      // Mac platform.
      if (e.platform != 1) storage.push_back(0);
      storage.push_back(static_cast<uint8_t>(c));
    }
    for (uint16_t v : {e.platform, e.encoding, e.language, e.name_id}) put_u16(out, v);
    put_u16(out, static_cast<uint16_t>(storage.size() - start));
    // Counted from the start of the string storage, not of the table.
    put_u16(out, static_cast<uint16_t>(start));
  }
  put_bytes(out, storage);
  return out;
}

inline Bytes with_names(const Bytes& font, const std::vector<NameEntry>& entries) {
  return with_table(font, "name", [&](std::optional<Bytes>& t) { t = name_table_bytes(entries); });
}

}  // namespace quillora::testing
