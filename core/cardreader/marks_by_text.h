#pragma once
// The naming of a page's marks by a typed text as the scanned-specimen window
// does it, shared by the window and the card reader: the tolerant text
// matching, or the plain order-keeping alignment when that names more.
#include <optional>
#include <string_view>
#include <vector>

#include "core/cardreader/reading.h"
#include "core/scan/ink_mark.h"
#include "core/scan/transcription.h"

namespace quillora {

// The signs the tolerant matching named.
std::size_t named_sign_count(const SpecimenReading& reading);

// Whether the tolerant matching is kept over the order-keeping alignment: it
// names something and at least as many signs.
bool tolerant_naming_wins(const SpecimenReading& tolerant, const TranscriptionAlignment& by_lines);

// The marks (any order) set in lines as the window sets them, specks set
// aside (writing_lines), numbered top to
// bottom, each line's marks left to right.
std::vector<InkMark> marks_in_lines(std::vector<InkMark> marks);

// The reading of the marks named by an order-keeping alignment: each named
// group one sign, every other mark a sign of its own; indices outside the
// marks are dropped.
SpecimenReading reading_from_alignment(const std::vector<InkMark>& marks, const TranscriptionAlignment& alignment);

// The reading of marks in lines (as marks_in_lines gives them) named by
// `text`: the one of the two namings tolerant_naming_wins picks.
SpecimenReading name_marks_by_text(const std::vector<InkMark>& marks, std::string_view text,
                                   std::optional<double> height_hint);

}  // namespace quillora
