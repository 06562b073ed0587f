#pragma once
// The clipboard record in its two forms: the glyph editor's (marker, contours,
// components, all required) and the board view's (marker required, the lists
// optional, the copied board items under `quillora_board`). Both carry the
// marker 1; a reader accepts any 8-bit value and the views drop the others.
#include <cstdint>
#include <vector>

#include "core/json/mapping.h"
#include "core/model/board.h"

namespace quillora {

struct Clip {
  std::uint8_t quillora_clip = 1;
  std::vector<Contour> contours;
  std::vector<Component> components;
  bool operator==(const Clip&) const = default;
};

struct BoardClip {
  std::uint8_t quillora_clip = 1;
  std::vector<Contour> contours;
  std::vector<Component> components;  // the board view writes none
  std::vector<BoardItem> quillora_board;
  bool operator==(const BoardClip&) const = default;
};

bool read_json(JsonReader& r, Clip& v);
void write_json(JsonWriter& w, const Clip& v);
bool read_json(JsonReader& r, BoardClip& v);
void write_json(JsonWriter& w, const BoardClip& v);

}  // namespace quillora
