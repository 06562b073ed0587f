#pragma once
// The doors through which the rest of the system asks for inked outlines:
// the export inking with its clean flag and fallback record, the in-place
// and automatic inking, the inking of a freshly drawn stroke and its fit
// into a skeleton contour.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "model/layer.h"
#include "stroke/stamp.h"

namespace quillora {

struct ExportInk {
  Layer layer;
  bool clean = true;  // false: a boolean failed and the offset outline stands in
};

// No brush: the layer, clean. Exact inking when it applies; otherwise the
// stamped inking with the optimised fit, replaced by the plain offset outline
// (not clean) when a guarded boolean failed for good meanwhile on this thread.
ExportInk ink_layer_for_export(const Layer& layer);

// The layers of one glyph in several masters inked so that their outlines
// stay compatible: every stroke is split at the sorted union of its corners
// in all the layers and outlined by offset curves. Layers whose stroke counts
// differ are split at their own corners.
std::vector<Layer> ink_layers_compatible(const std::vector<Layer>& layers);

// Replaces the layer by its stamped inking (optimised fit); false, with the
// layer untouched, when it has no brush.
bool ink_layer_in_place(Layer& layer);

// The exact inking when it applies, else the stamped one without the
// optimised fit. The inker every display and measurement goes through.
Layer ink_layer_auto(const Layer& layer);

// Installs ink_layer_auto as the model's layer inker.
void install_layer_inker();

// Inks one freshly drawn stroke into the layer (appended, or with `merge`
// united with the closed contours it overlaps, at the first one's place).
// The number of contours of the new silhouette; 0 leaves the layer untouched.
std::size_t ink_drawn_stroke(Layer& layer, const Brush& brush, const std::vector<StrokeSample>& samples,
                             bool merge);

// The skeleton contour of a freshly drawn stroke; none without samples or fit.
std::optional<Contour> fit_drawn_stroke(const Brush& brush, const std::vector<StrokeSample>& samples);

// The per-thread list of glyphs whose export inking fell back to the offset
// outline, in order of first recording, without duplicates.
void record_ink_fallback(const std::string& glyph_name);
// The list, emptied.
std::vector<std::string> take_ink_fallbacks();

}  // namespace quillora
