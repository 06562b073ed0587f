#include "cardreader/card_reading.h"

#include <exception>
#include <string>

#include "cardreader/character_band.h"
#include "cardreader/text_placement.h"
#include "scan/deskew.h"
#include "scan/scan_image.h"

namespace quillora {

namespace {

Result<CardReading> read_card_stages(std::span<const std::uint8_t> image, std::string_view card_text,
                                     const CardMetadata& metadata, const VecParams& params,
                                     const SpecimenProgress& progress) {
  Result<GreyScan> scan = load_scan_image(image);
  if (!scan.ok()) return fail(scan.error());
  // A card fed a little askew is turned straight first: the lines of signs
  // are found along rows, and a few degrees would run one line into the next.
  *scan = deskew_scan(std::move(*scan));
  std::optional<CharacterBand> band = find_character_band(*scan);
  if (!band) return fail("aucune ligne de caract\u00E8res");
  const double hint = band->char_height;
  SpecimenReading reading = match_specimen_text(std::move(band->marks), card_text, hint);
  band.reset();
  std::optional<VectorisedCard> card = vectorise_specimen_lines(reading, &*scan, params, std::nullopt, progress);
  if (!card) return fail("interrompu");
  Font font = font_from_specimen(*card, metadata);
  return CardReading{std::move(font), std::move(reading), std::move(*card)};
}

}  // namespace

Result<CardReading> read_specimen_card(std::span<const std::uint8_t> image, std::string_view card_text,
                                       const CardMetadata& metadata, const VecParams& params,
                                       const SpecimenProgress& progress) {
  // A broken invariant deep in the reader (an index outside the mark list, an
  // impossible fit) ends this card with an error text, so that one card never
  // takes the whole batch down.
  try {
    return read_card_stages(image, card_text, metadata, params, progress);
  } catch (const std::exception& e) {
    return fail(std::string("erreur interne de lecture : ") + e.what());
  }
}

}  // namespace quillora
