#pragma once
// A new handwritten font, built with its automatic features assembled.
#include "core/glyphdata/cursive.h"
#include "core/model/font.h"

namespace quillora {

// A new font for the brush: the metrics and a connection line on its master,
// the glyphs of the character set, every layer inked with the brush, and, when
// asked, connection anchors and initial and final forms; the automatic
// features are on.
Font build_handwritten_font(const HandwrittenSettings& settings);

}  // namespace quillora
