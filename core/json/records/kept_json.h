#pragma once
// The JSON form of kept source values: a store is an object of sections, each
// the list of its entries as [key, value] pairs, in order. A value is a JSON
// string (a quoted text), an array (a list), or an object of one key that
// names its kind: {"i": 3} integer, {"r": 0.5} real, {"t": true} boolean,
// {"b": "0041"} a bare token, {"d": "..."} data, {"D": "..."} a date, and
// {"o": [[key, value], ...]} a dictionary.
#include "core/json/mapping.h"
#include "core/model/kept.h"

namespace quillora {

// The deepest level a kept value may sit at: a section's entries are at level
// 2, and each list or dictionary puts its items one level further. Within it a
// kept store nests below the JSON reader's limit wherever a record holds one,
// so a project that keeps a value always opens again.
inline constexpr int kMaxKeptDepth = 32;

bool read_json(JsonReader& r, Kept& v);
void write_json(JsonWriter& w, const Kept& v);

}  // namespace quillora
