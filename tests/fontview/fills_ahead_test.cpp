// The Font view's fills made ahead of a scroll: the glyphs below the rows in
// view are filled on a worker at the cells' scale, and what the cells then
// draw is the fill of each glyph as it is now, whatever changed meanwhile.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "app/app_fixture.h"
#include "app/shell/documents.h"
#include "app/shell/touch.h"
#include "app/shell/undo.h"
#include "app/ui/fontview/fills_ahead.h"
#include "app/ui/glyph_mesh.h"

using namespace quillora;

namespace {

// Cells of about 40 points for glyphs 1 000 units high: the coarse fills.
constexpr double kScale = 0.04;
// The view's positions, and the end of the three screens asked for below.
constexpr std::size_t kInView = 10, kAhead = 4 * kInView;

class FillsAheadTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    fresh();
  }
  // A new application state on the font.
  void fresh() {
    state = new_app_state({"quillora"}, ctx, false);
    make_active_document(s(), shapes_font(0), std::nullopt);
  }
  // Sixty glyphs g0… of two masters, each a square of its own size (`grow`
  // units larger in every one); g20 is g5 as a component.
  static std::shared_ptr<Font> shapes_font(double grow) {
    auto f = drawn_font(60);
    f->masters.push_back(f->masters[0]);
    f->masters[1].id = "m02";
    for (std::size_t i = 0; i < f->glyphs.size(); ++i) {
      Glyph& g = edit_glyph(*f, i);
      Layer& layer = g.layers.begin()->second;
      for (Node& n : layer.contours[0].nodes) {
        n.x *= 1 + double(i) / 10 + grow;
        n.y *= 1 + double(i) / 20 + grow;
      }
      Layer bold = layer;
      for (Node& n : bold.contours[0].nodes) n.x *= 2;
      g.layers["m02"] = bold;
    }
    Layer& composite = edit_glyph(*f, 20).layers.begin()->second;
    composite.contours.clear();
    composite.components = {Component{"g5", {}}};
    return f;
  }
  // The square of glyph g made wider, as a recorded edit.
  void widen(std::size_t g) {
    push_layer_undo(s(), g, doc(s()).current_master, "élargir");
    for (Node& n : edit_glyph(*doc(s()).font, g).layers.at(doc(s()).current_master).contours[0].nodes) n.x *= 3;
    mark_glyph_edited(s(), g);
    touch(s());
  }
  // The view on the first rows of every glyph, asked for until the worker's
  // fills are taken in.
  void scroll_frames() {
    const auto all = std::make_shared<std::vector<std::size_t>>();
    for (std::size_t g = 0; g < doc(s()).font->glyphs.size(); ++g) all->push_back(g);
    sequence = all;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
      ui::fill_glyphs_ahead(s(), sequence, 0, kInView, kScale);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (!ui::glyph_fills_ahead_idle(s()) && std::chrono::steady_clock::now() < until);
    ASSERT_TRUE(ui::glyph_fills_ahead_idle(s()));
  }
  // Each glyph below the view is drawn with the fill a cache of its own
  // would build for it now, and none was built by the frame.
  void expect_current_fills_ahead() {
    const uint64_t builds = s().glyph_meshes.builds;
    for (std::size_t p = kInView; p < kAhead; ++p) {
      const std::size_t g = (*sequence)[p];
      const SharedTessellation drawn =
          cached_glyph_fill_at(s().glyph_meshes, *doc(s()).font, s().edit_generation, g, doc(s()).current_master, kScale);
      GlyphMeshCache own;
      const SharedTessellation now = cached_glyph_fill_at(own, *doc(s()).font, 1, g, doc(s()).current_master, kScale);
      ASSERT_TRUE(drawn && now) << g;
      EXPECT_FALSE(now->xy.empty()) << g;
      EXPECT_EQ(drawn->xy, now->xy) << "g" << g;
      EXPECT_EQ(drawn->indices, now->indices) << "g" << g;
    }
    EXPECT_EQ(s().glyph_meshes.builds, builds) << "fills built in the frame instead of ahead";
  }
  std::shared_ptr<const std::vector<std::size_t>> sequence;
};

TEST_F(FillsAheadTest, TheRowsBelowAreFilledAheadAsTheirGlyphsAreNow) {
  struct Case {
    const char* change;
    std::function<void()> apply;
  };
  const Case cases[] = {
      {"nothing", [] {}},
      {"a glyph edited", [this] { widen(12); }},
      {"the base of a component edited", [this] { widen(5); }},
      {"an edit undone",
       [this] {
         widen(12);
         scroll_frames();
         undo_command(s());
       }},
      {"an edit redone",
       [this] {
         widen(12);
         scroll_frames();
         undo_command(s());
         scroll_frames();
         redo_command(s());
       }},
      {"edits while the fills are made",
       [this] {
         doc(s()).current_master = "m02";
         ui::fill_glyphs_ahead(s(), sequence, 0, kInView, kScale);
         widen(12);
         widen(5);
       }},
      {"another master", [this] { doc(s()).current_master = "m02"; }},
      {"another document", [this] { make_active_document(s(), shapes_font(0.5), std::nullopt); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    fresh();
    scroll_frames();
    c.apply();
    scroll_frames();
    expect_current_fills_ahead();
  }
}

// A batch made from the font before an edit keeps none of the glyphs the
// edit changed (nor those built from them), at the cells' scale as plain.
TEST_F(FillsAheadTest, ABatchMadeBeforeAnEditKeepsOnlyTheUnchangedGlyphs) {
  for (const std::optional<double> scale : {std::optional<double>(kScale), std::optional<double>()}) {
    fresh();
    const Font before = *doc(s()).font;
    const std::atomic<bool> cancel{false};
    GlyphFillBatch batch = make_glyph_fills(before, {5, 12, 20, 30}, doc(s()).current_master, cancel, scale);
    widen(5);
    adopt_glyph_fills(s().glyph_meshes, *doc(s()).font, s().edit_generation, std::move(batch));
    for (const auto& [g, kept] : {std::pair{5, false}, {12, true}, {20, false}, {30, true}})
      EXPECT_EQ(glyph_fill_cached(s().glyph_meshes, *doc(s()).font, g, doc(s()).current_master, scale), kept) << g;
  }
}

}  // namespace
