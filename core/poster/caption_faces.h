#pragma once
// The caption typeface of posters and specimen cards, regular and bold,
// built into the program. Both are loaded once per process on first use; a
// face whose file fails to load stays absent for the rest of the run.
#include "core/binary/shaping.h"

namespace quillora {

enum class CaptionStyle : unsigned char { Regular, Bold };

// The face's five operations, or null when its file failed to load. Safe to
// call from any thread; the faces live until the program ends.
const TextLayoutOps* caption_face(CaptionStyle style);

}  // namespace quillora
