// The effect workers and the script worker: how many effect workers run,
// that every glyph comes back once under its key, that a closed view or a
// raised cancel flag stops them, and the script worker's internal error.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <stdexcept>
#include <thread>

#include "app/jobs/background_jobs.h"
#include "effects/effect_params.h"
#include "model/glyph_set.h"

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
    job->glyphs.push_back({.key = "k" + std::to_string(i), .glyph = i, .params = effect_defaults(EffectKind::Stripes)});
  return job;
}

TEST(EffectWorkers, EveryGlyphComesBackOnceThenTheChannelCloses) {
  auto job = square_job(12);
  auto [sender, receiver] = make_channel<EffectGlyphResult>();
  job->sender.emplace(std::move(sender));
  run_generative_workers(3, *job);
  std::set<std::string> keys;
  for (;;) {
    auto got = receiver.try_receive();
    if (got.status != ReceiveStatus::Value) {
      EXPECT_EQ(got.status, ReceiveStatus::Closed);
      break;
    }
    EXPECT_TRUE(keys.insert(got.value->key).second) << got.value->key;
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
  auto [sender, receiver] = make_channel<ScriptJobResult>();
  ScriptJob job{.font = new_font(), .script = "print(6 * 7)", .language = "en"};
  ASSERT_TRUE(start_script_worker(std::move(job), std::move(sender)));
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::optional<ScriptJobResult> result;
  while (!result && std::chrono::steady_clock::now() < until) {
    auto r = receiver.try_receive();
    if (r.status == ReceiveStatus::Value) result = std::move(*r.value);
    else if (r.status == ReceiveStatus::Closed) break;
    else std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(result && *result);
  EXPECT_TRUE((*result)->ok()) << (*result)->message;
  EXPECT_EQ((*result)->output, "42\n");
}

}  // namespace
}  // namespace quillora
