#pragma once
// Background realignment: a small affine correction (shift, scale, slant)
// that lays the ink of a layer's picture over the layer's filled outline,
// stored in the picture's transform; the outline itself never moves.
#include <optional>

#include "core/model/layer.h"
#include "core/model/path.h"

namespace quillora {

struct BackgroundCorrection {
  Affine correction;     // applied after the picture's present placement
  double before = 0;     // intersection over union of ink and outline, before
  double after = 0;      // and with the correction
};

// Realigns the layer's own picture (into its `xform`) or, when the layer has
// none, the specimen piece behind it (into the layer's `scan_xform`). None,
// with the layer untouched, when there is nothing to align or the overlap
// would gain less than 0.02.
std::optional<BackgroundCorrection> realign_layer_background(Layer& layer,
                                                             const ScanImage* specimen_piece);

// The best correction of the picture, placed in font units and then through
// `extra`, against the filled outline. None for a picture that does not decode
// or has no ink (pixels below 128), or an outline with an empty box or no
// inside.
std::optional<BackgroundCorrection> find_background_correction(const ScanImage& picture,
                                                               const Affine& extra,
                                                               const Path& outline);

}  // namespace quillora
