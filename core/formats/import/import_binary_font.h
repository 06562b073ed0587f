#pragma once
// Opening a compiled font (TTF, OTF, the first font of a TTC or OTC, also the
// bytes of a decoded WOFF or WOFF2) as an editable font, with the report of
// what it read and what it left behind.
#include <optional>
#include <string>
#include <vector>

#include "core/binary/byte_io.h"
#include "base/lang_text.h"
#include "base/result.h"
#include "core/model/font.h"

namespace quillora {

// The font, carrying its ImportReport, or a message for the user in `lang`.
Result<Font> import_binary_font(ByteView bytes, Lang lang);

// How many first bytes of a file refused_sfnt_head reads.
inline constexpr size_t kSfntHeadSize = 4;
// The refusal of a file whose first bytes are neither a collection header nor
// an sfnt version of a font, as import_binary_font words it; none for a file
// that may be a font (a shorter one included: the import says what it lacks).
std::optional<std::string> refused_sfnt_head(ByteView head, Lang lang);

// How many threads draw the glyphs of one import.
unsigned import_thread_count();

}  // namespace quillora
