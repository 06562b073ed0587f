#pragma once
// The inking of a layer drawn as strokes: every open contour is sampled,
// stamped with its brush and made into a silhouette (cached per thread),
// then the silhouettes and the layer's closed contours are united and the
// brush's melt closes the junctions.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/model/layer.h"
#include "core/stroke/silhouette.h"
#include "core/stroke/stamp.h"

namespace quillora {

// A copy of the layer whose strokes have become closed contours, without
// `ink`; a layer without `ink` comes back unchanged. `optimise_fit` allows
// the slower optimised curve fit of the silhouettes (export, in-place
// inking); interactive callers pass false.
Layer ink_layer(const Layer& layer, bool optimise_fit);

// The same inking, `clean` unless a guarded boolean failed for good on the
// way (a silhouette, the union of the silhouettes or the melt).
struct CheckedInking {
  Layer layer;
  bool clean = true;
};
CheckedInking ink_layer_checked(const Layer& layer, bool optimise_fit);

// The stroke's samples: every segment sampled at steps of at most `tol`,
// pressures linear or along the brush's soft pressure profile, angles
// interpolated the short way round.
std::vector<StrokeSample> stroke_samples(const Contour& stroke, const Brush& brush, double tol);

// The cut caps of the stroke's ends that carry a `cap` angle: each adds one
// sample beyond its end (to `samples`) and one cut.
std::vector<InkCut> stroke_cap_cuts(const Contour& stroke, const Brush& brush,
                                    std::vector<StrokeSample>& samples);

// The 64-bit key of a stroke's silhouette in the per-thread cache.
std::uint64_t stroke_cache_key(const Contour& stroke, const Brush& brush, bool optimise_fit, double tol);

// The number of silhouettes in this thread's cache, and its emptying.
std::size_t ink_cache_size();
void clear_ink_cache();

}  // namespace quillora
