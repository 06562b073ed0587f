#include "common/text.h"

#include <fmt/format.h>

namespace quillora {

std::string counted(uint64_t n, TextPair singular, TextPair plural, bool english) {
  std::string_view word = count_is_singular(n, english) ? singular.pick(english) : plural.pick(english);
  return fmt::format("{}{}{}", n, kNoBreakSpace, word);
}

}  // namespace quillora
