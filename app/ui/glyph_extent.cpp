/*
 * Scans the glyphs' layers in the current master for the highest finite top, and rescans only once
 * the edit generation, master, ascender or descender differs from the kept result.
 */
#include "app/ui/glyph_extent.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/fontview/visible.h"
#include "core/model/glyph_set.h"
#include "core/model/outline.h"

namespace quillora::ui {

float glyphs_top(const AppState& s, float ascender, float descender) {
  GlyphsTopCache& kept = doc(s).font_view.glyphs_top;
  if (kept.valid && kept.generation == s.edit_generation && kept.master == doc(s).current_master &&
      kept.ascender == ascender && kept.descender == descender)
    return kept.top;
  double highest = ascender;
  for (const auto& g : doc(s).font->glyphs)
    if (const Layer* layer = glyph_master_layer(*g, doc(s).current_master))
      if (const auto box = layer_bounds(*doc(s).font, *layer, doc(s).current_master); box && std::isfinite(box->y_max))
        highest = std::max(highest, box->y_max);
  // With ascender 800 and descender -200 the limit is 1300, so a glyph reaching 2000 gives 1300;
  // the 1.0f keeps the limit above the ascender even when both are equal.
  const double limit = ascender + 0.5 * std::max(ascender - descender, 1.0f);
  kept = {true, s.edit_generation, doc(s).current_master, ascender, descender, float(std::min(highest, limit))};
  return kept.top;
}

}  // namespace quillora::ui
