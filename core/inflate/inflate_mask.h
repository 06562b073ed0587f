#pragma once
// The raster pipeline of the inflating effect: an ink mask becomes the mask of
// the inflated glyph. The ink is kept; a ring grows around it (amount, pushed
// into pinched places by pressure, following the stroke thickness by
// elasticity, closed between lobes by softness); stroke ends are rounded,
// creases cut where lobes meet, thin protrusions trimmed by tension, and the
// empty regions made to match those of the ink one to one.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/inflate/inflate_settings.h"
#include "core/inflate/raster_fields.h"

namespace quillora {

// `mask` is width × height bytes (1 ink); the caller guarantees width,
// height ≥ 8, some ink, and an empty margin round the ink wide enough for the
// swelling. The result has the same size.
PixelMask inflate_mask(std::size_t width, std::size_t height, const PixelMask& mask, const InflateSettings& settings);

// For every empty pixel within `max_distance` of the ink, the index of the
// boundary pixel that claims it: the nearest ink pixel, the earlier in index
// order on a tie (the nearest ink pixel always has an empty 4-neighbour); −1
// elsewhere. `distance` receives each pixel's distance to the ink.
GridIndices boundary_owners(std::size_t width, std::size_t height, const PixelMask& mask,
                                          double max_distance, GridDoubles& distance);

// The last stage on its own: when tension > 0 (font units) the swollen part
// of F is opened by tension/2 px while the ink M (less the entry cuts X)
// stays; then each empty region of the ink keeps only its largest
// descendant in F, and every other empty pocket of F is filled. The spare
// buffers, when given, hold the distances of the opening.
void open_and_fill_holes(std::size_t width, std::size_t height, const PixelMask& M, const PixelMask& X, PixelMask& F,
                         double tension, GridDoubles spare_a = {}, GridDoubles spare_b = {});

}  // namespace quillora
