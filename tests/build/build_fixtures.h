#pragma once
// Small fonts for the build tests: rectangles drawn counter-clockwise.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/model/font.h"
#include "core/model/glyph_set.h"

namespace quillora::test {

inline Contour rect_contour(double x0, double y0, double x1, double y1, bool ccw = true) {
  Contour c;
  c.closed = true;
  if (ccw) c.nodes = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  else c.nodes = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
  return c;
}

inline Layer rect_layer(double width, double x0, double y0, double x1, double y1) {
  Layer l;
  l.width = width;
  l.contours.push_back(rect_contour(x0, y0, x1, y1));
  return l;
}

// A glyph with the same rectangle under every master of the font.
inline Glyph rect_glyph(const Font& font, std::string name, std::optional<std::uint32_t> cp, double x0 = 50,
                        double y0 = 0, double x1 = 450, double y1 = 700, double width = 500) {
  Glyph g = new_glyph(std::move(name), cp);
  for (const auto& m : font.masters) g.layers[m.id] = rect_layer(width, x0, y0, x1, y1);
  return g;
}

// ".notdef", "space" and the letters A, B, C, each a rectangle.
inline Font small_font() {
  Font f = new_font();
  f.glyphs.push_back(rect_glyph(f, ".notdef", std::nullopt));
  Glyph space = new_glyph("space", 0x20);
  space.layers["m01"].width = 250;
  f.glyphs.push_back(space);
  f.glyphs.push_back(rect_glyph(f, "A", 0x41));
  f.glyphs.push_back(rect_glyph(f, "B", 0x42, 60, 0, 400, 700, 480));
  f.glyphs.push_back(rect_glyph(f, "C", 0x43, 40, -10, 500, 710, 560));
  reindex_glyphs(f);
  return f;
}

}  // namespace quillora::test
