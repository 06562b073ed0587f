// The Lab's Generative mode without a window: the settings fingerprint and
// the freshness of the previews, the job's debounce, restarts and results,
// the deferred apply, the writes and their messages, the effect panel's
// sliders, and the console words with their clamps.
#include <gtest/gtest.h>

#include "app/ui/frame/scenario_words.h"
#include "lab_fixture.h"
#include "core/modules/modules.h"
#include "platform/thread.h"

#include <atomic>
#include <thread>

namespace quillora {
namespace {

class LabGenerative : public LabFixture {
 protected:
  void SetUp() override {
    LabFixture::SetUp();
    s().lab.mode = LabMode::Generative;
    s().lab_glyph = 0;
    s().gen_params = effect_defaults(EffectKind::Stripes);
  }
  // Frames until the job is started, run, received and dropped.
  void compute_all() {
    for (int i = 0; i < 6 && (lab_jobs_busy(s()) || i == 0); ++i) {
      frame();
      wait_ms(150);
      frame();
      if (s().lab.job && !started.empty() && started.back()->next.load() == 0) run_last_job();
      frame();
    }
  }
  std::size_t stale_count() { return stale_preview_jobs(s(), lab_work_list(s(), drawn_glyphs(s()))).size(); }
};

TEST_F(LabGenerative, TheFingerprintFollowsTheInflateSettingsOnlyUnderInflate) {
  const auto base = settings_fingerprint(s());
  s().gen_params.inflate.amount += 5;
  EXPECT_EQ(settings_fingerprint(s()), base);  // Stripes: the Inflate settings do not count
  s().gen_params.kind = EffectKind::Inflate;
  const auto inflate = settings_fingerprint(s());
  s().gen_params.inflate.amount += 5;
  EXPECT_NE(settings_fingerprint(s()), inflate);
  // Every other input counts whatever the kind.
  using Change = void (*)(AppState&);
  const Change changes[] = {
      [](AppState& a) { a.gen_params.p1 += 1; },        [](AppState& a) { a.gen_params.p2 += 1; },
      [](AppState& a) { a.gen_params.angle += 1; },     [](AppState& a) { a.gen_params.p4 += 1; },
      [](AppState& a) { a.gen_params.variation = 0.5; }, [](AppState& a) { a.gen_params.seed = 12; },
      [](AppState& a) { a.edit_generation += 1; },      [](AppState& a) { doc(a).current_master = "m09"; },
      [](AppState& a) { a.lab.from_background = true; },
  };
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    const auto before = settings_fingerprint(s());
    changes[i](s());
    EXPECT_NE(settings_fingerprint(s()), before) << i;
  }
}

TEST_F(LabGenerative, StalenessFollowsWhatEachPreviewDependsOn) {
  // Lab glyph, seventeen vignettes, then the two other drawn glyphs.
  const auto keys = lab_work_list(s(), drawn_glyphs(s()));
  ASSERT_EQ(keys.size(), 20u);
  EXPECT_EQ(keys[0], PreviewKey::glyph(0));
  EXPECT_EQ(keys[2], PreviewKey::vignette(EffectKind::Stripes));
  EXPECT_EQ(keys[3], PreviewKey::vignette(EffectKind::Hatch));
  EXPECT_EQ(keys[19], PreviewKey::glyph(2));
  compute_all();
  EXPECT_EQ(stale_count(), 0u);
  EXPECT_GT(s().lab.results_received, 0u);
  EXPECT_FALSE(lab_jobs_busy(s()));

  const auto stale_after = [&](auto change) {
    change();
    const auto jobs = stale_preview_jobs(s(), keys);
    std::size_t glyphs = 0, vignettes = 0;
    for (const auto& j : jobs) (j.key.kind == PreviewKind::Glyph ? glyphs : vignettes) += 1;
    return std::pair{glyphs, vignettes};
  };
  // The Inflate settings under another kind: nothing is stale.
  EXPECT_EQ(stale_after([&] { s().gen_params.inflate.pressure = 1.9; }), (std::pair<std::size_t, std::size_t>{0, 0}));
  // p1 of the current kind: every glyph and the current kind's vignette.
  EXPECT_EQ(stale_after([&] { s().gen_params.p1 = 60; }), (std::pair<std::size_t, std::size_t>{3, 1}));
  // The seed: everything, the other kinds' vignettes included.
  EXPECT_EQ(stale_after([&] { s().gen_params.seed = 99; }), (std::pair<std::size_t, std::size_t>{3, 17}));
}

TEST_F(LabGenerative, UnderInflateItsSettingsMakeOnlyItsVignetteAndTheGlyphsStale) {
  s().gen_params = effect_defaults(EffectKind::Inflate);
  compute_all();
  ASSERT_EQ(stale_count(), 0u);
  s().gen_params.inflate.tension = 3;
  const auto jobs = stale_preview_jobs(s(), lab_work_list(s(), drawn_glyphs(s())));
  std::size_t vignettes = 0;
  for (const auto& j : jobs)
    if (j.key.kind == PreviewKind::Vignette) {
      ++vignettes;
      EXPECT_EQ(j.key, PreviewKey::vignette(EffectKind::Inflate));
    }
  EXPECT_EQ(vignettes, 1u);
  EXPECT_EQ(jobs.size(), 4u);
}

TEST_F(LabGenerative, TheJobStartsAfterTheDebounceAndAReplacedOneIsCancelled) {
  frame();
  EXPECT_TRUE(started.empty());  // the first frame with these settings only waits
  EXPECT_TRUE(lab_jobs_busy(s()));
  wait_ms(139);
  frame();
  EXPECT_TRUE(started.empty());
  wait_ms(1);
  frame();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0]->glyphs.size(), 20u);
  EXPECT_EQ(started[0]->glyphs[0].key, PreviewKey::glyph(0));
  // A slider moving every frame restarts nothing until it rests for 140 ms.
  for (int i = 0; i < 10; ++i) {
    s().gen_params.variation = 0.01 * (i + 1);
    wait_ms(30);
    frame();
  }
  EXPECT_EQ(started.size(), 1u);
  EXPECT_FALSE(started[0]->progress.cancelled());
  wait_ms(140);
  frame();
  ASSERT_EQ(started.size(), 2u);
  EXPECT_TRUE(started[0]->progress.cancelled());  // dropped, never waited for
  EXPECT_EQ(s().lab.restarts, 2u);
  // The replaced job's workers stop at once; the new one's results come in.
  run_generative_workers(2, *started[0]);
  EXPECT_EQ(started[0]->next.load(), 0u);
  run_last_job();
  frame();
  EXPECT_EQ(stale_count(), 0u);
  frame();
  EXPECT_FALSE(lab_jobs_busy(s()));
}

