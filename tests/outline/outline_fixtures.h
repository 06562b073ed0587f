#pragma once
// Fonts the outline tests share.
#include <cmath>
#include <string>
#include <vector>

#include "model/model_fixtures.h"

namespace quillora::testing {

// Ten levels of ten components each over a drawn square "g0": 10^10 instances
// for the last glyph, far past what one outline draws.
inline Font wide_component_tree() {
  std::vector<Glyph> glyphs = {new_glyph("g0")};
  glyphs[0].layers["m01"].contours.push_back(square(0, 0, 10));
  for (int level = 1; level <= 10; ++level) {
    Glyph g = new_glyph("g" + std::to_string(level));
    for (int i = 0; i < 10; ++i)
      g.layers["m01"].components.push_back(new_component_at("g" + std::to_string(level - 1), i, 0));
    glyphs.push_back(g);
  }
  return font_with(glyphs);
}

// A circle of radius 200 about the origin drawn with `count` line-joined
// nodes, made smooth when asked.
inline Contour polygon_circle(int count, bool smooth) {
  Contour c;
  c.closed = true;
  for (int i = 0; i < count; ++i) {
    Node n;
    n.x = 200 * std::cos(2 * M_PI * i / count);
    n.y = 200 * std::sin(2 * M_PI * i / count);
    n.smooth = smooth;
    c.nodes.push_back(n);
  }
  return c;
}

}  // namespace quillora::testing
