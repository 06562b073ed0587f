#pragma once
// The thread a document's preview builds run on. One thread is kept for the
// document's whole life and fed one build at a time, so its stack and its
// share of the heap, grown by the first build, serve every later one instead
// of being set up again for each edit.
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
  using Work = std::function<void()>;

  // Starts the thread; its start error when it cannot.
  static Result<std::unique_ptr<PreviewWorker>, IoError> start();
  // Drops a build still waiting, waits for the one running, joins the thread.
  ~PreviewWorker();
  PreviewWorker(const PreviewWorker&) = delete;
  PreviewWorker& operator=(const PreviewWorker&) = delete;

  // Hands the thread a build. A build handed earlier and not started yet is
  // dropped (destroyed unrun): only the newest snapshot is worth compiling.
  // An exception escaping a build ends that build alone, not the thread.
  void submit(Work work);

 private:
  PreviewWorker() = default;
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<Work> waiting_;
  bool stopping_ = false;
  std::optional<Thread> thread_;
};

}  // namespace quillora
