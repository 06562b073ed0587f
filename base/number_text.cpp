/*
 * Turns floating-point numbers into text: zero first, then integral values through int64_t, then
 * the rest through std::to_chars without a precision.
 */
#include "base/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace quillora {

namespace {

template <class F>
std::string shortest(F v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

}  // namespace

std::string number_text(double v) {
  if (v == 0) return "0";
  // Below 2^53 the cast is exact, and 1000000.0 gives "1000000" where to_chars would pick "1e+06".
  if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9007199254740992.0)
    return std::to_string(static_cast<int64_t>(v));
  return shortest(v);
}

void append_number_text(std::string& out, double v) {
  char buf[64];
  std::to_chars_result r;
  if (v == 0) {
    out += '0';
    return;
  }
  // Keep these branches matching number_text(double), or the two would spell a value differently.
  if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9007199254740992.0)
    r = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(v));
  else
    r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

std::string number_text(float v) {
  if (v == 0) return "0";
  if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 16777216.0f)
    return std::to_string(static_cast<int64_t>(v));
  return shortest(v);
}

}  // namespace quillora
