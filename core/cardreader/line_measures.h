#pragma once
// The few measures per sign on which the text matching works, and the fit of
// a line's sign widths to the 26 letters of an alphabet.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/scan/ink_mark.h"
#include "core/scan/sign.h"

namespace quillora {

struct LineMeasures {
  std::vector<double> widths;                     // x1 − x0 of each sign
  std::vector<double> gaps;                       // blank to the next sign, 0 for the last
  std::vector<std::pair<bool, bool>> extremes;    // (rises above the line's top, drops below its bottom)
  std::vector<std::uint8_t> thin;                 // thin sign beside a thin sign, or a tall hairline
  std::vector<std::pair<double, double>> v_extents;  // (y0, y1)
  std::vector<std::pair<double, double>> h_extents;  // (x0, x1)
  // The sign holds a small mark wholly above its main one: a dot of an i or
  // a j, an accent, the dot of ! or ?. Empty when not measured.
  std::vector<bool> dotted;
};

// Whether a line of signs (their x0, x1, left to right) is a script whose
// swashes reach over the neighbours: at least three, and two in three, of the
// signs' boxes run into the next one's. Roman lines do so only at a few
// kerned pairs; a tight bold italic at about half (its f's, j's and slanted
// neighbours), a script's capitals at three in four and more.
bool joined_script_line(const std::vector<std::pair<double, double>>& h_extents);

// Whether a line of signs (their x0, x1, left to right) is set in a
// monospaced face: of at least eight, three quarters of the steps from one
// sign's centre to the next are within 6 % (or a pixel and a half) of their
// median, as the fixed advance gives them. A proportional alphabet's steps
// vary with its letters' widths (i to m, w to x) by far more.
bool monospaced_line(const std::vector<std::pair<double, double>>& h_extents);

// The cells of a monospaced line: the pitch in pixels, fitted through the
// signs' centres, and each sign's cell on that pitch (pieces of one sign
// share a cell, a word space skips one). None where the line is not
// monospaced.
struct PitchCells {
  double pitch = 0;
  double first_centre = 0;  // the centre of cell 0's ink, as fitted
  std::vector<std::int64_t> cell;
};
std::optional<PitchCells> pitch_cells(const std::vector<std::pair<double, double>>& h_extents);

// Relative widths of the letters a–z and A–Z, in alphabetical order.
extern const std::array<double, 26> kLowerLetterWidths;
extern const std::array<double, 26> kUpperLetterWidths;

LineMeasures measure_sign_line(const std::vector<SpecimenSign>& signs, std::span<const InkMark> marks);

// Steps of an alphabet fit, left to right: 0 one sign is one letter, 1 one
// sign holds two letters, 2 two signs make one letter.
struct AlphabetFit {
  std::vector<std::uint8_t> steps;
  const std::array<double, 26>* table = nullptr;
};

// How the signs (widths, and gaps[i] between sign i and i + 1) read as the 26
// letters of the table in order; nothing when no pairing covers all signs and
// all letters. At least one width must be given.
std::optional<AlphabetFit> fit_alphabet_widths(const std::vector<double>& widths, const std::vector<double>& gaps,
                                               const std::array<double, 26>& table);

}  // namespace quillora
