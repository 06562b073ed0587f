// Reading arbitrary bytes as WOFF 1.0 must never crash, and a font it gives
// must read as an sfnt font.
#include <cstdint>
#include <cstdlib>

#include "core/binary/sfnt.h"
#include "core/binary/woff.h"

using namespace quillora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto font = read_woff(ByteView(data, size), Lang::Fr);
  if (font && !read_sfnt_tables(*font, Lang::Fr)) std::abort();
  return 0;
}
