#pragma once
// The specimen card as a whole: its context made from the facts and the
// compiled font, the front and the back built with it; and the writing of a
// page to a PDF file of its own.
#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"
#include "core/model/board.h"
#include "core/specimen/card_context.h"
#include "core/specimen/card_facts.h"

namespace quillora {

// The front first, the back second. `large` makes the A4 card (scale
// 297/210), else the A5 one. Never fails.
std::array<Poster, 2> build_specimen_card(const CardFacts& facts, const LayoutFont& font, bool large);

// The large rows of the card's front as its card text (ligatures bracketed),
// for the card reader to name what it reads back.
std::string specimen_card_transcription(const CardFacts& facts, const LayoutFont& font, bool large);

// The page alone in a PDF at `path`, written through a temporary sibling and
// a rename so that a failure leaves no partial file; fails with
// "fiche : échec d'écriture PATH : REASON".
// "fiche : échec d'écriture PATH : REASON", the refusal of every file a card writes.
std::string card_write_refusal(const std::filesystem::path& path, std::string_view reason, Lang lang);
Result<void> write_specimen_pdf(const Poster& page, const LayoutFont& font, const std::filesystem::path& path,
                                Lang lang);

}  // namespace quillora
