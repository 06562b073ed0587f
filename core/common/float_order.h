#pragma once
// The IEEE 754 total order of doubles (−NaN < −∞ < … < −0 < +0 < … < +∞ < NaN),
// so that sorting never meets an incomparable pair.
#include <bit>
#include <cstdint>

namespace quillora {

inline std::int64_t float_total_order_key(double x) {
  std::int64_t b = std::bit_cast<std::int64_t>(x);
  return b < 0 ? b ^ INT64_MAX : b;
}

inline bool float_total_order_less(double a, double b) {
  return float_total_order_key(a) < float_total_order_key(b);
}

}  // namespace quillora
