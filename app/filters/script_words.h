#pragma once
// Reading the words of the `filter` and `fontbrush` commands.
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace quillora {

// A word that reads whole as a finite decimal number ("1.2", "+3", "-0.5");
// none for anything else ("nan", "inf", "1e3", "2x").
inline std::optional<double> finite_number_word(std::string_view t) {
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  double v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::fixed);
  if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace quillora
