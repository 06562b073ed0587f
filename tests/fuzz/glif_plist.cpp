// Property lists, glyph files and designspace documents from arbitrary bytes:
// reading never crashes, and whatever reads and writes writes the same text
// again after reading its own output.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ufo/designspace.h"
#include "ufo/glif.h"
#include "ufo/plist.h"

using namespace quillora::ufo;
using quillora::Lang;

namespace {

template <class Read, class Write>
void check_round_trip(std::string_view text, Read read, Write write) {
  auto value = read(text, Lang::Fr);
  if (!value) return;
  auto first = write(*value, Lang::Fr);
  if (!first) return;
  auto again = read(*first, Lang::Fr);
  if (!again) std::abort();
  auto second = write(*again, Lang::Fr);
  if (!second || *second != *first) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  check_round_trip(text, read_plist, write_plist);
  check_round_trip(text, read_glif, write_glif);
  check_round_trip(text, parse_designspace, designspace_to_xml);
  if (auto glif = read_glif(text, Lang::Fr)) {
    for (const auto& c : glif->contours)
      if (auto path = contour_to_path(c, Lang::Fr)) (void)cubic_path(*path);
  }
  return 0;
}
