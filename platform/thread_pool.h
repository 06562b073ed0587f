#pragma once
// Helper threads kept for the life of the process, shared by the short passes
// that read and compile fonts, and the count of cores they are sized by.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quillora {

// The cores this process may run on: its CPU affinity mask counted, so a
// process pinned to two cores of a larger machine gets 2; at least 1.
size_t usable_core_count();

// Calls body(i) once for every i in [0, count), on up to eight threads (the
// caller's among them, never more than the usable cores; two where all
// threads share one heap, see threads_share_one_heap) when there are at
// least 2 × `min_per_thread` items, else on the calling thread alone. Calls may
// run in any order and at the same time, so each must touch only its own item.
// An exception thrown by a call is rethrown here once all threads have stopped
// (the first one caught).
void for_each_index(size_t count, size_t min_per_thread, const std::function<void(size_t)>& body);

// As for_each_index for items heavy enough (some hundreds of microseconds
// each, say a sign traced and checked) that they are handed out one at a
// time: no thread is left idle at the end while another works through a run
// of them. Items are taken in index order, so a caller that puts its heaviest
// items first spreads them best.
void for_each_heavy_index(size_t count, size_t min_per_thread, const std::function<void(size_t)>& body);

// The threads, the caller's among them, that for_each_index takes for such a pass.
size_t pass_threads(size_t count, size_t min_per_thread);

// Starts kept helper threads up to `count` in all (16 at most) on a thread of
// its own and returns at once: a short process whose passes come soon after
// its start calls it first, so that starting them (some hundreds of
// microseconds each where system calls are slow) overlaps its first reading
// rather than delaying each pass that would start them.
void start_helper_threads(size_t count);

// Work running on a kept helper thread beside the caller's, as one long task
// (say the layout tables, built while the outlines are converted). Helper
// threads have the stack of font threads.
// Runs `drop` on one kept thread of its own, after the drops handed before it,
// and returns at once: a stopped build hands it the sources and outlines it was
// working on, so that freeing them does not delay its return. The thread is
// never stopped; `drop` must only free what it holds. Where no thread can be
// started, runs `drop` here.
void release_later(std::function<void()> drop);

// Frees `value` through release_later.
template <class T>
void release_value_later(T&& value) {
  auto held = std::make_shared<std::decay_t<T>>(std::forward<T>(value));
  release_later([held]() mutable { held.reset(); });
}

class BackgroundWork {
 public:
  // Starts `body` on a kept helper; when none can be had, runs it here before
  // returning.
  static BackgroundWork start(std::function<void()> body);
  // Starts `body` on a kept helper and returns at once; nothing waits for
  // its end, so a helper that starts late never holds up the caller. The
  // body must own (or share) everything it touches; an exception ending it
  // is dropped. When no helper can be had, runs it here before returning.
  static void start_detached(std::function<void()> body);
  BackgroundWork(BackgroundWork&&) noexcept;
  BackgroundWork& operator=(BackgroundWork&&) = delete;
  ~BackgroundWork();  // waits for a body still running

  // Waits for the end; gives the message of an exception that ended the body.
  std::optional<std::string> wait();

  struct Job;

 private:
  explicit BackgroundWork(std::shared_ptr<Job> job);
  std::shared_ptr<Job> job_;
};

}  // namespace quillora
