#pragma once
// An application in the Poster view's state with a compiled font put in by
// hand, so that exports and layouts run without the background build.
#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "app/poster/poster_canvas.h"
#include "app/poster/poster_ops.h"
#include "core/binary/loaded_font.h"
#include "core/fontbuild/font_build.h"

namespace quillora {

class PosterFixture : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    make_active_document(s(), drawn_font(3), std::nullopt);
    s().settings.snap = false;
  }

  // The compiled font, as if a build of the font as it stands had just come in.
  void built() {
    static const Bytes bytes = [] {
      auto font = compile_ttf(*drawn_font(3));
      return font ? font->bytes : Bytes{};
    }();
    auto loaded = load_binary_font(bytes, Lang::Fr);
    ASSERT_TRUE(loaded) << loaded.error();
    doc(s()).preview.preview_font = std::move(loaded).value();
    doc(s()).preview.preview_generation = s().edit_generation;
    doc(s()).preview.build_error.reset();
  }
  // A build of the font as it stands that failed.
  void build_failed(const std::string& message) {
    doc(s()).preview.preview_font.reset();
    doc(s()).preview.build_error = message;
    doc(s()).preview.preview_generation = s().edit_generation;
  }

  Poster& poster() { return *current_poster(s()); }
  PosterViewState& view() { return doc(s()).poster; }

  // The page at 2 pixels a millimetre, its corner on the canvas corner.
  void place_page() {
    ensure_poster_state(s());
    view().fitted = true;
    view().zoom = 2;
    view().pan = {0, 0};
  }
  static ui::Point2 px(double x_mm, double y_mm) { return {float(2 * x_mm), float(2 * y_mm)}; }

  PosterInput input_at(double x_mm, double y_mm) {
    PosterInput in;
    in.canvas = {{0, 0}, {1000, 1000}};
    in.pointer = px(x_mm, y_mm);
    in.hovered = true;
    return in;
  }
  PosterCanvasOutcome run(const PosterInput& in) { return poster_canvas_input(s(), in); }
  // Press at a, move to b over a few frames, release there.
  void drag(Point a, Point b, bool ctrl = false) {
    PosterInput in = input_at(a.x, a.y);
    in.pressed = in.down = true;
    in.ctrl = ctrl;
    run(in);
    for (int step = 1; step <= 4; ++step) {
      const double t = step / 4.0;
      PosterInput m = input_at(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
      m.down = true;
      m.ctrl = ctrl;
      run(m);
    }
    PosterInput up = input_at(b.x, b.y);
    up.released = true;
    run(up);
  }
  void click(Point a) { drag(a, a); }
};

}  // namespace quillora
