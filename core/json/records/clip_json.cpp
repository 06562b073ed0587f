/*
 * Maps the two clipboard records to JSON and back. Each key table pairs by position with the
 * members handed to read_json_fields, so a new member needs a table row, a reader argument in the
 * same place and a line in the writer.
 */
#include "core/json/records/clip_json.h"

#include "core/json/records/board_json.h"
#include "core/json/records/glyph_json.h"

namespace quillora {
namespace {

constexpr JsonField kClipFields[] = {{"quillora_clip", JsonNeed::Required},
                                     {"contours", JsonNeed::Required},
                                     {"components", JsonNeed::Required}};
constexpr JsonRecordSpec kClipSpec{"struct Clip", kClipFields};

// Only the marker is required here: an object holding just `quillora_clip` reads as a BoardClip
// but is refused as a Clip.
constexpr JsonField kBoardClipFields[] = {
    {"quillora_clip", JsonNeed::Required}, {"contours"}, {"components"}, {"quillora_board"}};
constexpr JsonRecordSpec kBoardClipSpec{"struct Clip", kBoardClipFields};

}  // namespace

bool read_json(JsonReader& r, Clip& v) {
  return read_json_fields(r, kClipSpec, v.quillora_clip, v.contours, v.components);
}

void write_json(JsonWriter& w, const Clip& v) {
  w.begin_object();
  w.field("quillora_clip", v.quillora_clip);
  w.field("contours", v.contours);
  w.field("components", v.components);
  w.end_object();
}

bool read_json(JsonReader& r, BoardClip& v) {
  return read_json_fields(r, kBoardClipSpec, v.quillora_clip, v.contours, v.components, v.quillora_board);
}

void write_json(JsonWriter& w, const BoardClip& v) {
  w.begin_object();
  w.field("quillora_clip", v.quillora_clip);
  w.field("contours", v.contours);
  w.field("components", v.components);
  // Without items the output has exactly the keys of a plain Clip.
  if (!v.quillora_board.empty()) w.field("quillora_board", v.quillora_board);
  w.end_object();
}

}  // namespace quillora
