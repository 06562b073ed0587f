#pragma once
// Small fonts for the Font view's tests.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/model/font.h"
#include "core/model/glyph_set.h"

namespace quillora::test {

inline Contour box_contour(double x0, double y0, double x1, double y1) {
  Contour c;
  c.closed = true;
  for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}) c.nodes.push_back(Node{x, y, NodeKind::Line});
  return c;
}

// A glyph with a layer under the first master: a box from x0 to x1 (none
// when x1 <= x0) in a layer `width` wide.
inline Glyph drawn_glyph(std::string name, std::optional<uint32_t> cp, double width, double x0 = 50,
                         double x1 = 0) {
  Glyph g = new_glyph(std::move(name), cp);
  Layer layer;
  layer.width = width;
  if (x1 > x0) layer.contours.push_back(box_contour(x0, 0, x1, 700));
  g.layers["m01"] = layer;
  return g;
}

inline Font font_of(std::vector<Glyph> glyphs) {
  Font f;
  for (auto& g : glyphs) f.glyphs.emplace_back(std::move(g));
  reindex_glyphs(f);
  return f;
}

}  // namespace quillora::test
