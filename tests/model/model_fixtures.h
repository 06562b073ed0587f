#pragma once
// Small fonts the model tests build on.
#include <string>
#include <vector>

#include "core/model/font.h"
#include "core/model/glyph_set.h"

namespace quillora::testing {

// A glyph whose layer under `key` holds one component per base, at the origin.
inline Glyph composite(std::string name, const std::vector<std::string>& bases,
                       const std::string& key = "m01") {
  Glyph g = new_glyph(std::move(name));
  Layer& layer = g.layers[key];
  for (const std::string& b : bases) layer.components.push_back(new_component_at(b, 0, 0));
  return g;
}

// A closed square contour with its lower left corner at (x, y).
inline Contour square(double x, double y, double side, bool counter_clockwise = true) {
  Contour c;
  c.closed = true;
  std::vector<Point> corners = {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
  if (!counter_clockwise) std::swap(corners[1], corners[3]);
  for (Point p : corners) c.nodes.push_back({p.x, p.y, NodeKind::Line});
  return c;
}

// A glyph whose layer under "m01" has that width and those anchors.
inline Glyph with_anchors(std::string name, double width, std::vector<Anchor> anchors) {
  Glyph g = new_glyph(std::move(name));
  g.layers["m01"].width = width;
  g.layers["m01"].anchors = std::move(anchors);
  return g;
}

inline Font font_with(std::vector<Glyph> glyphs) {
  Font font = new_font();
  for (Glyph& g : glyphs) font.glyphs.emplace_back(std::move(g));
  reindex_glyphs(font);
  return font;
}

inline std::vector<std::string> names_of(const Font& font) {
  std::vector<std::string> names;
  for (const auto& g : font.glyphs) names.push_back(g->name);
  return names;
}

}  // namespace quillora::testing
