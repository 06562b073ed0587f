#pragma once
// The fixed-width scrolling column the writing-grid controls sit in.
#include <functional>

namespace quillora {

// Draws `content` in a column exactly 332 points wide, scrolling vertically:
// at the left of the free space, or centred on it.
void grid_controls_column(bool centred, const std::function<void()>& content);

}  // namespace quillora
