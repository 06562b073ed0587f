#pragma once
// One photographed or scanned specimen card and its printed text read into a
// new font in one call.
#include <cstdint>
#include <span>
#include <string_view>

#include "base/result.h"
#include "cardreader/reading.h"
#include "cardreader/specimen_font.h"
#include "cardreader/vectorise_lines.h"
#include "model/font.h"

namespace quillora {

struct CardReading {
  Font font;
  SpecimenReading reading;
  VectorisedCard vectorised;
};

// Decodes the image, finds its band of large characters, places the card text
// on it, vectorises the signs and builds the font. Fails with the decoder's
// message, "aucune ligne de caractères", "interrompu" when the progress
// callback stops, or the text of an internal fault, never by throwing.
Result<CardReading> read_specimen_card(std::span<const std::uint8_t> image, std::string_view card_text,
                                       const CardMetadata& metadata, const VecParams& params,
                                       const SpecimenProgress& progress);

}  // namespace quillora
