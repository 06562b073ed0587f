#pragma once
// Small fonts for the interpolation tests: a weight axis from 400 (the
// default) to 700 and masters whose one glyph is a square scaled by weight.
#include <string>

#include "core/model/font.h"
#include "core/model/glyph_set.h"

namespace quillora::test {

inline Layer square_layer(double size, double width) {
  Layer l;
  l.width = width;
  Contour c;
  c.closed = true;
  c.nodes = {{0, 0}, {size, 0}, {size, size}, {0, size}};
  l.contours.push_back(c);
  return l;
}

inline Master weight_master(std::string id, std::string name, double weight) {
  Master m;
  m.id = std::move(id);
  m.name = std::move(name);
  if (weight != 400) m.location["wght"] = weight;
  return m;
}

// Regular at 400 and Bold at 700; glyph "a": squares of 100 and 200, widths 500 and 600.
inline Font regular_bold() {
  Font f;
  f.info.family = "Demo";
  f.axes.push_back(new_axis("wght", "Weight", 400, 400, 700));
  f.masters = {weight_master("m01", "Regular", 400), weight_master("m02", "Bold", 700)};
  Glyph a = new_glyph("a", 'a');
  a.layers["m01"] = square_layer(100, 500);
  a.layers["m02"] = square_layer(200, 600);
  f.glyphs.push_back(a);
  reindex_glyphs(f);
  return f;
}

}  // namespace quillora::test
