#pragma once
// French/English text pairs, counted words and the thread's message language.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/message_language.h"

namespace quillora {

// Whether a count takes the singular word: French uses it for 0 and 1, English
// only for exactly 1.
inline bool count_is_singular(uint64_t n, bool english) { return english ? n == 1 : n <= 1; }

// The count with its thousands grouped: "41,969" in English, "41 969" with a
// no-break space in French; below 10 000 alike ("1,234", "1 234").
std::string grouped_count(uint64_t n, bool english);

// The grouped count + U+00A0 + the singular or plural word of the language,
// e.g. "3 glyphes", "41 969 glyphes".
std::string counted(uint64_t n, TextPair singular, TextPair plural, bool english);

// The text with each two-character "\\n" of a typed command turned into a line break.
std::string with_line_breaks(std::string_view text);

// The no-break space that joins a number and its word, and stands before a
// French colon.
inline constexpr std::string_view kNoBreakSpace = "\xC2\xA0";

}  // namespace quillora
