// Any text fetched as a reference family's folder listing gives names that
// are safe to use as bare file names, never a crash, and the chosen font file
// is one of them.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/services/reference_fonts.h"

using namespace quillora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto names = listed_font_names(text);
  for (const auto& n : names)
    if (!safe_listing_name(n)) std::abort();
  if (auto chosen = pick_font_file(names))
    if (std::find(names.begin(), names.end(), *chosen) == names.end()) std::abort();
  return 0;
}
