#pragma once
// Projective mappings between a flat sheet and its picture: the mapping
// through four point pairs, a point carried by it, and the grey of a picture
// between its pixels.
#include <array>
#include <optional>

#include "core/scan/scan_image.h"

namespace quillora {

// Row-major, last entry 1: (X, Y) maps to ((h0 X + h1 Y + h2) / d, (h3 X + h4 Y + h5) / d),
// d = h6 X + h7 Y + 1.
using Projective = std::array<double, 9>;

// The mapping that carries each of the four `from` points onto the `to`
// point of the same index; none when the points are degenerate (three in a
// line) or the result is not finite.
std::optional<Projective> solve_homography(const std::array<std::array<double, 2>, 4>& from,
                                           const std::array<std::array<double, 2>, 4>& to);

// A point carried by the mapping; not finite where the mapping sends it to infinity.
std::array<double, 2> map_projective(const Projective& h, double x, double y);

// Bilinear grey at a picture point; white (255) outside the picture or at a
// point that is not finite.
double sample_grey(const GreyScan& image, double x, double y);

// The same grey where pixel (i, j) covers [i, i + 1) × [j, j + 1) with its
// grey at its centre, as a sheet's printed squares are measured.
inline double sample_grey_centred(const GreyScan& image, double x, double y) {
  return sample_grey(image, x - 0.5, y - 0.5);
}

}  // namespace quillora
