// Any text answered for the update manifest gives a record or a refusal,
// never a crash: the record's version is compared and its address checked as
// the update check does with them.
#include <cstdint>
#include <string_view>

#include "app/services/update_check.h"

using namespace quillora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto dispo = parse_dispo(text);
  if (!dispo) return 0;
  (void)is_newer_version(dispo->version);
  (void)parse_version(dispo->version);
  (void)trusted_address(dispo->url);
  return 0;
}
