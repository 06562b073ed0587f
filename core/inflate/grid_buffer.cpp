/*
 * Hands out blocks with their size stored just in front, so a freed block can be measured without
 * being told its length. take looks through the calling thread's kept blocks before asking
 * operator new, and give puts large blocks back there. The kept list is per thread, so neither
 * needs a lock.
 */
#include "core/inflate/grid_buffer.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace quillora {

namespace {

// Each block starts with a header holding its usable size.
constexpr std::size_t kHeader = alignof(std::max_align_t);

struct Header {
  std::size_t bytes;
};

std::size_t size_of(void* p) { return static_cast<Header*>(static_cast<void*>(static_cast<char*>(p) - kHeader))->bytes; }

void free_block(void* p) { ::operator delete(static_cast<char*>(p) - kHeader); }

struct KeptBlocks {
  std::vector<void*> blocks;  // oldest first
  std::size_t bytes = 0;
  void clear() {
    for (void* p : blocks) free_block(p);
    blocks.clear();
    bytes = 0;
  }
  ~KeptBlocks() { clear(); }
};

KeptBlocks& kept() {
  thread_local KeptBlocks k;
  return k;
}

}  // namespace

namespace grid_buffer {

void* take(std::size_t bytes) {
  if (bytes >= kMinCachedBytes) {
    KeptBlocks& k = kept();
    // The smallest kept block that holds the request without wasting more than its size.
    std::size_t best = k.blocks.size();
    for (std::size_t i = 0; i < k.blocks.size(); ++i) {
      const std::size_t s = size_of(k.blocks[i]);
      // A request of 100 KiB takes a kept block of 100 to 200 KiB, while one of 300 KiB stays for
      // a larger array. The block keeps its full size in the header.
      if (s >= bytes && s / 2 <= bytes && (best == k.blocks.size() || s < size_of(k.blocks[best]))) best = i;
    }
    if (best < k.blocks.size()) {
      void* p = k.blocks[best];
      k.bytes -= size_of(p);
      k.blocks.erase(k.blocks.begin() + std::ptrdiff_t(best));
      return p;
    }
  }
  if (bytes > std::size_t(-1) - kHeader) throw std::bad_alloc();
  char* raw = static_cast<char*>(::operator new(bytes + kHeader));
  static_cast<Header*>(static_cast<void*>(raw))->bytes = bytes;
  return raw + kHeader;
}

void give(void* p) noexcept {
  if (!p) return;
  const std::size_t bytes = size_of(p);
  if (bytes < kMinCachedBytes || bytes > kMaxKeptBytes) {
    free_block(p);
    return;
  }
  KeptBlocks& k = kept();
  // give is noexcept, so a block the list cannot grow to hold is freed instead.
  try {
    k.blocks.push_back(p);
  } catch (...) {
    free_block(p);
    return;
  }
  k.bytes += bytes;
  // The oldest go first: 40 MiB kept plus 20 MiB returned makes 60, over the 48 allowed. The new
  // block is within the bound by itself, so the loop ends before reaching it.
  while (k.bytes > kMaxKeptBytes) {
    k.bytes -= size_of(k.blocks.front());
    free_block(k.blocks.front());
    k.blocks.erase(k.blocks.begin());
  }
}

}  // namespace grid_buffer

void release_grid_buffers() { kept().clear(); }

}  // namespace quillora
