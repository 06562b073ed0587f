#pragma once
// One photographed or scanned specimen card and its printed text read into a
// new font in one call.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "core/cardreader/reading.h"
#include "core/cardreader/specimen_font.h"
#include "core/cardreader/vectorise_lines.h"
#include "core/model/font.h"

namespace quillora {

struct CardReading {
  Font font;
  SpecimenReading reading;
  VectorisedCard vectorised;
  std::string partial;  // the picture was read only in part (GreyImage::partial)
};

// Why a card gave no font.
enum class CardFailure {
  Image,            // the picture could not be decoded or is too small (the decoder's message)
  NoCharacterLine,  // no line of characters found
  Interrupted,      // the progress callback stopped the reading
  Internal,         // a broken invariant of the reader (the fault's text)
};

struct CardReadError {
  CardFailure kind = CardFailure::Internal;
  std::string detail;  // the decoder's message, or the internal fault's text
};

// The failure in the language: "aucune ligne de caractères" / "no line of
// characters found", "interrompu" / "interrupted", "erreur interne de lecture :
// …" / "internal reading error: …", or the decoder's message as it was worded.
std::string card_failure_text(const CardReadError& error, Lang lang);

// Decodes the image, finds its band of large characters, places the card text
// on it, vectorises the signs and builds the font. Fails with the kind of
// failure, never by throwing; the decoder's message is worded in `lang`.
Result<CardReading, CardReadError> read_specimen_card(std::span<const std::uint8_t> image, std::string_view card_text,
                                                      const CardMetadata& metadata, const VecParams& params,
                                                      const SpecimenProgress& progress, Lang lang);

}  // namespace quillora
