#pragma once
// The COLR table, version 0: colour glyphs as stacks of layer glyphs, each
// drawn in one palette entry.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/binary/byte_io.h"
#include "base/lang_text.h"
#include "base/result.h"
#include "compiler/tables/color.h"
#include "core/model/glyph.h"  // kTextColorEntry, the same entry in the model and the table

namespace quillora {

// The records and the writer are the compiler's, which writes the table.
using compiler::ColrBaseGlyph;
using compiler::ColrLayer;
using compiler::write_colr_table;

// The version 0 layers of one glyph in a COLR table; nothing when the table is
// 13 bytes or shorter, the glyph has no base record, or a layer record lies
// outside the table or past numLayerRecords.
std::optional<std::vector<ColrLayer>> read_colr_table_layers(ByteView colr, uint16_t glyph_id);

}  // namespace quillora