// The previews come back filled by the workers, so that the frame that takes
// them in makes no mesh; an effect run to write the font fills nothing.
TEST_F(LabGenerative, PreviewsArriveFilledByTheWorkers) {
  const std::thread::id interface = std::this_thread::get_id();
  std::atomic<int> fills{0}, here{0};
  s().lab.preview_fill = [&](const Path& path) {
    ++fills;
    if (std::this_thread::get_id() == interface) ++here;
    auto t = std::make_shared<Tessellation>();
    // What the fill was made from, to be read back beside the entry's own path.
    t->xy = {float(path.elements.size()), path.empty() ? 0.0f : float(path.elements[0].p1.x)};
    return SharedTessellation(std::move(t));
  };
  compute_all();
  ASSERT_FALSE(s().lab.preview_cache.empty());
  for (const auto& [key, entry] : s().lab.preview_cache) {
    ASSERT_TRUE(entry.fill);
    ASSERT_FALSE(entry.path.empty());
    EXPECT_EQ(entry.fill->xy[0], float(entry.path.elements.size()));  // the fill of this entry's own path
    EXPECT_EQ(entry.fill->xy[1], float(entry.path.elements[0].p1.x));
  }
  EXPECT_EQ(std::size_t(fills.load()), s().lab.preview_cache.size());
  EXPECT_EQ(here.load(), 0);
}

