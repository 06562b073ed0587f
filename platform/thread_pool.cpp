#include "platform/thread_pool.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/memory.h"
#include "platform/thread.h"

namespace quillora {

size_t usable_core_count() {
  // The mask is asked of the system each time: a process may be moved to
  // other cores while it runs (taskset -p), and the call costs microseconds.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  // A mask wider than cpu_set_t (over 1 024 processors) or no answer at all.
  return std::max<size_t>(1, std::thread::hardware_concurrency());
}

struct BackgroundWork::Job {
  std::function<void()> body;
  size_t unfinished = 0;  // helpers still running the body
  std::condition_variable done;
  std::optional<std::string> failure;  // the first exception that escaped the body
  bool detached = false;               // nobody waits: the helper frees it
};

namespace {

// Helper threads started on first need and kept for the life of the process:
// a build runs several short passes, and fresh threads for each (stacks mapped
// and unmapped, their allocator arenas cold) cost more than the shorter passes
// themselves. Each helper serves one job at a time; a job takes the helpers
// that are idle when it starts, so a pass started while others run (on another
// thread, or nested in a pass) gets fewer helpers or none, and its caller's
// thread does the rest.
class Pool {
 public:
  using Job = BackgroundWork::Job;

  static Pool& instance() {
    // Never destroyed: the helpers wait on it until the process ends.
    static Pool* pool = [] {
      take_memory_in_large_steps();  // each helper's arena starts at its full step
      return new Pool;
    }();
    return *pool;
  }

  // Hands `job` to up to `helpers` idle helpers (starting new ones as needed);
  // gives how many took it.
  size_t hand_out(Job& job, size_t helpers) {
    std::lock_guard lock(mutex_);
    while (idle_.size() < helpers && workers_.size() + starting_ < kMaxHelpers) {
      auto worker = std::make_unique<Worker>();
      Worker* w = worker.get();
      auto th = Thread::spawn("font-helper", kFontThreadStack, [this, w] { serve(*w); });
      if (!th) break;  // fewer helpers: the caller's thread takes up the rest
      threads_.push_back(std::move(th).value());
      workers_.push_back(std::move(worker));
      idle_.push_back(w);
    }
    const size_t given = std::min(helpers, idle_.size());
    job.unfinished += given;
    for (size_t k = 0; k < given; ++k) {
      Worker* w = idle_.back();
      idle_.pop_back();
      w->job = &job;
      w->wake.notify_one();
    }
    return given;
  }

  // Starts helpers, one at a time and without holding the lock, until there
  // are `count`.
  void grow_to(size_t count) {
    count = std::min(count, kMaxHelpers);
    for (;;) {
      auto worker = std::make_unique<Worker>();
      Worker* w = worker.get();
      {
        std::lock_guard lock(mutex_);
        if (workers_.size() + starting_ >= count) return;
        ++starting_;
      }
      // The new thread waits for its first job on the lock and on `w`, which
      // it can do before it is counted.
      auto th = Thread::spawn("font-helper", kFontThreadStack, [this, w] { serve(*w); });
      std::lock_guard lock(mutex_);
      --starting_;
      if (!th) return;
      threads_.push_back(std::move(th).value());
      workers_.push_back(std::move(worker));
      idle_.push_back(w);
    }
  }

  // Waits until every helper that took `job` has finished it.
  void wait(Job& job) {
    std::unique_lock lock(mutex_);
    job.done.wait(lock, [&] { return job.unfinished == 0; });
  }

 private:
  // More than any pass asks for: passes running at once share these.
  static constexpr size_t kMaxHelpers = 16;

  struct Worker {
    std::condition_variable wake;
    Job* job = nullptr;
  };

  void serve(Worker& self) {
    std::unique_lock lock(mutex_);
    for (;;) {
      self.wake.wait(lock, [&] { return self.job != nullptr; });
      Job* job = self.job;
      lock.unlock();
      std::optional<std::string> failure = run_catching(job->body);
      lock.lock();
      self.job = nullptr;
      idle_.push_back(&self);
      if (failure && !job->failure) job->failure = std::move(failure);
      // The job's owner may free it as soon as the lock is let go.
      if (--job->unfinished == 0) {
        if (job->detached) delete job;
        else job->done.notify_all();
      }
    }
  }

