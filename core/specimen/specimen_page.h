#pragma once
// The one-page A4 specimen of a font: its name very large, a facts line, the
// alphabets, two short texts, letter pairs and figures at display size and a
// footer, set only with the characters the font draws.
#include <string>

#include "core/model/board.h"
#include "core/specimen/card_context.h"
#include "core/specimen/card_facts.h"

namespace quillora {

// Never fails: a font that draws nothing still gives a complete page.
Poster build_specimen_page(const CardFacts& facts, const LayoutFont& font);

// The page's alphabets block as a card text, one row a line, for the card
// reader to name what it reads back; empty when the font draws none of it.
std::string specimen_page_transcription(const CardFacts& facts, const LayoutFont& font);

}  // namespace quillora
