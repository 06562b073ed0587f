#pragma once
// The JSON form of boards and their items: drawings, text lines, pictures,
// staves, guides and glyph copies. Items are one-key objects naming the
// variant; a board's canvas is written only when it holds a contour, a guide,
// a seam or a background image.
#include "core/json/mapping.h"
#include "core/model/board.h"

namespace quillora {

// Three channels 0..255 (a colour of a poster or a board).
bool read_json(JsonReader& r, Rgb& v);
void write_json(JsonWriter& w, const Rgb& v);

bool read_json(JsonReader& r, Drawing& v);
void write_json(JsonWriter& w, const Drawing& v);
bool read_json(JsonReader& r, TextLine& v);
void write_json(JsonWriter& w, const TextLine& v);
// A picture read without `locked` is locked.
bool read_json(JsonReader& r, Picture& v);
void write_json(JsonWriter& w, const Picture& v);
bool read_json(JsonReader& r, Staff& v);
void write_json(JsonWriter& w, const Staff& v);
bool read_json(JsonReader& r, GlyphCopy& v);
void write_json(JsonWriter& w, const GlyphCopy& v);
bool read_json(JsonReader& r, BoardItem& v);
void write_json(JsonWriter& w, const BoardItem& v);
bool read_json(JsonReader& r, Board& v);
void write_json(JsonWriter& w, const Board& v);
// A font's boards, as the array of its boards.
bool read_json(JsonReader& r, SharedBoards& v);
void write_json(JsonWriter& w, const SharedBoards& v);

// Whether the board writer writes the canvas: it holds a contour, a guide, a
// seam or a background image (nothing else of the layer counts).
bool canvas_has_content(const Layer& canvas);

// After trimming white space at both ends: empty, "Board", "Planche", or one of
// them, one space and one or more ASCII digits.
bool is_default_board_name(std::string_view name);
// Every board has no items, a canvas without content and a default name
// (true for an empty list): such a list is left out of the file.
bool boards_are_default(const std::vector<Board>& boards);

}  // namespace quillora
