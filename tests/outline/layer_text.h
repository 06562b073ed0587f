#pragma once
// Layers written as lists of contour texts (node_text.h) for tests.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/model/outline.h"
#include "node_text.h"

namespace quillora::testing {

inline Layer layer_of(std::initializer_list<std::pair<const char*, bool>> contours) {
  Layer layer;
  for (const auto& [text, closed] : contours) layer.contours.push_back(contour_of(text, closed));
  return layer;
}

// Every contour's text, " Z" after a closed one.
inline std::vector<std::string> texts(const Layer& layer) {
  std::vector<std::string> out;
  for (const Contour& c : layer.contours) out.push_back(text_of(c) + (c.closed ? " Z" : ""));
  return out;
}

// The sum of the signed areas of the closed contours.
inline double closed_area(const Layer& layer) {
  double a = 0;
  for (const Contour& c : layer.contours)
    if (c.closed) a += contour_area(c);
  return a;
}

}  // namespace quillora::testing
