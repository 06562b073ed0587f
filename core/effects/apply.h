#pragma once
// Applying an effect to one glyph in one master: the filled original goes to
// the layer's background and the effect's contours replace the drawing.
#include <cstddef>
#include <string_view>
#include <vector>

#include "core/effects/effect_params.h"
#include "core/model/font.h"

namespace quillora {

// The filled drawing an effect starts from: the closed contours of the
// background when asked and it holds any contour, otherwise the layer with its
// components decomposed and its strokes inked, closed contours only. Empty for
// an unknown glyph or master, and for a component tree too large to decompose.
std::vector<Contour> glyph_filled_contours(const Font& font, std::size_t glyph, std::string_view master,
                                           bool from_background);

// Whether the layer has a drawing of its own for an effect to reshape when it
// is applied to every drawn glyph: a closed contour, an inked stroke, or, when
// asked, a closed contour in the background of a glyph that is not made of
// components alone. A glyph of components alone is left composite.
bool has_own_drawing(const Layer& layer, bool from_background);

// The filled drawing of the layer's own, its components left out: what an
// effect applied to every drawn glyph starts from, the components following
// the effect on their base glyphs. The closed background when asked and the
// layer has an own drawing; empty when has_own_drawing is false.
std::vector<Contour> glyph_own_filled_contours(const Font& font, std::size_t glyph, std::string_view master,
                                               bool from_background);

// Stores a result: the original becomes the background, the result the
// contours; the brush goes, and the components unless kept (when the
// original was the layer's own drawing). False, with nothing written, when
// the original is empty, the glyph or its layer is missing, or a non-empty
// original has an empty result (the drawing is never replaced by nothing).
bool write_effect_result(Font& font, std::size_t glyph, std::string_view master,
                         std::vector<Contour> original, std::vector<Contour> result, bool keep_components = false);

// The whole application; true when the layer was rewritten.
bool apply_effect(Font& font, std::size_t glyph, std::string_view master, const EffectParams& params,
                  bool from_background);

// The application to the layer's own drawing alone, its components kept.
bool apply_effect_to_own_drawing(Font& font, std::size_t glyph, std::string_view master, const EffectParams& params,
                                 bool from_background);

}  // namespace quillora