  std::mutex mutex_;
  std::vector<std::unique_ptr<Worker>> workers_;
  std::vector<Thread> threads_;
  std::vector<Worker*> idle_;
  size_t starting_ = 0;  // helpers being started by grow_to
};

// The thread behind release_later, started on first need; never destroyed,
// as the helpers are not.
class Releaser {
 public:
  static Releaser* instance() {
    static Releaser* releaser = [] {
      auto* r = new Releaser;
      auto th = Thread::spawn("releaser", 0, [r] { r->serve(); });
      if (!th) {
        delete r;
        return static_cast<Releaser*>(nullptr);
      }
      th->detach();
      return r;
    }();
    return releaser;
  }

  void hand(std::function<void()> drop) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(drop));
    }
    wake_.notify_one();
  }

 private:
  void serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return !queue_.empty(); });
      std::function<void()> drop = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      run_catching(drop);
      drop = nullptr;
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
};

}  // namespace

void release_later(std::function<void()> drop) {
  if (Releaser* releaser = Releaser::instance()) {
    releaser->hand(std::move(drop));
    return;
  }
  run_catching(drop);
}

void start_helper_threads(size_t count) {
  if (count == 0) return;
  Pool& pool = Pool::instance();
  auto starter = Thread::spawn("helper-starter", 0, [&pool, count] { pool.grow_to(count); });
  if (starter) starter->detach();
}

BackgroundWork::BackgroundWork(std::shared_ptr<Job> job) : job_(std::move(job)) {}
BackgroundWork::BackgroundWork(BackgroundWork&&) noexcept = default;
BackgroundWork::~BackgroundWork() { wait(); }

BackgroundWork BackgroundWork::start(std::function<void()> body) {
  auto job = std::make_shared<Job>();
  job->body = std::move(body);
  if (Pool::instance().hand_out(*job, 1) == 0) job->failure = run_catching(job->body);
  return BackgroundWork(std::move(job));
}

void BackgroundWork::start_detached(std::function<void()> body) {
  auto job = std::make_unique<Job>();
  job->body = std::move(body);
  job->detached = true;
  if (Pool::instance().hand_out(*job, 1) == 0) {
    (void)run_catching(job->body);
    return;
  }
  (void)job.release();  // the helper frees it once the body has run
}

std::optional<std::string> BackgroundWork::wait() {
  if (!job_) return std::nullopt;
  Pool::instance().wait(*job_);
  auto failure = std::move(job_->failure);
  job_.reset();
  return failure;
}

size_t pass_threads(size_t count, size_t min_per_thread) {
  // On one shared heap the passes, which allocate as they go, gain from a
  // second thread; more mostly wait for the heap's lock (and, on virtual
  // machines, pay dearly for each wait).
  const size_t most = threads_share_one_heap() ? 2 : 8;
  return std::min<size_t>({usable_core_count(), most, count / std::max<size_t>(1, min_per_thread)});
}

namespace {

// Calls body(i) for every i in [0, count) on `threads` threads, the caller's
// among them, each taking `run` items at a time from a shared counter.
void run_pass(size_t count, size_t threads, size_t run, const std::function<void(size_t)>& body) {
  if (threads < 2) {
    for (size_t i = 0; i < count; ++i) body(i);
    return;
  }
  std::atomic<size_t> next{0};
  std::atomic<bool> stop{false};
  std::exception_ptr failure;
  std::mutex failure_mutex;
  BackgroundWork::Job job;
  job.body = [&] {
    while (!stop.load(std::memory_order_relaxed)) {
      const size_t begin = next.fetch_add(run, std::memory_order_relaxed);
      if (begin >= count) return;
      const size_t end = std::min(count, begin + run);
      try {
        for (size_t i = begin; i < end; ++i) body(i);
      } catch (...) {
        std::lock_guard lock(failure_mutex);
        if (!failure) failure = std::current_exception();
        stop = true;
      }
    }
  };
  Pool& pool = Pool::instance();
  pool.hand_out(job, threads - 1);
  job.body();
  pool.wait(job);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

void for_each_index(size_t count, size_t min_per_thread, const std::function<void(size_t)>& body) {
  const size_t threads = pass_threads(count, min_per_thread);
  // Items are taken in small runs from a shared counter, so a thread that gets
  // heavy items does not hold the others up; a run never takes more than a
  // quarter of a thread's share, so a few heavy items (the masters of a font)
  // still spread over the threads.
  run_pass(count, threads, std::clamp<size_t>(count / (std::max<size_t>(threads, 1) * 4), 1, 8), body);
}

void for_each_heavy_index(size_t count, size_t min_per_thread, const std::function<void(size_t)>& body) {
  run_pass(count, pass_threads(count, min_per_thread), 1, body);
}

}  // namespace quillora
