#pragma once
// What the "Nouvelle fonte manuscrite" / "New handwritten font" window keeps
// for the whole run, which the application state holds.
#include <cstddef>

#include "core/glyphdata/cursive.h"

namespace quillora {

// What the window keeps while the program runs: the values typed are offered
// again at the next opening.
struct HandwrittenDialog {
  HandwrittenSettings settings = handwritten_preset(Lang::Fr);
  std::size_t brush_preset = 0;  // past the end of the presets: no brush
  bool open = false;
};

}  // namespace quillora
