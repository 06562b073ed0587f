#include "ufo/parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/thread.h"

namespace quillora::ufo {
namespace {

// Helper threads started once and kept for the life of the process: a build
// runs several short parallel passes, and starting fresh threads for each
// (stacks mapped and unmapped, their allocator arenas cold) cost more than the
// shorter passes themselves. One pass uses the pool at a time; a pass started
// while it is busy (another thread's, or one nested in a pass) runs on its
// caller's thread alone.
class Pool {
 public:
  static Pool& instance() {
    // Never destroyed: the helpers wait on it until the process ends.
    static Pool* pool = new Pool;
    return *pool;
  }

  // Runs `work` on the caller's thread and on up to `helpers` pool threads;
  // false when the pool is busy (nothing was run).
  bool run(size_t helpers, const std::function<void()>& work) {
    if (busy_.exchange(true)) return false;
    {
      std::lock_guard lock(mutex_);
      while (threads_.size() < helpers) {
        auto th = Thread::spawn("ufo-worker", size_t{8} << 20, [this] { serve(); });
        if (!th) break;  // fewer helpers: the caller's thread takes up the rest
        threads_.push_back(std::move(th).value());
      }
      job_ = &work;
      wanted_ = std::min(helpers, threads_.size());
      ++generation_;
    }
    wake_.notify_all();
    work();
    {
      std::unique_lock lock(mutex_);
      job_ = nullptr;  // helpers that have not started yet stay out
      done_.wait(lock, [this] { return running_ == 0; });
    }
    busy_ = false;
    return true;
  }

 private:
  void serve() {
    uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return generation_ != seen; });
      seen = generation_;
      if (!job_ || wanted_ == 0) continue;
      --wanted_;
      ++running_;
      const std::function<void()>* job = job_;
      lock.unlock();
      (*job)();
      lock.lock();
      if (--running_ == 0) done_.notify_all();
    }
  }

  std::atomic<bool> busy_{false};
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::vector<Thread> threads_;
  const std::function<void()>* job_ = nullptr;
  size_t wanted_ = 0, running_ = 0;
  uint64_t generation_ = 0;
};

}  // namespace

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
  const std::function<void()> work = [&] {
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
  if (!Pool::instance().run(threads - 1, work)) work();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace quillora::ufo
