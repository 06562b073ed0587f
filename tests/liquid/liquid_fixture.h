#pragma once
// An application whose font has glyphs a (drawn square), b (empty layer) and
// c (no layer), with one or two masters, and the Liquid view on glyph a.
#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "app/liquid/liquid_canvas.h"
#include "app/liquid/liquid_matter.h"
#include "app/liquid/liquid_nodes.h"
#include "app/shell/documents.h"
#include "model/font.h"
#include "model/glyph_set.h"

namespace quillora {

inline Layer liquid_square(double x0, double size, double width = 500) {
  Layer layer;
  layer.width = width;
  Contour c;
  c.closed = true;
  for (auto [x, y] : {std::pair{0.0, 0.0}, {size, 0.0}, {size, size}, {0.0, size}}) c.nodes.push_back(Node{x0 + x, y});
  layer.contours.push_back(c);
  return layer;
}

class LiquidFixture : public AppFixture {
 protected:
  void use_font(std::size_t masters) {
    auto f = std::make_shared<Font>();
    f->masters[0].name = "Light";
    for (std::size_t m = 1; m < masters; ++m) create_master(*f, "M" + std::to_string(m), f->masters[0].id);
    Glyph a = new_glyph("a", 0x61);
    for (const Master& m : f->masters) a.layers[m.id] = liquid_square(0, 100);
    Glyph b = new_glyph("b", 0x62);
    for (const Master& m : f->masters) b.layers[m.id].width = 600;
    Glyph c = new_glyph("c");
    f->glyphs.push_back(std::move(a));
    f->glyphs.push_back(std::move(b));
    f->glyphs.push_back(std::move(c));
    reindex_glyphs(*f);
    make_active_document(s(), f, std::nullopt);
    s().show_welcome = false;
    s().lang = Lang::En;
    s().liquid.glyph = 0;
  }
  void SetUp() override {
    AppFixture::SetUp();
    use_font(1);
  }

  Font& font() { return *s().font; }
  const Glyph& glyph(std::size_t g = 0) { return *font().glyphs[g]; }
  std::vector<LiquidStroke>& strokes(std::size_t g = 0) { return edit_glyph(font(), g).liquid; }
  std::size_t undo_count() { return s().undo.size(); }
  LiquidViewState& view() { return s().liquid; }

  // Scale 1, origin (0, 1000): font (x, y) is screen (x, 1000 − y).
  static LiquidFit unit_fit() {
    LiquidFit f;
    f.s = 1;
    f.ox = 0;
    f.by = 1000;
    return f;
  }
  static ui::Point2 at(double x, double y) { return {float(x), float(1000 - y)}; }
  static LiquidInput pointer_at(double x, double y) {
    LiquidInput in;
    in.pointer = at(x, y);
    in.over_canvas = true;
    return in;
  }
  void run(const LiquidInput& in, std::size_t g = 0) {
    const std::vector<LiquidStroke> copy = glyph(g).liquid;
    liquid_canvas_interaction(s(), g, unit_fit(), copy, in);
  }
  void set_strokes(std::vector<LiquidStroke> list, std::size_t g = 0) { strokes(g) = std::move(list); }
  static LiquidStroke line_stroke(std::vector<std::array<double, 3>> nodes) {
    LiquidStroke st;
    for (auto [x, y, r] : nodes) st.nodes.push_back({x, y, r});
    return st;
  }
};

}  // namespace quillora
