/*
 * Carries a scanned picture, and a named sign that may hold one, to and from JSON. The sign's
 * image goes through the ScanImage pair defined here, and table names match the reader's arguments
 * by position.
 */
#include "core/json/records/scan_json.h"

#include "core/json/records/glyph_json.h"

namespace quillora {
namespace {

// Only `xform` may be missing, which lets the writer leave it out when there is none; the other
// six keys have to be written every time.
constexpr JsonField kScanImageFields[] = {{"w", JsonNeed::Required}, {"h", JsonNeed::Required},
                                          {"png", JsonNeed::Required}, {"x", JsonNeed::Required},
                                          {"y", JsonNeed::Required}, {"scale", JsonNeed::Required},
                                          {"xform"}};
constexpr JsonRecordSpec kScanImageSpec{"struct ScanImage", kScanImageFields};

// The array form needs the image too, null when there is none.
constexpr JsonField kScanGlyphFields[] = {{"name", JsonNeed::Required}, {"layer", JsonNeed::Required},
                                          {"image", JsonNeed::InArray}};
constexpr JsonRecordSpec kScanGlyphSpec{"struct ScanGlyph", kScanGlyphFields};

}  // namespace

bool read_json(JsonReader& r, ScanImage& v) {
  return read_json_fields(r, kScanImageSpec, v.w, v.h, as_base64(v.png), v.x, v.y, v.scale, v.xform);
}

void write_json(JsonWriter& w, const ScanImage& v) {
  w.begin_object();
  w.field("w", v.w);
  w.field("h", v.h);
  w.field("png", as_base64(v.png));
  // These keys are required and so have no reading default; neutral values are given instead. A
  // scale of NaN becomes 1, since 0 would shrink the picture to nothing.
  w.field_finite("x", v.x, 0);
  w.field_finite("y", v.y, 0);
  w.field_finite("scale", v.scale, 1);
  if (v.xform) w.field("xform", *v.xform);
  w.end_object();
}

bool read_json(JsonReader& r, ScanGlyph& v) { return read_json_fields(r, kScanGlyphSpec, v.name, v.layer, v.image); }

void write_json(JsonWriter& w, const ScanGlyph& v) {
  w.begin_object();
  w.field("name", v.name);
  w.field("layer", v.layer);
  w.field("image", v.image);
  w.end_object();
}

}  // namespace quillora
