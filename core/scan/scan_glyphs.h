#pragma once
// Read signs laid into the font as scan ghosts: each waits in the font's
// `scans` behind the glyph of its name until the user adopts it.
#include <cstddef>
#include <string_view>
#include <vector>

#include "core/model/font.h"

namespace quillora {

// Stores the signs in order: a glyph is created for a name the font lacks
// (with the code point its name gives, if any), an earlier sign of the same
// name is replaced, and the glyph's layers lose their scan transforms; the
// index is rebuilt after the batch, which gives the layers of a sign with an
// image the identity transform. Returns the number of signs given.
std::size_t write_scan_glyphs(Font& font, std::vector<ScanGlyph> signs);

// Removes every entry named exactly `name`, keeping the order of the others.
void remove_scans_named(std::vector<ScanGlyph>& scans, std::string_view name);

}  // namespace quillora
