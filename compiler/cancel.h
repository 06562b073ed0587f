#pragma once
// Stopping a build part way: the caller raises its flag from any thread, and
// the build reads it between glyphs and between lookups.
#include <atomic>
#include <exception>
#include <tuple>

#include "platform/thread_pool.h"

namespace quillora::compiler {

using CancelFlag = std::atomic<bool>;

// Thrown where the flag is found raised; the compiler's entry point turns it,
// or any failure while the flag is raised, into a cancelled result.
struct BuildCancelled : std::exception {
  const char* what() const noexcept override { return "build cancelled"; }
};

inline bool cancel_requested(const CancelFlag* cancel) {
  return cancel && cancel->load(std::memory_order_relaxed);
}

inline void stop_if_cancelled(const CancelFlag* cancel) {
  if (cancel_requested(cancel)) throw BuildCancelled();
}

// Held by a build beside its largest working data: when the build ends with
// its flag raised, the data is handed to release_later so that freeing it
// does not delay the stopped build's return. Declared after what it names.
template <class... T>
class ReleasedIfCancelled {
 public:
  explicit ReleasedIfCancelled(const CancelFlag* cancel, T&... held) : cancel_(cancel), held_(held...) {}
  ReleasedIfCancelled(const ReleasedIfCancelled&) = delete;
  ReleasedIfCancelled& operator=(const ReleasedIfCancelled&) = delete;
  ~ReleasedIfCancelled() {
    if (!cancel_requested(cancel_)) return;
    std::apply([](auto&... h) { (release_value_later(std::move(h)), ...); }, held_);
  }

 private:
  const CancelFlag* cancel_;
  std::tuple<T&...> held_;
};

}  // namespace quillora::compiler
