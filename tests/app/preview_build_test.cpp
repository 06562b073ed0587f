/*
 * Runs the preview's font build in the background and checks what it leaves in the document's
 * state. A test starts a build, directly or through the ensure and refresh calls, then polls until
 * building() turns false. The edit generation links a finished font to the edit it was built from.
 * Tests that must catch a build midway pass their own compiler, which blocks on a future or
 * watches the cancel flag.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "app/services/preview_build.h"
#include "core/fontbuild/font_build.h"
#include "app_fixture.h"

namespace quillora {
namespace {

class PreviewBuild : public AppFixture {
 protected:
  // Stands in for the frame loop by polling until no build is running. The 30-second limit keeps a
  // stuck build from hanging the run, but reaching it raises no failure, so the state has to be
  // checked afterwards.
  void wait_for_build() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (doc(s()).preview.building() && std::chrono::steady_clock::now() < until) {
      poll_preview_build(s());
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
};

TEST_F(PreviewBuild, NewFontsKeepTheUsersChoices) {
  PreviewState p;
  p.user_axis_values = {{"wght", 700}};
  p.axis_values = {{"wght", 400}, {"opsz", 12}};
  // Axes are given as name, minimum, default, maximum. The user's wght 700 wins over the old 400,
  // wdth takes its default 100, and opsz goes because the new font lacks it. Of the features, liga
  // starts on and ss01 off.
  merge_preview_settings(p, {{"wght", 100, 400, 900}, {"wdth", 50, 100, 200}}, {"liga", "ss01"});
  EXPECT_EQ(p.axis_values, (std::vector<std::pair<std::string, float>>{{"wght", 700}, {"wdth", 100}}));
  EXPECT_EQ(p.features, (std::vector<std::pair<std::string, bool>>{{"liga", true}, {"ss01", false}}));
  p.features[0].second = false;  // the user switched liga off
  // Features outlive a font that lacks them: ss01 stays in the list, liga keeps the user's choice,
  // and the newcomer kern is appended. Axes do not, so the empty list clears them.
  merge_preview_settings(p, {}, {"kern", "liga"});
  EXPECT_TRUE(p.axis_values.empty());
  EXPECT_EQ(p.features, (std::vector<std::pair<std::string, bool>>{{"liga", false}, {"ss01", false}, {"kern", true}}));
}

TEST_F(PreviewBuild, TheFontBuildInstallsAPreviewFont) {
  make_active_document(s(), drawn_font(3), std::nullopt);
  ensure_preview_font(s());
  ASSERT_TRUE(doc(s()).preview.building());
  wait_for_build();
  ASSERT_TRUE(doc(s()).preview.preview_font) << doc(s()).preview.build_error.value_or("");
  EXPECT_EQ(doc(s()).preview.preview_generation, s().edit_generation);
  ensure_preview_font(s());  // nothing to do any more
  EXPECT_FALSE(doc(s()).preview.building());
}

TEST_F(PreviewBuild, AnEditDuringTheBuildStartsOneMore) {
  make_active_document(s(), drawn_font(2), std::nullopt);
  std::promise<void> release;
  // A shared_future can be copied, which keeps the lambda capturing it copyable too.
  auto released = release.get_future().share();
  start_preview_build(s(), [released](const Font& f, const std::atomic<bool>&, Lang) -> PreviewBuildMessage {
    released.wait();
    auto built = compile_ttf(f);
    if (!built) return fail(built.error().message);
    return built->bytes;
  });
  const uint64_t first = s().edit_generation;
  s().edit_generation += 1;  // an edit while the build runs
  refresh_preview_font(s());
  EXPECT_TRUE(doc(s()).preview.building());
  release.set_value();
  wait_for_build();
  EXPECT_TRUE(doc(s()).preview.preview_font);
  // The font carries the generation its build started under, not the one after the edit. That
  // makes it out of date, and the next refresh starts a second build.
  EXPECT_EQ(doc(s()).preview.preview_generation, first);
  refresh_preview_font(s());
  EXPECT_TRUE(doc(s()).preview.building());
  wait_for_build();
}

TEST_F(PreviewBuild, FailuresAreRecordedOnceAndNeverLeftRunning) {
  struct Case {
    PreviewCompiler compile;
    // An empty string means that some error must be recorded but its text is not compared. The
    // last case uses it: its compiler succeeds, yet the three bytes are no font.
    std::string error;
  } cases[] = {
      {[](const Font&, const std::atomic<bool>&, Lang) -> PreviewBuildMessage { return fail("glyphe A : contour ouvert"); }, "glyphe A : contour ouvert"},
      // A worker that dies without answering closes its channel.
      {[](const Font&, const std::atomic<bool>&, Lang) -> PreviewBuildMessage { throw std::runtime_error("boom"); },
       "erreur interne pendant la compilation de l’aperçu"},
      {[](const Font&, const std::atomic<bool>&, Lang) -> PreviewBuildMessage { return Bytes{1, 2, 3}; }, ""},
  };
  for (auto& c : cases) {
    // Setting a new font clears the error of the previous case, so the error found below belongs
    // to this one.
    make_active_document(s(), drawn_font(1), std::nullopt);
    start_preview_build(s(), c.compile);
    wait_for_build();
    ASSERT_TRUE(doc(s()).preview.build_error);
    if (!c.error.empty()) { EXPECT_EQ(*doc(s()).preview.build_error, c.error); }
    EXPECT_FALSE(doc(s()).preview.preview_font);
    refresh_preview_font(s());  // the same generation is not tried again
    EXPECT_FALSE(doc(s()).preview.building());
  }
}

TEST_F(PreviewBuild, EachDocumentKeepsItsOwnPreview) {
  make_active_document(s(), drawn_font(1), std::nullopt);
  doc(s()).preview.user_axis_values = {{"wght", 700}};
  doc(s()).preview.build_error = "x";
  make_active_document(s(), drawn_font(1), std::nullopt);  // a new font in the same document
  EXPECT_FALSE(doc(s()).preview.build_error);
  EXPECT_EQ(doc(s()).preview.user_axis_values.size(), 1u);
  // Set again because the new font cleared it; the switch back to document 0 must find it.
  doc(s()).preview.build_error = "x";
  install_document(s(), drawn_font(2), std::nullopt);  // a new tab starts afresh
  EXPECT_FALSE(doc(s()).preview.build_error);
  EXPECT_TRUE(doc(s()).preview.user_axis_values.empty());
  switch_document(s(), 0);
  EXPECT_EQ(doc(s()).preview.build_error, std::optional<std::string>("x"));
}

// A compiler stand-in that holds every build until released and counts the
// builds it ran and the threads it ran them on.
struct HeldCompiler {
  // Held through a shared_ptr because a mutex and promises cannot be copied, and each compiler
  // handed out keeps the state alive for as long as its build needs it.
  struct Shared {
    std::mutex mutex;
    std::set<std::thread::id> threads;
    int runs = 0;
    // Atomic because it is read without the mutex; runs and threads are touched by the worker
    // under the lock.
    std::atomic<int> finished{0};
    std::promise<void> first_started;
    std::promise<void> release;
    // Must stay declared after release: members are initialised in order, and this one takes its
    // future from that promise.
    std::shared_future<void> released = release.get_future().share();
  };
  std::shared_ptr<Shared> shared = std::make_shared<Shared>();

  PreviewCompiler compiler() const {
    return [shared = shared](const Font& f, const std::atomic<bool>&, Lang) -> PreviewBuildMessage {
      {
        // The inner block drops the lock before the wait. If it were held, runs() would block
        // until the release.
        std::lock_guard lock(shared->mutex);
        shared->threads.insert(std::this_thread::get_id());
        // Only the first run may set this promise, since a second set_value would throw.
        if (shared->runs++ == 0) shared->first_started.set_value();
      }
      shared->released.wait();
      auto built = compile_ttf(f);
      shared->finished += 1;
      if (!built) return fail(built.error().message);
      return built->bytes;
    };
  }
  int runs() const {
    std::lock_guard lock(shared->mutex);
    return shared->runs;
  }
};

TEST_F(PreviewBuild, ABuildNotStartedYetGivesWayToTheNewestOnTheKeptThread) {
  make_active_document(s(), drawn_font(2), std::nullopt);
  HeldCompiler held;
  start_preview_build(s(), held.compiler());
  // The first build must be inside the compiler before the next start. Otherwise it could itself
  // be replaced while waiting, and the run count would change.
  held.shared->first_started.get_future().wait();
  s().edit_generation += 1;
  start_preview_build(s(), held.compiler());  // waits behind the running one
  s().edit_generation += 1;
  start_preview_build(s(), held.compiler());  // takes the waiting one's place
  held.shared->release.set_value();
  wait_for_build();
  ASSERT_TRUE(doc(s()).preview.preview_font) << doc(s()).preview.build_error.value_or("");
  EXPECT_EQ(doc(s()).preview.preview_generation, s().edit_generation);
  // Three starts give two runs, the first and the newest; the middle one never reached the
  // compiler.
  EXPECT_EQ(held.runs(), 2);
  s().edit_generation += 1;
  // The release stays in force once given, so this build does not block.
  start_preview_build(s(), held.compiler());
  wait_for_build();
  EXPECT_EQ(held.runs(), 3);
  EXPECT_EQ(held.shared->threads.size(), 1u);  // every build on the document's one thread
}

TEST_F(PreviewBuild, ClosingTheDocumentDropsItsWaitingBuildAndJoinsTheRunningOne) {
  make_active_document(s(), drawn_font(2), std::nullopt);
  install_document(s(), drawn_font(3), std::nullopt);
  HeldCompiler held;
  start_preview_build(s(), held.compiler());
  held.shared->first_started.get_future().wait();
  s().edit_generation += 1;
  start_preview_build(s(), held.compiler());
  // The release has to come from another thread, because close_document blocks this one until the
  // held build ends. The short sleep lets the close begin first.
  auto releaser = std::async(std::launch::async, [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    held.shared->release.set_value();
  });
  close_document(s());  // returns once the running build has ended
  EXPECT_EQ(held.shared->finished.load(), 1);
  // The second build was still waiting when the document closed, so it never ran.
  EXPECT_EQ(held.runs(), 1);
  EXPECT_EQ(s().documents.size(), 1u);
}

// A running build is asked to stop when a newer build replaces it and when its
// document closes: neither waits for it to run to its end.
TEST_F(PreviewBuild, ARunningBuildIsAskedToStopWhenReplacedOrClosed) {
  make_active_document(s(), drawn_font(2), std::nullopt);
  install_document(s(), drawn_font(3), std::nullopt);
  std::atomic<int> started{0}, stopped{0};
  // Captures the counters by reference, so both builds must have ended before the test returns;
  // closing the document sees to that. A build that times out without seeing the flag leaves
  // stopped too low, and the expectations catch it.
  const auto until_stopped = [&](const Font&, const std::atomic<bool>& cancel, Lang) -> PreviewBuildMessage {
    started += 1;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!cancel.load() && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (cancel.load()) stopped += 1;
    return fail(build_cancelled_message(Lang::Fr));
  };
  const auto wait_until = [](const std::atomic<int>& count, int value) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (count.load() < value && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  start_preview_build(s(), until_stopped);
  wait_until(started, 1);
  s().edit_generation += 1;
  start_preview_build(s(), until_stopped);  // replaces the running one
  wait_until(started, 2);
  // No wait is needed: the document's builds share one thread, so the second can start only after
  // the first has counted its stop and returned.
  EXPECT_EQ(stopped.load(), 1);
  close_document(s());  // stops the second one
  EXPECT_EQ(stopped.load(), 2);
  EXPECT_EQ(started.load(), 2);
}

}  // namespace
}  // namespace quillora
