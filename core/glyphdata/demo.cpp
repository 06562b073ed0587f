/*
 * Builds a small font in memory, with the drawn glyphs computed from a stem thickness s: 80 in the
 * first master and 160 in Bold. Both masters run the same drawing branch for a glyph, so their
 * layers match contour for contour and node for node, as interpolation needs. The order of steps
 * matters: masters come before glyphs so that each glyph gets a layer per master, and the parts of
 * "eacute" are drawn before it is composed.
 */
#include "core/glyphdata/demo.h"

#include <string>
#include <vector>

#include "core/glyphdata/composites.h"
#include "core/model/align.h"
#include "core/model/glyph_set.h"
#include "core/model/kerning.h"
#include "core/model/outline.h"
#include "core/outline/ellipse.h"

namespace quillora {

namespace {

// The corners are kept in the order given, so the caller decides the winding direction.
Contour box(std::vector<Point> corners) {
  Contour c;
  c.closed = true;
  for (Point p : corners) c.nodes.push_back({p.x, p.y, NodeKind::Line});
  return c;
}

// A rectangle from its lower left to its upper right corner, counter-clockwise.
Contour rect(double x0, double y0, double x1, double y1) {
  return box({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

// An elliptic ring between a and b, h high, with strokes t thick: the outer
// ellipse, then the inner one reversed.
std::vector<Contour> ring_contours(double a, double b, double h, double t) {
  Contour outer = ellipse_contour(a, -10, b, h + 10);
  // Side strokes are t thick, top and bottom ones 0.8 t. For "O" with t = 80 the outer ellipse
  // spans y -10 to 710 and the inner one 54 to 646. Reversing the inner contour makes it a hole
  // under non-zero filling.
  Contour inner = ellipse_contour(a + t, 0.8 * t - 10, b - t, h + 10 - 0.8 * t);
  reverse_contour(inner);
  return {outer, inner};
}

Layer demo_layer(std::string_view glyph, double s) {
  Layer layer;
  if (glyph == "space") {
    layer.width = 250;
  } else if (glyph == "H") {
    // With s = 80 the stems span 80–160 and 560–640 in a width of 720; with s = 160 they span
    // 80–240 and 640–800 in 880. The gap of 400 and the side margins of 80 stay the same.
    layer.width = 2 * s + 560;
    layer.contours = {rect(80, 0, s + 80, 700), rect(s + 480, 0, 2 * s + 480, 700),
                      rect(s + 80, 310, s + 480, 310 + 0.8 * s)};
    layer.anchors = {{"top", s + 280, 700}, {"bottom", s + 280, 0}};
  } else if (glyph == "O") {
    layer.width = s + 700;
    layer.contours = ring_contours(50, s + 650, 700, s);
    layer.anchors = {{"top", (s + 700) / 2, 700}};
  } else if (glyph == "o" || glyph == "e") {
    layer.width = s + 520;
    layer.contours = ring_contours(40, s + 480, 500, s);
    // The bar runs between the inner edges of the ring, from 40 + s to 480.
    if (glyph == "e") layer.contours.push_back(rect(s + 40, 240, 480, 240 + 0.7 * s));
    layer.anchors = {{"top", (s + 520) / 2, 500}, {"bottom", (s + 520) / 2, 0}};
  } else if (glyph == "n") {
    layer.width = 2 * s + 500;
    layer.contours = {rect(70, 0, s + 70, 500), rect(s + 420, 0, 2 * s + 420, 500),
                      rect(s + 70, 500 - 0.8 * s, s + 420, 500)};
  } else if (glyph == "acutecomb") {
    layer.width = 0;
    layer.contours = {box({{-40, 560}, {s - 40, 560}, {s + 80, 720}, {40, 720}})};
    // At s = 80 this anchor is at x 50 and the "top" of "e" at 300, so snapping shifts the accent
    // by 250. At s = 160 they are at 90 and 340, again 250. Both anchors have y 500, so there is
    // no vertical shift.
    layer.anchors = {{"_top", s / 2 + 10, 500}};
  }
  return layer;
}

}  // namespace

Font build_demo_project() {
  Font font = new_font();
  font.info.family = "Quillora Demo";
  font.axes = {new_axis("wght", "Weight", 400, 400, 700)};
  font.masters.front().location["wght"] = 400;
  const std::string regular = font.masters.front().id;  // a copy: creating a master moves the list
  const std::string bold = create_master(font, "Bold", regular);
  for (Master& m : font.masters)
    if (m.id == bold) m.location["wght"] = 700;
  font.instances = {{"Regular", {{"wght", 400}}}, {"Medium", {{"wght", 550}}}, {"Bold", {{"wght", 700}}}};

  struct DrawnGlyph {
    const char* name;
    uint32_t code_point;
  };
  constexpr DrawnGlyph drawn[] = {{"space", 0x20}, {"H", 0x48}, {"O", 0x4F},       {"o", 0x6F},
                                  {"e", 0x65},     {"n", 0x6E}, {"acutecomb", 0x301}};
  for (const DrawnGlyph& d : drawn) {
    const std::size_t index = insert_glyph(font, new_glyph(d.name, d.code_point));
    Glyph& glyph = edit_glyph(font, index);
    // The thickness is chosen by master name, so it depends on the "Bold" passed to create_master.
    for (const Master& m : font.masters) glyph.layers[m.id] = demo_layer(d.name, m.name == "Bold" ? 160 : 80);
  }
  const std::size_t eacute = insert_glyph(font, new_glyph("eacute", 0xE9));
  build_composite(font, eacute);
  mark_components_aligned(font, eacute);

  // "O" and "o" share one group, so a single group pair with "H" serves both.
  set_kern_group(font, "O", kKern1Prefix, "O");
  set_kern_group(font, "o", kKern1Prefix, "O");
  const std::string group = std::string(kKern1Prefix) + "O";
  set_kerning_pair(font, font.masters[0].id, "H", "o", -30);
  set_kerning_pair(font, font.masters[0].id, group, "H", -15);
  if (font.masters.size() > 1) {
    set_kerning_pair(font, font.masters[1].id, "H", "o", -50);
    set_kerning_pair(font, font.masters[1].id, group, "H", -25);
  }
  font.features = "feature liga {\n    sub H H by O;\n} liga;\n";
  reindex_glyphs(font);
  return font;
}

}  // namespace quillora
