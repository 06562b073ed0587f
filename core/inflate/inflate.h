#pragma once
// The inflating effect on contours: the closed contours are drawn into a
// mask of 2 font units per pixel with room for the swelling, inflated on the
// raster, and traced back into contours.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/inflate/inflate_settings.h"
#include "core/inflate/raster_fields.h"
#include "core/model/layer.h"
#include "core/model/path.h"

namespace quillora {

// The working grid never exceeds this many pixels (a 1000-unit glyph at the
// defaults needs about 0.58 M); a larger glyph is declined.
inline constexpr std::uint64_t kInflateMaxPixels = 4'000'000;

enum class InflateOutcome : std::uint8_t {
  Applied = 0,
  NoClosedContour = 1,  // no closed contour, or no usable bounds
  NothingDrawn = 2,     // the raster holds no ink
  GridTooLarge = 3,     // the grid would exceed kInflateMaxPixels (or is under 8 × 8)
};

// Where the grid lies: pixel (x, y) is at font units (left + 2x, top − 2y).
struct InflateGrid {
  std::uint64_t width = 0, height = 0;
  double left = 0, top = 0;
  double margin = 0;  // font units round the drawn box
};

// The grid of a path of closed contours: a margin covering the largest
// swelling, the blur and the opening round its exact bounds. None when the
// path has no bounds.
std::optional<InflateGrid> inflate_grid(const Path& path, const InflateSettings& settings);

struct InflateResult {
  // The inflated contours, or a copy of the input when not applied.
  std::vector<Contour> contours;
  InflateOutcome outcome = InflateOutcome::Applied;
};

// The closed contours drawn on their grid: a pixel is ink when at least half
// covered under the non-zero rule. The mask is filled only when the outcome
// is Applied.
struct InkRaster {
  InflateGrid grid;
  PixelMask mask;
  InflateOutcome outcome = InflateOutcome::Applied;
};
InkRaster ink_raster(const std::vector<Contour>& contours, const InflateSettings& settings);

InflateResult inflate_contours(const std::vector<Contour>& contours, const InflateSettings& settings);

}  // namespace quillora
