/*
 * Turns JSON text into a JsonValue tree and back, recursing through arrays and objects. The reader
 * chooses by the next character, the writer by the alternative the variant holds.
 */
#include "core/json/value.h"

namespace quillora {

bool read_json(JsonReader& r, JsonValue& v) {
  switch (r.peek()) {
    case 'n': return r.read_unit() && (v.data = std::monostate{}, true);
    case 't':
    case 'f': {
      // Here and in the cases below a local is filled first and v.data is set only after success,
      // so a failed read leaves v as it was.
      bool b = false;
      if (!r.read_bool(b)) return false;
      v.data = b;
      return true;
    }
    case '"': {
      std::string s;
      if (!r.read_string(s)) return false;
      v.data = std::move(s);
      return true;
    }
    case '[': {
      JsonValue::Array items;
      if (!r.read_array("a sequence", [&] {
            items.emplace_back();
            return read_json(r, items.back());
          }))
        return false;
      v.data = std::move(items);
      return true;
    }
    case '{': {
      JsonValue::Object members;
      if (!r.read_map([&](std::string_view key_text) {
            // The key is copied before the nested read, so it does not depend on the view staying
            // valid while the reader moves on.
            std::string key(key_text);
            JsonValue value;
            if (!read_json(r, value)) return false;
            // {"a": 1, "a": 2} leaves 2; a plain insert would keep 1.
            members.insert_or_assign(std::move(key), std::move(value));
            return true;
          }))
        return false;
      v.data = std::move(members);
      return true;
    }
    default: {
      // Numbers, and the errors of anything that begins no value.
      JsonReader::Number n{};
      if (!r.read_number("any valid JSON value", n)) return false;
      // The number's kind picks the alternative, and it matters in comparisons: an unsigned 5 and
      // a double 5 are not equal.
      if (n.kind == JsonReader::Number::U64) v.data = n.u;
      else if (n.kind == JsonReader::Number::I64) v.data = n.i;
      else v.data = n.f;
      return true;
    }
  }
}

void write_json(JsonWriter& w, const JsonValue& v) {
  struct Visitor {
    JsonWriter& w;
    void operator()(std::monostate) { w.null(); }
    void operator()(bool b) { w.boolean(b); }
    void operator()(uint64_t u) { w.u64(u); }
    void operator()(int64_t i) { w.i64(i); }
    // Uses the plain form: an infinite double becomes null, is not counted as a repair and reads
    // back as null.
    void operator()(double d) { w.f64(d); }
    void operator()(const std::string& s) { w.string(s); }
    void operator()(const JsonValue::Array& items) {
      w.begin_array();
      for (const auto& item : items) write_json(w, item);
      w.end_array();
    }
    void operator()(const JsonValue::Object& members) {
      w.begin_object();
      for (const auto& [key, value] : members) {
        w.key(key);
        write_json(w, value);
      }
      w.end_object();
    }
  };
  std::visit(Visitor{w}, v.data);
}

}  // namespace quillora
