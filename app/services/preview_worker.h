#pragma once
// The thread a document's preview builds run on. One thread is kept for the
// document's whole life and fed one build at a time, so its stack and its
// share of the heap, grown by the first build, serve every later one instead
// of being set up again for each edit.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "base/result.h"
#include "platform/io_error.h"
#include "platform/thread.h"

namespace quillora {

class PreviewWorker {
 public:
  // A build, given the flag that asks it to stop: raised when a newer build
  // replaces it and when the worker ends.
  using Work = std::function<void(const std::atomic<bool>& cancel)>;

  // Starts the thread; its start error when it cannot.
  static Result<std::unique_ptr<PreviewWorker>, IoError> start();
  // Drops a build still waiting, asks the one running to stop, waits for it
  // and joins the thread.
  ~PreviewWorker();
  PreviewWorker(const PreviewWorker&) = delete;
  PreviewWorker& operator=(const PreviewWorker&) = delete;

  // Hands the thread a build. A build handed earlier and not started yet is
  // dropped (destroyed unrun), and the one running is asked to stop: only the
  // newest snapshot is worth compiling. An exception escaping a build ends
  // that build alone, not the thread.
  void submit(Work work);

 private:
  PreviewWorker() = default;
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<Work> waiting_;
  bool stopping_ = false;
  bool running_ = false;
  // The running build's stop request; lowered (under the mutex) as each
  // build starts.
  std::atomic<bool> cancel_running_{false};
  std::optional<Thread> thread_;
};

}  // namespace quillora
