/*
 * Builds a small document for the liquid tests and turns font coordinates into canvas input for
 * it. SetUp loads a font with one master, and a test that needs more can call use_font again,
 * which makes a newly built font the active document. Tests put strokes into a glyph, feed frames
 * through run or call an operation on the application state, then read back the glyph, the view
 * and the undo count. Selection and a drag in progress live in the view, so the frames of one
 * gesture must run in order on the same state.
 */
#pragma once
// An application whose font has glyphs a (drawn square), b (empty layer) and
// c (no layer), with one or two masters, and the Liquid view on glyph a.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/app_fixture.h"
#include "app/liquid/liquid_canvas.h"
#include "app/liquid/liquid_matter.h"
#include "app/liquid/liquid_nodes.h"
#include "app/liquid/liquid_preview.h"
#include "app/shell/documents.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "core/model/outline.h"
#include "core/stroke/liquid.h"

namespace quillora {

// The outline a build from nothing gives for the glyph's inputs in the shown master.
inline Path fresh_outline_path(const AppState& s, std::size_t g) {
  const Glyph& glyph = *doc(s).font->glyphs[g];
  const auto layer = glyph.layers.find(doc(s).current_master);
  const auto base = glyph.liquid_base.find(doc(s).current_master);
  // A glyph with no stored base is built from an empty contour list, and one with no layer from
  // width 0, so glyph c can be asked for as well. If no outline results, the path stays empty.
  const auto outline = liquid_outline(glyph.liquid, base != glyph.liquid_base.end() ? base->second : std::vector<Contour>{},
                                      liquid_style_for_master(*doc(s).font, doc(s).current_master),
                                      layer != glyph.layers.end() ? layer->second.width : 0);
  Path path;
  if (outline)
    for (const Contour& c : outline->first) append_contour_path(c, path);
  return path;
}

inline Layer liquid_square(double x0, double size, double width = 500) {
  Layer layer;
  layer.width = width;
  Contour c;
  c.closed = true;
  // For x0 = 0 and size = 100 the corners run (0, 0), (100, 0), (100, 100), (0, 100),
  // counter-clockwise with y up. x0 shifts x only, so the square always stands on y = 0.
  for (auto [x, y] : {std::pair{0.0, 0.0}, {size, 0.0}, {size, size}, {0.0, size}}) c.nodes.push_back(Node{x0 + x, y});
  layer.contours.push_back(c);
  return layer;
}

class LiquidFixture : public AppFixture {
 protected:
  void use_font(std::size_t masters) {
    auto f = std::make_shared<Font>();
    f->masters[0].name = "Light";
    // The masters must exist before the glyphs, because the loops below add one layer under each
    // master's id.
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

  Font& font() { return *doc(s()).font; }
  const Glyph& glyph(std::size_t g = 0) { return *font().glyphs[g]; }
  std::vector<LiquidStroke>& strokes(std::size_t g = 0) { return edit_glyph(font(), g).liquid; }
  std::size_t undo_count() { return doc(s()).undo.size(); }
  LiquidViewState& view() { return s().liquid; }

  // Scale 1, origin (0, 1000): font (x, y) is screen (x, 1000 − y).
  static LiquidFit unit_fit() {
    LiquidFit f;
    f.s = 1;
    f.ox = 0;
    f.by = 1000;
    return f;
  }
  // Must flip y exactly as unit_fit does, or nodes would land away from the pointer: font (10, 20)
  // becomes screen (10, 980).
  static ui::Point2 at(double x, double y) { return {float(x), float(1000 - y)}; }
  static LiquidInput pointer_at(double x, double y) {
    LiquidInput in;
    in.pointer = at(x, y);
    in.over_canvas = true;
    return in;
  }
  void run(const LiquidInput& in, std::size_t g = 0) {
    // The call gets a copy, so the list it reads stays as it was at the start of the frame even
    // while it edits the glyph's own strokes.
    const std::vector<LiquidStroke> copy = glyph(g).liquid;
    liquid_canvas_interaction(s(), g, unit_fit(), copy, in);
  }
  void set_strokes(std::vector<LiquidStroke> list, std::size_t g = 0) { strokes(g) = std::move(list); }
  // Calls `draw` (a frame drawing the glyph) until the glyph's preview is current.
  template <class Draw>
  void wait_current(std::size_t g, Draw draw) {
    // Draws before it sleeps, and does not call `draw` at all if the preview is already current.
    // The limit of 5000 rounds turns a preview that never arrives into a failure instead of a
    // hang.
    for (int i = 0; i < 5000 && !liquid_preview_current(s(), g); ++i) {
      (void)draw();
      if (!liquid_preview_current(s(), g)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(liquid_preview_current(s(), g));
  }
  Path fresh_path(std::size_t g) { return fresh_outline_path(s(), g); }
  static LiquidStroke line_stroke(std::vector<std::array<double, 3>> nodes) {
    LiquidStroke st;
    for (auto [x, y, r] : nodes) st.nodes.push_back({x, y, r});
    return st;
  }
};

}  // namespace quillora
