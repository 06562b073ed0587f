#pragma once
// A specimen reading turned into material for a font: every named sign
// vectorised on its line's fitted baseline at the scale of its type size, with
// side bearings from the printed spacing and a piece of the scan behind it; the
// unnamed signs as drawings laid out as on the card; the proposed metrics.
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "cardreader/reading.h"
#include "model/board.h"
#include "model/records.h"
#include "scan/mark_trace.h"
#include "scan/scan_image.h"

namespace quillora {

struct VectorisedCard {
  std::vector<std::pair<ScanGlyph, std::optional<char32_t>>> glyphs;
  std::vector<BoardItem> leftovers;  // Drawing items
  std::vector<double> size_scales;   // font units per pixel of each type size
  std::vector<std::uint32_t> line_sizes;  // type size of each line
  double ascender = 0;
  double descender = 0;
  double line_gap = 0;
  double cap_height = 0;
  double x_height = 0;
  double scale = 0;  // font units per pixel of the main type size
};

// Called before each sign with (signs visited, all signs); false stops.
using SpecimenProgress = std::function<bool(std::uint64_t, std::uint64_t)>;

// Nothing when the progress callback asked to stop. With a limit only named
// signs are vectorised, at most that many, and no leftovers are made.
std::optional<VectorisedCard> vectorise_specimen_lines(const SpecimenReading& reading, const GreyScan* scan,
                                                       const VecParams& params, std::optional<std::uint64_t> limit,
                                                       const SpecimenProgress& progress);

}  // namespace quillora
