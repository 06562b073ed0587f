#pragma once
// Finding a filled writing-grid sheet in a photograph or scan: the four black
// corner squares, which way up the sheet lies, the projective mapping from
// sheet millimetres to picture pixels, the font code of the strip and the ink
// threshold for the cells.
#include <array>
#include <cstdint>
#include <optional>

#include "base/result.h"
#include "core/grid/sheet.h"
#include "core/scan/projective.h"
#include "core/scan/scan_image.h"

namespace quillora {

struct GridMarkers {
  // Row-major, last entry 1: (X, Y) mm maps to ((h0 X + h1 Y + h2) / d, (h3 X + h4 Y + h5) / d),
  // d = h6 X + h7 Y + 1.
  std::array<double, 9> h{};
  // Square centres in picture pixels: top left, top right, bottom left, bottom right of the sheet.
  std::array<std::array<double, 2>, 4> corners{};
  unsigned rotation = 0;  // quarter turns of the sheet in the picture
  double px_per_mm = 0;
  std::optional<std::uint16_t> code;
  std::uint8_t threshold = 128;
};

// The sheet centres of the four corner squares, in sheet order.
inline constexpr std::array<std::array<double, 2>, 4> kGridSquareCentres = {
    {{13.5, 13.5}, {196.5, 13.5}, {13.5, 283.5}, {196.5, 283.5}}};

// The markers of the sheet, or a message in `lang` of why none were found.
Result<GridMarkers> locate_grid_markers(const GreyScan& image, Lang lang);

// A sheet point mapped to picture pixels; not finite when the mapping fails there.
std::array<double, 2> map_sheet_point(const std::array<double, 9>& h, double x, double y);

// The mean grey of n × n sample points spread over a sheet rectangle.
double sheet_mean_grey(const GreyScan& image, const std::array<double, 9>& h, const SheetBox& box, unsigned n);

}  // namespace quillora
