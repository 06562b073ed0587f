#pragma once
// Small drawn glyphs the repertoire tests build fonts from.
#include <string>
#include <vector>

#include "model/model_fixtures.h"

namespace quillora::testing {

// A glyph with a code point (if any) whose layer under each key holds a
// rectangle and has that width.
inline Glyph drawn_box(std::string name, std::optional<uint32_t> cp, double x0, double y0, double x1,
                       double y1, double width, const std::vector<std::string>& keys = {"m01"}) {
  Glyph g = new_glyph(std::move(name), cp);
  for (const std::string& key : keys) {
    Layer& layer = g.layers[key];
    layer.width = width;
    Contour c;
    c.closed = true;
    for (Point p : std::vector<Point>{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}})
      c.nodes.push_back({p.x, p.y, NodeKind::Line});
    layer.contours.push_back(c);
  }
  return g;
}

inline const Layer& layer_of(const Font& font, std::string_view glyph, std::string_view key = "m01") {
  return glyph_by_name(font, glyph)->layers.at(std::string(key));
}

}  // namespace quillora::testing
