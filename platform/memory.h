#pragma once
// How this process takes memory from the system.

namespace quillora {

// Makes the allocator take memory from the system in steps of some megabytes:
// the main heap and the heap of each thread's arena then grow in a few system
// calls rather than one for every few pages, which is most of the time of a
// short pass on a fresh thread. Memory not touched costs nothing; what is
// given back keeps the same margin. Called once, before the first helper
// thread starts; calls after the first do nothing.
void take_memory_in_large_steps();

}  // namespace quillora
