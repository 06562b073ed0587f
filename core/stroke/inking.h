#pragma once
// The doors through which the rest of the system asks for inked outlines:
// the export inking with its clean flag and fallback list, the in-place
// and automatic inking, the inking of a freshly drawn stroke and its fit
// into a skeleton contour.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/model/glyph.h"
#include "core/model/layer.h"
#include "core/stroke/stamp.h"

namespace quillora {

struct ExportInk {
  Layer layer;
  bool clean = true;  // false: a boolean failed and the offset outline stands in
};

// No brush: the layer, clean. Exact inking when it applies; otherwise the
// stamped inking with the optimised fit, replaced by the plain offset outline
// (not clean) when a guarded boolean of that inking failed for good.
ExportInk ink_layer_for_export(const Layer& layer);

// One corner list per stroke of a layer: the node positions where each open
// contour turns (stroke_corners), in contour order.
std::vector<std::vector<std::size_t>> layer_corner_lists(const Layer& layer);

// Two layers' corner lists of equal length merged list by list: the union of
// the positions, ascending, each once.
std::vector<std::vector<std::size_t>> merge_corner_lists(const std::vector<std::vector<std::size_t>>& a,
                                                         const std::vector<std::vector<std::size_t>>& b);

// The layer of `glyph` inked so that every inked layer of the glyph (masters
// and intermediate layers) gets the same point structure: the strokes are
// outlined by offset curves, each split at the merged corners of that stroke
// in all the inked layers. When the inked layers hold different numbers of
// strokes, each stroke is split at its own corners. A layer without a brush
// comes back as it is.
Layer ink_layer_compatible(const Glyph& glyph, const Layer& layer);

// The inked form of one layer of `glyph` as every export writes it (UFO
// sources, the TrueType and CFF outlines): in a font of several masters the
// compatible inking; otherwise ink_layer_for_export, the glyph's name added to
// `fallbacks` (add_ink_fallback) when that inking was not clean. A layer
// without a brush comes back as it is.
Layer export_inked_layer(const Glyph& glyph, const Layer& layer, bool several_masters,
                         std::vector<std::string>& fallbacks);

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

// A list of glyphs whose export inking fell back to the offset outline, as
// the exports report it: in order of first recording, each name once.
void add_ink_fallback(std::vector<std::string>& fallbacks, const std::string& glyph_name);
// Every name of `more` added in its order, those already listed left where they are.
void add_ink_fallbacks(std::vector<std::string>& fallbacks, const std::vector<std::string>& more);

}  // namespace quillora
