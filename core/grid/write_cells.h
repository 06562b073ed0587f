#pragma once
// Read cells written into the font: drawn straight into the glyphs of a
// master with their pictures kept behind as scan entries, or laid as scan
// ghosts for the user to adopt.
#include <cstddef>
#include <string_view>
#include <vector>

#include "core/grid/read_cells.h"
#include "core/model/font.h"

namespace quillora {

// Returns the number of entries written. The caller records the undo step.
std::size_t write_grid_glyphs(Font& font, std::vector<ReadCell> cells, std::string_view master_id, bool direct);

}  // namespace quillora
