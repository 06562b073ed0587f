#include "core/common/number_text.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

namespace quillora {

std::string format_number(double value) {
  if (std::isinf(value)) return value > 0 ? "∞" : "\u2212∞";
  if (std::isnan(value)) return "NaN";
  if (value == 0) return "0";  // −0 too
  char buffer[400];
  // Whole values are written out in full; the rest in the fewest digits that
  // read back as the same double, never with an exponent.
  auto [end, ec] = std::trunc(value) == value
                       ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 0)
                       : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (ec != std::errc()) return fmt::format("{}", value);
  return std::string(buffer, end);
}

std::string format_optional_number(std::optional<double> value) {
  return value ? format_number(*value) : std::string("\u2013");
}

}  // namespace quillora
