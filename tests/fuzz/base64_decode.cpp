// Decoding arbitrary text must never crash, and whatever decodes must encode
// back to the same text (decoding is canonical).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/common/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto decoded = quillora::base64_decode(text);
  if (decoded && quillora::base64_encode(*decoded) != text) std::abort();
  return 0;
}
