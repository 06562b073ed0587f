// The effect workers, the script worker and the pair scan: how many effect
// workers run, that every glyph comes back once under its key, that a closed
// view or a raised cancel flag stops them, the script worker's internal
// error, the pair scan's batches, restarts, cancel and failure, and the hint
// worker's settings and messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "app/jobs/background_jobs.h"
#include "app/jobs/pair_scan.h"
#include "app_fixture.h"
#include "core/fontbuild/font_build.h"
#include "platform/files.h"
#include "test_support.h"
#include "core/effects/effect_params.h"
#include "core/model/glyph_set.h"

namespace quillora {
namespace {

TEST(EffectWorkers, CountIsProcessorsLessOneBetweenOneAndEight) {
  const std::pair<std::size_t, std::size_t> cases[] = {{4, 3}, {1, 1}, {2, 1}, {16, 8}, {9, 8}, {0, 3}};
  for (const auto& c : cases) EXPECT_EQ(effect_worker_count(c.first), c.second) << c.first;
}

// A job over `n` glyphs, each a 400-unit square, striped at the defaults.
std::shared_ptr<EffectJob> square_job(std::size_t n) {
  auto font = std::make_shared<Font>(new_font());
  const std::string master = font->masters[0].id;
  for (std::size_t i = 0; i < n; ++i) {
    Glyph g = new_glyph("g" + std::to_string(i), 0);
    Contour c;
    c.closed = true;
    for (auto [x, y] : {std::pair{0.0, 0.0}, {400.0, 0.0}, {400.0, 400.0}, {0.0, 400.0}}) c.nodes.push_back({x, y});
    g.layers[master].contours.push_back(c);
    font->glyphs.emplace_back(std::move(g));
  }
  reindex_glyphs(*font);
  auto job = std::make_shared<EffectJob>();
  job->font = font;
  job->master = master;
  for (std::size_t i = 0; i < n; ++i)
    job->glyphs.push_back({.key = PreviewKey::glyph(i), .hash = 100 + i, .glyph = i, .params = effect_defaults(EffectKind::Stripes)});
  return job;
}

TEST(EffectWorkers, EveryGlyphComesBackOnceThenTheChannelCloses) {
  auto job = square_job(12);
  auto [sender, receiver] = make_channel<EffectGlyphResult>();
  job->sender.emplace(std::move(sender));
  run_generative_workers(3, *job);
  std::set<std::size_t> keys;
  for (;;) {
    auto got = receiver.try_receive();
    if (got.status != ReceiveStatus::Value) {
      EXPECT_EQ(got.status, ReceiveStatus::Closed);
      break;
    }
    EXPECT_TRUE(keys.insert(got.value->key.value).second) << got.value->key.value;
    EXPECT_EQ(got.value->hash, 100 + got.value->key.value);  // the item's freshness hash comes back with it
    EXPECT_FALSE(got.value->contours.empty());
    EXPECT_FALSE(got.value->source.empty());
    EXPECT_FALSE(got.value->path.empty());
  }
  EXPECT_EQ(keys.size(), 12u);
  EXPECT_EQ(job->progress.done.load(), 12u);
}

TEST(EffectWorkers, AClosedViewOrACancelStopsTheWorkers) {
  {
    // The view gone before the first result: each worker does its one
    // glyph, fails to send it and stops.
    auto job = square_job(40);
    auto channel = make_channel<EffectGlyphResult>();
    job->sender.emplace(std::move(channel.first));
    { auto gone = std::move(channel.second); }
    run_generative_workers(3, *job);
    EXPECT_EQ(job->next.load(), 3u);
    EXPECT_EQ(job->progress.done.load(), 0u);
  }
  {
    auto job = square_job(40);
    auto channel = make_channel<EffectGlyphResult>();
    job->sender.emplace(std::move(channel.first));
    job->progress.cancel = true;
    run_generative_workers(3, *job);
    EXPECT_EQ(job->next.load(), 0u);
    EXPECT_EQ(channel.second.try_receive().status, ReceiveStatus::Closed);
  }
}

TEST(EffectWorkers, AJobWithSlotsLeavesEachResultInItsItemsSlotAndEnds) {
  auto job = square_job(9);
  add_result_slots(*job);
  run_generative_workers(3, *job);
  EXPECT_TRUE(job->ended.load());
  EXPECT_EQ(job->progress.done.load(), 9u);
  for (std::size_t i = 0; i < 9; ++i) {
    const EffectResultSlot& slot = job->slots[i];
    ASSERT_TRUE(slot.ready.load()) << i;
    EXPECT_EQ(slot.value.key, PreviewKey::glyph(i));
    EXPECT_EQ(slot.value.hash, 100 + i);
    EXPECT_FALSE(slot.value.contours.empty());
    EXPECT_FALSE(slot.value.path.empty());
  }
  // Raised cancel flag: nothing is computed, the job still ends.
  auto cancelled = square_job(9);
  add_result_slots(*cancelled);
  cancelled->progress.cancel = true;
  run_generative_workers(3, *cancelled);
  EXPECT_TRUE(cancelled->ended.load());
  EXPECT_FALSE(cancelled->slots[0].ready.load());
}

TEST(BackgroundRelease, WhatIsHandedOverIsFreedOnAnotherThread) {
  std::mutex mutex;
  std::condition_variable freed;
  std::vector<std::thread::id> where;
  for (int i = 0; i < 3; ++i)
    release_in_background(std::shared_ptr<void>(new int(i), [&](void* p) {
      delete static_cast<int*>(p);
      std::lock_guard lock(mutex);
      where.push_back(std::this_thread::get_id());
      freed.notify_all();
    }));
  std::unique_lock lock(mutex);
  ASSERT_TRUE(freed.wait_for(lock, std::chrono::seconds(20), [&] { return where.size() == 3; }));
  for (const std::thread::id& id : where) EXPECT_NE(id, std::this_thread::get_id());
}

TEST(EffectWorkers, TheDriverRunsThemOnItsOwnThread) {
  auto job = square_job(5);
  auto [sender, receiver] = make_channel<EffectGlyphResult>();
  job->sender.emplace(std::move(sender));
  ASSERT_TRUE(start_effect_driver(job));
  std::size_t got = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < until) {
    auto r = receiver.try_receive();
    if (r.status == ReceiveStatus::Closed) break;
    if (r.status == ReceiveStatus::Value) ++got;
    else std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(got, 5u);
}

TEST(ScriptWorker, AThrowingRunGivesTheInternalErrorInTheInterfaceLanguage) {
  const std::pair<const char*, const char*> cases[] = {
      {"en", "internal error during the script"},
      {"fr", "erreur interne pendant le script"},
      {"EN", "erreur interne pendant le script"},  // only the exact code "en" is English
  };
  for (const auto& c : cases) {
    ScriptJob job{.font = new_font(), .script = "", .language = c.first};
    auto r = run_script_job(std::move(job), [](const ScriptJob&) -> lua::ScriptOutcome {
      throw std::runtime_error("interpreter state lost");
    });
    ASSERT_FALSE(r) << c.first;
    EXPECT_EQ(r.error(), c.second);
  }
}

TEST(ScriptWorker, SendsTheOutcomeOfARealRunOnce) {
  auto [sender, receiver] = make_channel<ScriptMessage>();
  ScriptJob job{.font = new_font(), .script = "print(6 * 7)", .language = "en"};
  ASSERT_TRUE(start_script_worker(std::move(job), std::move(sender)));
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::optional<ScriptJobResult> result;
  bool closed = false;
  while (!closed && std::chrono::steady_clock::now() < until) {
    auto r = receiver.try_receive();
    if (r.status == ReceiveStatus::Value) {
      ASSERT_FALSE(result) << "a second message";
      ASSERT_TRUE(std::holds_alternative<ScriptFinished>(*r.value));
      result = std::move(std::get<ScriptFinished>(*r.value).result);
    } else if (r.status == ReceiveStatus::Closed) {
      closed = true;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  EXPECT_TRUE(closed);
  ASSERT_TRUE(result && *result);
  EXPECT_TRUE((*result)->ok()) << (*result)->message;
  EXPECT_EQ((*result)->output, "42\n");
}

// Squares 100 wide on 500-unit advances: 400 units apart, so every pair
// collides within 450 units and none at 0.
constexpr double kEveryPair = -450;

class PairScan : public AppFixture {
 protected:
  void wait_for_scan() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (s().collisions.task && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      start_pair_scan(s());
    }
    ASSERT_FALSE(s().collisions.task);
  }
  // A scan of `glyphs` squares started at the every-pair tolerance; its progress.
  std::shared_ptr<TaskProgress> start_every_pair_scan(size_t glyphs) {
    make_active_document(s(), drawn_font(glyphs), std::nullopt);
    s().collisions.tolerance = kEveryPair;
    start_pair_scan(s());
    return s().collisions.task ? s().collisions.task->progress : nullptr;
  }
  static bool sorted(const std::vector<Collision>& rows) {
    auto copy = rows;
    sort_collisions(copy);
    return copy == rows;
  }
};

TEST_F(PairScan, TheWorkerStreamsItsRowsThenClosesTheBatchesBeforeTheResult) {
  for (const double tolerance : {kEveryPair, 0.0}) {
    auto font = std::shared_ptr<const Font>(drawn_font(5));
    auto [sender, receiver] = make_channel<ScanBatch>();
    TaskProgress progress;
    const ScanResults result = run_pair_scan(font, font->masters[0].id, tolerance, progress, std::move(sender));
    EXPECT_EQ(result.scanned, 25u);
    EXPECT_EQ(result.rows.size(), tolerance == kEveryPair ? 25u : 0u);
    EXPECT_EQ(result.master, font->masters[0].id);
    std::vector<Collision> streamed;
    uint64_t scanned = 0;
    for (auto got = receiver.try_receive(); got.value; got = receiver.try_receive()) {
      streamed.insert(streamed.end(), got.value->rows.begin(), got.value->rows.end());
      scanned += got.value->scanned;
    }
    EXPECT_EQ(receiver.try_receive().status, ReceiveStatus::Closed);
    sort_collisions(streamed);
    EXPECT_EQ(streamed, result.rows);
    EXPECT_EQ(scanned, result.scanned);
  }
}

TEST_F(PairScan, ScansOnceForEachFontMasterAndTolerance) {
  make_active_document(s(), drawn_font(4), std::nullopt);
  CollisionsState& c = s().collisions;
  EXPECT_EQ(collision_scan_summary(s()), (CollisionSummary{0, 0, 0}));
  c.tolerance = kEveryPair;
  c.selected = {"x", "y"};
  start_pair_scan(s());
  ASSERT_TRUE(c.task);
  EXPECT_EQ(c.task->name, "Balayage des paires");
  wait_for_scan();
  ASSERT_TRUE(c.results);
  EXPECT_EQ(c.results->rows.size(), 16u);
  EXPECT_TRUE(sorted(c.results->rows));
  EXPECT_EQ(c.results->tolerance, kEveryPair);
  EXPECT_FALSE(c.selected);  // a completed scan clears the selection
  EXPECT_TRUE(s().status_text.empty());

  start_pair_scan(s());  // nothing changed: no new scan
  EXPECT_FALSE(c.task);
  doc(s()).font->fixes.push_back(Fix{"g0", "g1"});
  EXPECT_EQ(collision_scan_summary(s()), (CollisionSummary{16, 16, 1}));
  c.selected = {"g0", "g1"};
  ASSERT_TRUE(selected_collision(s()));
  EXPECT_EQ(selected_collision(s())->second, "g1");
  c.selected = {"g0", "nothing"};
  EXPECT_FALSE(selected_collision(s()));

  s().edit_generation += 1;  // an edit
  const auto started = c.scans_started;
  start_pair_scan(s());
  // A new scan starts (a scan of sixteen pairs may already be over when the
  // call returns, so the running task is not what is asked).
  EXPECT_EQ(c.scans_started, started + 1);
  wait_for_scan();
  doc(s()).current_master = "elsewhere";  // a master without layers: nothing to pair
  start_pair_scan(s());
  wait_for_scan();
  EXPECT_EQ(c.results->master, "elsewhere");
  EXPECT_TRUE(c.results->rows.empty());
}

TEST_F(PairScan, ANewToleranceReplacesTheRunningScanUnheard) {
  const auto first = start_every_pair_scan(20);
  ASSERT_TRUE(first);
  CollisionsState& c = s().collisions;
  c.tolerance = 0;
  start_pair_scan(s());
  EXPECT_TRUE(first->cancelled());
  ASSERT_TRUE(c.task);
  EXPECT_NE(c.task->progress, first);
  EXPECT_EQ(c.results->tolerance, 0);
  wait_for_scan();
  EXPECT_EQ(c.results->tolerance, 0);
  EXPECT_EQ(c.results->scanned, 400u);
  EXPECT_TRUE(c.results->rows.empty());
  EXPECT_TRUE(s().status_text.empty());
}

TEST_F(PairScan, NoScanIsReplacedWhileTheOneReplacedBeforeStillRuns) {
  ASSERT_TRUE(start_every_pair_scan(200));  // long enough to outlast the frame
  CollisionsState& c = s().collisions;
  // A replaced scan that has not ended yet: its channel neither answers nor closes.
  auto [sender, receiver] = make_channel<TaskMessage<ScanResults>>();
  c.superseded.emplace(Task<ScanResults>{std::move(receiver), "old", {}, std::make_shared<TaskProgress>()});
  const auto running = c.task->progress;
  c.tolerance = 0;
  start_pair_scan(s());
  ASSERT_TRUE(c.task);
  EXPECT_EQ(c.task->progress, running);  // left to go on
  EXPECT_FALSE(running->cancelled());
  { auto ended = std::move(sender); }  // the replaced scan ends
  start_pair_scan(s());
  if (c.task) { EXPECT_NE(c.task->progress, running); }
  EXPECT_TRUE(running->cancelled());
  EXPECT_EQ(c.results->tolerance, 0);
  wait_for_scan();
  EXPECT_EQ(c.results->tolerance, 0);
}

TEST_F(PairScan, ACancelKeepsTheRowsSoFarSortedAndDoesNotRestart) {
  s().lang = Lang::En;
  const auto progress = start_every_pair_scan(200);
  ASSERT_TRUE(progress);
  CollisionsState& c = s().collisions;
  cancel_pair_scan(s());
  EXPECT_TRUE(progress->cancelled());
  EXPECT_FALSE(c.task);
  EXPECT_FALSE(c.batches);
  EXPECT_EQ(s().status_text, "Pair scan cancelled: the table only shows the pairs scanned so far.");
  ASSERT_TRUE(c.results);
  EXPECT_TRUE(sorted(c.results->rows));
  start_pair_scan(s());
  EXPECT_FALSE(c.task);
  cancel_pair_scan(s());  // nothing runs: nothing happens
  EXPECT_EQ(s().status_text, "Pair scan cancelled: the table only shows the pairs scanned so far.");
}

TEST_F(PairScan, AThreadThatCannotStartIsReportedAfterTheLabel) {
  make_active_document(s(), drawn_font(2), std::nullopt);
  set_task_stack_size(size_t(1) << 60);
  start_pair_scan(s());
  set_task_stack_size(kFontThreadStack);
  EXPECT_FALSE(s().collisions.task);
  EXPECT_EQ(s().status_text.rfind("Balayage des paires\xC2\xA0: ", 0), 0u) << s().status_text;
  EXPECT_GT(s().status_text.size(), std::string("Balayage des paires\xC2\xA0: ").size());
}

// A stand-in autohinter in a folder of its own: it writes its arguments to
// "args" beside it, then runs `body` (the last two arguments are in and out).
AutohintRun fake_autohinter(const TempDir& dir, const std::string& body) {
  const auto program = dir.path() / "ttfautohint";
  std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << (dir.path() / "args").string() << "\"\n"
                         << "for a; do in=$out; out=$a; done\n" << body << "\n";
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  AutohintRun run;
  run.search = AutohinterSearch{.program_folder = dir.path(), .path_env = "", .fixed = {}};
  return run;
}

class HintJobs : public AppFixture {};

TEST_F(HintJobs, SendsTheScreenHintingOrTheAutohintersMessage) {
  auto built = compile_ttf(*drawn_font(2));
  ASSERT_TRUE(built) << built.error().message;
  struct Case {
    std::string body;
    std::string error;  // empty: the hinted font comes back
  } cases[] = {{"cp \"$in\" \"$out\"", ""}, {"echo 'police refusée' >&2; exit 3", "ttfautohint : police refusée"}};
  for (const Case& c : cases) {
    TempDir dir;
    auto [sender, receiver] = make_channel<HintJobResult>();
    auto worker = HintWorker::start(built->bytes, std::move(sender), fake_autohinter(dir, c.body));
    ASSERT_TRUE(worker);
    auto got = receiver.receive();
    ASSERT_TRUE(got);
    EXPECT_FALSE(receiver.receive());  // one message, then the channel closes
    if (c.error.empty()) {
      ASSERT_TRUE(*got) << got->error();
      EXPECT_EQ(**got, built->bytes);
    } else {
      ASSERT_FALSE(*got);
      EXPECT_EQ(got->error(), c.error);
    }
    auto args = read_file(dir.path() / "args");
    ASSERT_TRUE(args);
    const std::string text(args->begin(), args->end());
    // Sizes 8 to 50; neither strong stems nor x-height exceptions asked for.
    EXPECT_EQ(text.substr(0, text.find("/")), "--no-info\n--hinting-range-min=8\n--hinting-range-max=50\n");
  }
}

// Dropping the worker while the autohinter runs ends the program and joins the
// thread: nothing of it is left running (at the end of the program, say).
TEST_F(HintJobs, DroppingTheWorkerEndsTheRunningAutohinter) {
  auto built = compile_ttf(*drawn_font(2));
  ASSERT_TRUE(built) << built.error().message;
  TempDir dir;
  auto [sender, receiver] = make_channel<HintJobResult>();
  const auto started = dir.path() / "started";
  auto worker = HintWorker::start(built->bytes, std::move(sender),
                                  fake_autohinter(dir, "touch '" + started.string() + "'; exec sleep 60"));
  ASSERT_TRUE(worker);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!std::filesystem::exists(started) && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(std::filesystem::exists(started));
  worker.reset();  // returns once the program is killed and the thread joined
  auto got = receiver.receive();
  ASSERT_TRUE(got);
  ASSERT_FALSE(*got);
  EXPECT_EQ(got->error(), "ttfautohint : arrêté");
}

}  // namespace
}  // namespace quillora
