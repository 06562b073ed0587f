#pragma once
// The state of a specimen reading: the marks of a scan, their grouping into
// lines of signs, the names the signs received and what the text matching
// placed and left over.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/lang_text.h"
#include "core/scan/ink_mark.h"
#include "core/scan/sign.h"

namespace quillora {

struct SignName {
  std::string text;   // the name: one character, or several for a ligature
  std::string glyph;  // its glyph name; several characters give their names joined with "_"
  bool single = false;
  char32_t ch = 0;    // the character when single
  std::uint64_t sign = 0;  // position of the sign in its line
  // The text matching gave this name against the sign's measures: to be
  // checked by the user ("à vérifier").
  bool doubtful = false;
  bool operator==(const SignName&) const = default;
};

// The name record of a sign at position `sign` named `text`.
SignName sign_name_for_text(const std::string& text, std::uint64_t sign);

struct LineAlignment {
  std::uint64_t text_line = 0;
  std::string text;
  double cost = 0;
  std::vector<std::string> missing;  // units of the text line that found no sign
  std::uint64_t unnamed = 0;         // signs left without a character
  bool flagged = false;              // cost above 0.25 or something missing
  bool operator==(const LineAlignment&) const = default;
};

// What a line of signs is: a line the card's text was placed on, or, on a
// card read without text, one of the fixed lines of the printed specimen
// (the capitals, the lowercase, the figures and signs) or any other line.
enum class SpecimenLineKind : std::uint8_t { Transcribed, Capitals, Lowercase, FiguresAndSigns, Other };

// The kind in the language. The report of a reading names kinds in French,
// as it names everything.
std::string_view specimen_line_kind_text(SpecimenLineKind kind, Lang lang);

struct SpecimenLine {
  std::vector<SpecimenSign> signs;  // left to right
  std::vector<SignName> named;      // one per named sign, in sign order
  std::optional<LineAlignment> alignment;
  SpecimenLineKind kind = SpecimenLineKind::Transcribed;
  bool operator==(const SpecimenLine&) const = default;
};

// A line of large signs that received no text.
struct UntranscribedLine {
  std::uint64_t signs = 0, tall = 0;
  std::uint64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool operator==(const UntranscribedLine&) const = default;
};

struct SpecimenReading {
  std::vector<InkMark> marks;
  std::vector<SpecimenLine> lines;
  std::vector<UntranscribedLine> lignes_non_transcrites;
  std::vector<std::pair<std::uint64_t, std::string>> lignes_du_texte_non_placees;
  std::uint64_t coupes = 0;
  double char_height = 0;
  bool has_text = false;
  // Read from a phone photo whose perspective could not be taken out (no
  // printed frame or page edges were found in it).
  bool perspective_left = false;
  // Read from a phone photo without a frame or page edges whose perspective
  // was taken out by its printed lines.
  bool perspective_from_lines = false;
  // Its large characters were read at a threshold lighter than Otsu's, as
  // their hairlines fell apart at Otsu's (see CharacterBand::hairlines).
  bool hairline_threshold = false;
};

// A name and the marks it names (as the transcription alignment gives them).
struct NamedMarkGroup {
  std::string name;
  std::vector<std::uint64_t> marks;
};

// A reading straight from marks whose `line` is set and named groups: each
// group is one sign on the line of its first mark, every other mark a sign of
// its own. Throws std::out_of_range for a group index outside the marks.
SpecimenReading specimen_lines_from_marks(std::span<const InkMark> marks, const std::vector<NamedMarkGroup>& groups);

// The union box of the given marks as a sign holding them in that order.
SpecimenSign sign_of_marks(std::span<const InkMark> marks, const std::vector<std::uint64_t>& indices);

}  // namespace quillora
