// The text line's layouts and caret, the character lookups, the glyph mesh
// cache, and what the canvas paints (read from the painter's record).
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <chrono>
#include <map>
#include <thread>
#include <vector>

#include "app/ui/canvas/canvas_paint.h"
#include "core/binary/loaded_font.h"
#include "core/fontbuild/font_build.h"
#include "core/formats/ufo/ufo_sources.h"
#include "canvas_fixture.h"
#include "core/model/kerning.h"
#include "core/model/outline.h"

namespace quillora {
namespace {

struct LayoutTest : CanvasTest {
  std::vector<LineItem> items() { return reading_line_entries({font, editor, "m01", TextDirection::Auto}); }
};

TEST_F(LayoutTest, SideBySideColumns) {
  editor.side_by_side = true;
  struct Case {
    std::size_t cells, columns;
  } cases[] = {{3, 3}, {4, 2}, {10, 4}};
  for (const auto& c : cases) {
    editor.tabs.assign(c.cells, "n");
    const auto it = items();
    std::size_t first_row = 0;
    for (const auto& i : it) first_row += i.y == 0;
    EXPECT_EQ(first_row, c.columns) << c.cells;
  }
  editor.tabs = {"narrow", "n"};
  const auto narrow = items();
  EXPECT_EQ(narrow[0].box->x1 - narrow[0].box->x0, 780);  // 0.78 em
}

TEST_F(LayoutTest, WritingGridSecondRow) {
  editor.writing_grid = true;
  editor.tabs.assign(135, "n");
  const auto it = items();
  ASSERT_EQ(it.size(), 135u);
  EXPECT_EQ(it[9].box->x0, 0);
  EXPECT_DOUBLE_EQ(it[9].y, -1.45 * 1000);
  EXPECT_EQ(it[8].box->x1, 9 * 1050);
}

TEST_F(LayoutTest, RunningTextKerningAndDirections) {
  set_kerning_pair(font, "m01", "A", "V", -80);
  set_kerning_pair(font, "m01", "alef", "bet", -30);
  editor.tabs = {"A", "V"};
  auto it = items();
  EXPECT_EQ(it[1].x, 600 - 80);
  EXPECT_EQ(text_caret_x(it, 2), 520 + 600);
  // Two Hebrew letters in a left-to-right paragraph: right to left, kerned in reading order.
  editor.line_rtl = false;
  editor.tabs = {"alef", "bet"};
  it = items();
  EXPECT_TRUE(it[0].rtl && it[1].rtl);
  EXPECT_EQ(it[1].x, 0);
  EXPECT_EQ(it[0].x, 450 - 30);
  EXPECT_EQ(text_caret_x(it, 0), 420 + 500);
  EXPECT_EQ(text_caret_x({}, 0), 0);
}

TEST_F(LayoutTest, CodePointsOfNames) {
  EXPECT_EQ(glyph_code_point(font, editor, "n.sc"), uint32_t('n'));
  EXPECT_EQ(glyph_code_point(font, editor, "uni00E9.alt"), 0xE9u);
  EXPECT_EQ(glyph_code_point(font, editor, "uniD800"), kNoCodePoint);
  EXPECT_EQ(glyph_code_point(font, editor, "uni00E"), kNoCodePoint);
  EXPECT_EQ(glyphs_for_text(font, "H\u2603o"), (std::vector<std::string>{"H", "o"}));
  // A ligature stands for the characters the layout noted; unknown names for none.
  editor.ligature_chars["f_i"] = {'f', 'i'};
  const std::vector<std::string> names = {"f_i", "n.sc", "nope", "alef"};
  using Chars = std::vector<uint32_t>;
  EXPECT_EQ(glyph_chars(font, editor, names), (std::vector<Chars>{{'f', 'i'}, {'n'}, {}, {0x05D0}}));
  EXPECT_EQ(glyph_bidi_classes(font, editor, names),
            (std::vector<BidiClass>{BidiClass::L, BidiClass::L, BidiClass::ON, BidiClass::R}));
}

TEST_F(LayoutTest, CaretClickTiesGoLow) {
  editor.tabs = {"n", "o"};
  const auto it = items();
  place_text_caret(editor, it, 250);
  EXPECT_EQ(editor.text_cursor, 0u);
  place_text_caret(editor, it, 251);
  EXPECT_EQ(editor.text_cursor, 1u);
  place_text_caret(editor, it, -500);
  EXPECT_EQ(editor.active_tab, 0u);
}

// The Arabic fixture (isolated forms mapped, init/medi/fina and a lam-alef
// ligature in its feature code) and its compiled font.
struct ContextualFormsTest : CanvasTest {
  void SetUp() override {
    auto read = read_single_ufo(std::filesystem::path(QUILLORA_TEST_DATA) / "ArabicForms.ufo", Lang::Fr);
    ASSERT_TRUE(read) << read.error();
    font = std::move(*read);
    auto built = compile_ttf(font);
    ASSERT_TRUE(built) << built.error().message;
    auto loaded = load_binary_font(std::move(built->bytes), Lang::Fr);
    ASSERT_TRUE(loaded) << loaded.error();
    compiled = std::move(*loaded);
    editor.tool = Tool::Text;
  }
  void line(std::string_view text) {
    editor.tabs = glyphs_for_text(font, text);
    editor.text_cursor = editor.tabs.size();
    editor.active_tab = editor.tabs.empty() ? 0 : editor.tabs.size() - 1;
  }
  static CanvasInput typed(std::string text) {
    CanvasInput in;
    in.events.push_back({CanvasEvent::Kind::Text, {}, std::move(text)});
    return in;
  }
  using Names = std::vector<std::string>;
  std::optional<LoadedFont> compiled;
};

TEST_F(ContextualFormsTest, WordsTakeTheirJoinedForms) {
  struct Case {
    const char* text;
    Names forms;
    std::size_t caret;
  } cases[] = {
      {"\u0628\u0645\u0646", {"beh.init", "meem.medi", "noon.fina"}, 3},
      {"\u0628\u0627", {"beh.init", "alef.fina"}, 2},
      // Lam and alef join into one glyph; beh after alef stands alone.
      {"\u0644\u0627\u0628", {"lam_alef", "beh"}, 2},
      {"\u0646", {"noon"}, 1},
  };
  for (const auto& c : cases) {
    line(c.text);
    apply_contextual_forms(editor, font, &*compiled);
    EXPECT_EQ(editor.tabs, c.forms) << c.text;
    EXPECT_EQ(editor.text_cursor, c.caret) << c.text;
    EXPECT_EQ(editor.active_tab, c.caret - 1) << c.text;
    EXPECT_FALSE(editor.needs_compiled_font);
  }
  // The forms keep the characters they stand for, for the next shaping and the bidirectional order.
  EXPECT_EQ(editor.form_chars.at("meem.medi"), 0x0645u);
  EXPECT_EQ(editor.ligature_chars.at("lam_alef"), (std::vector<uint32_t>{0x0644, 0x0627}));
  EXPECT_TRUE(line_is_rtl({font, editor, font.masters.front().id, TextDirection::Auto}));
}

TEST_F(ContextualFormsTest, ACaretInsideAJoinedRunKeepsItsPlace) {
  line("\u0644\u0627\u0628");
  editor.text_cursor = 1;  // between lam and alef
  editor.active_tab = 2;   // beh
  apply_contextual_forms(editor, font, &*compiled);
  EXPECT_EQ(editor.tabs, (Names{"lam_alef", "beh"}));
  EXPECT_EQ(editor.text_cursor, 1u);
  EXPECT_EQ(editor.active_tab, 1u);
}

TEST_F(ContextualFormsTest, TypingReshapesTheWholeRun) {
  bool served = false;
  auto run = [&](const CanvasInput& in, bool font_ready) {
    CanvasContext c = ctx();
    c.current_master = font.masters.front().id;
    c.hooks.preview_font = [&]() -> const LoadedFont* { return font_ready ? &*compiled : nullptr; };
    c.hooks.serve_preview_font = [&] { served = true; };
    canvas_frame(c, in, {{0, 0}, {1000, 764}});
  };
  // Before the compiled font is there the letters wait in their isolated forms.
  run(typed("\u0628\u0645"), false);
  EXPECT_EQ(editor.tabs, (Names{"beh", "meem"}));
  EXPECT_TRUE(editor.needs_compiled_font);
  // The next frames have the font built, and the first one with the font joins them.
  run({}, false);
  EXPECT_TRUE(served);
  EXPECT_EQ(editor.tabs, (Names{"beh", "meem"}));
  run({}, true);
  EXPECT_EQ(editor.tabs, (Names{"beh.init", "meem.fina"}));
  EXPECT_FALSE(editor.needs_compiled_font);
  // A letter typed after them turns the final meem into a medial one.
  run(typed("\u0646"), true);
  EXPECT_EQ(editor.tabs, (Names{"beh.init", "meem.medi", "noon.fina"}));
  EXPECT_EQ(editor.text_cursor, 3u);
  // A line without Arabic letters waits for nothing.
  editor.tabs = {".notdef"};
  apply_contextual_forms(editor, font, nullptr);
  EXPECT_FALSE(editor.needs_compiled_font);
}

// The area the triangles cover, counted once each.
double covered_area(const Tessellation& t) {
  double a = 0;
  for (std::size_t i = 0; i + 2 < t.indices.size(); i += 3) {
    const float* p = t.xy.data();
    const auto A = t.indices[i], B = t.indices[i + 1], C = t.indices[i + 2];
    a += std::fabs((p[2 * B] - p[2 * A]) * (p[2 * C + 1] - p[2 * A + 1]) -
                   (p[2 * C] - p[2 * A]) * (p[2 * B + 1] - p[2 * A + 1])) / 2;
  }
  return a;
}

TEST_F(CanvasTest, MeshCacheKeepsUnchangedGlyphs) {
  GlyphMeshCache cache;
  const auto a = cached_glyph_fill(cache, font, 1, 3, "m01");
  const auto v = cached_glyph_fill(cache, font, 1, 4, "m01");
  const auto aacute = cached_glyph_fill(cache, font, 1, 5, "m01");
  EXPECT_EQ(a->triangle_count(), 2u);
  EXPECT_EQ(aacute->triangle_count(), 2u);
  EXPECT_EQ(cache.builds, 3u);
  // Edit A: V keeps its mesh, A and Aacute (built from A) are rebuilt.
  edit_glyph(font, 3).layers["m01"].contours[0].nodes[2].y = 800;
  EXPECT_EQ(cached_glyph_fill(cache, font, 2, 4, "m01"), v);
  EXPECT_NE(cached_glyph_fill(cache, font, 2, 3, "m01"), a);
  EXPECT_NE(cached_glyph_fill(cache, font, 2, 5, "m01"), aacute);
  EXPECT_EQ(cache.builds, 5u);
}

TEST_F(CanvasTest, FillsMadeOnAWorkerServeOnlyWhileTheirGlyphsStand) {
  const Font copy = font;  // the worker's copy shares the glyphs
  std::atomic<bool> cancel{false};
  const GlyphFillBatch batch = make_glyph_fills(copy, {3, 4, 5}, "m01", cancel);
  ASSERT_EQ(batch.fills.size(), 3u);
  // A is edited before the batch is taken: its fill and Aacute's (built from A) are stale.
  edit_glyph(font, 3).layers["m01"].contours[0].nodes[2].y = 800;
  GlyphMeshCache cache;
  adopt_glyph_fills(cache, font, 2, batch);
  EXPECT_TRUE(glyph_fill_cached(cache, font, 4, "m01"));
  EXPECT_FALSE(glyph_fill_cached(cache, font, 3, "m01"));
  EXPECT_FALSE(glyph_fill_cached(cache, font, 5, "m01"));
  // Each glyph draws the fill made here from the font as it is.
  for (std::size_t glyph : {3, 4, 5}) {
    GlyphMeshCache here;
    const auto made_here = cached_glyph_fill(here, font, 2, glyph, "m01");
    const auto served = cached_glyph_fill(cache, font, 2, glyph, "m01");
    EXPECT_EQ(served->xy, made_here->xy) << glyph;
    EXPECT_EQ(served->indices, made_here->indices) << glyph;
  }
  EXPECT_EQ(cache.builds, 2u);  // V came from the batch
  // A valid fill in the cache stays; a cancelled batch is empty.
  const auto a = cached_glyph_fill(cache, font, 2, 3, "m01");
  adopt_glyph_fills(cache, font, 2, make_glyph_fills(font, {3}, "m01", cancel));
  EXPECT_EQ(cached_glyph_fill(cache, font, 2, 3, "m01"), a);
  cancel = true;
  EXPECT_TRUE(make_glyph_fills(font, {3, 4}, "m01", cancel).fills.empty());
}

TEST_F(CanvasTest, InkedFillsComeBackFromWorkersAsTheFillMadeHere) {
  // "n" becomes a stroke inked with a brush: its cell's fill, once made, is
  // made again on workers when the brush changes, the last fill standing in.
  Contour stroke;
  stroke.nodes = {{100, 0, NodeKind::Line}, {100, 500, NodeKind::Line}, {300, 500, NodeKind::Line}};
  Layer& n = edit_glyph(font, 1).layers["m01"];
  n.contours = {stroke};
  n.ink = default_brush();
  auto made_here = [&](double scale) {
    GlyphMeshCache fresh;
    return cached_glyph_fill_at(fresh, font, 1, 1, "m01", scale);
  };
  // The worker's fill, waited for: none until it comes, then the cache's.
  auto worker_fill = [&](GlyphMeshCache& cache, uint64_t generation, double scale) {
    SharedTessellation got;
    for (int i = 0; i < 2000 && !got; ++i) {
      got = cached_glyph_fill_at(cache, font, generation, 1, "m01", scale);
      if (!got) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return got;
  };
  auto same = [](const SharedTessellation& a, const SharedTessellation& b) {
    return a && b && a->xy == b->xy && a->indices == b->indices;
  };
  for (double scale : {1.0, 0.08}) {
    GlyphMeshCache cache;
    const GlyphHandle before = font.glyphs[1];
    const auto first = cached_glyph_fill_at(cache, font, 1, 1, "m01", scale);  // nothing to show: made here
    ASSERT_TRUE(same(first, made_here(scale))) << scale;
    EXPECT_GT(first->triangle_count(), 0u);
    // A wider brush: the last fill stands in until the worker's comes.
    edit_glyph(font, 1).layers["m01"].ink->max *= 2;
    EXPECT_EQ(cached_glyph_fill_at(cache, font, 2, 1, "m01", scale), nullptr) << scale;
    EXPECT_EQ(last_glyph_fill_at(cache, 1, "m01", scale), first) << scale;
    EXPECT_TRUE(same(worker_fill(cache, 2, scale), made_here(scale))) << scale;
    // Two changes before the first comes back: the newest is drawn.
    edit_glyph(font, 1).layers["m01"].ink->max *= 2;
    (void)cached_glyph_fill_at(cache, font, 3, 1, "m01", scale);
    edit_glyph(font, 1).layers["m01"].ink->min *= 2;
    EXPECT_TRUE(same(worker_fill(cache, 4, scale), made_here(scale))) << scale;
    // Undone: the glyph's earlier copy is back, and so is its fill.
    font.glyphs[1] = before;
    EXPECT_TRUE(same(worker_fill(cache, 5, scale), first)) << scale;
    for (int i = 0; i < 2000 && glyph_fills_busy(cache); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_FALSE(glyph_fills_busy(cache));
  }
}

TEST_F(CanvasTest, SmallGlyphFillsAreCoarserAndFollowEdits) {
  // "o" becomes a disc of radius 250 drawn in four quarter curves.
  Contour disc;
  disc.closed = true;
  const double k = 0.5523 * 250;
  for (auto [x, y, hx0, hy0, hx1, hy1] : std::vector<std::array<double, 6>>{
           {510, 250, 510, 250 + k, 260 + k, 500}, {260, 500, 260 - k, 500, 10, 250 + k},
           {10, 250, 10, 250 - k, 260 - k, 0}, {260, 0, 260 + k, 0, 510, 250 - k}}) {
    disc.nodes.push_back({x, y, NodeKind::Curve, true});
    disc.nodes.push_back({hx0, hy0, NodeKind::Off});
    disc.nodes.push_back({hx1, hy1, NodeKind::Off});
  }
  edit_glyph(font, 2).layers["m01"].contours = {disc};
  edit_glyph(font, 5).layers["m01"].components[0].base = "o";
  GlyphMeshCache cache;
  const auto fine = cached_glyph_fill(cache, font, 1, 2, "m01");
  // A glyph drawn large keeps the cached fill.
  EXPECT_EQ(cached_glyph_fill_at(cache, font, 1, 2, "m01", 1.0), fine);
  // At a few tens of points per em: far fewer triangles, the same shape
  // within 0.4 points, shared by nearby scales.
  const auto small = cached_glyph_fill_at(cache, font, 1, 2, "m01", 0.08);
  EXPECT_LT(small->triangle_count() * 4, fine->triangle_count());
  EXPECT_NEAR(covered_area(*small), covered_area(*fine), 2 * 3.1416 * 250 * 0.4 / 0.08);
  EXPECT_EQ(cached_glyph_fill_at(cache, font, 1, 2, "m01", 0.085), small);
  const auto composite = cached_glyph_fill_at(cache, font, 1, 5, "m01", 0.08);
  const auto other = cached_glyph_fill_at(cache, font, 1, 4, "m01", 0.08);
  EXPECT_EQ(composite->triangle_count(), small->triangle_count());
  // An edit of "o" gives it and the glyph built from it new fills; until
  // they are made, the last ones stand in.
  edit_glyph(font, 2).layers["m01"].contours[0].nodes[0].x = 530;
  EXPECT_EQ(last_glyph_fill_at(cache, 2, "m01", 0.08), small);
  EXPECT_NE(cached_glyph_fill_at(cache, font, 2, 2, "m01", 0.08), small);
  EXPECT_NE(cached_glyph_fill_at(cache, font, 2, 5, "m01", 0.08), composite);
  EXPECT_EQ(cached_glyph_fill_at(cache, font, 2, 4, "m01", 0.08), other);
  EXPECT_EQ(last_glyph_fill_at(cache, 3, "m01", 0.08), nullptr);
}


TEST(Tessellation, NonZeroRuleHolesAndOpenContours) {
  auto square = [](Path& p, double x0, double y0, double x1, double y1, bool ccw) {
    p.move_to({x0, y0});
    if (ccw) p.line_to({x1, y0}), p.line_to({x1, y1}), p.line_to({x0, y1});
    else p.line_to({x0, y1}), p.line_to({x1, y1}), p.line_to({x1, y0});
    p.close();
  };
  Path overlap;
  square(overlap, 0, 0, 100, 100, true);
  square(overlap, 50, 0, 150, 100, true);
  EXPECT_NEAR(covered_area(tessellate_outline(overlap, 0.25)), 15000, 1e-3);
  Path hole;
  square(hole, 0, 0, 100, 100, true);
  square(hole, 25, 25, 75, 75, false);
  EXPECT_NEAR(covered_area(tessellate_outline(hole, 0.25)), 7500, 1e-3);
  Path open;
  open.line_to({5, 5});  // before any move: ignored
  open.move_to({0, 0});
  open.line_to({100, 0});
  open.line_to({100, 100});
  EXPECT_NEAR(covered_area(tessellate_outline(open, 0.25)), 5000, 1e-3);
  Path bad;
  bad.move_to({0, 0});
  bad.line_to({NAN, 5});
  bad.line_to({100, 0});
  bad.line_to({100, INFINITY});
  bad.line_to({0, 100});
  EXPECT_NEAR(covered_area(tessellate_outline(bad, 0.25)), 5000, 1e-3);
  Path lone;
  lone.move_to({3, 3});
  lone.cubic_to({3, 3}, {3, 3}, {3, 3});
  EXPECT_EQ(tessellate_outline(lone, 0.25).triangle_count(), 0u);
  EXPECT_TRUE(flatten_path(lone, 0, 0, 1).empty());
}

TEST(Tessellation, OnTheGridAToothedEdgeOfAnyLengthComesOutAsTheCellShowsIt) {
  // A disc of a hundred thousand points whose edge is toothed finer than the
  // grid (radii 290 and 300 in turn): on a grid of 8 units it keeps a few
  // hundred corners and the area of the disc between the two radii.
  Path disc;
  constexpr int kPoints = 100000;
  for (int i = 0; i < kPoints; ++i) {
    const double angle = 2 * M_PI * i / kPoints, radius = i % 2 ? 300 : 290;
    const Point p{350 + radius * std::cos(angle), 350 + radius * std::sin(angle)};
    if (i == 0) disc.move_to(p);
    else disc.line_to(p);
  }
  disc.close();
  const Tessellation t = tessellate_outline_on_grid(disc, 8);
  EXPECT_LT(t.vertex_count(), 1000u);
  EXPECT_NEAR(covered_area(t), M_PI * 295 * 295, 0.03 * M_PI * 295 * 295);
}

TEST(Tessellation, LongBarsComeInRoundTrianglesThatShareTheirCorners) {
  // A bar 1000 long and 40 high with half-disc ends: the sweep would fan
  // slivers from one end's arc to the other's.
  Path bar;
  const double k = 0.5523 * 20;
  bar.elements.push_back({PathVerb::Move, {0, 20}});
  bar.elements.push_back({PathVerb::Cubic, {0, 20 - k}, {20 - k, 0}, {20, 0}});
  bar.elements.push_back({PathVerb::Line, {1020, 0}});
  bar.elements.push_back({PathVerb::Cubic, {1020 + k, 0}, {1040, 20 - k}, {1040, 20}});
  bar.elements.push_back({PathVerb::Cubic, {1040, 20 + k}, {1020 + k, 40}, {1020, 40}});
  bar.elements.push_back({PathVerb::Line, {20, 40}});
  bar.elements.push_back({PathVerb::Cubic, {20 - k, 40}, {0, 20 + k}, {0, 20}});
  bar.elements.push_back({PathVerb::Close, {}});
  const Tessellation t = tessellate_outline(bar, 0.01);
  EXPECT_NEAR(covered_area(t), 1000 * 40 + 3.14159 * 400, 2);
  EXPECT_LE(t.vertex_count(), t.triangle_count() + 3);  // a simple polygon: each corner once
  // Delaunay: no triangle's circumcircle holds a corner of its neighbour
  // across a shared edge, and only the two halves of the straight part
  // span the bar.
  const float* p = t.xy.data();
  auto in_circle = [&](uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    const double ax = p[2 * a] - p[2 * d], ay = p[2 * a + 1] - p[2 * d + 1], bx = p[2 * b] - p[2 * d],
                 by = p[2 * b + 1] - p[2 * d + 1], cx = p[2 * c] - p[2 * d], cy = p[2 * c + 1] - p[2 * d + 1];
    const double det = (ax * ax + ay * ay) * (bx * cy - cx * by) - (bx * bx + by * by) * (ax * cy - cx * ay) +
                       (cx * cx + cy * cy) * (ax * by - bx * ay);
    const double orient = (p[2 * b] - p[2 * a]) * (p[2 * c + 1] - p[2 * a + 1]) -
                          (p[2 * b + 1] - p[2 * a + 1]) * (p[2 * c] - p[2 * a]);
    return det * (orient > 0 ? 1 : -1) > 1e-3;
  };
  std::map<std::pair<uint32_t, uint32_t>, std::size_t> edges;
  int long_ones = 0;
  for (std::size_t i = 0; i < t.triangle_count(); ++i) {
    const uint32_t* v = &t.indices[3 * i];
    float x0 = 1e9, x1 = -1e9;
    for (int e = 0; e < 3; ++e) {
      x0 = std::min(x0, p[2 * v[e]]), x1 = std::max(x1, p[2 * v[e]]);
      const auto key = std::minmax(v[e], v[(e + 1) % 3]);
      if (const auto it = edges.find(key); it != edges.end()) {
        const uint32_t* w = &t.indices[3 * it->second];
        for (int f = 0; f < 3; ++f)
          if (w[f] != key.first && w[f] != key.second) { EXPECT_FALSE(in_circle(v[0], v[1], v[2], w[f])) << i; }
      } else {
        edges[key] = i;
      }
    }
    long_ones += x1 - x0 > 100;
  }
  EXPECT_EQ(long_ones, 2);
}

// A square contour, counter-clockwise or not.
Contour face_square(double x0, double y0, double x1, double y1, bool ccw) {
  Contour c = rect_contour(x0, y0, x1, y1);
  if (!ccw) std::reverse(c.nodes.begin(), c.nodes.end());
  return c;
}

// The whole layer's tessellation, all its contours at once.
Tessellation whole_fill(const std::vector<Contour>& cs) {
  Path p;
  for (const auto& c : cs) append_contour_path(c, p);
  return tessellate_outline(p, 0.25);
}
double whole_area(const std::vector<Contour>& cs) { return covered_area(whole_fill(cs)); }

TEST(Tessellation, FacesFillAsTheWholeLayerAndFollowTheirOwnContours) {
  // A box with a counter and an island in it; apart, a box with a box of
  // the same direction inside (winding 2, filled once).
  std::vector<Contour> cs = {face_square(0, 0, 300, 300, true), face_square(50, 50, 250, 250, false),
                             face_square(100, 100, 200, 200, true), face_square(400, 0, 500, 100, true),
                             face_square(420, 20, 480, 80, true)};
  auto faces = new_layer_faces();
  uint64_t built = 0;
  auto fill = fill_by_faces(*faces, cs, 0.25, built);
  ASSERT_TRUE(fill);
  EXPECT_NEAR(covered_area(*fill), 70000, 1e-3);
  EXPECT_NEAR(covered_area(*fill), whole_area(cs), 1e-3);
  EXPECT_EQ(built, 4u);  // the counter's face winds 0
  // Moving the apart box builds its face alone: its inner box's is kept.
  for (auto& n : cs[3].nodes) n.x += 10;
  built = 0;
  fill = fill_by_faces(*faces, cs, 0.25, built);
  ASSERT_TRUE(fill);
  EXPECT_EQ(built, 1u);
  EXPECT_NEAR(covered_area(*fill), whole_area(cs), 1e-3);
  // Contours that cross are filled together as one face (non-zero), the
  // faces they do not touch kept; so is one that crosses itself.
  std::vector<Contour> crossing = cs;
  for (auto& n : crossing[2].nodes) n.x += 100;
  built = 0;
  fill = fill_by_faces(*faces, crossing, 0.25, built);
  ASSERT_TRUE(fill);
  EXPECT_EQ(built, 1u);
  EXPECT_NEAR(covered_area(*fill), whole_area(crossing), 1e-3);
  std::vector<Contour> bow = {face_square(0, 0, 100, 100, true)};
  std::swap(bow[0].nodes[1], bow[0].nodes[2]);
  fill = fill_by_faces(*faces, bow, 0.25, built);
  ASSERT_TRUE(fill);
  EXPECT_NEAR(covered_area(*fill), whole_area(bow), 1e-3);
}

// Whether a triangle of the fill holds the point.
bool fill_covers(const Tessellation& t, double x, double y) {
  const float* p = t.xy.data();
  for (std::size_t i = 0; i + 2 < t.indices.size(); i += 3) {
    double s[3];
    for (int e = 0; e < 3; ++e) {
      const auto a = t.indices[i + e], b = t.indices[i + (e + 1) % 3];
      s[e] = (p[2 * b] - p[2 * a]) * (y - p[2 * a + 1]) - (p[2 * b + 1] - p[2 * a + 1]) * (x - p[2 * a]);
    }
    if ((s[0] > 0 && s[1] > 0 && s[2] > 0) || (s[0] < 0 && s[1] < 0 && s[2] < 0)) return true;
  }
  return false;
}

TEST(Tessellation, ClustersOfCrossingContoursFillAsTheWholeLayer) {
  // Each case: a layer whose crossing contours hold others (islands,
  // counters, boxes of either direction), filled as the whole layer is.
  struct Case {
    const char* name;
    std::vector<Contour> contours;
  };
  const std::vector<Case> cases = {
      // A box's side dragged into its counter, an island in the counter.
      {"outer across its counter",
       {face_square(0, 0, 300, 300, true), face_square(50, 50, 350, 250, false), face_square(100, 100, 200, 200, true)}},
      // The same, the island in the part still filled by the box alone.
      {"island under the box",
       {face_square(0, 0, 300, 300, true), face_square(50, 50, 350, 250, false), face_square(10, 10, 40, 40, false)}},
      // Two boxes of one direction overlapping: a hole in one of them.
      {"overlapping boxes and a hole",
       {face_square(0, 0, 200, 200, true), face_square(100, 100, 300, 300, true), face_square(20, 20, 60, 60, false)}},
      // Two overlapping counters in a box.
      {"counters across each other",
       {face_square(0, 0, 400, 400, true), face_square(50, 50, 250, 250, false), face_square(150, 150, 350, 350, false)}},
      // A bow tie holding a box, inside a counter.
      {"bow in a counter",
       {face_square(0, 0, 400, 400, true), face_square(20, 20, 380, 380, false),
        [&] {
          Contour c = face_square(100, 100, 300, 300, true);
          std::swap(c.nodes[1], c.nodes[2]);
          return c;
        }()}},
  };
  for (const Case& c : cases) {
    auto faces = new_layer_faces();
    uint64_t built = 0;
    const auto fill = fill_by_faces(*faces, c.contours, 0.25, built);
    ASSERT_TRUE(fill) << c.name;
    EXPECT_NEAR(covered_area(*fill), whole_area(c.contours), 1e-3) << c.name;
    const Tessellation all = whole_fill(c.contours);
    for (double x = 5; x < 400; x += 10)
      for (double y = 5; y < 400; y += 10)
        EXPECT_EQ(fill_covers(*fill, x, y), fill_covers(all, x, y)) << c.name << " at " << x << ", " << y;
  }
}

TEST(Tessellation, KeptFacesFillAsAFreshStartThroughADragAndItsUndo) {
  // One layer's faces kept across the steps of a drag and what follows it:
  // the outer contour pulled into its counter and past the island, back,
  // contours reordered, one removed, the drag undone. Each step's fill
  // covers the points a fresh start and the whole layer's tessellation do.
  const std::vector<Contour> start = {face_square(0, 0, 400, 400, true), face_square(40, 40, 360, 360, false),
                                      face_square(150, 150, 250, 250, true), face_square(500, 0, 600, 100, true)};
  auto dragged = [&](double dx) {
    std::vector<Contour> cs = start;
    cs[0].nodes[1].x += dx, cs[0].nodes[2].x += dx;  // the right side
    return cs;
  };
  std::vector<std::pair<const char*, std::vector<Contour>>> steps = {
      {"at rest", start},          {"into the counter", dragged(-60)}, {"past the island", dragged(-200)},
      {"turned over", dragged(-450)},     {"back", dragged(-60)},           {"undone", start}};
  std::vector<Contour> bow = start;
  bow[0].nodes[1].x -= 450;  // one corner pulled across the far side
  steps.insert(steps.begin() + 4, {"crossing itself", bow});
  std::vector<Contour> reordered = start;
  std::swap(reordered[0], reordered[2]);
  steps.insert(steps.begin() + 6, {"reordered", reordered});
  std::vector<Contour> fewer = dragged(-200);
  fewer.erase(fewer.begin() + 2);
  steps.insert(steps.begin() + 7, {"island removed", fewer});
  auto kept = new_layer_faces();
  for (const auto& [name, cs] : steps) {
    uint64_t built = 0;
    const auto fill = fill_by_faces(*kept, cs, 0.25, built);
    auto fresh_faces = new_layer_faces();
    const auto fresh = fill_by_faces(*fresh_faces, cs, 0.25, built);
    ASSERT_TRUE(fill && fresh) << name;
    const Tessellation all = whole_fill(cs);
    for (double x = -95; x < 700; x += 10)
      for (double y = -95; y < 500; y += 10) {
        EXPECT_EQ(fill_covers(*fill, x, y), fill_covers(*fresh, x, y)) << name << " at " << x << ", " << y;
        EXPECT_EQ(fill_covers(*fill, x, y), fill_covers(all, x, y)) << name << " at " << x << ", " << y;
      }
  }
}

struct PaintTest : CanvasTest {
  std::vector<ui::PaintPrimitive> paint(uint64_t generation = 1) {
    const CanvasFrame f = frame({});
    ui::CanvasPainter p(nullptr, {{0, 0}, {1000, 764}});
    paint_canvas({font, editor, settings, palette, lang, "m01", "", meshes, generation}, f, p);
    return p.record();
  }
  std::vector<std::string> texts(const std::vector<ui::PaintPrimitive>& r) {
    std::vector<std::string> out;
    for (const auto& p : r)
      if (p.kind == ui::PaintPrimitive::Kind::Text) out.push_back(p.text);
    return out;
  }
  static std::size_t count(const std::vector<ui::PaintPrimitive>& r, ui::PaintPrimitive::Kind k, ui::Rgba c) {
    return std::size_t(std::count_if(r.begin(), r.end(), [&](const auto& p) { return p.kind == k && p.colour == c; }));
  }
  ui::Palette palette = ui::palette_for_theme(Theme::Dark);
  GlyphMeshCache meshes;
};

TEST_F(PaintTest, GridsAppearFromTheirThresholds) {
  editor.tabs = {"H"};
  settings.show_metrics = false;
  const ui::Rgba unit = ui::faded(palette.hairline, 0.45f);
  editor.fit_requested = false;
  editor.zoom = 5.9f;
  EXPECT_EQ(count(paint(), ui::PaintPrimitive::Kind::Line, unit), 0u);
  editor.zoom = 6;
  EXPECT_GT(count(paint(), ui::PaintPrimitive::Kind::Line, unit), 100u);
  // The user grid: step 10 at 0.3 points per unit is drawn every 40 units.
  settings.int_coords = false;
  settings.show_grid = true;
  editor.zoom = 0.3f;
  editor.pan = {0, 764};
  const auto r = paint();
  std::vector<float> xs;
  for (const auto& p : r)
    if (p.kind == ui::PaintPrimitive::Kind::Line && p.colour == palette.hairline && p.points[0].x == p.points[1].x)
      xs.push_back(p.points[0].x);
  ASSERT_GE(xs.size(), 2u);
  EXPECT_NEAR(xs[1] - xs[0], 12, 1e-3);
  settings.grid_step = 0.5;
  EXPECT_EQ(count(paint(), ui::PaintPrimitive::Kind::Line, palette.hairline), 0u);
}

TEST_F(PaintTest, MetricLabelsAndTheStripHint) {
  font.masters[0].ascender = 0;
  editor.tabs = {"H"};
  auto t = texts(paint());
  // An ascender at 0 shares the baseline's label, with no number, rather than printing over it.
  EXPECT_TRUE(std::count(t.begin(), t.end(), "ascender \u00B7 baseline"));
  EXPECT_FALSE(std::count(t.begin(), t.end(), "baseline"));
  EXPECT_TRUE(std::count(t.begin(), t.end(), "H  \u00B7  250"));
  editor.tabs.clear();
  t = texts(paint());
  EXPECT_TRUE(std::count(t.begin(), t.end(), "Reading line: the current text, set with its widths and kerning."));
  EXPECT_TRUE(std::count(t.begin(), t.end(), "Double-click a glyph in the Font view, or type text with the Text tool (T)."));
  // The strip is filled with panel_alt.
  const auto r = paint();
  EXPECT_TRUE(std::any_of(r.begin(), r.end(), [&](const auto& p) {
    return p.kind == ui::PaintPrimitive::Kind::FilledRect && p.colour == palette.panel_alt && p.rect.min.y == 700;
  }));
}

TEST_F(PaintTest, ColourGlyphLayersAndLegend) {
  font.palettes = {{Rgba{200, 0, 0, 255}}};
  Glyph& a = edit_glyph(font, 3);
  a.color_layers = {{"n", 0}, {"o", kTextColorEntry}};
  editor.tabs = {"A"};
  auto r = paint();
  EXPECT_EQ(count(r, ui::PaintPrimitive::Kind::Mesh, ui::faded(ui::Rgba{200, 0, 0, 255}, 0.55f)), 1u);
  EXPECT_EQ(count(r, ui::PaintPrimitive::Kind::Mesh, ui::faded(palette.text_strong, 0.22f)), 1u);
  auto t = texts(r);
  // The legend lists the top layer first.
  auto o = std::find(t.begin(), t.end(), "o"), n = std::find(t.begin(), t.end(), "n");
  ASSERT_TRUE(o != t.end() && n != t.end());
  EXPECT_LT(o, n);
  // A glyph used as a layer shows that layer's colour and the legend, its name in the accent colour.
  editor.tabs = {"n"};
  r = paint();
  EXPECT_EQ(count(r, ui::PaintPrimitive::Kind::Mesh, ui::faded(ui::Rgba{200, 0, 0, 255}, 0.55f)), 1u);
  EXPECT_EQ(count(r, ui::PaintPrimitive::Kind::Mesh, ui::faded(palette.text_strong, 0.1f)), 0u);
  auto accent_name = [&](const std::vector<ui::PaintPrimitive>& got) {
    return std::any_of(got.begin(), got.end(), [&](const auto& p) {
      return p.kind == ui::PaintPrimitive::Kind::Text && p.text == "n" && p.colour == palette.accent;
    });
  };
  EXPECT_TRUE(accent_name(r));
  // The glyphs using "n" are kept from edit to edit: A no longer using it,
  // "n" is filled as any glyph; used again while "n" itself is edited (a
  // drag), the layer's colour and the legend are back.
  edit_glyph(font, 3).color_layers = {{"o", 0}};
  r = paint(2);
  EXPECT_EQ(count(r, ui::PaintPrimitive::Kind::Mesh, ui::faded(palette.text_strong, 0.1f)), 1u);
  EXPECT_EQ(count(r, ui::PaintPrimitive::Kind::Mesh, ui::Rgba{200, 0, 0, 255}), 0u);  // the reading strip
  EXPECT_FALSE(accent_name(r));
  edit_glyph(font, 3).color_layers = {{"n", 0}};
  edit_glyph(font, 1).layers["m01"].contours[0].nodes[0].x += 5;
  r = paint(3);
  EXPECT_EQ(count(r, ui::PaintPrimitive::Kind::Mesh, ui::faded(ui::Rgba{200, 0, 0, 255}, 0.55f)), 1u);
  EXPECT_TRUE(accent_name(r));
  edit_glyph(font, 1).layers["m01"].contours[0].nodes[0].x += 5;
  EXPECT_TRUE(accent_name(paint(4)));
}

TEST_F(PaintTest, KerningValuesOnTheLine) {
  set_kerning_pair(font, "m01", "A", "V", -35);
  editor.tabs = {"A", "V", "n"};
  const auto t = texts(paint());
  EXPECT_TRUE(std::count(t.begin(), t.end(), "\u221235"));
  EXPECT_EQ(std::count_if(t.begin(), t.end(), [](const std::string& s) { return s.rfind("+", 0) == 0; }), 0);
}

}  // namespace
}  // namespace quillora
