#pragma once
// A small font (H, n, o, A, V, Aacute built from components, two Hebrew
// letters) and a canvas context over it whose undo and touch hooks count.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/edit/canvas_frame.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"

namespace quillora {

inline Contour rect_contour(double x0, double y0, double x1, double y1) {
  Contour c;
  c.closed = true;
  c.nodes = {{x0, y0, NodeKind::Line}, {x1, y0, NodeKind::Line}, {x1, y1, NodeKind::Line}, {x0, y1, NodeKind::Line}};
  return c;
}

inline Glyph glyph_with(std::string name, uint32_t cp, double width, std::vector<Contour> contours) {
  Glyph g = new_glyph(std::move(name), cp);
  Layer l;
  l.width = width;
  l.contours = std::move(contours);
  g.layers["m01"] = std::move(l);
  return g;
}

inline Font canvas_test_font() {
  Font f;
  f.glyphs.push_back(glyph_with("H", 'H', 250, {rect_contour(80, 0, 160, 700), rect_contour(200, 0, 280, 700)}));
  f.glyphs.push_back(glyph_with("n", 'n', 500, {rect_contour(60, 0, 140, 500)}));
  f.glyphs.push_back(glyph_with("o", 'o', 520, {rect_contour(40, 0, 480, 500)}));
  f.glyphs.push_back(glyph_with("A", 'A', 600, {rect_contour(0, 0, 600, 700)}));
  f.glyphs.push_back(glyph_with("V", 'V', 600, {rect_contour(0, 0, 600, 700)}));
  Glyph aacute = glyph_with("Aacute", 0xC1, 600, {});
  aacute.layers["m01"].components.push_back(new_component_at("A", 0, 0));
  f.glyphs.push_back(aacute);
  f.glyphs.push_back(glyph_with("alef", 0x05D0, 500, {rect_contour(0, 0, 400, 500)}));
  f.glyphs.push_back(glyph_with("bet", 0x05D1, 450, {rect_contour(0, 0, 350, 500)}));
  f.glyphs.push_back(glyph_with("narrow", 'i', 120, {rect_contour(20, 0, 100, 500)}));
  reindex_glyphs(f);
  return f;
}

class CanvasTest : public ::testing::Test {
 protected:
  CanvasContext ctx() {
    CanvasContext c{font, editor, settings, "m01", "", lang, status};
    c.hooks.record_glyph_undo = [this](std::size_t g, const std::string& label) { undo_labels.push_back(label); };
    c.hooks.record_font_undo = [this](const std::string& label) { undo_labels.push_back("font:" + label); };
    // Each step's time stands for it: its place in the list.
    c.hooks.last_step_time = [this]() -> std::optional<std::chrono::steady_clock::time_point> {
      if (undo_labels.empty()) return std::nullopt;
      return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(undo_labels.size()));
    };
    c.hooks.touch = [this] { touches += 1; };
    c.hooks.touch_glyph = [this](std::size_t g) {
      touches += 1;
      touched_glyphs.insert(g);
    };
    c.hooks.sew_seam = [this](const SeamRequest& r) { sewn.push_back(r); };
    c.svg_import = &svg_import;
    return c;
  }
  // Runs one frame with the input in a 1000 × 700 area at (0, 0).
  CanvasFrame frame(const CanvasInput& in, ui::Rect area = {{0, 0}, {1000, 764}}) {
    CanvasContext c = ctx();
    CanvasFrame f = canvas_frame(c, in, area);
    if (c.clipboard_out) clipboard = *c.clipboard_out;
    return f;
  }
  static CanvasInput key(CanvasKey k) {
    CanvasInput in;
    in.events.push_back({CanvasEvent::Kind::Key, k, {}});
    return in;
  }
  const Layer& layer(std::string_view name) { return glyph_by_name(font, name)->layers.at("m01"); }

  Font font = canvas_test_font();
  EditorState editor;
  Settings settings;
  Lang lang = Lang::En;
  std::string status;
  std::vector<std::string> undo_labels;
  int touches = 0;
  std::set<std::size_t> touched_glyphs;  // by later frames of a drag
  std::optional<PendingSvgImport> svg_import;
  std::string clipboard;
  std::vector<SeamRequest> sewn;  // the Seam tool's requests
};

// The H alone on the line at half a point per unit, with pointer gestures in
// its font units.
struct DragTest : CanvasTest {
  void SetUp() override {
    editor.tabs = {"H"};
    // Half a point per unit, the baseline 550 points down: -200 to 800 in view.
    editor.fit_requested = false;
    editor.zoom = 0.5f;
    editor.pan = {100, 550};
    // The H's nodes line up with each other; snapping to them is tested on its own.
    settings.snap_nodes = false;
    view = frame({}).view;
  }
  CanvasInput at(ui::Point2 p, bool pressed, bool down, bool released = false) {
    CanvasInput in;
    in.pointer = p;
    in.pressed = pressed;
    in.down = down;
    in.released = released;
    in.shift = shift, in.alt = alt, in.ctrl = ctrl;
    return in;
  }
  // A press at a (font units of H), ten frames to b, a release there.
  void drag(Point a, Point b, int frames = 10) { screen_drag(view.to_screen(a.x, a.y), view.to_screen(b.x, b.y), frames); }
  // The same between screen points.
  void screen_drag(ui::Point2 s, ui::Point2 e, int frames = 10) {
    frame(at(s, false, false));
    frame(at(s, true, true));
    for (int i = 1; i <= frames; ++i) {
      const float t = float(i) / float(frames);
      frame(at({s.x + (e.x - s.x) * t, s.y + (e.y - s.y) * t}, false, true));
    }
    frame(at(e, false, false, true));
  }
  void click(Point a) { drag(a, a, 0); }
  Layer& h() { return edit_glyph(font, *glyph_index(font, "H")).layers.at("m01"); }
  Point node(std::size_t c, std::size_t n) { return {layer("H").contours[c].nodes[n].x, layer("H").contours[c].nodes[n].y}; }
  long steps(const std::string& label) { return std::count(undo_labels.begin(), undo_labels.end(), label); }

  CanvasView view;
  bool shift = false, alt = false, ctrl = false;
};

}  // namespace quillora
