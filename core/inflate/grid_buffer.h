#pragma once
// Storage for the per-pixel arrays of the inflating effect. Freed arrays of a
// thread are kept (up to a bound) and handed out again to the next array of a
// similar size, so that a worker inflating glyph after glyph reuses memory it
// has already touched instead of faulting in fresh pages for every array.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillora {

namespace grid_buffer {
// Blocks of at least this many bytes go through the cache.
inline constexpr std::size_t kMinCachedBytes = std::size_t(64) << 10;
// A thread keeps at most this many bytes of freed blocks.
inline constexpr std::size_t kMaxKeptBytes = std::size_t(48) << 20;
void* take(std::size_t bytes);
void give(void* p) noexcept;
}  // namespace grid_buffer

template <class T>
struct GridAllocator {
  using value_type = T;
  GridAllocator() = default;
  template <class U>
  GridAllocator(const GridAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(grid_buffer::take(n * sizeof(T))); }
  void deallocate(T* p, std::size_t) noexcept { grid_buffer::give(p); }
  template <class U>
  bool operator==(const GridAllocator<U>&) const noexcept { return true; }
};

template <class T>
using GridVector = std::vector<T, GridAllocator<T>>;

// Frees the blocks this thread keeps.
void release_grid_buffers();

}  // namespace quillora
