#pragma once
// The front of the specimen card, after the German type specimen index
// card: name, origin, facts, figure height and classification box above a
// rule; character set, accents, characters per line, colophon and footer
// below it. A5 landscape, or A4 landscape for the large card.
#include <optional>
#include <string>
#include <string_view>

#include "core/model/board.h"
#include "core/specimen/card_context.h"

namespace quillora {

// `large` chooses the type sizes; the page size follows the context's scale.
Poster build_card_front(const CardContext& context, bool large);

// The large rows of the front's character set as a card text: one row a
// line, as printed, the ligatures of several letters in brackets ("[ff]").
std::string card_front_transcription(const CardContext& context);

// The first run of exactly four ASCII digits starting with 19 or 20.
std::optional<std::string> copyright_year(std::string_view text);

struct CapitalRows {
  std::string text;  // the rows joined by line feeds
  bool fits = false;
};
// The character-set rows at size z for a full width W: the first row, the
// capitals that fit, the rest of the capitals with the figures and signs.
CapitalRows split_capitals_rows(const CardContext& context, const std::string& first, const std::u32string& capitals,
                                const std::string& tail, double size, double width);

}  // namespace quillora
