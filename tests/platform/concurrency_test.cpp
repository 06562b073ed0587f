/*
 * Tests the channel and thread wrappers, including their behaviour at shutdown. A channel closes
 * when its last Sender is destroyed, but values already queued are delivered first, so the tests
 * drop senders in explicit scopes to control that moment. Threads report an escaped exception
 * through join(). The last test ends lowered-priority threads by force, and therefore runs in a
 * child process.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/channel.h"
#include "platform/thread.h"

using namespace quillora;

TEST(Channel, ClosedWhenNoSenderIsLeft) {
  auto [tx, rx] = make_channel<int>();
  // A sender is still alive, so an empty queue reports Empty and not Closed.
  EXPECT_EQ(rx.try_receive().status, ReceiveStatus::Empty);
  tx.send(7);
  { auto moved = std::move(tx); }  // last sender goes
  auto first = rx.try_receive();
  EXPECT_EQ(first.status, ReceiveStatus::Value);  // what was sent is still delivered
  EXPECT_EQ(*first.value, 7);
  EXPECT_EQ(rx.try_receive().status, ReceiveStatus::Closed);
  // On a closed, drained channel the blocking receive returns at once without a value.
  EXPECT_FALSE(rx.receive());
}

TEST(Channel, ManyProducersOnThreads) {
  auto [tx, rx] = make_channel<int>();
  std::vector<Thread> threads;
  for (int t = 0; t < 4; ++t) {
    // Each thread owns its own Sender, captured by copy, and releases it when its body is
    // destroyed.
    Sender<int> mine = tx;
    auto th = Thread::spawn("producer", 0, [mine, t]() mutable {
      for (int i = 0; i < 1000; ++i) mine.send(t * 1000 + i);
    });
    ASSERT_TRUE(th);
    threads.push_back(std::move(th).value());
  }
  { auto drop = std::move(tx); }
  // The original sender has to be gone before this loop. While it lived, receive() would keep
  // waiting after the four producers had finished.
  std::set<int> got;
  while (auto v = rx.receive()) got.insert(*v);
  // The values t × 1000 + i are distinct from 0 to 3999, so a lost one would make the set smaller.
  EXPECT_EQ(got.size(), 4000u);
  // join() returns a message only when the body threw.
  for (auto& t : threads) EXPECT_FALSE(t.join());
}

TEST(Channel, SendFailsOnceTheReceiverIsGone) {
  auto pair = make_channel<int>();
  Sender<int> tx = std::move(pair.first);
  { auto rx = std::move(pair.second); }
  EXPECT_FALSE(tx.send(1));
}

TEST(Thread, NameStackAndCaughtException) {
  std::string seen;
  // The body captures seen by reference, which holds up because the test joins before reading it
  // or returning.
  auto t = Thread::spawn("script-lua", 64u << 20, [&] {
    seen = current_thread_name();
    char big[32 << 20];  // needs the larger stack
    volatile char* touch = big;
    // Writing both ends through a volatile pointer forces real access across the 32 MiB array,
    // which the 64 MiB stack has to hold.
    touch[0] = 1;
    touch[sizeof big - 1] = touch[0];
    throw std::runtime_error("boom");
  });
  ASSERT_TRUE(t);
  auto failure = t->join();
  EXPECT_EQ(seen, "script-lua");
  ASSERT_TRUE(failure);
  EXPECT_EQ(*failure, "boom");
}

TEST(Thread, SystemNameIsCutOnACharacterBoundary) {
  EXPECT_EQ(thread_name_for_system("quillora-update"), "quillora-update");  // exactly 15
  // Linux limits a thread name to 15 bytes plus the terminator, so the sixteenth byte, the s, is
  // dropped.
  EXPECT_EQ(thread_name_for_system("quillora-updates"), "quillora-update");
  EXPECT_EQ(thread_name_for_system("aaaaaaaaaaaaaaé"), "aaaaaaaaaaaaaa");  // é would straddle byte 15
}

TEST(Thread, DetachedThreadsRunToTheirEnd) {
  // Whether the handle lets go before or after the body ends, the thread
  // finishes and its state is freed once (the sanitizer build checks the latter).
  for (int delay_ms : {0, 20}) {
    auto [tx, rx] = make_channel<int>();
    // The sender moves into the body, so a body that ended without sending would close the channel
    // instead of leaving receive() blocked.
    auto t = Thread::spawn("detache", 0, [tx = std::move(tx), delay_ms]() mutable {
      std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
      tx.send(delay_ms);
    });
    ASSERT_TRUE(t);
    // With no delay in the body, this pause lets it normally finish before detach(); in the other
    // round detach() normally comes first.
    if (delay_ms == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    t->detach();
    EXPECT_FALSE(t->joinable());
    EXPECT_EQ(rx.receive(), delay_ms);
  }
}

namespace {

// Linux keeps one entry per thread in /proc/self/task, so the count includes the calling thread.
std::size_t system_threads_of_this_process() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// In a child process: lowered threads busy computing or asleep end where
// they stand, a thread of ordinary priority runs on, and the caller goes on.
int end_lowered_threads_in_child() {
  std::atomic<int> ready{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> started;
  for (int i = 0; i < 3; ++i)
    started.emplace_back([&] {
      // A thread that cannot be lowered must not count as ready, since it would not be among those
      // to be ended.
      if (!lower_thread_priority(10)) return;
      ready.fetch_add(1);
      // The volatile variable keeps the arithmetic in the loop, so the thread is really computing
      // when it is ended.
      volatile std::uint64_t x = 1;
      while (!stop.load(std::memory_order_relaxed)) x = x * 6364136223846793005u + 1;
    });
  // Never destroyed: the thread ended while waiting on it stays its waiter.
  auto* mutex = new std::mutex;
  auto* never = new std::condition_variable;
  started.emplace_back([&] {
    if (!lower_thread_priority(10)) return;
    ready.fetch_add(1);
    std::unique_lock lock(*mutex);
    // The predicate stays false, so not even a spurious wake-up lets this thread leave by itself.
    never->wait(lock, [] { return false; });
  });
  std::atomic<bool> ordinary_may_end{false};
  std::thread ordinary([&] {
    while (!ordinary_may_end.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Four means three computing threads and one asleep, all lowered by now. Ending them earlier
  // could miss one that still had ordinary priority.
  while (ready.load() < 4)
    if (std::chrono::steady_clock::now() > until) return 3;
  const std::size_t before = system_threads_of_this_process();
  if (!end_lowered_threads(std::chrono::steady_clock::now() + std::chrono::seconds(10))) return 4;
  // Exactly four fewer shows that the ordinary thread was spared; joining it next shows that it
  // still runs.
  if (system_threads_of_this_process() != before - 4) return 5;
  ordinary_may_end = true;
  ordinary.join();
  // Destroying a joinable std::thread calls std::terminate, so the handles of the ended threads
  // are released first.
  for (auto& t : started) t.detach();
  return 0;
}

}  // namespace

TEST(Thread, TheEndEndsTheLoweredThreadsWhereTheyStandAndNoOther) {
  bool lowered = false;
  // The trial runs in a thread of its own because on Linux niceness belongs to the thread, and the
  // test's thread should keep its priority.
  std::thread([&] { lowered = lower_thread_priority(10); }).join();
  if (!lowered) GTEST_SKIP() << "the system refused a niceness of 10";
  // _Exit leaves the child without running static destructors or exit handlers.
  EXPECT_EXIT(std::_Exit(end_lowered_threads_in_child()), ::testing::ExitedWithCode(0), "");
}
