#pragma once
// The JSON form of what is read from paper: the picture kept behind a glyph or
// placed on a board (ScanImage) and a sign waiting to be adopted (ScanGlyph).
#include "core/json/mapping.h"
#include "core/model/records.h"

namespace quillora {

bool read_json(JsonReader& r, ScanImage& v);
void write_json(JsonWriter& w, const ScanImage& v);
// The image is always written, null when the sign keeps none.
bool read_json(JsonReader& r, ScanGlyph& v);
void write_json(JsonWriter& w, const ScanGlyph& v);

}  // namespace quillora
