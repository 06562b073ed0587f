// Any text read as a settings file either gives the defaults' replacement
// record or a message, never a crash; a record that reads writes a text that
// reads back to the same record.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/shell/settings.h"

using namespace quillora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto settings = settings_from_json(text);
  if (!settings) return 0;
  const std::string written = settings_to_json(*settings);
  auto again = settings_from_json(written);
  if (!again || settings_to_json(*again) != written) std::abort();
  return 0;
}
