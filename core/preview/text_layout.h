#pragma once
// Free text made ready for shaping in the preview: the text broken at line
// feeds, each paragraph given its writing direction and wrapped greedily at
// spaces with word widths the caller measures. The caller's widths, the
// maximum width and the space width share one unit (points or font units).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bidi/bidi.h"

namespace quillora {

// One laid-out line: its text (no line break) and the direction it is set
// in, never Auto.
struct PreviewLine {
  std::string text;
  TextDirection direction = TextDirection::Ltr;

  bool rtl() const { return direction == TextDirection::Rtl; }
  bool operator==(const PreviewLine&) const = default;
};

// The width of a word (no space in it) or of the single space " ".
using MeasureWord = std::function<float(std::string_view)>;

// "auto", "ltr" or "rtl".
const char* direction_name(TextDirection direction);


// A setting other than Auto as it is; under Auto the direction of the first
// strong character (L, or R and AL), left to right when there is none.
TextDirection text_direction(std::string_view text, TextDirection setting);

// What wrapping does with a word wider than the line: keeps it whole on a
// line of its own, or cuts it into pieces that each fit, one a line.
enum class LongWords : std::uint8_t { Whole, Cut };

// Greedy wrapping at U+0020: the words (empty ones dropped) joined by one
// space as long as the line fits `max_width` (equality fits); a word wider
// than the line starts a line, whole or cut. A cut falls only between two
// characters that start their own cluster (never before a mark nor beside a
// joiner), and a piece holds at least one cluster; the last piece goes on as
// the start of the next line. Never empty.
std::vector<std::string> wrap_line(std::string_view line, float max_width, float space_width,
                                   const MeasureWord& measure, LongWords long_words = LongWords::Whole);

// The paragraphs (split at "\n", a "\r" before it dropped, no empty line after
// a final "\n"), each resolved and wrapped. Never empty: the empty text gives
// one empty line in the setting's direction, left to right under Auto.
std::vector<PreviewLine> layout_text_lines(std::string_view text, float max_width, float space_width,
                                           TextDirection setting, const MeasureWord& measure,
                                           LongWords long_words = LongWords::Whole);

// The paragraphs of the text as layout_text_lines splits them.
std::vector<std::string_view> text_paragraphs(std::string_view text);

// The text up to its first line feed, a "\r" before it dropped.
std::string_view first_text_line(std::string_view text);

}  // namespace quillora
