#pragma once
// Contours written as short texts for tests: "m0,0 o10,0 o20,10 c20,20 l0,20"
// lists the nodes in order, the letter giving the kind (m Move, l Line,
// c Curve, o Off) and a trailing "s" marking a smooth node.
#include <cstdio>
#include <sstream>
#include <string>

#include "core/model/font.h"

namespace quillora::testing {

inline Contour contour_of(const std::string& text, bool closed) {
  Contour c;
  c.closed = closed;
  std::istringstream in(text);
  std::string token;
  while (in >> token) {
    Node n;
    switch (token[0]) {
      case 'm': n.kind = NodeKind::Move; break;
      case 'l': n.kind = NodeKind::Line; break;
      case 'c': n.kind = NodeKind::Curve; break;
      default: n.kind = NodeKind::Off; break;
    }
    n.smooth = token.back() == 's';
    std::sscanf(token.c_str() + 1, "%lf,%lf", &n.x, &n.y);
    c.nodes.push_back(n);
  }
  return c;
}

// The nodes of a contour in the notation of contour_of (numbers as %g).
inline std::string text_of(const Contour& c) {
  std::string out;
  for (const Node& n : c.nodes) {
    if (!out.empty()) out += ' ';
    static constexpr char kLetters[] = {'m', 'l', 'c', 'o'};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%c%g,%g%s", kLetters[int(n.kind)], n.x, n.y,
                  n.smooth ? "s" : "");
    out += buf;
  }
  return out;
}

}  // namespace quillora::testing
