#pragma once
// The back of the specimen card: the font at work in five blocks of running
// text filled to their line counts, a waterfall of display lines, the name,
// a table of technical data, the OpenType features, a note on the units and
// the footer. A5 landscape, or A4 landscape for the large card.
#include "core/model/board.h"
#include "core/specimen/card_context.h"

namespace quillora {

// `large` chooses the type sizes; the page size follows the context's scale.
// Never fails: what the font lacks only changes what is shown.
Poster build_card_back(const CardContext& context, bool large);

// Whether the back is set in the German passages: the font draws ä, ö, ü and
// ß, each itself or through every character of its capital form.
bool card_back_uses_german(const CardContext& context);

// 1.3 × the size to the nearest half point, halves away from zero.
double card_block_leading(double size);

}  // namespace quillora
