/*
 * Fits a projective mapping to four point pairs by solving a linear system, carries points through
 * such a mapping, and blends a picture's grey between four neighbouring pixels.
 */
#include "core/scan/projective.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace quillora {

std::optional<Projective> solve_homography(const std::array<std::array<double, 2>, 4>& from,
                                           const std::array<std::array<double, 2>, 4>& to) {
  // Eight equations in the eight free coefficients, solved by Gauss-Jordan
  // elimination with partial pivoting.
  double a[8][9] = {};
  // Multiplying x = (h0 X + h1 Y + h2) / (h6 X + h7 Y + 1) by its denominator makes it linear in
  // the coefficients, so each pair fills two rows, one for x and one for y.
  for (int k = 0; k < 4; ++k) {
    const double X = from[k][0], Y = from[k][1], x = to[k][0], y = to[k][1];
    double* r0 = a[2 * k];
    double* r1 = a[2 * k + 1];
    r0[0] = X, r0[1] = Y, r0[2] = 1, r0[6] = -x * X, r0[7] = -x * Y, r0[8] = x;
    r1[3] = X, r1[4] = Y, r1[5] = 1, r1[6] = -y * X, r1[7] = -y * Y, r1[8] = y;
  }
  for (int col = 0; col < 8; ++col) {
    int pivot = col;
    for (int row = col + 1; row < 8; ++row)
      if (std::abs(a[row][col]) >= std::abs(a[pivot][col])) pivot = row;
    // The negated test also rejects a NaN pivot, which a plain "less than" would let through.
    if (!(std::abs(a[pivot][col]) >= 1e-12)) return std::nullopt;
    if (pivot != col) std::swap(a[pivot], a[col]);
    for (int row = 0; row < 8; ++row) {
      if (row == col) continue;
      const double f = a[row][col] / a[col][col];
      if (f == 0) continue;
      for (int k = col; k < 9; ++k) a[row][k] -= f * a[col][k];
    }
  }
  Projective h{};
  for (int i = 0; i < 8; ++i) {
    h[std::size_t(i)] = a[i][8] / a[i][i];
    if (!std::isfinite(h[std::size_t(i)])) return std::nullopt;
  }
  h[8] = 1;
  return h;
}

std::array<double, 2> map_projective(const Projective& h, double x, double y) {
  const double d = h[6] * x + h[7] * y + h[8];
  return {(h[0] * x + h[1] * y + h[2]) / d, (h[3] * x + h[4] * y + h[5]) / d};
}

double sample_grey(const GreyScan& image, double x, double y) {
  // Written so that NaN lands outside.
  if (!(x >= 0 && y >= 0 && x < double(image.width) - 1 && y < double(image.height) - 1)) return 255;
  // The bounds test above keeps the right and lower neighbours inside the buffer: at width 10, x =
  // 8.25 blends columns 8 and 9 as 3/4 and 1/4, while x = 9 already gives white.
  const auto ix = std::uint32_t(x), iy = std::uint32_t(y);
  const double fx = x - ix, fy = y - iy;
  const std::uint8_t* row = image.pixels.data() + std::size_t(iy) * image.width + ix;
  const double top = row[0] * (1 - fx) + row[1] * fx;
  const double bottom = row[image.width] * (1 - fx) + row[image.width + 1] * fx;
  return top * (1 - fy) + bottom * fy;
}

}  // namespace quillora
