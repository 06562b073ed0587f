#pragma once
// The band of a specimen card's page that holds its lines of large
// characters, segmented at full resolution, and the grouping of one line's
// marks into signs (a letter with its dots, accents and pieces).
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/scan/ink_mark.h"
#include "core/scan/scan_image.h"
#include "core/scan/sign.h"

namespace quillora {

struct CharacterBand {
  std::vector<InkMark> marks;  // full resolution, rows of the whole scan, lines assigned
  double char_height = 0;      // height of the large characters, full-resolution pixels
  std::uint32_t top = 0;       // first row of the band
  std::uint32_t bottom = 0;    // row after its last row
  std::uint32_t line_count = 0;  // large-character lines kept on the reduced scan
  std::uint8_t threshold = 0;  // ink threshold of the band
  // Read at a threshold lighter than Otsu's, as the face's hairlines broke
  // its letters apart at Otsu's: which grey is ink decided the shapes.
  bool hairlines = false;
};

// Nothing for a scan under 16 pixels on a side or a page without a line of
// at least 15 signs whose lines of like height can be told apart.
std::optional<CharacterBand> find_character_band(const GreyScan& scan);

// Sets the marks' lines as assign_mark_lines does, and parts a line that
// marks running from one line of writing into the next (a descender into
// the capitals under it, on a turned or blurred scan) have made of two:
// without its marks over 1.8 times its height it falls into lines of four
// marks or more of half that height, and each becomes a line, the tall
// marks going with the one whose rows they share most. The marks come
// ordered by line and left edge, lines top to bottom.
void assign_lines_across_bridges(std::vector<InkMark>& marks);

// The signs of the marks named by `line`, sorted by left edge (stably). With
// `by_baseline` two marks one over the other are one sign only when the lower
// comes down to the line's baseline; the reduced scans of the band search,
// whose blurred marks have no baseline to speak of, group without it.
std::vector<SpecimenSign> group_line_signs(std::span<const InkMark> marks, const std::vector<std::uint64_t>& line,
                                           bool by_baseline = true);

}  // namespace quillora
