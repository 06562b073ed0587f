#pragma once
// Memory for a process that reads, compiles, writes and ends, on several
// threads at once. Every thread serves itself from blocks of its own: small
// sizes are carved from large slabs and reused from free lists per size,
// large blocks are kept for reuse by the thread that freed them. The C
// library's allocator is asked only for slabs and large blocks, so threads
// that allocate at once seldom wait for its lock, while all memory still
// comes from its one heap (in huge pages once prepared for a short run),
// where a heap per thread would fault on each of its fresh pages.
// Nothing is ever given back to the system before the process ends.
#include <cstddef>

namespace quillora::compiler {

// A block of at least `bytes` (0 allowed), aligned to 16 bytes; null when the
// system has no memory left.
void* short_run_allocate(std::size_t bytes) noexcept;

// Takes back a block of short_run_allocate, on any thread; null is ignored.
void short_run_release(void* block) noexcept;

}  // namespace quillora::compiler
