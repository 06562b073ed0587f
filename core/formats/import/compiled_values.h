#pragma once
// The values of a compiled font's OS/2, hhea and post tables that the model
// has no field for (stated vertical metrics, selection flags, panose, ranges,
// underline, sub- and superscripts), kept with the default master under the
// names the UFO font information gives them, so that a font imported and then
// exported or built states them again instead of having them worked out anew.
#include <string>

#include "core/binary/byte_io.h"
#include "core/model/font.h"

namespace quillora {

// `os2`, `hhea` and `post` may be empty (a table the font lacks).
void keep_compiled_values(Master& master, ByteView os2, ByteView hhea, ByteView post);
// The style-linking names (name IDs 1 and 2) among them, when the style is one
// of the four that link.
void keep_style_map_names(Master& master, const std::string& family, const std::string& style);

}  // namespace quillora
