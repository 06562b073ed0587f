#pragma once
// The JSON form of poster pages: the page grid, text frames, shapes and
// placed images, and the three name enumerations of frames and shapes.
#include "core/json/mapping.h"
#include "core/model/board.h"

namespace quillora {

bool read_json(JsonReader& r, Align& v);
void write_json(JsonWriter& w, Align v);
bool read_json(JsonReader& r, Face& v);
void write_json(JsonWriter& w, Face v);
bool read_json(JsonReader& r, ShapeKind& v);
void write_json(JsonWriter& w, ShapeKind v);

bool read_json(JsonReader& r, PageGrid& v);
void write_json(JsonWriter& w, const PageGrid& v);
bool read_json(JsonReader& r, TextFrame& v);
void write_json(JsonWriter& w, const TextFrame& v);
// A missing `fill` is the dark grey default, a null one no fill.
bool read_json(JsonReader& r, ShapeItem& v);
void write_json(JsonWriter& w, const ShapeItem& v);
bool read_json(JsonReader& r, PosterItem& v);
void write_json(JsonWriter& w, const PosterItem& v);
bool read_json(JsonReader& r, ImageItem& v);
void write_json(JsonWriter& w, const ImageItem& v);
bool read_json(JsonReader& r, Poster& v);
void write_json(JsonWriter& w, const Poster& v);

}  // namespace quillora
