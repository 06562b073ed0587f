#pragma once
// Glyphs derived from others under a suffixed name (small capitals, small
// forms, tabular figures): a decomposed copy whose layers are transformed.
#include <cstddef>
#include <functional>
#include <string_view>

#include "common/task_progress.h"
#include "model/font.h"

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

}  // namespace quillora
