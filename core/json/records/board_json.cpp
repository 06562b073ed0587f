/*
 * Reads and writes boards and their items as JSON, and tells whether a list of boards still holds
 * nothing but defaults. A board leads to its items, a tagged union whose data goes to the reader
 * or writer of the chosen record. Each record reader passes its members in the order of its key
 * table, because fields are matched by position, while the writers name each key themselves. A key
 * added to a record therefore needs a change in its table, its reader and its writer.
 */
#include "core/json/records/board_json.h"

#include <array>

#include "core/common/ascii_case.h"
#include "core/json/records/glyph_json.h"
#include "core/json/records/scan_json.h"
#include "core/unicode/unicode.h"

namespace quillora {

namespace {

// The text without the Unicode white space at both ends.
std::string_view trim_white_space(std::string_view text) {
  size_t begin = 0;
  // Moves a whole character at a time, so a multi-byte space is dropped entirely or not at all.
  // Text of white space only brings begin up to the end, and the second loop does not run.
  while (begin < text.size()) {
    size_t next = begin;
    if (!unicode::is_white_space(unicode::next_utf8_char(text, next))) break;
    begin = next;
  }
  size_t end = text.size();
  while (end > begin) {
    // Steps back over continuation bytes (10xxxxxx) to the start of the last character: for a
    // no-break space, C2 A0, start moves from A0 to C2.
    size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    size_t next = start;
    // The decoded character must also stop exactly at end, otherwise the bytes cut off would not
    // be the ones tested.
    if (!unicode::is_white_space(unicode::next_utf8_char(text, next)) || next != end) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

}  // namespace

// Case and inner spacing count: "Planche 12" and " Board " are default names, while "board 1",
// "Board 1a" and "Board  2" with two spaces are not.
bool is_default_board_name(std::string_view name) {
  std::string_view t = trim_white_space(name);
  if (t.empty() || t == "Board" || t == "Planche") return true;
  for (std::string_view prefix : {std::string_view("Board "), std::string_view("Planche ")})
    if (t.starts_with(prefix) && all_ascii_digits(t.substr(prefix.size()))) return true;
  return false;
}

// An empty list counts as default. One item, any canvas content or one chosen name in a single
// board is enough for false.
bool boards_are_default(const std::vector<Board>& boards) {
  for (const Board& board : boards)
    if (!board.items.empty() || canvas_has_content(board.canvas) || !is_default_board_name(board.name)) return false;
  return true;
}

namespace {

// The order here is also the order of values in the array form, so moving a key changes which
// arrays can be read. No key is required: an absent one leaves the member as it was.
constexpr JsonField kBoardFields[] = {{"name"}, {"items"}, {"canvas"}};
constexpr JsonRecordSpec kBoardSpec{"struct Board", kBoardFields};

// An object without "name" or "layer" is refused at its closing brace, while "locked" may be
// absent.
constexpr JsonField kDrawingFields[] = {{"name", JsonNeed::Required}, {"layer", JsonNeed::Required}, {"locked"}};
constexpr JsonRecordSpec kDrawingSpec{"struct variant BoardItem::Drawing", kDrawingFields};

constexpr JsonField kTextLineFields[] = {{"text"}, {"master"}, {"size"}, {"x"}, {"y"}, {"locked"}};
constexpr JsonRecordSpec kTextLineSpec{"struct TextLine", kTextLineFields};

constexpr JsonField kPictureFields[] = {{"image"}, {"opacity"}, {"locked"}};
constexpr JsonRecordSpec kPictureSpec{"struct Picture", kPictureFields};

constexpr JsonField kStaffFields[] = {{"x"},         {"y"},        {"width"},     {"master"}, {"ascender"},
                                      {"cap_height"}, {"x_height"}, {"descender"}, {"locked"}};
constexpr JsonRecordSpec kStaffSpec{"struct Staff", kStaffFields};

constexpr JsonField kGlyphCopyFields[] = {{"glyph"}, {"master"}, {"x"}, {"y"}, {"scale"}, {"locked"}};
constexpr JsonRecordSpec kGlyphCopySpec{"struct GlyphCopy", kGlyphCopyFields};

// The reader reports a variant by its index in this table, so the order matters as well as the
// names. None is a Unit, so read_union refuses a bare string such as "Text" and wants a one-key
// object.
constexpr JsonVariant kBoardItemVariants[] = {{"Drawing", JsonVariantKind::Struct}, {"Text", JsonVariantKind::Newtype},
                                              {"Image", JsonVariantKind::Newtype},   {"Staff", JsonVariantKind::Newtype},
                                              {"Guide", JsonVariantKind::Newtype},
                                              {"GlyphCopy", JsonVariantKind::Newtype}};

}  // namespace

bool read_json(JsonReader& r, Rgb& v) {
  // Read into a local first, so a failed read leaves v unchanged.
  std::array<uint8_t, 3> channels{};
  if (!read_json(r, channels)) return false;
  v = {channels[0], channels[1], channels[2]};
  return true;
}

void write_json(JsonWriter& w, const Rgb& v) {
  w.begin_array();
  w.u64(v.r);
  w.u64(v.g);
  w.u64(v.b);
  w.end_array();
}

bool read_json(JsonReader& r, Drawing& v) { return read_json_fields(r, kDrawingSpec, v.name, v.layer, v.locked); }

void write_json(JsonWriter& w, const Drawing& v) {
  w.begin_object();
  w.field("name", v.name);
  w.field("layer", v.layer);
  w.field("locked", v.locked);
  w.end_object();
}

bool read_json(JsonReader& r, TextLine& v) {
  return read_json_fields(r, kTextLineSpec, v.text, v.master, v.size, v.x, v.y, v.locked);
}

void write_json(JsonWriter& w, const TextLine& v) {
  w.begin_object();
  w.field("text", v.text);
  w.field("master", v.master);
  // These third arguments are literals, so they do not follow a changed member default in
  // TextLine.
  w.field_finite("size", v.size, 1000);
  w.field_finite("x", v.x, 0);
  w.field_finite("y", v.y, 0);
  w.field("locked", v.locked);
  w.end_object();
}

bool read_json(JsonReader& r, Picture& v) { return read_json_fields(r, kPictureSpec, v.image, v.opacity, v.locked); }

void write_json(JsonWriter& w, const Picture& v) {
  w.begin_object();
  w.field("image", v.image);
  w.field_finite("opacity", v.opacity, 1);
  w.field("locked", v.locked);
  w.end_object();
}

bool read_json(JsonReader& r, Staff& v) {
  return read_json_fields(r, kStaffSpec, v.x, v.y, v.width, v.master, v.ascender, v.cap_height, v.x_height,
                          v.descender, v.locked);
}

void write_json(JsonWriter& w, const Staff& v) {
  // Built once and shared by later calls; it supplies the third arguments below from the record's
  // own member defaults.
  static const Staff d{};
  w.begin_object();
  w.field_finite("x", v.x, d.x);
  w.field_finite("y", v.y, d.y);
  w.field_finite("width", v.width, d.width);
  w.field("master", v.master);
  w.field_finite("ascender", v.ascender, d.ascender);
  w.field_finite("cap_height", v.cap_height, d.cap_height);
  w.field_finite("x_height", v.x_height, d.x_height);
  w.field_finite("descender", v.descender, d.descender);
  w.field("locked", v.locked);
  w.end_object();
}

bool read_json(JsonReader& r, GlyphCopy& v) {
  return read_json_fields(r, kGlyphCopySpec, v.glyph, v.master, v.x, v.y, v.scale, v.locked);
}

void write_json(JsonWriter& w, const GlyphCopy& v) {
  w.begin_object();
  w.field("glyph", v.glyph);
  w.field("master", v.master);
  w.field_finite("x", v.x, 0);
  w.field_finite("y", v.y, 0);
  w.field_finite("scale", v.scale, 1);
  w.field("locked", v.locked);
  w.end_object();
}

bool read_json(JsonReader& r, BoardItem& v) { return read_json_union(r, kBoardItemVariants, v); }
void write_json(JsonWriter& w, const BoardItem& v) { write_json_union(w, kBoardItemVariants, v); }

// Both the board writer and boards_are_default rely on this test. A kind of content not tested
// here would be left out of the JSON when it is alone on the canvas, and its board could still
// pass as default.
bool canvas_has_content(const Layer& canvas) {
  return !canvas.contours.empty() || !canvas.guides.empty() || !canvas.seams.empty() || canvas.image.has_value();
}

bool read_json(JsonReader& r, Board& v) { return read_json_fields(r, kBoardSpec, v.name, v.items, v.canvas); }

void write_json(JsonWriter& w, const Board& v) {
  w.begin_object();
  w.field("name", v.name);
  w.field("items", v.items);
  // With the key left out, a later read keeps the canvas the target board already had.
  if (canvas_has_content(v.canvas)) w.field("canvas", v.canvas);
  w.end_object();
}

bool read_json(JsonReader& r, SharedBoards& v) {
  std::vector<Board> boards;
  if (!read_json(r, boards)) return false;
  // The shared value is replaced only after the whole list has been read.
  v = SharedBoards(std::move(boards));
  return true;
}

void write_json(JsonWriter& w, const SharedBoards& v) { write_json(w, v.boards()); }

}  // namespace quillora
