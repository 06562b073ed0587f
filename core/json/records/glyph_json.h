#pragma once
// The JSON form of the glyph-level records: glyphs, layers, contours, nodes,
// components, anchors, guides, notes, seams, colour layers, brushes and liquid
// strokes, and the affine transforms they carry. Every reader takes the record
// as an object or, where the record has one, as the array of its values; every
// writer appends one compact object in key order.
//
// Numbers whose reader refuses null are written through the writer's
// finite-or-fallback form, so a value that is not finite comes out as the
// field's reading default and is counted in JsonWriter::repaired_count().
#include "core/json/mapping.h"
#include "core/model/glyph.h"
#include "core/model/layer.h"

namespace quillora {

// The largest magnitude of a node coordinate inside a glyph; a glyph file
// beyond it fails with an invalid value at the number. It lies far past what
// a compiled glyph holds (32767, which the build checks with its own message)
// so that a drawing the editor let through and saved always opens again.
inline constexpr double kGlyphCoordinateLimit = 1e6;

bool read_json(JsonReader& r, NodeKind& v);
void write_json(JsonWriter& w, NodeKind v);
bool read_json(JsonReader& r, SeamKind& v);
void write_json(JsonWriter& w, SeamKind v);
bool read_json(JsonReader& r, Continuity& v);
void write_json(JsonWriter& w, Continuity v);
bool read_json(JsonReader& r, Nib& v);
void write_json(JsonWriter& w, Nib v);

// [xx, xy, yx, yy, dx, dy]: exactly six numbers, null refused.
bool read_json(JsonReader& r, Affine& v);
void write_json(JsonWriter& w, const Affine& v);

bool read_json(JsonReader& r, Node& v);
void write_json(JsonWriter& w, const Node& v);
bool read_json(JsonReader& r, Contour& v);
void write_json(JsonWriter& w, const Contour& v);
bool read_json(JsonReader& r, Component& v);
void write_json(JsonWriter& w, const Component& v);
bool read_json(JsonReader& r, Anchor& v);
void write_json(JsonWriter& w, const Anchor& v);
bool read_json(JsonReader& r, Guide& v);
void write_json(JsonWriter& w, const Guide& v);
bool read_json(JsonReader& r, Note& v);
void write_json(JsonWriter& w, const Note& v);
// Read from an object only; the four options stand among the seam's own keys.
bool read_json(JsonReader& r, Seam& v);
void write_json(JsonWriter& w, const Seam& v);
// Every missing key takes the default brush's value.
bool read_json(JsonReader& r, Brush& v);
void write_json(JsonWriter& w, const Brush& v);
bool read_json(JsonReader& r, LiquidNode& v);
void write_json(JsonWriter& w, const LiquidNode& v);
bool read_json(JsonReader& r, LiquidStroke& v);
void write_json(JsonWriter& w, const LiquidStroke& v);
bool read_json(JsonReader& r, ColorLayer& v);
void write_json(JsonWriter& w, const ColorLayer& v);
bool read_json(JsonReader& r, Layer& v);
void write_json(JsonWriter& w, const Layer& v);
// A glyph read without `export` is not exported.
bool read_json(JsonReader& r, Glyph& v);
void write_json(JsonWriter& w, const Glyph& v);
bool read_json(JsonReader& r, GlyphHandle& v);
inline void write_json(JsonWriter& w, const GlyphHandle& v) { write_json(w, *v); }

}  // namespace quillora
