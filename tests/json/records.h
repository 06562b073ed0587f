/*
 * Ties plain structs to JSON through overloads of read_json and write_json. A record has a
 * constexpr table of keys and a spec naming it; its reader passes the members to read_json_fields
 * in the order of the table, and its writer puts out the keys by hand. Nested records are reached
 * through the same overloads, so reading a Board leads on to its items, seams and signs, and from
 * these to Node and Image. A key that a writer leaves out must be one whose default in the struct
 * is the value left out, or a round trip would change the record.
 */
#pragma once
// Records local to the tests, shaped like the persisted ones: required keys
// with null read as not-a-number, an enumeration, optional keys with reading
// defaults, a group of keys written inline, a tagged union with a struct
// variant, pairs with 32-bit values, fixed arrays, Base64 bytes and maps of maps.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/json/mapping.h"

namespace quillora::json_test {

enum class Kind { Move, Line, Curve, Off };
// The names stand in the order of the enumerators, as position is the only link between them:
// Curve is 2 and the third name. The same order shows in the message "expected one of `Move`,
// `Line`, `Curve`, `Off`".
inline constexpr JsonVariant kKindVariants[] = {{"Move"}, {"Line"}, {"Curve"}, {"Off"}};
inline bool read_json(JsonReader& r, Kind& v) { return read_json_enum(r, kKindVariants, v); }
inline void write_json(JsonWriter& w, Kind v) { write_json_enum(w, kKindVariants, v); }

// Nine keys, three required; x and y read null as not-a-number, w refuses it.
struct Node {
  double x = 0, y = 0;
  Kind kind = Kind::Line;
  bool smooth = false;
  uint8_t m = 0;
  std::optional<uint32_t> seam;
  std::string name;
  double w = 0;
  // This default is repeated in write_json, which leaves out upm when it is 1000. Change both
  // together.
  uint16_t upm = 1000;
  // Compares doubles with ==, so a Node whose x or y was read from null is not equal even to its
  // own copy.
  bool operator==(const Node&) const = default;
};
// The order also fixes the array form: `[0,0,"Move"]` is x, y and kind. The required keys come
// first, so a shorter array can leave off the rest.
inline constexpr JsonField kNodeFields[] = {
    {"x", JsonNeed::Required}, {"y", JsonNeed::Required}, {"kind", JsonNeed::Required},
    {"smooth"}, {"m"}, {"seam"}, {"name"}, {"w"}, {"upm"}};
// The name is quoted in messages, such as "expected struct Node with 9 elements".
inline constexpr JsonRecordSpec kNodeSpec{"struct Node", kNodeFields};
// nan_on_null wraps x and y alone; w goes in as a plain double and keeps the strict reading.
inline bool read_json(JsonReader& r, Node& n) {
  return read_json_fields(r, kNodeSpec, nan_on_null(n.x), nan_on_null(n.y), n.kind, n.smooth, n.m, n.seam,
                          n.name, n.w, n.upm);
}
inline void write_json(JsonWriter& w, const Node& n) {
  w.begin_object();
  w.field("x", n.x);
  w.field("y", n.y);
  w.field("kind", n.kind);
  if (n.smooth) w.field("smooth", true);
  if (n.m != 0) w.field("m", n.m);
  if (n.seam) w.field("seam", *n.seam);
  if (!n.name.empty()) w.field("name", n.name);
  // Written even when 0, although the reader does not require it.
  w.field("w", n.w);
  if (n.upm != 1000) w.field("upm", n.upm);
  w.end_object();
}

enum class Nib { Round, Broad };
// Names match with their case: `round` is refused.
inline constexpr JsonVariant kNibVariants[] = {{"Round"}, {"Broad"}};
inline bool read_json(JsonReader& r, Nib& v) { return read_json_enum(r, kNibVariants, v); }
inline void write_json(JsonWriter& w, Nib v) { write_json_enum(w, kNibVariants, v); }

// Every key optional, absent keys keep the default brush; soft written only when true.
struct Brush {
  // The default is not empty, so write_json puts out the name without a test; leaving out an empty
  // one would bring back "Pinceau".
  std::string name = "Pinceau";
  Nib nib = Nib::Round;
  double min = 8, max = 130, gamma = 1.4;
  bool soft = false;
  bool operator==(const Brush&) const = default;
};
inline constexpr JsonField kBrushFields[] = {{"name"}, {"nib"}, {"min"}, {"max"}, {"gamma"}, {"soft"}};
inline constexpr JsonRecordSpec kBrushSpec{"struct Brush", kBrushFields};
// Absent keys leave b as it was, so the defaults hold when b is a freshly built Brush.
inline bool read_json(JsonReader& r, Brush& b) {
  return read_json_fields(r, kBrushSpec, b.name, b.nib, b.min, b.max, b.gamma, b.soft);
}
inline void write_json(JsonWriter& w, const Brush& b) {
  w.begin_object();
  w.field("name", b.name);
  w.field("nib", b.nib);
  w.field("min", b.min);
  w.field("max", b.max);
  w.field("gamma", b.gamma);
  if (b.soft) w.field("soft", true);
  w.end_object();
}

enum class SeamKind { bridge, tangent, spiro };
// Here the JSON names are lower case, like the enumerators.
inline constexpr JsonVariant kSeamKindVariants[] = {{"bridge"}, {"tangent"}, {"spiro"}};
inline bool read_json(JsonReader& r, SeamKind& v) { return read_json_enum(r, kSeamKindVariants, v); }
inline void write_json(JsonWriter& w, SeamKind v) { write_json_enum(w, kSeamKindVariants, v); }
enum class Continuity { angle, tangent, curvature };
inline constexpr JsonVariant kContinuityVariants[] = {{"angle"}, {"tangent"}, {"curvature"}};
inline bool read_json(JsonReader& r, Continuity& v) { return read_json_enum(r, kContinuityVariants, v); }
inline void write_json(JsonWriter& w, Continuity v) { write_json_enum(w, kContinuityVariants, v); }

// A record with a nested group of options whose keys stand inline, read from
// an object only.
struct SeamOptions {
  // The group has no reader or writer of its own; Seam's overloads handle its members. These
  // defaults do not stand in for absent keys, since all four are required.
  Continuity continuity = Continuity::angle;
  double tension = 0, ease = 0;
  bool live = false;
  bool operator==(const SeamOptions&) const = default;
};
struct Seam {
  uint32_t id = 0;
  SeamKind kind = SeamKind::bridge;
  SeamOptions options;
  std::optional<uint64_t> target;
  uint8_t parts = 1;
  bool operator==(const Seam&) const = default;
};
inline constexpr JsonField kSeamFields[] = {
    {"id", JsonNeed::Required}, {"kind", JsonNeed::Required}, {"target"}, {"parts"}};
// Kept apart from kSeamFields because the reader settles these keys after the closing brace, once
// the record's own keys are known to be complete.
inline constexpr JsonField kSeamOptionFields[] = {{"continuity", JsonNeed::Required},
                                                  {"tension", JsonNeed::Required},
                                                  {"ease", JsonNeed::Required},
                                                  {"live", JsonNeed::Required}};
inline constexpr JsonRecordSpec kSeamSpec{"struct Seam", kSeamFields, false, kSeamOptionFields};
// The first four arguments belong to kSeamFields and the last four to kSeamOptionFields, each in
// its table's order.
inline bool read_json(JsonReader& r, Seam& s) {
  return read_json_fields(r, kSeamSpec, s.id, s.kind, as_usize(s.target), s.parts, s.options.continuity,
                          s.options.tension, s.options.ease, s.options.live);
}
// The group's keys go out before target and parts, unlike in the reader's argument list. This does
// no harm, as an object is read by key.
inline void write_json(JsonWriter& w, const Seam& s) {
  w.begin_object();
  w.field("id", s.id);
  w.field("kind", s.kind);
  w.field("continuity", s.options.continuity);
  w.field("tension", s.options.tension);
  w.field("ease", s.options.ease);
  w.field("live", s.options.live);
  if (s.target) w.field("target", *s.target);
  if (s.parts != 1) w.field("parts", s.parts);
  w.end_object();
}

// A picture of pixels: six required keys, an optional fixed array that the
// array form may leave off, Base64 bytes.
struct Image {
  uint32_t w = 1, h = 1;
  std::vector<uint8_t> png;
  double x = 0, y = 0, scale = 1;
  std::optional<std::array<double, 6>> xform;
  bool operator==(const Image&) const = default;
};
inline constexpr JsonField kImageFields[] = {{"w", JsonNeed::Required},   {"h", JsonNeed::Required},
                                             {"png", JsonNeed::Required}, {"x", JsonNeed::Required},
                                             {"y", JsonNeed::Required},   {"scale", JsonNeed::Required},
                                             {"xform"}};
inline constexpr JsonRecordSpec kImageSpec{"struct Image", kImageFields};
// as_base64 makes png a single string; a plain vector is read from a JSON list.
inline bool read_json(JsonReader& r, Image& i) {
  return read_json_fields(r, kImageSpec, i.w, i.h, as_base64(i.png), i.x, i.y, i.scale, i.xform);
}
inline void write_json(JsonWriter& w, const Image& i) {
  w.begin_object();
  w.field("w", i.w);
  w.field("h", i.h);
  // Must use the same wrapper as the reader, or the written image could not be read back.
  w.field("png", as_base64(i.png));
  w.field("x", i.x);
  w.field("y", i.y);
  w.field("scale", i.scale);
  if (i.xform) w.field("xform", *i.xform);
  w.end_object();
}

// A sign read from paper: its optional image is always written, and the
// array form needs all three elements.
struct Sign {
  std::string name;
  Node node;
  std::optional<Image> image;
  bool operator==(const Sign&) const = default;
};
// InArray lets an object go without `image`, but an array of two elements is refused with
// "expected struct Sign with 3 elements".
inline constexpr JsonField kSignFields[] = {
    {"name", JsonNeed::Required}, {"node", JsonNeed::Required}, {"image", JsonNeed::InArray}};
inline constexpr JsonRecordSpec kSignSpec{"struct Sign", kSignFields};
inline bool read_json(JsonReader& r, Sign& s) { return read_json_fields(r, kSignSpec, s.name, s.node, s.image); }
inline void write_json(JsonWriter& w, const Sign& s) {
  w.begin_object();
  w.field("name", s.name);
  w.field("node", s.node);
  // Passes the optional itself, not its content, so the key is written for an empty image too.
  w.field("image", s.image);
  w.end_object();
}

// Board items: a tagged union whose first variant has keys of its own.
struct Drawing {
  std::string name;
  Node node;
  bool locked = false;
  bool operator==(const Drawing&) const = default;
};
inline constexpr JsonField kDrawingFields[] = {
    {"name", JsonNeed::Required}, {"node", JsonNeed::Required}, {"locked"}};
// "struct variant" is part of the name because messages quote it whole: "expected struct variant
// BoardItem::Drawing with 3 elements".
inline constexpr JsonRecordSpec kDrawingSpec{"struct variant BoardItem::Drawing", kDrawingFields};
inline bool read_json(JsonReader& r, Drawing& d) {
  return read_json_fields(r, kDrawingSpec, d.name, d.node, d.locked);
}
inline void write_json(JsonWriter& w, const Drawing& d) {
  w.begin_object();
  w.field("name", d.name);
  w.field("node", d.node);
  w.field("locked", d.locked);
  w.end_object();
}

struct TextLine {
  std::string text;
  double size = 1000;
  std::vector<std::pair<std::string, float>> vars;
  // Empty and absent differ here: an absent key keeps 17, 17, 17, while an empty optional means no
  // fill.
  std::optional<std::array<uint8_t, 3>> fill = std::array<uint8_t, 3>{17, 17, 17};
  bool operator==(const TextLine&) const = default;
};
inline constexpr JsonField kTextLineFields[] = {{"text"}, {"size"}, {"vars"}, {"fill"}};
inline constexpr JsonRecordSpec kTextLineSpec{"struct TextLine", kTextLineFields};
inline bool read_json(JsonReader& r, TextLine& t) {
  return read_json_fields(r, kTextLineSpec, t.text, t.size, t.vars, t.fill);
}
inline void write_json(JsonWriter& w, const TextLine& t) {
  w.begin_object();
  w.field("text", t.text);
  w.field("size", t.size);
  w.field("vars", t.vars);
  // Written without a test, since leaving out an empty fill would turn it into 17, 17, 17 on the
  // next read.
  w.field("fill", t.fill);
  w.end_object();
}

using BoardItem = std::variant<Drawing, TextLine, Brush, std::monostate>;
// Entries follow the alternatives of BoardItem by position: "Text" is TextLine, at index 1, and
// "Empty" is std::monostate, at index 3. The kind says what may follow the tag, so a bare `"Text"`
// is refused for want of a value.
inline constexpr JsonVariant kBoardItemVariants[] = {{"Drawing", JsonVariantKind::Struct},
                                                     {"Text", JsonVariantKind::Newtype},
                                                     {"Brush", JsonVariantKind::Newtype},
                                                     {"Empty", JsonVariantKind::Unit}};
// BoardItem is a std::variant, but its template arguments are types of this namespace, so
// argument-dependent lookup still finds this overload.
inline bool read_json(JsonReader& r, BoardItem& v) { return read_json_union(r, kBoardItemVariants, v); }
inline void write_json(JsonWriter& w, const BoardItem& v) { write_json_union(w, kBoardItemVariants, v); }

enum class PosterItem { Text, Shape };
// With two names the message reads "expected `Text` or `Shape`", not "one of".
inline constexpr JsonVariant kPosterItemVariants[] = {{"Text", JsonVariantKind::Newtype},
                                                      {"Shape", JsonVariantKind::Newtype}};

// A board: all keys optional, a list of union items, a map of maps whose
// values read null as not-a-number (kerning-like), a list of seams and signs.
struct Board {
  std::string name = "Planche";
  std::vector<BoardItem> items;
  // std::map keeps its keys sorted, so the order in the file read is not preserved.
  std::map<std::string, std::map<std::string, double>> kerning;
  std::vector<Seam> seams;
  std::vector<Sign> signs;
  bool operator==(const Board&) const = default;
};
inline constexpr JsonField kBoardFields[] = {{"name"}, {"items"}, {"kerning"}, {"seams"}, {"signs"}};
inline constexpr JsonRecordSpec kBoardSpec{"struct Board", kBoardFields};
inline bool read_json(JsonReader& r, Board& b) {
  // Two nested readers, one for each level of map. The inner one takes its values with
  // read_f64_or_nan, because the plain reading of a double refuses null.
  auto kerning = [](JsonReader& r, auto& first) {
    return read_json_map(r, first, [](JsonReader& r, auto& second) { return read_json_map(r, second, read_f64_or_nan); });
  };
  // with_reader attaches the lambda to kerning alone; the other members use their usual readers.
  return read_json_fields(r, kBoardSpec, b.name, b.items, with_reader(b.kerning, kerning), b.seams, b.signs);
}
inline void write_json(JsonWriter& w, const Board& b) {
  w.begin_object();
  w.field("name", b.name);
  w.field("items", b.items);
  // An empty container is also the default, so leaving out its key loses nothing. The name and
  // items are written in any case.
  if (!b.kerning.empty()) w.field("kerning", b.kerning);
  if (!b.seams.empty()) w.field("seams", b.seams);
  if (!b.signs.empty()) w.field("signs", b.signs);
  w.end_object();
}

}  // namespace quillora::json_test
