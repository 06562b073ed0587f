#pragma once
#include <cstddef>
// How this process takes memory from the system.

namespace quillora {

// Makes the allocator take memory from the system in steps of some megabytes:
// the main heap and the heap of each thread's arena then grow in a few system
// calls rather than one for every few pages, which is most of the time of a
// short pass on a fresh thread. Memory not touched costs nothing; what is
// given back keeps the same margin. The first helper thread's start calls it;
// calls after the first do nothing.
void take_memory_in_large_steps();

// For a process that reads, builds, writes and ends (a compile from the
// command line): every thread allocates from the main heap, which grows once
// by a large step, keeps what is freed, and asks the system for huge pages.
// Where each fresh page of memory costs a fault of its own, a compile touches
// thousands of them; in huge pages it touches a few. Call it first thing in
// main(), before other threads start.
void prepare_memory_for_short_run();

// Asks the system to map the whole pages of [data, data + bytes) for writing
// now, in one call, where writing them one by one would fault on each: for a
// large block about to be filled. Nothing happens where the system cannot.
void prefault_for_writing(void* data, std::size_t bytes);

}  // namespace quillora
