/*
 * Reads the table directory of a single font or of one font in a collection. The view functions
 * find where the directory starts and pass it to view_directory, which checks it in full; the read
 * functions run the same path and then copy the tables out. find_sfnt_table walks the directory by
 * itself and checks only what it needs to reach one table, so it can succeed on a font that the
 * others refuse. Errors carry a message in the caller's language, while find_sfnt_table just
 * returns nothing.
 */
#include "core/binary/sfnt.h"

#include <algorithm>
#include <fmt/format.h>

#include "core/common/text.h"

namespace quillora {

namespace {

constexpr size_t kOffsetTableSize = 12;
constexpr size_t kTableRecordSize = 16;
constexpr auto kCollection = make_tag("ttcf");

// Reads the offset table at `at` and the table records after it; table
// offsets count from the start of `bytes`, which the views point into.
Result<SfntFontView> view_directory(ByteView bytes, uint64_t at, Lang lang) {
  // The offset is 64 bits wide because a collection supplies any 32-bit value here, and adding
  // record positions to it must not wrap.
  if (!range_inside(at, kOffsetTableSize, bytes.size())) return fail(std::string(tr(lang, "fonte trop courte", "font too short")));
  SfntFontView font;
  font.sfnt_version = load_u32(bytes.data() + at);
  const uint16_t num_tables = load_u16(bytes.data() + at + 4);
  // Every record is checked before any table is handed out. Records may
  // overlap, so a small file could name the same bytes thousands of times:
  // what a reader may copy out is bounded in all.
  uint64_t total = 0;
  for (uint32_t i = 0; i < num_tables; ++i) {
    const uint64_t record = at + kOffsetTableSize + uint64_t{kTableRecordSize} * i;
    if (!range_inside(record, kTableRecordSize, bytes.size())) {
      return fail(std::string(tr(lang, "répertoire des tables tronqué", "table directory cut short")));
    }
    const uint8_t* r = bytes.data() + record;
    const uint32_t offset = load_u32(r + 8);
    const uint32_t length = load_u32(r + 12);
    if (!range_inside(offset, length, bytes.size())) {
      return fail(fmt::format(fmt::runtime(tr(lang, "table {} hors du fichier", "table {} outside the file")),
                              tag_message_text(ByteView(r, 4))));
    }
    // At most 65535 lengths of 32 bits are added, which a 64-bit sum holds without overflow.
    // Overlapping bytes count once for each record naming them.
    total += length;
  }
  if (total > kMaxFontTablesSize) return fail(std::string(tr(lang, "tables de la fonte trop grandes", "font tables too large")));
  font.tables.resize(num_tables);
  // This second pass reads the same records without range tests, relying on the first loop having
  // checked every one.
  for (uint32_t i = 0; i < num_tables; ++i) {
    const uint8_t* r = bytes.data() + at + kOffsetTableSize + kTableRecordSize * i;
    SfntTableView& t = font.tables[i];
    std::copy(r, r + 4, t.tag.begin());
    t.data = bytes.subspan(load_u32(r + 8), load_u32(r + 12));
  }
  return font;
}

// Turns views into owned bytes, so the result may outlive the input. A failed view passes its
// error on unchanged. The size cap was applied while the views were made, before anything is
// copied here.
Result<SfntFont> copied(Result<SfntFontView> view) {
  if (!view) return fail(view.error());
  SfntFont font;
  font.sfnt_version = view->sfnt_version;
  font.tables.resize(view->tables.size());
  for (size_t i = 0; i < view->tables.size(); ++i) {
    font.tables[i].tag = view->tables[i].tag;
    font.tables[i].data.assign(view->tables[i].data.begin(), view->tables[i].data.end());
  }
  return font;
}

}  // namespace

Result<SfntFont> read_sfnt_tables(ByteView bytes, Lang lang) { return copied(view_directory(bytes, 0, lang)); }

Result<SfntFontView> view_sfnt_tables(ByteView bytes, Lang lang) { return view_directory(bytes, 0, lang); }

std::optional<ByteView> find_sfnt_table(ByteView font, const std::array<uint8_t, 4>& tag) {
  uint64_t at = 0;
  if (is_sfnt_collection(font)) {
    // In a collection header the font count is at byte 8 and the first font's offset at byte 12,
    // hence the 16 bytes needed.
    if (font.size() < 16 || load_u32(font.data() + 8) == 0) return std::nullopt;
    at = load_u32(font.data() + 12);
  }
  if (!range_inside(at, kOffsetTableSize, font.size())) return std::nullopt;
  const uint16_t num_tables = load_u16(font.data() + at + 4);
  for (uint32_t i = 0; i < num_tables; ++i) {
    const uint64_t record = at + kOffsetTableSize + uint64_t{kTableRecordSize} * i;
    if (!range_inside(record, kTableRecordSize, font.size())) return std::nullopt;
    const uint8_t* r = font.data() + record;
    // Records are not assumed to be sorted by tag, so the scan is linear and the first match wins.
    if (!std::equal(tag.begin(), tag.end(), r)) continue;
    const uint32_t offset = load_u32(r + 8), length = load_u32(r + 12);
    // A match that lies outside the file ends the search; a later record with the same tag is not
    // considered.
    if (!range_inside(offset, length, font.size())) return std::nullopt;
    return font.subspan(offset, length);
  }
  return std::nullopt;
}

bool is_sfnt_collection(ByteView bytes) {
  return bytes.size() >= 4 && std::equal(kCollection.begin(), kCollection.end(), bytes.begin());
}

Result<uint32_t> sfnt_collection_font_count(ByteView bytes, Lang lang) {
  if (!is_sfnt_collection(bytes)) return fail(std::string(tr(lang, "pas une collection de fontes", "not a font collection")));
  if (bytes.size() < 12) return fail(std::string(tr(lang, "en-tête de collection tronqué", "collection header cut short")));
  // This is the count the header states, not compared with the file size. collection_font_offset
  // therefore checks the entry it reads as well as the index.
  return load_u32(bytes.data() + 8);
}

namespace {

// Where the directory of the font at `index` of a collection starts.
Result<uint64_t> collection_font_offset(ByteView bytes, uint32_t index, Lang lang) {
  auto count = sfnt_collection_font_count(bytes, lang);
  if (!count) return fail(count.error());
  if (index >= *count) {
    return fail(fmt::format(fmt::runtime(tr(lang, "fonte {} absente de la collection", "font {} not in the collection")), index));
  }
  // Offsets are 4 bytes each after the 12-byte header: index 2 is read at byte 20. The 64-bit
  // product keeps a large index from wrapping back into the file.
  const uint64_t entry = 12 + uint64_t{4} * index;
  if (!range_inside(entry, 4, bytes.size())) return fail(std::string(tr(lang, "en-tête de collection tronqué", "collection header cut short")));
  return uint64_t{load_u32(bytes.data() + entry)};
}

}  // namespace

Result<SfntFont> read_sfnt_collection_font(ByteView bytes, uint32_t index, Lang lang) {
  return copied(view_sfnt_collection_font(bytes, index, lang));
}

Result<SfntFontView> view_sfnt_collection_font(ByteView bytes, uint32_t index, Lang lang) {
  auto at = collection_font_offset(bytes, index, lang);
  if (!at) return fail(at.error());
  // The whole file is passed along with the start offset, not a slice of it, because table offsets
  // in a collection count from the start of the file.
  return view_directory(bytes, *at, lang);
}

}  // namespace quillora
