#pragma once
// Placing the text printed on a specimen card on the lines of signs read from
// its scan, naming the signs, and reading the alphabet and digit lines of a
// card that comes without text.
#include <optional>
#include <string_view>
#include <vector>

#include "core/cardreader/reading.h"
#include "core/scan/ink_mark.h"

namespace quillora {

// The reading of the marks (taken over: their lines are recomputed, a cut
// sign adds a mark) with the card text placed on them. `height_hint`, when
// present and positive, is the height of the large characters in pixels.
// With FICHE_DEBUG set the matching is traced on standard error.
SpecimenReading match_specimen_text(std::vector<InkMark> marks, std::string_view text,
                                    std::optional<double> height_hint);

// Whether the FICHE_DEBUG traces are asked for: the variable is set to valid UTF-8.
bool specimen_debug_enabled();

}  // namespace quillora
