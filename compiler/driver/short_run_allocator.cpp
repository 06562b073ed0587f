#include "compiler/driver/short_run_allocator.h"

#include <cstdint>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define QUILLORA_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define QUILLORA_LEAK_CHECKED 1
#endif
#endif
#ifdef QUILLORA_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace quillora::compiler {
namespace {

// Each block is led by a header that tells its capacity, so that a block can
// be taken back from its address alone; the header keeps the 16-byte alignment.
struct alignas(16) Header {
  std::size_t capacity;
};
static_assert(sizeof(Header) == 16);

constexpr std::size_t kGrain = 16;
// Sizes up to this are small: carved from slabs, reused through free lists.
constexpr std::size_t kSmallMax = 1024;
constexpr std::size_t kClasses = kSmallMax / kGrain;
constexpr std::size_t kSlabBytes = std::size_t{512} << 10;
// Large blocks a thread keeps for its next large allocations (a parser's
// pages, a file's text): a few, none of more than this.
constexpr std::size_t kKeptLarge = 8;
constexpr std::size_t kKeptLargeMax = std::size_t{4} << 20;

struct FreeBlock {
  FreeBlock* next;
};

// What one thread owns. Trivially destructible: nothing runs at thread exit,
// and the memory stays with the process.
struct ThreadCache {
  FreeBlock* free[kClasses];
  char* slab;
  char* slab_end;
  void* kept[kKeptLarge];  // large blocks (their payloads) ready for reuse
};

thread_local ThreadCache cache;

Header* header_of(void* block) { return static_cast<Header*>(block) - 1; }

// Slabs and kept blocks stay with the process on purpose, also when the
// thread that held them has ended: a leak checker is told so.
void kept_for_the_process(void* memory) {
#ifdef QUILLORA_LEAK_CHECKED
  __lsan_ignore_object(memory);
#else
  (void)memory;
#endif
}

void* small_block(std::size_t bytes) {
  const std::size_t index = bytes == 0 ? 0 : (bytes - 1) / kGrain;
  if (FreeBlock* b = cache.free[index]) {
    cache.free[index] = b->next;
    return b;
  }
  const std::size_t capacity = (index + 1) * kGrain;
  const std::size_t need = sizeof(Header) + capacity;
  if (static_cast<std::size_t>(cache.slab_end - cache.slab) < need) {
    // The rest of the old slab, less than one block of the largest class,
    // stays unused.
    char* slab = static_cast<char*>(std::malloc(kSlabBytes));
    if (!slab) return nullptr;
    kept_for_the_process(slab);
    cache.slab = slab;
    cache.slab_end = slab + kSlabBytes;
  }
  auto* h = reinterpret_cast<Header*>(cache.slab);
  cache.slab += need;
  h->capacity = capacity;
  return h + 1;
}

void* large_block(std::size_t bytes) {
  // A kept block that fits without wasting more than half of itself.
  for (auto& slot : cache.kept) {
    if (!slot) continue;
    const std::size_t capacity = header_of(slot)->capacity;
    if (capacity >= bytes && capacity / 2 <= bytes) {
      void* b = slot;
      slot = nullptr;
      return b;
    }
  }
  const std::size_t capacity = (bytes + kGrain - 1) / kGrain * kGrain;
  if (capacity < bytes || capacity > SIZE_MAX - sizeof(Header)) return nullptr;
  auto* h = static_cast<Header*>(std::malloc(sizeof(Header) + capacity));
  if (!h) return nullptr;
  kept_for_the_process(h);
  h->capacity = capacity;
  return h + 1;
}

}  // namespace

void* short_run_allocate(std::size_t bytes) noexcept {
  return bytes <= kSmallMax ? small_block(bytes) : large_block(bytes);
}

void short_run_release(void* block) noexcept {
  if (!block) return;
  Header* h = header_of(block);
  if (h->capacity <= kSmallMax) {
    // The block joins this thread's list, whichever thread carved it.
    auto* b = static_cast<FreeBlock*>(block);
    const std::size_t index = h->capacity / kGrain - 1;
    b->next = cache.free[index];
    cache.free[index] = b;
    return;
  }
  if (h->capacity <= kKeptLargeMax)
    for (auto& slot : cache.kept)
      if (!slot) {
        slot = block;
        return;
      }
  std::free(h);
}

}  // namespace quillora::compiler
