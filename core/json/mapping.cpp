/*
 * Reads unsigned integers, counts and Base64 bytes through JsonReader for the overloads declared
 * in mapping.h. The integer widths share one template, which hands the reader the range and the
 * type name used in errors.
 */
#include "core/json/mapping.h"

#include <limits>

#include "core/common/base64.h"

namespace quillora {
namespace {

// The limit is U's own maximum, so 256 for a uint8_t fails in the reader and v keeps its old
// value; the cast cannot lose bits.
template <class U>
bool read_unsigned_as(JsonReader& r, U& v, std::string_view name) {
  uint64_t value = 0;
  if (!r.read_unsigned(value, std::numeric_limits<U>::max(), name)) return false;
  v = static_cast<U>(value);
  return true;
}

}  // namespace

bool read_json(JsonReader& r, uint8_t& v) { return read_unsigned_as(r, v, "u8"); }
bool read_json(JsonReader& r, uint16_t& v) { return read_unsigned_as(r, v, "u16"); }
bool read_json(JsonReader& r, uint32_t& v) { return read_unsigned_as(r, v, "u32"); }
bool read_json(JsonReader& r, uint64_t& v) { return read_unsigned_as(r, v, "u64"); }

bool read_json(JsonReader& r, JsonUsize t) { return read_unsigned_as(r, t.value, "usize"); }

bool read_json(JsonReader& r, JsonOptionalUsize t) {
  bool was_null = false;
  if (!r.read_null_if_present(was_null)) return false;
  if (was_null) {
    t.value.reset();
    return true;
  }
  // emplace runs before the read, so a failed read leaves the optional holding 0.
  return read_unsigned_as(r, t.value.emplace(), "usize");
}

bool read_json(JsonReader& r, JsonBase64 t) {
  std::string text;
  if (!r.read_string(text)) return false;
  auto decoded = base64_decode(text);
  if (!decoded) return r.fail(decoded.error());
  t.bytes = std::move(*decoded);
  return true;
}

void write_json(JsonWriter& w, JsonBase64Out t) { w.string(base64_encode(t.bytes)); }

std::string json_array_length_text(size_t n) { return "an array of length " + std::to_string(n); }

}  // namespace quillora
