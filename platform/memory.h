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

// Whether prepare_memory_for_short_run has put every thread on the main heap:
// threads that allocate then take turns at its lock.
bool threads_share_one_heap();

// For a short run whose threads serve their allocations from blocks of their
// own, taking the heap's lock only now and then (the compile driver's
// allocator): after the call, threads_share_one_heap is false again and
// passes take every thread.
void threads_allocate_on_their_own();

// For a process that builds one font and ends (a build from the command
// line): prepare_memory_for_short_run, then threads_allocate_on_their_own with
// at most kBuildHeaps heaps, so that the passes take every thread and their
// threads allocate from heaps of their own rather than all waiting for the
// main heap's lock. Call it first thing, before other threads start.
inline constexpr int kBuildHeaps = 8;
void prepare_memory_for_build();

// Gives the system back the pages of the memory freed so far, which a process
// prepared for a build keeps otherwise: for a build that has let go of a
// large part of what it holds (the font model its sources were made from, a
// stage's scratch on the helpers' heaps) before its next passes take more.
// Elsewhere (the compile driver, whose threads keep blocks of their own, the
// window) nothing happens.
void give_back_freed_memory();

// The size of the system's huge pages where it has them (2 MB on x86-64
// and most ARM systems).
inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// Asks the system to map the whole pages of [data, data + bytes) for writing
// now, in one call, where writing them one by one would fault on each: for a
// large block about to be filled. Nothing happens where the system cannot.
void prefault_for_writing(void* data, std::size_t bytes);

// Writes a zero byte into each small page of [data, data + bytes), storage
// holding no objects yet (the capacity of a vector beyond its size), so the
// system maps those pages now: spread over threads, the faults of a large
// block overlap, where MADV_POPULATE_WRITE calls made at once would wait for
// each other.
void touch_pages(void* data, std::size_t bytes);

// Asks the system to back the huge pages of [data, data + bytes) with huge
// pages when they are first written: for a large block about to be filled,
// where each fresh small page would cost a fault of its own (and on some
// virtual machines a fault weighs more than filling the page). Covered are
// the huge pages within the block, and the one it starts in when only the
// allocator's header lies before it there: that one, already touched by the
// header, is made a huge page at once. Does nothing where the system cannot.
void prefer_huge_pages(void* data, std::size_t bytes);

// The size to ask of the allocator for a block of at least `bytes`, a large
// one, so that it starts right after its header on a huge page: the C
// library maps a block of whole huge pages less its header on its own, and
// the system places such a mapping on a huge page. Small sizes come back as
// they are; elsewhere the size is only a little larger than asked.
std::size_t huge_page_block_bytes(std::size_t bytes);

}  // namespace quillora
