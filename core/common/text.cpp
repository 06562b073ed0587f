#include "common/text.h"

#include <string>

#include <fmt/format.h>

namespace quillora {

std::string grouped_count(uint64_t n, bool english) {
  const std::string digits = std::to_string(n);
  const std::string_view mark = english ? std::string_view(",") : kNoBreakSpace;
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += mark;
    out += digits[i];
  }
  return out;
}

std::string counted(uint64_t n, TextPair singular, TextPair plural, bool english) {
  std::string_view word = count_is_singular(n, english) ? singular.pick(english) : plural.pick(english);
  return fmt::format("{}{}{}", grouped_count(n, english), kNoBreakSpace, word);
}

std::string with_line_breaks(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace quillora
