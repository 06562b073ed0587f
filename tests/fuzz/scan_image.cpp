// Any bytes given as a picture either decode to a grey image whose pixel
// count matches its size, or fail with a message; never a crash. A picture
// loaded for its ink is the decoded one, refused only under 8 pixels a side.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/scan/scan_image.h"

using namespace quillora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  auto image = decode_image(bytes, Lang::Fr);
  if (image && image->pixels.size() != std::size_t(image->width) * image->height) std::abort();
  if (!image && image.error().empty()) std::abort();
  auto scan = load_scan_image(bytes, Lang::Fr);
  if (scan.ok() != (image && image->width >= 8 && image->height >= 8)) std::abort();
  if (scan && scan->pixels != image->pixels) std::abort();
  return 0;
}
