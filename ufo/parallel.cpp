#include "ufo/parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/thread.h"

namespace quillora::ufo {

void for_each_index(size_t count, size_t min_per_thread, const std::function<void(size_t)>& body) {
  const size_t cores = std::max<size_t>(1, std::thread::hardware_concurrency());
  const size_t threads = std::min<size_t>({cores, 8, count / std::max<size_t>(1, min_per_thread)});
  if (threads < 2) {
    for (size_t i = 0; i < count; ++i) body(i);
    return;
  }
  // Items are taken in small runs from a shared counter, so a thread that gets
  // heavy items does not hold the others up.
  constexpr size_t kRun = 8;
  std::atomic<size_t> next{0};
  std::atomic<bool> stop{false};
  std::exception_ptr failure;
  std::mutex failure_mutex;
  auto work = [&] {
    while (!stop.load(std::memory_order_relaxed)) {
      const size_t begin = next.fetch_add(kRun, std::memory_order_relaxed);
      if (begin >= count) return;
      const size_t end = std::min(count, begin + kRun);
      try {
        for (size_t i = begin; i < end; ++i) body(i);
      } catch (...) {
        std::lock_guard lock(failure_mutex);
        if (!failure) failure = std::current_exception();
        stop = true;
      }
    }
  };
  std::vector<Thread> helpers;
  for (size_t t = 1; t < threads; ++t) {
    auto th = Thread::spawn("ufo-worker", size_t{8} << 20, work);
    if (!th) break;  // fewer helpers: the caller's thread takes up the rest
    helpers.push_back(std::move(th).value());
  }
  work();
  for (auto& th : helpers) th.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace quillora::ufo
