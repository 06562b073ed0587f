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
  if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9007199254740992.0)
    return std::to_string(static_cast<int64_t>(v));
  return shortest(v);
}

std::string number_text(float v) {
  if (v == 0) return "0";
  if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 16777216.0f)
    return std::to_string(static_cast<int64_t>(v));
  return shortest(v);
}

}  // namespace quillora
