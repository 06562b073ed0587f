#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/memory.h"
#include "platform/thread.h"
#include "platform/thread_pool.h"

using namespace quillora;

namespace {

// Every index once, whether the pass gets the shared helpers, runs nested in
// another pass, or runs beside a pass started on another thread, while
// helpers are still being started in advance.
TEST(ParallelPasses, EveryIndexOnceInNestedAndConcurrentPasses) {
  constexpr size_t kOuter = 64, kInner = 300;
  std::vector<std::atomic<int>> outer(kOuter), inner(kOuter * kInner), side(5000);
  start_helper_threads(6);
  std::thread beside([&] {
    for (int round = 0; round < 20; ++round) for_each_index(side.size(), 8, [&](size_t i) { ++side[i]; });
  });
  for_each_index(kOuter, 2, [&](size_t i) {
    ++outer[i];
    for_each_index(kInner, 8, [&](size_t j) { ++inner[i * kInner + j]; });
  });
  beside.join();
  for (auto& v : outer) EXPECT_EQ(v, 1);
  for (auto& v : inner) EXPECT_EQ(v, 1);
  for (auto& v : side) EXPECT_EQ(v, 20);
}

TEST(ParallelPasses, AFailureReachesTheCallerAndThePoolServesOn) {
  for (int round = 0; round < 3; ++round) {
    EXPECT_THROW(for_each_index(10000, 8,
                                [&](size_t i) {
                                  if (i == 17) throw std::runtime_error("glyph 17");
                                }),
                 std::runtime_error);
    // The pool serves the next pass as before.
    std::atomic<size_t> sum{0};
    for_each_index(1000, 8, [&](size_t i) { sum += i; });
    EXPECT_EQ(sum.load(), 999u * 1000u / 2u);
  }
}

// Whether item 1 of a pass started while item 0 still ran: item 0 waits
// (five seconds at most) for item 1 to start, which it sees only when another
// thread took item 1. Every item must run once.
bool second_starts_beside_first(size_t count, const std::function<void(size_t, const std::function<void(size_t)>&)>& pass) {
  std::atomic<bool> second_started{false};
  std::atomic<bool> seen{false};
  std::vector<std::atomic<int>> runs(count);
  pass(count, [&](size_t i) {
    ++runs[i];
    if (i == 1) second_started = true;
    if (i != 0) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!second_started && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    seen = second_started.load();
  });
  for (auto& v : runs) EXPECT_EQ(v, 1);
  return seen;
}

// A pass of a few heavy items (the masters of a font) runs them side by side.
TEST(ParallelPasses, AFewItemsRunSideBySide) {
  if (usable_core_count() < 2) GTEST_SKIP() << "one usable core";
  EXPECT_TRUE(second_starts_beside_first(4, [](size_t n, const std::function<void(size_t)>& body) { for_each_index(n, 1, body); }));
}

// A pass of heavy items hands them out one at a time: the item after the
// first goes to another thread however many items the pass has.
TEST(ParallelPasses, HeavyItemsAreHandedOutOneAtATime) {
  if (usable_core_count() < 2) GTEST_SKIP() << "one usable core";
  EXPECT_TRUE(second_starts_beside_first(64, [](size_t n, const std::function<void(size_t)>& body) {
    for_each_heavy_index(n, 2, body);
  }));
}

// A pinned thread counts the cores of its mask, and its passes start no more
// threads than that.
TEST(ParallelPasses, APinnedThreadUsesOnlyItsCores) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(usable_core_count(), static_cast<size_t>(CPU_COUNT(&before)));
  int first = 0;
  while (!CPU_ISSET(first, &before)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  std::mutex m;
  std::set<std::thread::id> seen;
  for_each_index(10000, 8, [&](size_t) {
    std::lock_guard lock(m);
    seen.insert(std::this_thread::get_id());
  });
  const size_t pinned = usable_core_count();
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(pinned, 1u);
  EXPECT_EQ(seen.size(), 1u);
}

// In a short run every thread allocates from the one main heap: a pass then
// takes two threads at most, as more would mostly wait for the heap's lock.
TEST(ParallelPasses, OnTheOneHeapOfAShortRunAPassTakesTwoThreads) {
  prepare_memory_for_short_run();
  ASSERT_TRUE(threads_share_one_heap());
  std::mutex m;
  std::set<std::thread::id> seen;
  std::vector<std::atomic<int>> done(400);
  for_each_index(done.size(), 8, [&](size_t i) {
    ++done[i];
    {
      std::lock_guard lock(m);
      seen.insert(std::this_thread::get_id());
    }
    // Items long enough for every helper a pass takes to start on some.
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  });
  EXPECT_LE(seen.size(), 2u);
  for (auto& v : done) EXPECT_EQ(v, 1);
}

// Background work runs on a kept helper beside the caller, with the stack of
// font threads, and hands back the message of an exception that ended it; the
// helper serves the next work.
TEST(BackgroundWork, RunsBesideTheCallerAndTellsItsFailure) {
  std::set<std::thread::id> helpers;
  for (int round = 0; round < 3; ++round) {
    std::atomic<bool> release{false};
    std::thread::id id;
    std::string name;
    auto work = BackgroundWork::start([&] {
      while (!release) std::this_thread::yield();  // ends only once the caller goes on
      id = std::this_thread::get_id();
      name = current_thread_name();
      volatile char deep[32u << 20];  // more than a default thread stack holds
      deep[0] = 1;
      if (deep[0] != 1) name.clear();
    });
    release = true;
    EXPECT_FALSE(work.wait());
    EXPECT_FALSE(work.wait());  // a second wait has nothing more to tell
    EXPECT_NE(id, std::this_thread::get_id());
    EXPECT_EQ(name, "font-helper");
    helpers.insert(id);
  }
  EXPECT_EQ(helpers.size(), 1u);
  auto failing = BackgroundWork::start([] { throw std::runtime_error("layout failed"); });
  EXPECT_EQ(failing.wait(), "layout failed");
  // Work still running when its handle goes is waited for.
  std::atomic<int> done{0};
  {
    auto slow = BackgroundWork::start([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      done = 1;
    });
  }
  EXPECT_EQ(done.load(), 1);
}

// Detached work returns at once: the caller goes on while it has not even
// begun; it runs on a helper, which frees it afterwards (the sanitizer runs
// see it freed), one that throws leaves the helper serving, and the helper is
// free again for the next job.
TEST(BackgroundWork, DetachedWorkNeverHoldsTheCaller) {
  auto go = std::make_shared<std::atomic<bool>>(false);
  auto ran = std::make_shared<std::atomic<int>>(0);
  auto where = std::make_shared<std::thread::id>();
  BackgroundWork::start_detached([go, ran, where] {
    while (!*go) std::this_thread::yield();  // begins only once the caller went on
    *where = std::this_thread::get_id();
    ++*ran;
  });
  EXPECT_EQ(ran->load(), 0);
  BackgroundWork::start_detached([] { throw std::runtime_error("index failed"); });
  *go = true;
  for (int spin = 0; spin < 2000 && ran->load() == 0; ++spin) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(ran->load(), 1);
  EXPECT_NE(*where, std::this_thread::get_id());
  auto after = BackgroundWork::start([] {});
  EXPECT_FALSE(after.wait());
}

// What a stopped build hands over is freed on another thread, in the order
// handed, and the caller does not wait for it; a drop that throws does not
// stop the ones after it.
TEST(ReleaseLater, FreesOffTheCallersThreadInOrder) {
  std::mutex mutex;
  std::vector<int> order;
  std::set<std::thread::id> threads;
  std::atomic<bool> go{false};
  release_later([&] {
    while (!go) std::this_thread::yield();  // holds the queue until the caller went on
  });
  for (int i = 0; i < 3; ++i)
    release_later([&, i] {
      std::lock_guard lock(mutex);
      order.push_back(i);
      threads.insert(std::this_thread::get_id());
    });
  release_later([] { throw std::runtime_error("drop failed"); });
  auto value = std::make_shared<int>(7);
  std::weak_ptr<int> watch = value;
  release_value_later(std::move(value));
  EXPECT_FALSE(watch.expired());  // still queued behind the held drop
  go = true;
  for (int spin = 0; spin < 2000 && !watch.expired(); ++spin) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(watch.expired());
  std::lock_guard lock(mutex);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  ASSERT_EQ(threads.size(), 1u);
  EXPECT_NE(*threads.begin(), std::this_thread::get_id());
}

}  // namespace
