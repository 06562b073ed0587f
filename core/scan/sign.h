#pragma once
// One sign of a specimen line: a letter with its dots, accents and pieces,
// as the marks that make it up and their box in scan pixels.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/scan/ink_mark.h"

namespace quillora {

struct SpecimenSign {
  std::vector<std::uint64_t> marks;  // indices into the reading's marks; the first opened the sign
  std::uint32_t x0 = 0, x1 = 0;      // smallest x0 and largest x1 of its marks
  std::uint32_t y0 = 0, y1 = 0;      // smallest y0 and largest y1 of its marks
  bool operator==(const SpecimenSign&) const = default;
};

// Cuts a sign that holds two characters: its widest mark (the later one on
// equal widths) is split near `ratio` of its width, the left part taking its
// entry in `marks` and the right part appended at the end; the sign's other
// marks go to the side of the cut their centre lies on. Nothing, with `marks`
// unchanged, when the sign has no mark or the mark cannot be split.
std::optional<std::pair<SpecimenSign, SpecimenSign>> split_sign(std::vector<InkMark>& marks,
                                                                const std::vector<std::uint64_t>& sign_marks,
                                                                double ratio);

// Cuts a sign (or a run of signs) at scan column `column`, inside which the
// boundary between two printed characters falls: the widest of its marks
// whose box spans the column is split along the straight cut crossing the
// least ink within `reach` pixels of it (ties towards it), the pieces of
// strokes it strands settled as split_mark settles them, the parts and the
// other marks shared out as split_sign does. Nothing, with `marks` unchanged,
// when no mark spans the column or the cut leaves one side without ink.
std::optional<std::pair<SpecimenSign, SpecimenSign>> split_sign_at(std::vector<InkMark>& marks,
                                                                   const std::vector<std::uint64_t>& sign_marks,
                                                                   double column, double reach);

}  // namespace quillora
