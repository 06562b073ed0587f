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

#include "core/cardreader/reading.h"
#include "core/model/board.h"
#include "core/model/records.h"
#include "core/scan/mark_trace.h"
#include "core/scan/scan_image.h"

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
  // Glyphs the reading cannot vouch for: an outline that does not reach as
  // high or as low as its sign's ink, a flat foot (f, h, E, H, 1 …) off its
  // line's baseline, every glyph of a line whose baseline is a guess, and
  // every glyph of a page whose flat feet did not all land on their
  // baselines. In line order; a name may repeat.
  std::vector<std::string> glyphs_unsure;
};

// The baseline of one line of a reading, in scan pixels: y = offset + slope·x.
// `from_feet` when it goes through the flat feet of named letters and
// figures (f, h, E, H, 1 …) at a slope the page vouches for; otherwise it is
// guessed from the bottoms of all the line's signs.
struct LineBaseline {
  double offset = 0, slope = 0;
  bool from_feet = false;
  double at(double x) const { return offset + slope * x; }
};

// The baseline of every line of the reading, in line order: the lines of a
// straightened page share one slope, taken from the lines whose flat feet
// span them, and each goes through its own feet at that slope.
// With the scan the marks were read from, the feet are found to a fraction
// of a pixel from its grey.
std::vector<LineBaseline> fit_specimen_baselines(const SpecimenReading& reading, const GreyScan* scan = nullptr);

// Called before each sign with (signs visited, all signs); false stops.
using SpecimenProgress = std::function<bool(std::uint64_t, std::uint64_t)>;

// Nothing when the progress callback asked to stop. With a limit only named
// signs are vectorised, at most that many, and no leftovers are made.
std::optional<VectorisedCard> vectorise_specimen_lines(const SpecimenReading& reading, const GreyScan* scan,
                                                       const VecParams& params, std::optional<std::uint64_t> limit,
                                                       const SpecimenProgress& progress);

}  // namespace quillora
