#pragma once
// Glyphs drawn from axis-aligned boxes, the outlines the spacing tests measure.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "core/model/font.h"
#include "core/model/glyph_set.h"

namespace quillora::testing {

struct Box {
  double x0, y0, x1, y1;
};

// A glyph whose layer under "m01" has that width and one closed contour per box.
inline Glyph drawn(std::string name, std::optional<std::uint32_t> cp, double width,
                   std::initializer_list<Box> boxes) {
  Glyph g = new_glyph(std::move(name), cp);
  Layer& layer = g.layers["m01"];
  layer.width = width;
  for (const Box& b : boxes) {
    Contour c;
    c.closed = true;
    for (Point p : {Point{b.x0, b.y0}, Point{b.x1, b.y0}, Point{b.x1, b.y1}, Point{b.x0, b.y1}})
      c.nodes.push_back({p.x, p.y, NodeKind::Line});
    layer.contours.push_back(c);
  }
  return g;
}

}  // namespace quillora::testing
