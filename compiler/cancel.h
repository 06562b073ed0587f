#pragma once
// Stopping a build part way: the caller raises its flag from any thread, and
// the build reads it between glyphs and between lookups.
#include <atomic>
#include <exception>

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

}  // namespace quillora::compiler
