#pragma once
// The progress record a long computation shares with the interface thread:
// a done count raised per item, the total, and a cancel flag the computation
// reads between items.
#include <atomic>
#include <cstdint>

namespace quillora {

struct TaskProgress {
  std::atomic<std::uint64_t> done{0};
  std::atomic<std::uint64_t> total{0};
  std::atomic<bool> cancel{false};

  bool cancelled() const { return cancel.load(std::memory_order_relaxed); }
  void step() { done.fetch_add(1, std::memory_order_relaxed); }
};

}  // namespace quillora
