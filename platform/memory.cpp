#include "platform/memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace quillora {

void take_memory_in_large_steps() {
  static std::once_flag once;
  std::call_once(once, [] { ::mallopt(M_TOP_PAD, 4 << 20); });
}

void prepare_memory_for_short_run() {
  take_memory_in_large_steps();  // done, so that it does not undo the settings below
  constexpr size_t kStep = size_t{64} << 20, kHuge = kHugePageBytes;
  ::mallopt(M_ARENA_MAX, 1);
  ::mallopt(M_TOP_PAD, static_cast<int>(kStep));
  ::mallopt(M_MMAP_THRESHOLD, 32 << 20);  // blocks up to 32 MB come from the heap as well
  ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
  // A block of a quarter of the step grows the heap by more than the step; freed, it stays
  // as the top of the heap, whose huge-page-aligned part is then marked.
  void* block = std::malloc(kStep / 4);
  if (!block) return;
  const auto begin = (reinterpret_cast<uintptr_t>(block) + kHuge - 1) & ~(kHuge - 1);
  const auto end = reinterpret_cast<uintptr_t>(::sbrk(0)) & ~(kHuge - 1);
  std::free(block);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void prefer_huge_pages(void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  const auto first = reinterpret_cast<uintptr_t>(data);
  const auto begin = (first + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
  const auto end = (first + bytes) & ~(kHugePageBytes - 1);
  if (data && end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

}  // namespace quillora
