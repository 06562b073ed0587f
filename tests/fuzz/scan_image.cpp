// Any bytes given as a picture either decode to a grey image whose pixel
// count matches its size, or fail with a message; never a crash.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "scan/scan_image.h"

using namespace quillora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto image = decode_image(std::span<const std::uint8_t>(data, size));
  if (image && image->pixels.size() != std::size_t(image->width) * image->height) std::abort();
  return 0;
}
