#pragma once
// The naming table of a compiled font: the string of one name ID, chosen by
// language the same way wherever a font's names are shown or imported.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/binary/byte_io.h"

namespace quillora {

// One record of a naming table, its string decoded to UTF-8 (empty when the
// encoding is not one this reader decodes).
struct NameRecord {
  uint16_t platform_id = 0;
  uint16_t encoding_id = 0;
  uint16_t language_id = 0;
  uint16_t name_id = 0;
  std::string text;
};

// The records of a naming table in table order; none when the table is shorter
// than 6 bytes or any record lies outside it. A string whose bytes lie outside
// the table reads as empty.
std::vector<NameRecord> read_name_records(ByteView name_table);

// The string of a name ID among records: the first en-US record, else the first
// English one, else the first whose language cannot be told, else the first
// record; nothing when there is no record or the chosen string is empty.
std::optional<std::string> name_record_string(const std::vector<NameRecord>& records, uint16_t name_id);

// The same from the font bytes (first font of a collection); nothing when the
// bytes or their naming table cannot be read.
std::optional<std::string> name_table_string(ByteView font, uint16_t name_id);

}  // namespace quillora
