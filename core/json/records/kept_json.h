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

bool read_json(JsonReader& r, Kept& v);
void write_json(JsonWriter& w, const Kept& v);

}  // namespace quillora
