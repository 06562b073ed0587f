#pragma once
// Naming ink marks by comparison with the letters A–Z, a–z and 0–9 of a
// reference font: both are drawn into a small square grid and compared by
// overlap, row and column profiles, proportions and height class.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/binary/loaded_font.h"
#include "core/scan/ink_mark.h"

namespace quillora {

struct RecognitionOptions {
  std::uint32_t grid = 32;                       // side of the comparison grid in cells, at least 1
  std::vector<float> weights = {300, 500, 700, 900};  // wght values at which the letters are drawn
  double profile_weight = 0.15;                  // share of the profile likeness; the overlap gets the rest
  double class_penalty = 0.25;                   // for a height class that contradicts the mark
  double aspect_weight = 0.3;                    // weight of the proportion difference
  bool blur = true;                              // blur both grids before comparing
};

// One reference letter drawn into the grid (values 0 to 1, row-major, top row first).
struct LetterTemplate {
  std::vector<float> grid;
  char ch = '?';
  double aspect = 1;  // width / height of the letter's outline box
};

// Answers whether to go on, given the number of marks already named.
using RecognitionProgress = std::function<bool(std::size_t)>;

// The letters of the font at each weight, in alphabet then weight order;
// letters the font cannot draw are left out.
std::vector<LetterTemplate> build_letter_templates(const LoadedFont& font, const RecognitionOptions& options);

// One character per mark (marks in reading order, numbered by `line`), with a
// height class check of each letter against the mark (a mark is tall from
// 0.82 of the tallest mark of its line that stands on the line's baseline) and
// a line feed wherever the line changes (and first when the first line is not
// 0); no spaces. Empty without marks or without templates; nothing when
// `progress`, asked before every mark but the first, answers false.
std::optional<std::string> recognise_marks(std::span<const InkMark> marks, const LoadedFont& font,
                                           const RecognitionOptions& options, const RecognitionProgress& progress);

// Each cell the mean of the cells of its 3 × 3 square that lie in the grid.
std::vector<float> blur_grid(const std::vector<float>& values, std::uint32_t side);

// Row sums over their total, then column sums over theirs (totals at least 1e-6).
std::vector<double> grid_profiles(const std::vector<float>& values, std::uint32_t side);

}  // namespace quillora
