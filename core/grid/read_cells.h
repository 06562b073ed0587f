#pragma once
// The ink written in the cells of a located sheet turned into one glyph layer
// per written cell, in the font units of a master: centre-line strokes inked
// by one brush shared by the sheet, or filled outlines.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/grid/locate.h"
#include "core/grid/sheet.h"
#include "core/model/font.h"
#include "core/scan/mark_trace.h"
#include "core/stroke/skeleton_pixels.h"

namespace quillora {

struct GridReadSettings {
  double min_ink = 1.0;  // mm² of ink a written cell holds at least (less on a sheet of thin strokes)
  SkeletonParams skel;
  VecParams vec{VectorizeEngine::Classic, 1.0, 0.0, 0.03, 2.2, 55.0, 0.0};
  bool manual_threshold = true;
  std::uint8_t threshold = 128;
  bool skeletons = true;
};

struct ReadCell {
  Layer layer;
  std::optional<ScanImage> image;
  std::string name;
  std::size_t index = 0;
  double ink = 0;  // fraction of the writing box covered
  char32_t ch = 0;
  // Marks of the cell's ink (a dot, an accent) that the drawn glyph does not
  // reach: the cell is read, but without them.
  std::size_t dropped_marks = 0;
};

// The resolution every writing box is resampled at: the picture's, kept within 4 … 12 px/mm.
double grid_read_resolution(const GridMarkers& markers);

// One ReadCell per written cell, in cell order; empty for a sheet without ink.
std::vector<ReadCell> read_grid_cells(const Font& font, std::string_view master_id, const GreyScan& image,
                                      const GridMarkers& markers, const WritingGridSheet& sheet,
                                      const GridReadSettings& settings);

}  // namespace quillora
