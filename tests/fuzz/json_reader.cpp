// Reading arbitrary text must never crash; whatever reads must write back to a
// text that reads to the same value and writes again to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "../json/records.h"
#include "core/json/mapping.h"
#include "core/json/value.h"

using namespace quillora;

template <class T>
static void check_round_trip(std::string_view text) {
  auto value = read_json_text<T>(text);
  if (!value) return;
  for (JsonStyle style : {JsonStyle::Compact, JsonStyle::Indented}) {
    std::string written = write_json_text(*value, style);
    auto again = read_json_text<T>(written);
    if (!again || write_json_text(*again, style) != written) std::abort();
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  check_round_trip<JsonValue>(text);
  check_round_trip<json_test::Board>(text);
  check_round_trip<json_test::Seam>(text);
  return 0;
}
