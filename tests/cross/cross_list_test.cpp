/*
 * Tests the crossing of two fonts, from the rules to the view. The first tests check pure
 * functions: when a swap is advised, which rows a filter shows, and which pair of outlines a
 * preview cell takes. The next builds the list of shared glyphs directly. The fixture tests then
 * open a crossed font in the application state, wait for the list made by a background task, and
 * check undo steps, counts, the report and the drawn previews.
 */
#include <chrono>
#include <functional>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include "app/app_fixture.h"
#include "app/cross/cross_list.h"
#include "app/ui/cross/cross_view.h"
#include "core/interpolation/crossing.h"
#include "interpolation/crossing_fixtures.h"
#include "core/interpolation/morph_glyph.h"
#include "core/model/glyph_set.h"

namespace quillora {
namespace {

// Sets only the fields that the advice and filter rules are tested on; the rest of the record
// keeps its defaults.
MorphRecord plan_with(double strain, double tension = 0, bool missing = false) {
  MorphRecord r;
  r.strain = strain;
  r.tension = tension;
  r.missing_outline = missing;
  return r;
}

// Strain has to be strictly above the threshold, so 0.075 against 0.075 gives no advice. Tension
// advises by itself: 0.02 is enough although strain 0.01 is far below 0.2. A missing outline
// overrides both.
TEST(CrossAdvice, SwapIsAdvisedAboveTheThresholdOrOnDeviation) {
  struct Case {
    MorphRecord plan;
    double threshold;
    bool advised;
  };
  const Case cases[] = {
      {plan_with(0.08), 0.075, true},
      {plan_with(0.075), 0.075, false},  // equal: not on strain alone
      {plan_with(0.01, 0.02), 0.2, true},
      {plan_with(0.5, 0.5, true), 0.02, false},  // an empty side is never advised
  };
  for (const Case& c : cases) EXPECT_EQ(cross_swap_advised(c.plan, c.threshold), c.advised) << c.plan.strain;
}

TEST(CrossAdvice, RowFilter) {
  // The check limit lies below the swap threshold: at 0.075, strain 0.06 is already listed and
  // 0.04 is not, unless its tension brings it in.
  EXPECT_TRUE(cross_row_shown(plan_with(0.06), false, CrossFilter::ToCheck, 0.075));
  EXPECT_FALSE(cross_row_shown(plan_with(0.04), false, CrossFilter::ToCheck, 0.075));
  EXPECT_TRUE(cross_row_shown(plan_with(0.04, 0.02), false, CrossFilter::ToCheck, 0.075));
  EXPECT_TRUE(cross_row_shown(plan_with(0), true, CrossFilter::Swapped, 0.075));
  EXPECT_FALSE(cross_row_shown(plan_with(0), true, CrossFilter::Morphed, 0.075));
  EXPECT_TRUE(cross_row_shown(plan_with(0), true, CrossFilter::All, 0.075));
  // Strain 0.06 is shown in the warning colour without a swap advice.
  EXPECT_TRUE(cross_needs_check(plan_with(0.06), 0.075));
  EXPECT_FALSE(cross_swap_advised(plan_with(0.06), 0.075));
}

TEST(CrossPreviews, SwapMarkerAndPairs) {
  // The five cells stand at 0, 25, 50, 75 and 100, and the index is the number of cells strictly
  // below the swap point. For 37.5 these are 0 and 25, so 2; for 100 the last cell does not count,
  // so 4; for 120 all five do.
  const std::pair<double, int> markers[] = {{-5, 0}, {0, 0}, {10, 1}, {25, 1}, {37.5, 2}, {50, 2},
                                            {75, 3}, {99, 4}, {100, 4}, {120, 5}};
  for (const auto& [point, index] : markers) EXPECT_EQ(swap_marker_index(point), index) << point;
  // Swap point 50: cells 0 and 1 below it, 2 to 4 from it on.
  for (int cell = 0; cell < 5; ++cell) EXPECT_EQ(swap_preview_pair(50, cell * 0.25), cell < 2 ? 1 : 2) << cell;
  // A cell shows pair 2 as soon as its time reaches the swap point. At 0 that is every cell, at
  // 100 only the last, and it takes 101 to keep pair 1 throughout.
  for (int cell = 0; cell < 5; ++cell) EXPECT_EQ(swap_preview_pair(0, cell * 0.25), 2);
  for (int cell = 0; cell < 5; ++cell) EXPECT_EQ(swap_preview_pair(100, cell * 0.25), cell < 4 ? 1 : 2);
  for (int cell = 0; cell < 5; ++cell) EXPECT_EQ(swap_preview_pair(101, cell * 0.25), 1);
  EXPECT_EQ(swap_point_text(50), "50");
  EXPECT_EQ(swap_point_text(37.5), "37.5");
}

// The second layer has one contour more, and the result keeps only the one they share. Halfway,
// width is (200 + 400) / 2 = 300, the first node's x is (0 + 100) / 2 = 50 and the opposite
// corner's y is (100 + 200) / 2 = 150.
TEST(CrossPreviews, InterpolationMovesTheSharedNodes) {
  Layer a = test::layer_of({test::box_contour(0, 0, 100, 100)}, 200);
  Layer b = test::layer_of({test::box_contour(100, 0, 300, 200), test::box_contour(0, 0, 10, 10)}, 400);
  const Layer half = interpolate_plan_layers(a, b, 0.5);
  EXPECT_DOUBLE_EQ(half.width, 300);
  ASSERT_EQ(half.contours.size(), 1u);
  EXPECT_DOUBLE_EQ(half.contours[0].nodes[0].x, 50);
  EXPECT_DOUBLE_EQ(half.contours[0].nodes[2].y, 150);
}

// Two small fonts: o and l in both, z only in the first, x unexported, and
// an empty space that has nothing to morph.
std::pair<Font, Font> crossing_sources() {
  auto source = [](bool first) {
    Font f = new_font();
    f.info.family = first ? "Un" : "Deux";
    auto add = [&](const std::string& name, uint32_t code, Layer layer, bool exported = true) {
      Glyph g = new_glyph(name, code);
      // Layers are keyed by master id, so the outline has to be stored under the id of this font's
      // own master.
      g.layers[f.masters[0].id] = std::move(layer);
      g.export_ = exported;
      f.glyphs.push_back(std::move(g));
    };
    add("o", 'o', first ? test::o_layer(300, 250, 250, 60, 600) : test::o_layer(300, 200, 260, 100, 600));
    add("l", 'l', test::layer_of({first ? test::box_contour(50, 0, 130, 700) : test::box_contour(40, 0, 200, 720)}, 200));
    add("space", ' ', test::layer_of({}, 250));
    // x is drawn in both fonts but exported only by the second, so it must neither be listed nor
    // be counted as missing.
    add("x", 'x', test::layer_of({test::box_contour(0, 0, 100, 100)}, 200), !first);
    if (first) add("z", 'z', test::layer_of({test::box_contour(0, 0, 300, 500)}, 350));
    // The glyphs were pushed straight into the vector, so the index is rebuilt before the font is
    // handed out.
    reindex_glyphs(f);
    return f;
  };
  return {source(true), source(false)};
}

TEST(CrossList, ListsTheExportedGlyphsWithACounterpart) {
  const auto [a, b] = crossing_sources();
  const auto source = make_cross_source(a, b);
  TaskProgress progress;
  const CrossList list = build_cross_list(*source, progress);
  std::vector<std::string> names;
  for (const CrossRow& row : list.rows) names.push_back(row.glyph);
  // The rows come in order of strain, so a copy of the names is sorted to make the comparison
  // independent of the measured values.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"l", "o"}));
  EXPECT_EQ(list.missing, 1u);  // z
  // Greatest strain first, so the glyphs that most need attention head the list.
  EXPECT_TRUE(std::is_sorted(list.rows.begin(), list.rows.end(), [](const CrossRow& x, const CrossRow& y) {
    return x.plan->strain > y.plan->strain;
  }));
  EXPECT_EQ(progress.done.load(), progress.total.load());
}

// Opens the crossed pair as the active document. The list is made in the background, so
// open_crossing() returns only once it is there, and tests may read s().cross.rows right after it.
class CrossView : public AppFixture {
 protected:
  void open_crossing() {
    const auto [a, b] = crossing_sources();
    make_active_document(s(), std::make_shared<Font>(cross_fonts(a, b).font), std::nullopt);
    ASSERT_TRUE(doc(s()).font->cross);
    refresh_until_listed();
  }
  // The first call starts the task and the later ones let the state take up its result, which
  // clears cross.task. Sleeping without calling refresh_cross_list() again would not be enough.
  // The 30-second limit turns a stuck task into a failure instead of a hang.
  void refresh_until_listed() {
    refresh_cross_list(s());
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (s().cross.task && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      refresh_cross_list(s());
    }
    ASSERT_FALSE(s().cross.task);
  }
};

TEST_F(CrossView, TheListIsBuiltOncePerSources) {
  open_crossing();
  EXPECT_EQ(s().cross.lists_built, 1u);
  EXPECT_EQ(s().cross.rows.size(), 2u);
  // With the same sources, a second refresh must start no task and leave the counter at 1.
  refresh_cross_list(s());
  EXPECT_FALSE(s().cross.task);
  EXPECT_EQ(s().cross.lists_built, 1u);
  // Editing the crossed font keeps the list: it describes the sources.
  touch(s());
  refresh_cross_list(s());
  EXPECT_FALSE(s().cross.task);
}

TEST_F(CrossView, AdviceIsAppliedAsOneStepAndOnlyOnce) {
  open_crossing();
  CrossViewState& c = s().cross;
  c.threshold = 0.02;
  for (const CrossRow& row : c.rows) ASSERT_FALSE(is_swapped(*doc(s()).font, row.glyph));
  // Make every row advised whatever its measures.
  for (CrossRow& row : c.rows) {
    // The row holds its plan through a shared pointer, so a copy is changed and put in its place;
    // other holders of the old record do not see the forced strain.
    auto strained = std::make_shared<MorphRecord>(*row.plan);
    strained->strain = 0.5;
    row.plan = strained;
  }
  EXPECT_EQ(cross_counts(s()).advised_not_applied, 2u);
  const std::size_t steps = doc(s()).undo.size();
  // Both swaps go into one undo step. The second call finds nothing left to apply, returns false
  // and adds no step.
  EXPECT_TRUE(apply_swap_advice(s()));
  EXPECT_EQ(doc(s()).undo.size(), steps + 1);
  EXPECT_EQ(cross_counts(s()).swapped, 2u);
  EXPECT_EQ(cross_counts(s()).advised_not_applied, 0u);
  EXPECT_FALSE(apply_swap_advice(s()));
  EXPECT_EQ(doc(s()).undo.size(), steps + 1);
  // The current choice clicked again changes nothing; the other one is a step.
  EXPECT_FALSE(choose_cross_mode(s(), c.rows[0], true));
  // Putting the first glyph back to morphing leaves one swapped and one advised but not applied,
  // which are the figures of the report below; the one without a counterpart is z.
  EXPECT_TRUE(choose_cross_mode(s(), c.rows[0], false));
  EXPECT_EQ(doc(s()).undo.size(), steps + 2);
  const std::string report = fmt::format("{}", cross_report_lines(s()).at(0));
  EXPECT_EQ(report, "croisement : 2 glyphes · 1 échangés · 1 sans équivalent · 1 conseillés non appliqués · seuil 0.02 · "
                    "point d'échange 50");
}

// The positions of the vertices one frame of the view hands over, in order.
std::vector<float> drawn_vertices(AppState& state, const std::function<void(const std::function<void()>&)>& frame) {
  // The fixture's frame() is a member, so the caller passes it in wrapped in a function. The draw
  // data belongs to ImGui and is replaced by the next frame, hence the copy.
  frame([&] { ui::cross_view(state, {{0, 0}, {1200, 800}}); });
  std::vector<float> out;
  const ImDrawData* d = ImGui::GetDrawData();
  for (int i = 0; i < d->CmdListsCount; ++i)
    for (const ImDrawVert& v : d->CmdLists[i]->VtxBuffer) out.insert(out.end(), {v.pos.x, v.pos.y});
  return out;
}

TEST_F(CrossView, PreviewsMadeOnTheWorkerAndKeptDrawAsPreviewsMadeAnew) {
  open_crossing();
  CrossViewState& c = s().cross;
  auto draw = [this](const std::function<void()>& body) { frame(body, ImVec2(1200, 800)); };
  // Both glyphs swapped (the swap point is the swap rule's), and no row shown:
  // the previews come from the worker alone.
  for (const CrossRow& row : std::vector<CrossRow>(c.rows)) ASSERT_TRUE(choose_cross_mode(s(), row, true));
  c.filter = CrossFilter::Morphed;
  (void)drawn_vertices(s(), draw);
  // Frames go on being drawn while waiting, so that the view can take up finished previews; the
  // deadline keeps a stuck worker from blocking the run.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (ui::cross_previews_pending(s()) && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    (void)drawn_vertices(s(), draw);
  }
  ASSERT_FALSE(ui::cross_previews_pending(s()));
  c.filter = CrossFilter::All;
  const std::vector<float> from_worker = drawn_vertices(s(), draw);
  // The swap point moved across a cell's time: that cell shows the plan's other pair.
  set_cross_swap_point(s(), 20);
  // From 50 to 20, only the cell at 25 changes side: it was below the swap point and is now past
  // it.
  const std::vector<float> moved = drawn_vertices(s(), draw);
  // Checked before the cache is emptied, since the redraws below have to make previews anew.
  EXPECT_EQ(c.previews_built, 0u);
  // The same frames drawn from an emptied cache, at each swap point.
  c.previews.reset();
  EXPECT_EQ(drawn_vertices(s(), draw), moved);
  set_cross_swap_point(s(), 50);
  c.previews.reset();
  EXPECT_EQ(drawn_vertices(s(), draw), from_worker);
  // If both swap points drew alike, the two comparisons above would prove nothing.
  EXPECT_NE(from_worker, moved);
}

TEST_F(CrossView, ANameListedTwiceCountsOnceAsSwapped) {
  open_crossing();
  CrossViewState& c = s().cross;
  ASSERT_TRUE(choose_cross_mode(s(), c.rows[0], true));
  // The list is now A, B, A with A swapped. All three rows are counted, A counts once as swapped,
  // and the remaining 3 - 1 = 2 are given as morphed.
  c.rows.push_back(c.rows[0]);
  const CrossCounts n = cross_counts(s());
  EXPECT_EQ(n.all, 3u);
  EXPECT_EQ(n.swapped, 1u);
  EXPECT_EQ(n.morphed, 2u);
}

}  // namespace
}  // namespace quillora
