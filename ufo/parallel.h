#pragma once
// Work over many independent items (glyph files, glyphs) spread over a few threads.
#include <cstddef>
#include <functional>

namespace quillora::ufo {

// Calls body(i) once for every i in [0, count), on up to eight threads (the
// caller's among them) when there are at least 2 × `min_per_thread` items, else
// on the calling thread alone. Calls may run in any order and at the same time,
// so each must touch only its own item. An exception thrown by a call is
// rethrown here once all threads have stopped (the first one caught).
void for_each_index(size_t count, size_t min_per_thread, const std::function<void(size_t)>& body);

}  // namespace quillora::ufo
