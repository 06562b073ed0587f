#pragma once
// The sfnt container: a font file as a version and a list of tagged tables,
// read from bytes; written by the compiler's write_sfnt, named here too.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "compiler/tables/sfnt.h"
#include "core/binary/byte_io.h"
#include "base/lang_text.h"
#include "base/result.h"

namespace quillora {

// The container's writing and the pieces readers share with it (the table
// record, tags, checksums, tag order) are the compiler's.
using compiler::kSfntChecksumMagic;
using compiler::kSfntVersionTrueType;
using compiler::make_tag;
using compiler::sfnt_checksum;
using compiler::sfnt_table_checksum;
using compiler::SfntTable;
using compiler::tables_in_tag_order;
using compiler::tag_number;
using compiler::write_sfnt;

// One font: its sfnt version (0x00010000, "OTTO", or whatever the file holds)
// and its tables, in directory order when read.
struct SfntFont {
  uint32_t sfnt_version = 0;
  std::vector<SfntTable> tables;
};

// The same seen in place: each table's bytes are a view into the bytes the
// font was read from, which must outlive them.
struct SfntTableView {
  std::array<uint8_t, 4> tag{};
  ByteView data;
};
struct SfntFontView {
  uint32_t sfnt_version = 0;
  std::vector<SfntTableView> tables;
};

// The most table bytes a reader hands out for one font. Real fonts stay far
// below; the bound keeps a hostile file (overlapping table records, a lying
// header, a compression bomb) from claiming gigabytes.
inline constexpr uint64_t kMaxFontTablesSize = uint64_t{512} << 20;

// Splits one sfnt font (not a collection) into its tables, copying them out.
// Fails with "fonte trop courte", "répertoire des tables tronqué",
// "table {} hors du fichier" or, past kMaxFontTablesSize in all,
// "tables de la fonte trop grandes", or their English wording for Lang::En.
Result<SfntFont> read_sfnt_tables(ByteView bytes, Lang lang);
// The same checks and failures, the tables left in place.
Result<SfntFontView> view_sfnt_tables(ByteView bytes, Lang lang);

// The bytes of the first table tagged `tag` in a font, or in the first font of
// a collection, without copying; nothing when the font cannot be read that far
// or has no such table.
std::optional<ByteView> find_sfnt_table(ByteView font, const std::array<uint8_t, 4>& tag);

// Font collections (TTC/OTC, "ttcf" header): whether the bytes start like one,
// and the tables of the font at `index` (offsets in a collection count from the
// start of the file). Fails with "pas une collection de fontes",
// "en-tête de collection tronqué", "fonte {} absente de la collection" or the
// messages of read_sfnt_tables.
bool is_sfnt_collection(ByteView bytes);
Result<uint32_t> sfnt_collection_font_count(ByteView bytes, Lang lang);
Result<SfntFont> read_sfnt_collection_font(ByteView bytes, uint32_t index, Lang lang);
Result<SfntFontView> view_sfnt_collection_font(ByteView bytes, uint32_t index, Lang lang);

}  // namespace quillora
