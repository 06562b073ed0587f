#pragma once
// A small font for the static build tests: a square, a curved glyph, a
// composite, a glyph with outlines and a component, and a skipped glyph.
#include "compiler/ttf/static_font.h"

namespace quillora::compiler::fixtures {

inline InputContour square(double x0, double y0, double x1, double y1) {
  InputContour c;
  c.points = {{x0, y0, PointType::Line}, {x1, y0, PointType::Line}, {x1, y1, PointType::Line}, {x0, y1, PointType::Line}};
  return c;
}

inline StaticFontInput small_font() {
  StaticFontInput in;
  in.names.family = "Test Sans";
  in.names.style = "Regular";
  in.names.copyright = "Copyright test";
  in.vendor_id = "QLRA";
  InputGlyph space{"space", {0x20}, 250, {}, {}};
  InputGlyph a{"A", {0x41}, 600, {square(50, 0, 550, 700)}, {}};
  InputGlyph o{"O", {0x4F}, 640, {}, {}};
  InputContour ring;
  // A circle of radius 300 drawn as four cubics, counter-clockwise.
  const double k = 0.5522847498 * 300;
  ring.points = {{620, 350, PointType::Curve}, {620, 350 + k, PointType::OffCurve}, {320 + k, 650, PointType::OffCurve},
                 {320, 650, PointType::Curve}, {320 - k, 650, PointType::OffCurve}, {20, 350 + k, PointType::OffCurve},
                 {20, 350, PointType::Curve}, {20, 350 - k, PointType::OffCurve}, {320 - k, 50, PointType::OffCurve},
                 {320, 50, PointType::Curve}, {320 + k, 50, PointType::OffCurve}, {620, 350 - k, PointType::OffCurve}};
  o.contours.push_back(ring);
  InputGlyph acute{"acute", {0xB4}, 300, {square(100, 720, 200, 800)}, {}};
  InputGlyph aacute{"Aacute", {0xC1}, 600, {}, {{"A"}, {"acute", 1, 0, 0, 1, 150, 0}}};
  InputGlyph mixed{"Abar", {0x100}, 600, {square(0, 300, 600, 350)}, {{"A"}}};
  InputGlyph hidden{"_part", {}, 100, {square(0, 0, 10, 10)}, {}};
  InputGlyph uses_hidden{"B", {0x42, 0x41}, 500, {}, {{"_part", 1, 0, 0, 1, 20, 0}}};  // 0x41 is A's already
  InputGlyph emoji{"smile", {0x1F600}, 800, {square(0, 0, 800, 800)}, {}};
  in.glyphs = {space, a, o, acute, aacute, mixed, hidden, uses_hidden, emoji};
  in.skip_export = {"_part"};
  return in;
}

}  // namespace quillora::compiler::fixtures
