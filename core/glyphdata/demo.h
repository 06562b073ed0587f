#pragma once
// The demo project: a small two-master weight font that exercises axes,
// instances, drawn glyphs, anchors, an accented composite, a kerning group,
// kerning per master and a feature.
#include "core/model/font.h"

namespace quillora {

// Always the same font.
Font build_demo_project();

}  // namespace quillora
