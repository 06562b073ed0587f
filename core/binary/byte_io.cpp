#include "core/binary/byte_io.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/unicode/unicode.h"

namespace quillora {

std::string tag_text(ByteView tag4) {
  std::string_view raw(reinterpret_cast<const char*>(tag4.data()), tag4.size());
  return unicode::utf32_to_utf8(unicode::utf8_to_utf32(raw));
}

std::string tag_message_text(ByteView tag4) {
  const bool printable = std::all_of(tag4.begin(), tag4.end(), [](uint8_t b) { return b >= 0x20 && b <= 0x7E; });
  if (printable) {
    std::string text(reinterpret_cast<const char*>(tag4.data()), tag4.size());
    const size_t end = text.find_last_not_of(' ');
    // A tag of four spaces stays as it is: nothing would be left to show.
    if (end != std::string::npos) text.resize(end + 1);
    return text;
  }
  std::string hex = "0x";
  for (uint8_t b : tag4) hex += fmt::format("{:02X}", b);
  return hex;
}

}  // namespace quillora