TEST_F(LabGenerative, WithoutALabGlyphOnlyGlyphsAndWithoutDrawingOnlyVignettes) {
  s().lab_glyph.reset();
  EXPECT_EQ(lab_work_list(s(), drawn_glyphs(s())).size(), 3u);
  s().lab_glyph = 1;
  for (std::size_t g = 0; g < 3; ++g) edit_glyph(*doc(s()).font, g).layers[master()].contours.clear();
  const auto keys = lab_work_list(s(), drawn_glyphs(s()));
  EXPECT_EQ(keys.size(), 18u);
  // The Lab glyph has no drawing: its jobs carry it all the same, to empty results.
  EXPECT_EQ(stale_preview_jobs(s(), keys).size(), 18u);
}

TEST_F(LabGenerative, ApplyWhenDoneWaitsForTheGlyphPreviewsAndUsesThem) {
  s().lang = Lang::En;
  frame();  // a restart is pending
  request_apply_to_drawn(s());
  EXPECT_TRUE(s().lab.apply_when_done);
  EXPECT_EQ(s().status_text, "Applying as soon as the computation ends");
  // A changed setting drops the deferred apply.
  s().gen_params.p2 = 30;
  frame();
  EXPECT_FALSE(s().lab.apply_when_done);
  request_apply_to_drawn(s());
  const std::size_t steps = doc(s()).undo.size();
  compute_all();
  EXPECT_FALSE(s().lab.apply_when_done);
  EXPECT_EQ(doc(s()).undo.size(), steps + 1);
  EXPECT_EQ(s().status_text, "3 glyphs in Stripes");
  const Layer& layer = doc(s()).font->glyphs[0]->layers.at(master());
  EXPECT_EQ(layer.background.size(), 1u);  // the original square
  EXPECT_FALSE(layer.contours.empty());
}

TEST_F(LabGenerative, AppliesWriteOnceAndSayWhatTheyDid) {
  s().lang = Lang::En;
  const std::size_t steps = doc(s()).undo.size();
  apply_effect_to_glyph(s(), 1);
  EXPECT_EQ(s().status_text, "g1: Stripes applied, the original is in the background");
  EXPECT_EQ(doc(s()).undo.size(), steps + 1);
  // A glyph with nothing to start from: no step, no message.
  edit_glyph(*doc(s()).font, 2).layers[master()].contours.clear();
  s().status_text.clear();
  apply_effect_to_glyph(s(), 2);
  EXPECT_EQ(doc(s()).undo.size(), steps + 1);
  EXPECT_TRUE(s().status_text.empty());
  // One master: All masters has nothing else to treat.
  s().lab.gen_all_masters = true;
  apply_effect_to_drawn(s());
  EXPECT_FALSE(s().lab.apply_job);
  EXPECT_EQ(s().status_text, "2 glyphs in Stripes");
}

