#pragma once
// The rounding with which the seam solves feed numbers to their fingerprints:
// the value times a scale, rounded halves away from zero, as a signed 64-bit
// integer (NaN as 0, values out of range as the nearest limit).
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/common/siphash.h"

namespace quillora {

inline std::int64_t fingerprint_integer(double v, double scale) {
  const double p = v * scale;
  // Below 2^52 in magnitude the truncation and the fraction it leaves are
  // exact, so stepping away from zero on a fraction of one half or more is
  // std::round, without the call; from 2^52 on every double is whole.
  if (std::fabs(p) < 4503599627370496.0) {
    auto i = static_cast<std::int64_t>(p);
    const double f = p - static_cast<double>(i);
    if (f >= 0.5) ++i;
    else if (f <= -0.5) --i;
    return i;
  }
  const double r = std::round(p);
  if (std::isnan(r)) return 0;
  if (r >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (r <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(r);
}

inline void write_fingerprint_value(SipHash13& h, double v, double scale) {
  h.write_u64(static_cast<std::uint64_t>(fingerprint_integer(v, scale)));
}

}  // namespace quillora
