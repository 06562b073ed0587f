// The matter rules, applying outlines, the preview cache and the console words.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "app/liquid/liquid_apply.h"
#include "app/liquid/liquid_console.h"
#include "app/liquid/liquid_preview.h"
#include "app/ui/frame/scenario_words.h"
#include "liquid_fixture.h"
#include "core/interpolation/compatibility.h"
#include "core/stroke/liquid.h"

namespace quillora {
namespace {

TEST_F(LiquidFixture, MatterEditsGoToTheOwnMatterElseTheSharedOneCreatedWithDefaults) {
  EXPECT_EQ(displayed_liquid_style(s()), LiquidStyle{});
  EXPECT_FALSE(font().liquid);
  const std::size_t before = undo_count();
  EXPECT_TRUE(set_liquid_value(s(), LiquidField::Melt, 80));
  EXPECT_EQ(undo_count(), before + 1);
  ASSERT_TRUE(font().liquid);
  LiquidStyle expected;
  expected.melt = 80;
  EXPECT_EQ(*font().liquid, expected);
  // An own matter takes the edits; the shared one keeps its values.
  font().liquid_masters[doc(s()).current_master] = LiquidStyle{};
  set_liquid_value(s(), LiquidField::Mass, 2);
  EXPECT_EQ(font().liquid_masters[doc(s()).current_master].mass, 2);
  EXPECT_EQ(font().liquid->mass, 1);
  EXPECT_EQ(displayed_liquid_style(s()).mass, 2);
}

TEST_F(LiquidFixture, ApplyWritesTheLayerAndNamesTheFirstMasterThatDoesNotMatch) {
  use_font(3);
  const auto& masters = font().masters;
  doc(s()).current_master = masters[0].id;
  set_strokes({line_stroke({{100, 100, 40}, {300, 100, 40}})}, 2);  // c: no layer yet
  apply_liquid_to_glyph(s(), 2);
  ASSERT_TRUE(glyph(2).layers.count(masters[0].id));
  EXPECT_FALSE(glyph(2).layers.at(masters[0].id).contours.empty());
  EXPECT_EQ(s().status_text, "c: liquid outline written to the layer");
  // a: its other masters' layers hold one square; the written outline has
  // other node counts, so the second master is named, never the third.
  set_strokes({line_stroke({{100, 100, 40}, {300, 100, 40}}), line_stroke({{100, 400, 40}})}, 0);
  edit_glyph(font(), 0).layers[masters[0].id].components.push_back(Component{"b"});
  for (Lang lang : {Lang::En, Lang::Fr}) {
    s().lang = lang;
    apply_liquid_to_glyph(s(), 0);
    EXPECT_EQ(doc(s()).undo.back().label, lang == Lang::En ? "Apply liquid · a" : "Appliquer le liquide · a");
    const Layer& own = glyph(0).layers.at(masters[0].id);
    EXPECT_TRUE(own.components.empty());
    const auto why = compare_layers(own, glyph(0).layers.at(masters[1].id), lang);
    ASSERT_TRUE(why);
    EXPECT_EQ(s().status_text, lang == Lang::En
                                   ? "a: outline written, but not interpolable with master M1 (" + *why + ")"
                                   : "a : silhouette posée, mais non interpolable avec le master M1 (" + *why + ")");
  }
  // With the second master's layer emptied, the third is the first compared.
  edit_glyph(font(), 0).layers[masters[1].id].contours.clear();
  apply_liquid_to_glyph(s(), 0);
  EXPECT_NE(s().status_text.find("master M2 ("), std::string::npos) << s().status_text;
}

TEST_F(LiquidFixture, ApplyToAllCountsWhatWasWrittenWithOneStep) {
  for (Lang lang : {Lang::En, Lang::Fr}) {
    s().lang = lang;
    const std::size_t before = undo_count();
    apply_liquid_to_all(s());
    EXPECT_EQ(undo_count(), before + 1);
    EXPECT_EQ(doc(s()).undo.back().label, lang == Lang::En ? "Apply liquid to all" : "Appliquer le liquide à tous");
    EXPECT_EQ(s().status_text, lang == Lang::En ? "0 liquid glyphs written to the master"
                                                : "0 glyphe liquide posé dans le master");
  }
  set_strokes({line_stroke({{100, 100, 40}})}, 1);
  set_strokes({line_stroke({{100, 100, 40}})}, 2);
  apply_liquid_to_all(s());
  EXPECT_EQ(s().status_text, "2 glyphes liquides posés dans le master");
}

TEST_F(LiquidFixture, PreviewIsRebuiltOnlyWhenWhatItIsMadeOfChanges) {
  set_strokes({line_stroke({{100, 100, 40}, {300, 100, 40}})}, 1);
  const std::size_t start = liquid_previews_built();
  auto p = liquid_preview_latest(s(), 1);  // nothing cached: built at once
  ASSERT_TRUE(p);
  EXPECT_GE(p->contours, 1u);
  EXPECT_GT(p->nodes, 0u);
  EXPECT_EQ(liquid_previews_built(), start + 1);
  // Radius and pressure only shape strokes being drawn.
  set_liquid_value(s(), LiquidField::Radius, 90);
  set_liquid_value(s(), LiquidField::PressureMin, 0.5);
  set_liquid_value(s(), LiquidField::PressureCurve, 2);
  set_liquid_value(s(), LiquidField::Spacing, 0.3);
  EXPECT_TRUE(liquid_preview_latest(s(), 1));
  EXPECT_EQ(liquid_previews_built(), start + 1);
  set_liquid_value(s(), LiquidField::Melt, 60);
  EXPECT_FALSE(liquid_preview_current(s(), 1));
  wait_current(1, [&] { return liquid_preview_latest(s(), 1); });
  EXPECT_EQ(liquid_previews_built(), start + 2);
  // A changed glyph keeps its stale preview drawn, even within the frame's
  // budget, while a worker builds the current one.
  const LiquidPreview before_change = *liquid_preview_latest(s(), 1);
  set_liquid_value(s(), LiquidField::Melt, 10);
  const auto past = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  const auto later = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  auto stale = liquid_preview_budgeted(s(), 1, later);
  ASSERT_TRUE(stale);
  EXPECT_EQ(stale->path, before_change.path);
  wait_current(1, [&] { return liquid_preview_budgeted(s(), 1, past); });
  const std::size_t built = liquid_previews_built();
  const auto now_current = liquid_preview_budgeted(s(), 1, past);  // current now: no rebuild
  ASSERT_TRUE(now_current);
  EXPECT_EQ(now_current->path, fresh_path(1));
  EXPECT_EQ(liquid_previews_built(), built);
  // Strokes all gone: the entry goes too.
  set_strokes({}, 1);
  EXPECT_FALSE(liquid_preview_latest(s(), 1));
  EXPECT_EQ(liquid_preview_key(s(), 1), 0u);
}

TEST_F(LiquidFixture, BudgetAsksForAFrameForWhatItLeavesAndTriesAFailingGlyphOnce) {
  const auto past = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  const auto later = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  set_strokes({line_stroke({{100, 100, 40}, {300, 100, 40}})}, 1);
  ASSERT_TRUE(liquid_preview_budgeted(s(), 1, later));
  // A stale preview left for a worker: a frame is asked for when its result
  // is there, else an idle window would show the stale one for ever.
  set_liquid_value(s(), LiquidField::Melt, 70);
  const int repaints = ctx.repaints;
  EXPECT_TRUE(liquid_preview_budgeted(s(), 1, past));
  wait_current(1, [&] { return liquid_preview_budgeted(s(), 1, past); });
  for (int i = 0; i < 1000 && ctx.repaints == repaints; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_GT(ctx.repaints, repaints);
  // One node of radius 0 melts into nothing: tried once while it stays so,
  // and no frame is asked for it.
  set_strokes({line_stroke({{100, 100, 0}})}, 2);
  const std::size_t start = liquid_previews_built();
  EXPECT_FALSE(liquid_preview_budgeted(s(), 2, later));
  EXPECT_FALSE(liquid_preview_budgeted(s(), 2, later));
  EXPECT_EQ(liquid_previews_built(), start + 1);
  const int before_failing = ctx.repaints;
  EXPECT_FALSE(liquid_preview_budgeted(s(), 2, past));
  EXPECT_EQ(ctx.repaints, before_failing);
  set_strokes({line_stroke({{100, 100, 30}})}, 2);
  EXPECT_TRUE(liquid_preview_budgeted(s(), 2, later));
  EXPECT_EQ(liquid_previews_built(), start + 2);
}

// While the edited glyph changes in every frame, what is drawn is always the
// exact outline of some inputs it went through, and once the changes stop it
// is the outline a fresh build gives for the inputs shown, whatever was in
// flight: a drag across the glyph, a return to earlier inputs (as undo
// gives), the melt, the mass, another master.
TEST_F(LiquidFixture, EditedGlyphIsBuiltOnAWorkerAndEndsAsAFreshBuild) {
  use_font(2);
  const std::string light = font().masters[0].id, other = font().masters[1].id;
  set_strokes({line_stroke({{100, 100, 40}, {300, 100, 40}}), line_stroke({{100, 300, 30}, {200, 380, 30}})}, 1);
  std::vector<Path> seen{fresh_path(1)};
  auto frame = [&] {
    const auto p = liquid_preview_latest(s(), 1);
    ASSERT_TRUE(p);
    seen.push_back(fresh_path(1));
    EXPECT_TRUE(std::find(seen.begin(), seen.end(), p->path) != seen.end()) << "a shape no inputs gave";
  };
  auto settled = [&] {
    wait_current(1, [&] { return liquid_preview_latest(s(), 1); });
    EXPECT_EQ(liquid_preview_latest(s(), 1)->path, fresh_path(1));
  };
  frame();  // nothing cached: built at once
  EXPECT_TRUE(liquid_preview_current(s(), 1));
  // A node dragged across the other stroke.
  for (int step = 0; step <= 20; ++step) {
    strokes(1)[0].nodes[1].x = 300 - 10.0 * step;
    strokes(1)[0].nodes[1].y = 100 + 14.0 * step;
    frame();
  }
  settled();
  // Back to where the drag started while the worker has the newer inputs.
  const std::vector<LiquidStroke> start = glyph(1).liquid;
  strokes(1)[0].nodes[1] = {320, 500, 60};
  frame();
  strokes(1) = start;
  frame();
  settled();
  for (double melt : {0.0, 30.0, 90.0, 15.0}) {
    set_liquid_value(s(), LiquidField::Melt, melt);
    frame();
  }
  settled();
  for (double mass : {0.6, 1.8, 1.2}) {
    set_liquid_value(s(), LiquidField::Mass, mass);
    frame();
  }
  settled();
  font().liquid_masters[other] = LiquidStyle{};
  font().liquid_masters[other].melt = 55;
  doc(s()).current_master = other;
  frame();
  settled();
  doc(s()).current_master = light;
  frame();
  settled();
  // What Apply writes is the fresh build too.
  apply_liquid_to_glyph(s(), 1);
  Path written;
  for (const Contour& c : glyph(1).layers.at(light).contours) append_contour_path(c, written);
  EXPECT_EQ(written, fresh_path(1));
}

TEST_F(LiquidFixture, ConsoleWordsDriveTheToolWithoutThePointer) {
  auto run_line = [&](std::vector<std::string> words) { liquid_console_command(s(), words); };
  // Matter values beyond the sliders' ranges are taken as they are.
  run_line({"mass", "5"});
  EXPECT_EQ(displayed_liquid_style(s()).mass, 5);
  std::size_t before = undo_count();
  for (std::vector<std::string> refused : std::vector<std::vector<std::string>>{
           {"mass", "abc"}, {"mass"}, {"melt", "nan"}, {"step", "inf"}, {"wobble", "-inf"}, {"ma"}, {"toolongword"},
           {"stroke", "10"}, {"stroke", "nan,5"}, {"stroke", "1,2,-3"}, {"stroke", "1,2,inf"}, {"master", "m09"},
           {"frobnicate", "1"}}) {
    run_line(refused);
    EXPECT_EQ(undo_count(), before) << refused[0] << " " << (refused.size() > 1 ? refused[1] : "");
  }
  EXPECT_EQ(displayed_liquid_style(s()).mass, 5);
  EXPECT_EQ(glyph().liquid.size(), 0u);
  run_line({"mirror"});
  EXPECT_TRUE(displayed_liquid_style(s()).mirror);
  run_line({"mirror", "off"});
  EXPECT_FALSE(displayed_liquid_style(s()).mirror);
  run_line({"mirror", "no"});
  EXPECT_TRUE(displayed_liquid_style(s()).mirror);
  run_line({"tool", "move"});
  EXPECT_EQ(view().tool, LiquidTool::Move);
  run_line({"tool", "select"});
  EXPECT_EQ(view().tool, LiquidTool::Draw);
  // Strokes: the default radius for two numbers, pieces that are no number dropped.
  run_line({"radius", "25"});
  run_line({"stroke", "100,200", "300,200,40", "10,x,20", "7"});
  ASSERT_EQ(glyph().liquid.size(), 1u);
  EXPECT_EQ(glyph().liquid[0].nodes,
            (std::vector<LiquidNode>{{100, 200, 25}, {300, 200, 40}, {10, 20, 25}}));
  EXPECT_FALSE(glyph().liquid_base.empty());
  // Clear keeps the base; own twice records a second step and changes nothing more.
  run_line({"clear"});
  EXPECT_TRUE(glyph().liquid.empty());
  EXPECT_FALSE(glyph().liquid_base.empty());
  run_line({"own"});
  const LiquidStyle own = font().liquid_masters.at(doc(s()).current_master);
  before = undo_count();
  run_line({"own"});
  EXPECT_EQ(undo_count(), before + 1);
  EXPECT_EQ(font().liquid_masters.at(doc(s()).current_master), own);
  run_line({"own", "off"});
  EXPECT_TRUE(font().liquid_masters.empty());
  run_line({"base", "off"});
  EXPECT_TRUE(glyph().liquid_base.empty());
  // applyall needs no liquid glyph.
  view().glyph.reset();
  run_line({"applyall"});
  EXPECT_EQ(s().status_text, "0 liquid glyphs written to the master");
  before = undo_count();
  run_line({"clear"});
  run_line({"stroke", "1,1"});
  EXPECT_EQ(undo_count(), before);
}

TEST_F(LiquidFixture, ScenarioWordLabLiquidReachesTheConsole) {
  run_scenario_command(s(), "lab liquid stroke 100,200 300,200,40");
  ASSERT_EQ(glyph().liquid.size(), 1u);
  EXPECT_EQ(glyph().liquid[0].nodes.size(), 2u);
  doc(s()).editor.tool = Tool::Liquid;
  doc(s()).view = View::Edit;
  const std::string report = state_report(s());
  EXPECT_NE(report.find("liquid: glyph a · tool draw · 1 stroke · 2 nodes · selection [] · base yes · preview "),
            std::string::npos)
      << report;
}

TEST(LiquidOutline, BoundsItsWorkWhateverTheMatterHolds) {
  const std::vector<LiquidStroke> strokes = {{{{0, 0, 40}, {300, 0, 40}}}};
  struct Case {
    const char* what;
    LiquidStyle style;
  };
  std::vector<Case> cases;
  for (double step : {0.0, -5.0, std::nan(""), double(INFINITY)}) {
    LiquidStyle st;
    st.step = step;
    cases.push_back({"step", st});
  }
  for (double melt : {1e9, std::nan(""), double(INFINITY)}) {
    LiquidStyle st;
    st.melt = melt;
    cases.push_back({"melt", st});
  }
  LiquidStyle huge_mass;
  huge_mass.mass = 1e12;
  cases.push_back({"mass", huge_mass});
  for (const Case& c : cases) {
    // Finishing at all is the point: an unbounded grid would not.
    (void)liquid_outline(strokes, {}, c.style, 0);
    SUCCEED() << c.what;
  }
}

}  // namespace
}  // namespace quillora
