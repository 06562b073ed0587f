#include "core/cardreader/card_reading.h"

#include <exception>
#include <string>

#include "base/lang_text.h"
#include "core/cardreader/card_text.h"
#include "core/cardreader/character_band.h"
#include "core/cardreader/marks_by_text.h"
#include "core/cardreader/text_placement.h"
#include "core/scan/closed_counters.h"
#include "core/scan/ink_segment.h"
#include "core/scan/mark_split.h"
#include "core/scan/photo_page.h"
#include "core/scan/scan_image.h"

namespace quillora {

namespace {

Result<CardReading, CardReadError> read_card_stages(std::span<const std::uint8_t> image, std::string_view card_text,
                                                    const CardMetadata& metadata, const VecParams& params,
                                                    const SpecimenProgress& progress, Lang lang) {
  Result<GreyScan> scan = load_scan_image(image, lang);
  if (!scan.ok()) return fail_with(CardReadError{CardFailure::Image, scan.error()});
  std::string partial = scan->partial;
  // A photographed card is unwarped and its light evened, and a card fed a
  // little askew is turned straight: the lines of signs are found along rows,
  // and a few degrees would run one line into the next.
  PageStraightening straightened;
  *scan = straighten_page(std::move(*scan), nullptr, &straightened);
  std::optional<CharacterBand> band = find_character_band(*scan);
  SpecimenReading reading;
  if (band) {
    const double hint = band->char_height;
    const bool hairlines = band->hairlines;
    reading = match_specimen_text(std::move(band->marks), card_text, hint);
    reading.hairline_threshold = hairlines;
    band.reset();
  } else {
    // A page without a line of 15 signs (a word, a short line of letters) is
    // read as the scanned-specimen window reads it: all its marks at Otsu's
    // threshold, in lines, named by the text.
    if (card_text_lines(card_text).empty()) return fail_with(CardReadError{CardFailure::NoCharacterLine, {}});
    const std::uint8_t threshold = otsu_threshold(*scan);
    std::vector<InkMark> page_marks = segment_marks(*scan, threshold);
    split_line_bridges(page_marks);
    join_pinched_corners(*scan, threshold, page_marks);
    std::vector<InkMark> marks = marks_in_lines(std::move(page_marks));
    reading = name_marks_by_text(marks, card_text, std::nullopt);
    if (named_sign_count(reading) == 0) return fail_with(CardReadError{CardFailure::NoCharacterLine, {}});
  }
  reading.perspective_left = straightened.perspective_left();
  reading.perspective_from_lines = straightened.lines_straightened;
  std::optional<VectorisedCard> card = vectorise_specimen_lines(reading, &*scan, params, std::nullopt, progress);
  if (!card) return fail_with(CardReadError{CardFailure::Interrupted, {}});
  Font font = font_from_specimen(*card, metadata);
  return CardReading{std::move(font), std::move(reading), std::move(*card), std::move(partial)};
}

}  // namespace

std::string card_failure_text(const CardReadError& error, Lang lang) {
  switch (error.kind) {
    case CardFailure::Image: return error.detail;
    case CardFailure::NoCharacterLine: return tr(lang, "aucune ligne de caract\u00E8res", "no line of characters found");
    case CardFailure::Interrupted: return tr(lang, "interrompu", "interrupted");
    case CardFailure::Internal: break;
  }
  return tr(lang, "erreur interne de lecture : ", "internal reading error: ") + error.detail;
}

Result<CardReading, CardReadError> read_specimen_card(std::span<const std::uint8_t> image, std::string_view card_text,
                                                      const CardMetadata& metadata, const VecParams& params,
                                                      const SpecimenProgress& progress, Lang lang) {
  // A broken invariant deep in the reader (an index outside the mark list, an
  // impossible fit) ends this card with an error text, so that one card never
  // takes the whole batch down.
  try {
    return read_card_stages(image, card_text, metadata, params, progress, lang);
  } catch (const std::exception& e) {
    return fail_with(CardReadError{CardFailure::Internal, e.what()});
  }
}

}  // namespace quillora
