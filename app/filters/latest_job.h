#pragma once
// A live preview's computation off the interface thread: one worker thread,
// the newest request winning. A request handed while another waits replaces
// it; a result is kept until the frame takes it, and a result older than one
// already taken is dropped. The frame never waits.
//
// The runner is replaceable: tests hand one that runs each request at once on
// the calling thread, so that a frame's request is answered in that frame.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "app/services/preview_worker.h"

namespace quillora {

// Runs one piece of work somewhere, now or later; the flag asks it to stop.
using JobRunner = std::function<void(std::function<void(const std::atomic<bool>&)>)>;

// The runner of tests: the work runs at once, on the caller's thread.
inline JobRunner synchronous_runner() {
  return [](std::function<void(const std::atomic<bool>&)> work) {
    const std::atomic<bool> never{false};
    work(never);
  };
}

template <class R>
class LatestJob {
 public:
  // The serial of a request, as its result comes back with it.
  struct Answer {
    uint64_t serial = 0;
    R value;
  };

  // The request gets the next serial, returned; its result waits for take().
  uint64_t submit(std::function<R()> job) {
    const uint64_t serial = ++submitted_;
    auto box = box_;
    auto work = [box, serial, job = std::move(job)](const std::atomic<bool>&) {
      R value = job();
      std::lock_guard lock(box->mutex);
      if (serial <= box->taken) return;
      if (box->answer && box->answer->serial > serial) return;
      box->answer = Answer{serial, std::move(value)};
    };
    if (runner) {
      runner(std::move(work));
      return serial;
    }
    if (!worker_) {
      auto started = PreviewWorker::start();
      if (!started) {
        // No thread to be had: the work runs here, late but not lost.
        synchronous_runner()(std::move(work));
        return serial;
      }
      worker_ = std::shared_ptr<PreviewWorker>(std::move(*started));
    }
    worker_->submit(std::move(work));
    return serial;
  }

  // The newest result not yet taken.
  std::optional<Answer> take() {
    std::lock_guard lock(box_->mutex);
    if (!box_->answer) return std::nullopt;
    box_->taken = box_->answer->serial;
    return std::exchange(box_->answer, std::nullopt);
  }

  // The serial of the last request handed over.
  uint64_t last_submitted() const { return submitted_; }

  JobRunner runner;  // empty: the worker thread

 private:
  struct Box {
    std::mutex mutex;
    std::optional<Answer> answer;
    uint64_t taken = 0;
  };
  std::shared_ptr<Box> box_ = std::make_shared<Box>();
  std::shared_ptr<PreviewWorker> worker_;
  uint64_t submitted_ = 0;
};

}  // namespace quillora
