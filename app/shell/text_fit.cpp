#include "app/shell/text_fit.h"

#include <cstdint>

namespace quillora::ui {
namespace {

// Byte offset of character `k`.
size_t char_offset(std::string_view s, size_t k) {
  size_t i = 0;
  while (i < s.size() && k > 0) {
    ++i;
    while (i < s.size() && (uint8_t(s[i]) & 0xC0) == 0x80) ++i;
    --k;
  }
  return i;
}

}  // namespace

size_t character_count(std::string_view s) {
  size_t n = 0;
  for (char c : s) n += (uint8_t(c) & 0xC0) != 0x80;
  return n;
}

std::string shorten_middle(std::string_view text, size_t max_chars) {
  const size_t n = character_count(text);
  if (n <= max_chars) return std::string(text);
  // As many characters on each side of the ellipsis.
  const size_t h = max_chars == 0 ? 0 : (max_chars - 1) / 2;
  return std::string(text.substr(0, char_offset(text, h))) + "\xE2\x80\xA6" +
         std::string(text.substr(char_offset(text, n - h)));
}

}  // namespace quillora::ui
