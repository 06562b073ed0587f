// Any text pasted as SVG gives a document or an error, never a crash or a hang.
#include <cstdint>
#include <string_view>

#include "core/formats/svg/svg_document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  (void)quillora::parse_svg(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
