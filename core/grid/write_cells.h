#pragma once
// Read cells written into the font: drawn straight into the glyphs of a
// master with their pictures kept behind as scan entries, or laid as scan
// ghosts for the user to adopt.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/grid/read_cells.h"
#include "core/model/font.h"

namespace quillora {

struct GridWrite {
  std::size_t written = 0;
  // Cells drawn into the glyphs whose ink traced to no outline: their glyphs
  // are left as they were, so that a stroke too thin to trace never empties a
  // drawn glyph.
  std::vector<std::string> untraced;
};

// Writes the cells; the caller records the undo step.
GridWrite write_grid_glyphs(Font& font, std::vector<ReadCell> cells, std::string_view master_id, bool direct);

}  // namespace quillora
