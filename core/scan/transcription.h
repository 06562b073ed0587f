#pragma once
// A typed transcription of a scan turned into tokens and handed out to the
// lines of marks in reading order: each token names the mark or marks that
// draw it. "[fi]" names one mark drawn as a ligature, "[c+h]" two marks that
// together draw one sign.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/font.h"
#include "core/scan/ink_mark.h"

namespace quillora {

struct TranscriptionToken {
  std::string text;         // one character, or the joined content of a bracket group
  std::uint32_t marks = 1;  // how many marks it names
  bool operator==(const TranscriptionToken&) const = default;
};

// A name with the indices of the marks it names, in the order handed out.
struct NamedMarks {
  std::string name;
  std::vector<std::uint32_t> marks;
  bool operator==(const NamedMarks&) const = default;
};

// Per line: the marks the text asks for and the marks there are.
struct AlignmentSegment {
  std::uint32_t line = 0;
  std::uint32_t characters = 0;
  std::uint32_t marks = 0;
  bool operator==(const AlignmentSegment&) const = default;
};

struct TranscriptionAlignment {
  std::vector<NamedMarks> names;
  std::vector<AlignmentSegment> segments;
  bool by_lines = false;  // the text has more than one line
};

// The tokens of one line of text (UTF-8); white space is skipped.
std::vector<TranscriptionToken> transcription_tokens(std::string_view line);

// Hands the marks of `marks` out to the tokens in order, appending one named
// group per token served; a token that needs more marks than are left names
// nothing, and neither do the tokens after it.
void assign_tokens(const std::vector<TranscriptionToken>& tokens, std::span<const std::uint32_t> marks,
                   std::vector<NamedMarks>& names);

// A one-line text names the marks of all lines in reading order; a text of
// several lines pairs text line i with line of marks i. Only the marks'
// `line` is read. A wrong count never fails: the segments show it.
TranscriptionAlignment align_transcription(std::string_view text, std::span<const InkMark> marks);


// The glyph a named group stands for: for one character the first glyph of
// the font that encodes it, else its production name; for several the
// production names joined with "_".
std::string sign_glyph_name(const Font& font, std::string_view name);

}  // namespace quillora
