#include "binary/byte_io.h"

#include "unicode/unicode.h"

namespace quillora {

std::string tag_text(ByteView tag4) {
  std::string_view raw(reinterpret_cast<const char*>(tag4.data()), tag4.size());
  return unicode::utf32_to_utf8(unicode::utf8_to_utf32(raw));
}

}  // namespace quillora
