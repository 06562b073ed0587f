#pragma once
// A generic JSON document, for texts assembled before they are written (the
// reading reports, batch summaries): objects keep their keys in ascending
// byte order whatever order they were filled in.
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "core/json/reader.h"
#include "core/json/writer.h"

namespace quillora {

struct JsonValue {
  using Array = std::vector<JsonValue>;
  using Object = std::map<std::string, JsonValue>;
  std::variant<std::monostate, bool, uint64_t, int64_t, double, std::string, Array, Object> data;

  JsonValue() = default;
  JsonValue(bool v) : data(v) {}
  JsonValue(uint64_t v) : data(v) {}
  JsonValue(int64_t v) : data(v) {}
  JsonValue(double v) : data(v) {}
  JsonValue(std::string v) : data(std::move(v)) {}
  JsonValue(const char* v) : data(std::string(v)) {}
  JsonValue(Array v) : data(std::move(v)) {}
  JsonValue(Object v) : data(std::move(v)) {}

  bool operator==(const JsonValue&) const = default;
};

// Any value; a key given twice in an object keeps the later value.
bool read_json(JsonReader& r, JsonValue& v);
void write_json(JsonWriter& w, const JsonValue& v);

}  // namespace quillora
