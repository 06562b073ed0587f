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
// median, as the fixed advance gives them, or three quarters of the centres
// lie within a tenth of the pitch of one lattice of cells (a bold or
// oblique face's ink off its cells' middles, its touching letters sharing a
// sign). A proportional alphabet's steps vary with its letters' widths (i
// to m, w to x) by far more, and its centres drift off any lattice.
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

// The leftmost and rightmost ink of every pixel row of a sign, from `top`.
struct RowInk {
  std::uint32_t top = 0;
  std::vector<std::pair<double, double>> rows;  // (left, right) edges; left > right for a row without ink
};
RowInk row_ink(const SpecimenSign& sign, std::span<const InkMark> marks);

// The white one side of a sign leaves open on the rows [y0, y1): its
// farthest ink on them (right: the largest right edge, left: the smallest
// left edge), and the mean over the rows of the paper between that farthest
// ink and the row's ink, no deeper than a fifth of the rows (a row without
// ink is open to that depth), of which seven tenths count: a face's spacing
// makes up for part of the paper a side's shape leaves open, not all of it.
// Nothing when the sign has no ink on them.
struct OpenSide {
  double extreme = 0;
  double open = 0;  // pixels
};
std::optional<OpenSide> open_side(const RowInk& r, std::uint32_t y0, std::uint32_t y1, bool right);

// Where one sign's advance ends and the next one's begins, in pixels, from
// the two sides facing each other on the rows both signs span. A face is
// spaced so that the paper between neighbours looks even: each side holds
// about the same white, the blank from its farthest ink to the boundary plus
// what its own shape leaves open (open_side). So a side that stands out on a
// few rows only (the bar of f or t, the arm of r, the foot of L) gives its
// neighbour more of the blank and may reach beyond its advance, as drawn;
// two straight stems share the blank evenly. A hook or a tail reaching over
// or under the neighbour (the arch of f, the tail of j) lies outside those
// rows and stands out of its advance as printed. `white` is that white of
// each side, in pixels. Signs whose inks overlap on those rows are split
// halfway between their boxes, as are signs without a shared row of ink;
// neither gives a white.
struct AdvanceBoundary {
  double x = 0;
  std::optional<double> white;
};
AdvanceBoundary advance_boundary(const SpecimenSign& a, const RowInk& ra, const SpecimenSign& b, const RowInk& rb);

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
