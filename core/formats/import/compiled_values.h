#pragma once
// The values of a compiled font's OS/2, hhea and post tables that the model
// has no field for (stated vertical metrics, selection flags, panose, ranges,
// underline, sub- and superscripts), kept with the default master under the
// names the UFO font information gives them, so that a font imported and then
// exported or built states them again instead of having them worked out anew.
#include <string>
#include <vector>

#include "core/binary/byte_io.h"
#include "core/binary/name_table.h"
#include "core/formats/import/import_outlines.h"
#include "core/model/font.h"

namespace quillora {

// `os2`, `hhea` and `post` may be empty (a table the font lacks).
void keep_compiled_values(Master& master, ByteView os2, ByteView hhea, ByteView post);

// A CFF font's blue zones and stem widths beside them, as the font
// information's blue values and stem snaps (a standard width alone stands
// as the one stem snap width of its direction).
void keep_compiled_hints(Master& master, const PostScriptHints& hints);

// The font's own names (IDs 1, 2, 4, 6, 16 and 17) kept beside the values
// above, so that a build names the font as it was named while its family and
// style are unedited; a style-map style other than the four is not kept.
void keep_compiled_names(Master& master, const std::vector<NameRecord>& names);

}  // namespace quillora
