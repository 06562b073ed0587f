#pragma once
// Glyphs derived from others under a suffixed name (small capitals, small
// forms, tabular figures): a decomposed copy whose layers are transformed.
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "core/common/task_progress.h"
#include "core/model/font.h"

namespace quillora {

struct DerivedGlyph {
  bool created = false;
  std::size_t index = 0;  // of the new glyph, or of the glyph that already had the name
};

// The transform receives the font, the layer key and the layer, after the
// layer's components are decomposed; coordinates and width are rounded after.
using DerivedLayerTransform = std::function<void(const Font&, std::string_view, Layer&)>;

// A copy of the glyph named source + "." + suffix, without code points or
// note, every layer decomposed and transformed; nothing when the name is taken.
DerivedGlyph derive_glyph(Font& font, std::size_t source, std::string_view suffix,
                          const DerivedLayerTransform& transform);

// What a glyph-set generator gives back: how many glyphs it created, or a
// cancel, in which case the font is as it was.
struct GeneratedGlyphs {
  std::size_t created = 0;
  bool cancelled = false;
};

// "zero.tf" to "nine.tf": the figures centred in the width of the widest
// figure of each master. Existing tabular figures are kept as they are.
GeneratedGlyphs make_tabular_figures(Font& font, TaskProgress& progress);
GeneratedGlyphs make_tabular_figures(Font& font);

struct DerivedGlyphParams {
  double scale = 0;  // a fraction (0.6 for 60 %); for small capitals 0 or less is automatic
  bool compensate = false;  // restore the stem thickness the scaling loses
};

// Small forms of the figures, the code being the index in this order.
enum class SmallFormKind : int { Superior = 0, Inferior = 1, Numerator = 2, Denominator = 3 };

// "a.sc" from "A": every exported capital without a dot in its name, scaled
// down in every layer (automatically from the nearest master's x-height and
// cap height when the scale is 0), outlines only. Existing ones are kept.
GeneratedGlyphs make_small_caps(Font& font, const DerivedGlyphParams& params, TaskProgress& progress);
GeneratedGlyphs make_small_caps(Font& font, const DerivedGlyphParams& params);
// "one.sups", "one.subs", "one.numr", "one.dnom" for the figures that exist,
// in the kinds given; numerators with denominators also bring a "fraction"
// glyph (U+2044) when there is none.
GeneratedGlyphs make_small_forms(Font& font, const std::vector<SmallFormKind>& kinds,
                                 const DerivedGlyphParams& params, TaskProgress& progress);
GeneratedGlyphs make_small_forms(Font& font, const std::vector<SmallFormKind>& kinds,
                                 const DerivedGlyphParams& params);

// Thickens a layer scaled by `scale` back towards the master's stem width,
// keeping its height. Nothing when the stem cannot be measured.
void compensate_scaled_weight(const Font& font, std::string_view layer_key, Layer& layer, double scale);

}  // namespace quillora
