/*
 * Names a page's marks from typed text by running two namings over the same marks and returning
 * one reading. The tolerant result is returned as it stands, while the alignment is first turned
 * into signs through specimen_lines_from_marks. Both refer to marks by index, so marks_in_lines
 * has to reorder them before naming, not after.
 */
#include "core/cardreader/marks_by_text.h"

#include <utility>

#include "core/cardreader/text_placement.h"
#include "core/scan/small_marks.h"

namespace quillora {

std::size_t named_sign_count(const SpecimenReading& reading) {
  std::size_t n = 0;
  for (const SpecimenLine& line : reading.lines) n += line.named.size();
  return n;
}

bool tolerant_naming_wins(const SpecimenReading& tolerant, const TranscriptionAlignment& by_lines) {
  const std::size_t named = named_sign_count(tolerant);
  // A tie keeps the tolerant naming: 12 against 12 passes and 11 against 12 fails, while 0 against
  // 0 falls to the alignment.
  return named > 0 && named >= by_lines.names.size();
}

std::vector<InkMark> marks_in_lines(std::vector<InkMark> marks) {
  std::vector<InkMark> out;
  out.reserve(marks.size());
  const std::vector<MarkLine> lines = writing_lines(marks).lines;
  for (std::size_t l = 0; l < lines.size(); ++l)
    for (std::uint32_t k : lines[l]) {
      // Each mark is moved out, so an index listed twice would yield an emptied mark.
      out.push_back(std::move(marks[k]));
      out.back().line = std::uint32_t(l);
    }
  return out;
}

SpecimenReading reading_from_alignment(const std::vector<InkMark>& marks, const TranscriptionAlignment& alignment) {
  std::vector<NamedMarkGroup> groups;
  for (const NamedMarks& n : alignment.names) {
    NamedMarkGroup g{n.name, {}};
    // Dropping out-of-range indices here keeps sign_of_marks from throwing later.
    for (std::uint32_t k : n.marks)
      if (k < marks.size()) g.marks.push_back(k);
    if (!g.marks.empty()) groups.push_back(std::move(g));
  }
  return specimen_lines_from_marks(marks, groups);
}

SpecimenReading name_marks_by_text(const std::vector<InkMark>& marks, std::string_view text,
                                   std::optional<double> height_hint) {
  const TranscriptionAlignment by_lines = align_transcription(text, marks);
  SpecimenReading tolerant = match_specimen_text(marks, text, height_hint);
  if (tolerant_naming_wins(tolerant, by_lines)) return tolerant;
  return reading_from_alignment(marks, by_lines);
}

}  // namespace quillora