TEST_F(LabGenerative, AllMastersRunsAsAJobAndWritesOneStepWithANoBreakSpace) {
  s().lang = Lang::En;
  Font& f = *doc(s()).font;
  Master second = f.masters[0];
  second.id = "m02";
  second.name = "Bold";
  f.masters.push_back(second);
  for (std::size_t g = 0; g < f.glyphs.size(); ++g) edit_glyph(f, g).layers["m02"] = f.glyphs[g]->layers.at(master());
  const std::size_t steps = doc(s()).undo.size();
  apply_effect_to_drawn(s());
  ASSERT_TRUE(s().lab.apply_job);
  EXPECT_TRUE(lab_jobs_busy(s()));
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0]->glyphs.size(), 3u);
  EXPECT_EQ(started[0]->glyphs[0].master, "m02");
  drive_apply_job(s());  // nothing in yet: nothing written
  EXPECT_EQ(doc(s()).undo.size(), steps);
  run_last_job();
  drive_apply_job(s());
  EXPECT_FALSE(s().lab.apply_job);
  EXPECT_EQ(doc(s()).undo.size(), steps + 1);
  EXPECT_EQ(s().status_text, "3 glyphs in Stripes \u00b7 3 drawings in 1\u00a0other master");
  EXPECT_EQ(f.glyphs[2]->layers.at("m02").background.size(), 1u);

  // The font changed while the job ran: dropped with a message.
  apply_effect_to_drawn(s());
  touch(s());
  run_last_job();
  const std::size_t now_steps = doc(s()).undo.size();
  drive_apply_job(s());
  EXPECT_EQ(doc(s()).undo.size(), now_steps);
  EXPECT_EQ(s().status_text, "Apply dropped: the font changed during the computation");
  // Cancel: the job's flag goes up and nothing is written.
  apply_effect_to_drawn(s());
  cancel_apply(s());
  EXPECT_TRUE(started.back()->progress.cancelled());
  EXPECT_FALSE(lab_jobs_busy(s()));
}

TEST(LabEffects, WorkerThreadsRunAtNicenessTen) {
  int niceness = -100;
  bool lowered = false;
  std::thread worker([&] {
    lowered = lower_thread_priority(10);
    niceness = current_thread_niceness();
  });
  worker.join();
  if (!lowered) GTEST_SKIP() << "the system refused a niceness of 10";
  EXPECT_EQ(niceness, 10);
  EXPECT_NE(current_thread_niceness(), 10);  // the calling thread keeps its own
}

TEST(LabEffects, SlidersStepsAndSuffixes) {
  struct Case {
    EffectKind kind;
    std::size_t sliders;
    std::size_t p4;  // index of the p4 slider, or 9 when there is none
    double step;
    std::string_view suffix;
  } cases[] = {
      {EffectKind::Inflate, 0, 9, 0, ""},          {EffectKind::Halftone, 3, 2, 0.01, ""},
      {EffectKind::Pixels, 2, 1, 0.01, ""},        {EffectKind::Shards, 2, 1, 1, ""},
      {EffectKind::Voronoi, 2, 1, 1, " u"},        {EffectKind::Hatch, 4, 3, 1, " u"},
      {EffectKind::Rough, 2, 1, 1, " u"},          {EffectKind::Wire, 1, 9, 0, ""},
  };
  for (const Case& c : cases) {
    const auto sliders = effect_sliders(c.kind);
    ASSERT_EQ(sliders.size(), c.sliders) << effect_kind_name(c.kind);
    if (c.p4 == 9) continue;
    EXPECT_EQ(sliders[c.p4].field, &EffectParams::p4);
    EXPECT_EQ(sliders[c.p4].step, c.step) << effect_kind_name(c.kind);
    EXPECT_EQ(sliders[c.p4].suffix, c.suffix) << effect_kind_name(c.kind);
  }
  EXPECT_EQ(effect_sliders(EffectKind::Hatch)[2].suffix, " \u00b0");
  EXPECT_EQ(effect_sliders(EffectKind::Extrude)[0].field, &EffectParams::p2);  // no p1 slot
  EXPECT_EQ(shuffled_seed(std::chrono::system_clock::time_point(std::chrono::nanoseconds(1234567))), 4567u);
  EXPECT_EQ(shuffled_seed(std::chrono::system_clock::time_point(std::chrono::nanoseconds(-5))), 1u);
  EXPECT_LT(shuffled_seed(std::chrono::system_clock::now()), 10000u);
}

TEST_F(LabGenerative, ChoosingAnEffectResetsItsSlotsButKeepsTheSeed) {
  run_scenario_command(s(), "lab gen seed 12");
  s().gen_params.variation = 0.4;
  choose_effect(s(), EffectKind::Inflate);
  EXPECT_EQ(s().gen_params.seed, 12u);
  EXPECT_EQ(s().gen_params.variation, 0);
  EXPECT_EQ(current_inflate_model(s().gen_params.inflate), InflateModel::RubberFlop);
  s().gen_params.p1 = 77;
  reset_effect(s());
  EXPECT_EQ(s().gen_params.p1, 0);
  EXPECT_EQ(s().gen_params.seed, 12u);
  EXPECT_EQ(s().gen_params.kind, EffectKind::Inflate);
}

