#pragma once
// A small colour font: "A" (U+0041) is a colour glyph of two layers side by
// side, a pure red bar (palette entry 0) on the left and a pure blue bar
// (entry 1) on the right; "B" (U+0042) is a plain bar. Variable, it has a
// second master, alike, at the other end of a weight axis.
#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "weight_masters.h"

namespace quillora::testing_colour {

inline Glyph bar_glyph(std::string name, double left, double right, std::optional<uint32_t> code_point = std::nullopt) {
  Glyph g = new_glyph(std::move(name), code_point);
  Layer l;
  l.width = 600;
  Contour c;
  c.closed = true;
  c.nodes = {{left, 0, NodeKind::Line}, {right, 0, NodeKind::Line}, {right, 700, NodeKind::Line}, {left, 700, NodeKind::Line}};
  l.contours = {c};
  g.layers["m01"] = l;
  return g;
}

inline Font two_colour_font(bool variable = false) {
  Font font;
  font.masters = {Master{}};
  Glyph a = new_glyph("A", 0x41);
  a.layers["m01"].width = 600;
  a.color_layers = {{"A.red", 0}, {"A.blue", 1}};
  font.glyphs.push_back(std::move(a));
  font.glyphs.push_back(bar_glyph("A.red", 40, 300));
  font.glyphs.push_back(bar_glyph("A.blue", 300, 560));
  font.glyphs.push_back(bar_glyph("B", 40, 560, 0x42));
  font.palettes = {{{255, 0, 0, 255}, {0, 0, 255, 255}}};
  if (variable) {
    test::add_weight_master(font, 400, 700, "Bold");
    for (auto& g : font.glyphs) {
      Glyph copy = *g;
      copy.layers["m02"] = copy.layers["m01"];
      g = std::move(copy);
    }
  }
  reindex_glyphs(font);
  return font;
}

}  // namespace quillora::testing_colour
