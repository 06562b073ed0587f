// Any text found in a bridge inbox gives a link or nothing, for either
// receiver, never a crash; a link read is written out again as a text that
// reads back as a link.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/services/review_bridge.h"

using namespace quillora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (BridgeRole role : {BridgeRole::Editor, BridgeRole::ReviewProgram}) {
    auto link = parse_bridge_link(text, role);
    if (!link) continue;
    const std::string written = review_link_text(role, *link);
    if (!parse_bridge_link(written, role)) std::abort();
  }
  return 0;
}