TEST_F(LabGenerative, EffectsStartFromLengthsOfTheFontsEm) {
  doc(s()).font->info.upm = 2000;
  choose_effect(s(), EffectKind::Stripes);
  EXPECT_EQ(s().gen_params.p1, 88);
  EXPECT_EQ(s().gen_params.p2, 48);
  run_scenario_command(s(), "lab gen model Rings");
  EXPECT_EQ(s().gen_params.p1, 68);
}

class LabConsole : public LabFixture {
 protected:
  void lab(const std::string& words) { run_scenario_command(s(), "lab " + words); }
  const ModuleGrid& grid() { return *doc(s()).font->modules; }
};

TEST_F(LabConsole, GridWordsClampToThePanelRanges) {
  const std::size_t steps = doc(s()).undo.size();
  lab("grid");
  ASSERT_TRUE(doc(s()).font->modules);
  EXPECT_EQ(grid(), ModuleGrid{});
  EXPECT_EQ(doc(s()).undo.size(), steps + 1);
  lab("grid");  // nothing new: no step
  EXPECT_EQ(doc(s()).undo.size(), steps + 1);
  const struct {
    const char* words;
    std::uint64_t cols, rows, below;
  } cases[] = {{"grid 0 0 -3", 1, 1, 0},      {"grid 1e300 99 40", 64, 64, 32}, {"grid 7.9 x 3", 7, 64, 3},
               {"grid inf nan -inf", 7, 64, 3}, {"grid 5 8 2", 5, 8, 2}};
  for (const auto& c : cases) {
    lab(c.words);
    EXPECT_EQ(grid().cols, c.cols) << c.words;
    EXPECT_EQ(grid().rows, c.rows) << c.words;
    EXPECT_EQ(grid().below, c.below) << c.words;
  }
  const struct {
    const char* words;
    double bridge, fillet;
    bool diagonals;
  } joins[] = {{"bridge 2", 1, 0, true},       {"fillet 0.8", 1, 0.5, true}, {"bridge x", 1, 0.5, true},
               {"bridge 0.25", 0.25, 0.5, true}, {"diagonals off", 0.25, 0.5, false}, {"diagonals", 0.25, 0.5, true}};
  for (const auto& c : joins) {
    lab(c.words);
    EXPECT_EQ(grid().bridge, c.bridge) << c.words;
    EXPECT_EQ(grid().fillet, c.fillet) << c.words;
    EXPECT_EQ(grid().diagonals, c.diagonals) << c.words;
  }
  const std::size_t before = doc(s()).undo.size();
  lab("bridge x");
  EXPECT_EQ(doc(s()).undo.size(), before);
}

TEST_F(LabConsole, CellsToggleGlyphAndMode) {
  lab("glyph g1");
  EXPECT_EQ(s().lab_glyph, 1u);
  edit_glyph(*doc(s()).font, 1).modules = {{4, 4}};
  lab("cells #.#|.#.");
  EXPECT_EQ(doc(s()).font->glyphs[1]->modules, (std::vector<ModuleCell>{{0, 0}, {2, 0}, {1, 1}}));
  lab("toggle 300 -2");
  EXPECT_EQ(doc(s()).font->glyphs[1]->modules.back(), (ModuleCell{255, 0}));
  lab("toggle 255 0");
  EXPECT_EQ(doc(s()).font->glyphs[1]->modules.size(), 3u);
  lab("cells ...");
  EXPECT_TRUE(doc(s()).font->glyphs[1]->modules.empty());
  lab("glyph nobody");
  EXPECT_FALSE(s().lab_glyph);
  lab("");  // repairs the Lab glyph
  EXPECT_EQ(s().lab_glyph, 0u);
  for (const auto& [words, mode] : std::vector<std::pair<std::string, LabMode>>{
           {"mode gen", LabMode::Generative}, {"mode other", LabMode::Modules}, {"mode generation", LabMode::Generative},
           {"mode liquid", LabMode::Generative}, {"mode", LabMode::Modules}}) {
    lab(words);
    EXPECT_EQ(s().lab.mode, mode) << words;
  }
}

