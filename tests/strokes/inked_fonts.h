#pragma once
// Small fonts whose glyph "A" is drawn with brush strokes, for the export tests.
#include <string>

#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "core/model/location.h"
#include "stroke_fixtures.h"
#include "weight_masters.h"

namespace quillora::test {

// One master "m01"; with `two_masters` also "m02" on a weight axis and an
// intermediate layer at 550. The apex is node 1 of the first master's stroke
// and node 2 of the others', so the layers only match through the merged
// corner lists. A crossbar is the second stroke.
inline Font inked_font(const Brush& brush, bool two_masters) {
  Font f = new_font();
  f.info.family = "Encre";
  Glyph a = new_glyph("A", 0x41);
  auto layer = [&](std::vector<Point> apex_side) {
    Layer l = stroke_layer(brush, {polyline_stroke(apex_side), polyline_stroke({{180, 250}, {420, 250}})});
    l.width = 600;
    return l;
  };
  a.layers[f.masters.front().id] = layer({{100, 0}, {300, 700}, {400, 350}, {500, 0}});
  if (two_masters) {
    add_weight_master(f, 400, 700, "Bold");
    a.layers["m02"] = layer({{100, 0}, {200, 350}, {300, 700}, {500, 0}});
    a.layers[format_location_key({{"wght", 550}})] = layer({{100, 0}, {230, 340}, {300, 700}, {500, 0}});
  }
  insert_glyph(f, std::move(a));
  reindex_glyphs(f);
  return f;
}

}  // namespace quillora::test
