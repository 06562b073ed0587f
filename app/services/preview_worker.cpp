#include "app/services/preview_worker.h"

#include <utility>

namespace quillora {

Result<std::unique_ptr<PreviewWorker>, IoError> PreviewWorker::start() {
  std::unique_ptr<PreviewWorker> worker(new PreviewWorker());
  PreviewWorker* self = worker.get();
  // Default stack, no name: the build runs as it would on a thread of its own.
  auto thread = Thread::spawn("", 0, [self] { self->run(); });
  if (!thread) return fail_with(thread.error());
  worker->thread_.emplace(std::move(*thread));
  return worker;
}

PreviewWorker::~PreviewWorker() {
  std::optional<Work> dropped;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    cancel_running_.store(true);
    dropped = std::exchange(waiting_, std::nullopt);
  }
  wake_.notify_all();
  dropped.reset();  // outside the lock: its channel closes unheard
  if (thread_ && thread_->joinable()) thread_->join();
}

void PreviewWorker::submit(Work work) {
  std::optional<Work> dropped;
  {
    std::lock_guard lock(mutex_);
    dropped = std::exchange(waiting_, std::move(work));
    if (running_) cancel_running_.store(true);
  }
  wake_.notify_one();
}

void PreviewWorker::run() {
  for (;;) {
    Work work;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || waiting_.has_value(); });
      if (stopping_) return;
      work = std::move(*waiting_);
      waiting_.reset();
      running_ = true;
      cancel_running_.store(false);
    }
    // The work's captures (its snapshot, its sender) go with it here.
    run_catching([&] { work(cancel_running_); });
    work = nullptr;
    std::lock_guard lock(mutex_);
    running_ = false;
  }
}

}  // namespace quillora
