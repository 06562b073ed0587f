// Any text in a rescue copy's description file gives a description or a
// refusal, never a crash; a description read writes a text that reads back
// to the same description.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/services/rescue.h"

using namespace quillora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto meta = meta_from_json(text);
  if (!meta) return 0;
  const std::string written = meta_to_json(*meta);
  auto again = meta_from_json(written);
  if (!again || !(*again == *meta)) std::abort();
  (void)saved_label(*meta, Lang::Fr);
  (void)saved_label(*meta, Lang::En);
  return 0;
}
