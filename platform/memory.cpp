#include "platform/memory.h"

#include <malloc.h>
#include <sys/mman.h>
#ifndef MADV_COLLAPSE
#include <linux/mman.h>
#endif
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace quillora {

void take_memory_in_large_steps() {
  static std::once_flag once;
  std::call_once(once, [] { ::mallopt(M_TOP_PAD, 4 << 20); });
}

namespace {
std::atomic<bool> one_heap{false};
std::atomic<bool> build_run{false};  // set by prepare_memory_for_build
}  // namespace

bool threads_share_one_heap() { return one_heap.load(std::memory_order_relaxed); }

void threads_allocate_on_their_own() { one_heap = false; }

void prepare_memory_for_short_run() {
  take_memory_in_large_steps();  // done, so that it does not undo the settings below
  constexpr size_t kStep = size_t{64} << 20, kHuge = kHugePageBytes;
  ::mallopt(M_ARENA_MAX, 1);
  one_heap = true;
  ::mallopt(M_TOP_PAD, static_cast<int>(kStep));
  ::mallopt(M_MMAP_THRESHOLD, 32 << 20);  // blocks up to 32 MB come from the heap as well
  ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
  // A block of a quarter of the step grows the heap by more than the step; freed, it stays
  // as the top of the heap, whose huge-page-aligned part is then marked.
  void* block = std::malloc(kStep / 4);
  if (!block) return;
  const auto start = reinterpret_cast<uintptr_t>(block);
  const auto begin = (start + kHuge - 1) & ~(kHuge - 1);
  const auto end = reinterpret_cast<uintptr_t>(::sbrk(0)) & ~(kHuge - 1);
  // The heap's first allocations come from the part before the first huge
  // page, which takes small pages: mapped in one call rather than a fault each.
  prefault_for_writing(block, begin - start);
  std::free(block);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void prepare_memory_for_build() {
  prepare_memory_for_short_run();
  ::mallopt(M_ARENA_MAX, kBuildHeaps);
  threads_allocate_on_their_own();
  build_run = true;
}

void give_back_freed_memory() {
  if (build_run) ::malloc_trim(0);
}

void prefault_for_writing(void* data, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  const long page = ::sysconf(_SC_PAGESIZE);
  if (page <= 0 || !data) return;
  const auto mask = static_cast<uintptr_t>(page) - 1;
  const auto begin = (reinterpret_cast<uintptr_t>(data) + mask) & ~mask;
  const auto end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~mask;
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
  (void)data;
  (void)bytes;
#endif
}

void touch_pages(void* data, std::size_t bytes) {
  if (!data || bytes == 0) return;
  const long page = ::sysconf(_SC_PAGESIZE);
  const std::size_t step = page > 0 ? static_cast<std::size_t>(page) : 4096;
  auto* const first = static_cast<volatile char*>(data);
  for (std::size_t at = 0; at < bytes; at += step) first[at] = 0;
  first[bytes - 1] = 0;
}

namespace {
// The allocator's header just before a block it maps on its own.
constexpr uintptr_t kBlockHeader = 2 * sizeof(std::size_t);
constexpr std::size_t kSmallPage = 4096;
}  // namespace

void prefer_huge_pages(void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  if (!data) return;
  const auto first = reinterpret_cast<uintptr_t>(data);
  const uintptr_t lead = first & (kHugePageBytes - 1);
  const uintptr_t page = first - lead;  // the huge page the block starts in
  const auto end = (first + bytes) & ~(kHugePageBytes - 1);
  const bool from_header = lead <= kBlockHeader && end > page;
  const auto begin = lead == 0 || from_header ? page : page + kHugePageBytes;
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
  // The header's write made that first page of small pages; it is turned
  // into a huge one now (its contents kept), where the system can.
#ifdef MADV_COLLAPSE
  if (from_header && lead > 0) ::madvise(reinterpret_cast<void*>(page), kHugePageBytes, MADV_COLLAPSE);
#endif
#else
  (void)data;
  (void)bytes;
#endif
}

std::size_t huge_page_block_bytes(std::size_t bytes) {
  if (bytes < kHugePageBytes / 2) return bytes;
  // Room for the header, and for a size rounded down to whole elements: the
  // mapping takes the size up to whole small pages.
  const std::size_t pages = (bytes + kSmallPage + kHugePageBytes - 1) / kHugePageBytes;
  return pages * kHugePageBytes - 2 * kBlockHeader;
}

}  // namespace quillora