TEST_F(LabConsole, StyleWords) {
  lab("shape 2 12");
  lab("dir vertical");
  EXPECT_EQ(grid().style.shape, (std::array<double, 4>{2, 2, 12, 12}));
  lab("size 80");
  EXPECT_EQ(grid().style.size, (std::array<double, 4>{0.8, 0.8, 0.8, 0.8}));
  lab("dir nowhere");
  EXPECT_EQ(grid().style.shape, (std::array<double, 4>{2, 2, 2, 2}));
}

TEST_F(LabConsole, GenerativeWordsAndTheirClamps) {
  EffectParams& p = s().gen_params;
  const struct {
    const char* words;
    std::uint64_t seed;
  } seeds[] = {{"gen seed", 7}, {"gen seed +42", 42}, {"gen seed -3", 7}, {"gen seed 18446744073709551616", 7},
               {"gen seed +", 7}, {"gen seed 18446744073709551615", 18446744073709551615u}};
  for (const auto& c : seeds) {
    lab(c.words);
    EXPECT_EQ(p.seed, c.seed) << c.words;
  }
  lab("gen seed 5");
  lab("gen model RINGS");
  EXPECT_EQ(p.kind, EffectKind::Rings);
  EXPECT_EQ(p.p1, 34);
  EXPECT_EQ(p.seed, 5u);
  lab("gen model Echoes");  // a label, not a variant name
  EXPECT_EQ(p.kind, EffectKind::Rings);
  const struct {
    const char* words;
    double EffectParams::*field;
    double value;
  } sets[] = {{"gen set angle", &EffectParams::angle, 0},        {"gen set angle 500", &EffectParams::angle, 180},
              {"gen set spacing 0", &EffectParams::p1, 8},       {"gen set spacing 90", &EffectParams::p1, 90},
              {"gen set thickness -4", &EffectParams::p2, 0},    {"gen set amount 99", &EffectParams::p4, 60},
              {"gen set spacing inf", &EffectParams::p1, 90}};
  for (const auto& c : sets) {
    lab(c.words);
    EXPECT_EQ(p.*c.field, c.value) << c.words;
  }
  lab("gen inflate set pressure 5");  // not clamped
  EXPECT_EQ(p.inflate.pressure, 5);
  lab("gen inflate preset bubble");
  EXPECT_EQ(p.inflate, inflate_preset(InflateModel::Bubble));
  run_scenario_command(s(), "inflate preset net");  // the older words, same effect
  EXPECT_EQ(p.inflate, inflate_preset(InflateModel::Net));
}

TEST_F(LabConsole, ModuleAppliesWriteTheLayerAndKeepTheCells) {
  s().lang = Lang::En;
  lab("glyph g0");
  lab("cells #|#|#");
  const std::size_t steps = doc(s()).undo.size();
  // No grid stepper touched yet: the grid the canvas shows is written too.
  lab("apply");
  EXPECT_EQ(s().status_text, "g0: module outline written to the layer");
  EXPECT_TRUE(doc(s()).font->modules.has_value());
  EXPECT_EQ(doc(s()).undo.size(), steps + 1);
  EXPECT_EQ(doc(s()).font->glyphs[0]->modules.size(), 3u);
  EXPECT_EQ(doc(s()).font->glyphs[0]->layers.at(master()).contours.size(), 1u);
  lab("applyall");
  EXPECT_EQ(s().status_text, "1 module glyph written to the master");
  EXPECT_EQ(doc(s()).undo.size(), steps + 1);  // the same outline again: no step
}

}  // namespace
}  // namespace quillora
