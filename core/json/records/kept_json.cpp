/*
 * Reads and writes the kept store by mutual recursion: a value can hold entries, and each entry
 * holds a value. Both directions work on KeptValue, whose kind tells which of text, boolean,
 * integer, real or items carries the content. The reader takes the kind from the first character
 * and, for an object, from its key; the writer switches on the kind and gives the same shapes
 * back. A depth counter goes down the reading side, and a failure at one level returns false
 * through the levels above it.
 */
#include "core/json/records/kept_json.h"

#include <cmath>
#include <limits>

namespace quillora {
namespace {

bool read_kept_value(JsonReader& r, KeptValue& v, int depth);

// Appends pairs in the order read and does not look for repeated keys, so [["a", "x"], ["a", "y"]]
// gives two entries. `depth` is the level of the list itself; the values go one further.
bool read_kept_entries(JsonReader& r, std::vector<KeptValue>& entries, int depth) {
  return r.read_array("a list of [key, value] pairs", [&] {
    KeptValue entry;
    size_t index = 0;
    bool ok = r.read_array("a [key, value] pair", [&] {
      // A third element fails here before it is read; too few elements are caught once the pair
      // has ended.
      if (index > 1) return r.fail_here("a kept entry holds a key and a value");
      if (index++ == 0) return r.read_string(entry.key);
      std::string key = std::move(entry.key);
      if (!read_kept_value(r, entry, depth + 1)) return false;
      entry.key = std::move(key);
      return true;
    });
    if (!ok) return false;
    // [] leaves index at 0 and ["k"] at 1, so both fail here.
    if (index != 2) return r.fail_here("a kept entry holds a key and a value");
    entries.push_back(std::move(entry));
    return true;
  });
}

// The level is checked before anything is read: a value at level 32 passes, one at 33 fails.
bool read_kept_value(JsonReader& r, KeptValue& v, int depth) {
  if (depth > kMaxKeptDepth) return r.fail_here("kept values nested too deeply");
  switch (r.peek()) {
    case '"':
      v.kind = KeptValue::Kind::String;
      return r.read_string(v.text);
    case '[':
      v.kind = KeptValue::Kind::Array;
      return r.read_array("a list", [&] {
        // The new item is filled in place. Deeper calls grow that item's own list, not this one,
        // so the reference from back() stays valid meanwhile.
        v.items.emplace_back();
        return read_kept_value(r, v.items.back(), depth + 1);
      });
    case '{': {
      bool seen = false;
      return r.read_map([&](std::string_view tag) {
        if (seen) return r.fail_here("a kept value is an object of one key");
        seen = true;
        if (tag == "o") {
          v.kind = KeptValue::Kind::Dict;
          // The depth goes on unchanged because read_kept_entries adds the level itself; adding it
          // here too would count each dictionary twice.
          return read_kept_entries(r, v.items, depth);
        }
        if (tag == "t") {
          v.kind = KeptValue::Kind::Boolean;
          return r.read_bool(v.boolean);
        }
        if (tag == "b" || tag == "d" || tag == "D") {
          v.kind = tag == "b" ? KeptValue::Kind::Bare : tag == "d" ? KeptValue::Kind::Data : KeptValue::Kind::Date;
          return r.read_string(v.text);
        }
        if (tag == "i" || tag == "r") {
          JsonReader::Number n{};
          if (!r.read_number("a number", n)) return false;
          if (tag == "r") {
            v.kind = KeptValue::Kind::Real;
            // A real may be spelled as a whole number: whichever kind the number was read as is
            // converted to double.
            v.real = n.kind == JsonReader::Number::U64 ? double(n.u)
                     : n.kind == JsonReader::Number::I64 ? double(n.i)
                                                         : n.f;
            return true;
          }
          v.kind = KeptValue::Kind::Integer;
          // An unsigned number fits up to 9223372036854775807; one more fails, as does a number
          // read as floating point.
          if (n.kind == JsonReader::Number::I64) v.integer = n.i;
          else if (n.kind == JsonReader::Number::U64 && n.u <= uint64_t(std::numeric_limits<int64_t>::max()))
            v.integer = int64_t(n.u);
          else return r.fail_here("an integer kept value out of range");
          return true;
        }
        return r.fail_here("unknown kind of kept value `" + std::string(tag) + "`");
      });
    }
    default:
      return r.fail_here("a kept value is a string, a list or an object of one key");
  }
}

void write_kept_value(JsonWriter& w, const KeptValue& v);

void write_kept_entries(JsonWriter& w, const std::vector<KeptValue>& entries) {
  w.begin_array();
  for (const KeptValue& e : entries) {
    w.begin_array();
    w.string(e.key);
    write_kept_value(w, e);
    w.end_array();
  }
  w.end_array();
}

// Leaves the object open: the caller writes one value and then closes it.
void write_tagged(JsonWriter& w, std::string_view tag) {
  w.begin_object();
  w.key(tag);
}

void write_kept_value(JsonWriter& w, const KeptValue& v) {
  // Strings and lists return from inside the switch because they opened no object; the other kinds
  // break to the shared end_object, which closes what write_tagged opened.
  switch (v.kind) {
    case KeptValue::Kind::String: w.string(v.text); return;
    case KeptValue::Kind::Array:
      w.begin_array();
      for (const KeptValue& item : v.items) write_kept_value(w, item);
      w.end_array();
      return;
    case KeptValue::Kind::Dict: write_tagged(w, "o"); write_kept_entries(w, v.items); break;
    case KeptValue::Kind::Boolean: write_tagged(w, "t"); w.boolean(v.boolean); break;
    case KeptValue::Kind::Bare: write_tagged(w, "b"); w.string(v.text); break;
    case KeptValue::Kind::Data: write_tagged(w, "d"); w.string(v.text); break;
    case KeptValue::Kind::Date: write_tagged(w, "D"); w.string(v.text); break;
    case KeptValue::Kind::Integer: write_tagged(w, "i"); w.i64(v.integer); break;
    // A real that is not a number has no JSON spelling: 0 stands for it, counted as a repair.
    case KeptValue::Kind::Real: write_tagged(w, "r"); w.f64_finite(v.real, 0.0); break;
  }
  w.end_object();
}

}  // namespace

// Earlier content is dropped first. After a failure part way, v holds the sections completed
// before it.
bool read_json(JsonReader& r, Kept& v) {
  v.clear();
  return r.read_map([&](std::string_view section) {
    KeptValue dict = KeptValue::dict();
    if (!read_kept_entries(r, dict.items, 1)) return false;
    v.set(std::string(section), std::move(dict));
    return true;
  });
}

void write_json(JsonWriter& w, const Kept& v) {
  w.begin_object();
  for (const KeptValue& section : v.sections()) {
    w.key(section.key);
    // A section is written as its bare entry list, without the "o" tag, since the reader calls
    // read_kept_entries on it directly.
    write_kept_entries(w, section.items);
  }
  w.end_object();
}

}  // namespace quillora
