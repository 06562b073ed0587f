#include "common/text.h"

#include <fmt/format.h>

namespace quillora {

std::string counted(uint64_t n, TextPair singular, TextPair plural, bool english) {
  std::string_view word = count_is_singular(n, english) ? singular.pick(english) : plural.pick(english);
  return fmt::format("{}{}{}", n, kNoBreakSpace, word);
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
