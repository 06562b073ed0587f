/*
 * Maps poster pages and what lies on them to JSON by tables of names. A reader hands its table and
 * the record's members to a shared helper; the matching writer spells out the same keys in the
 * same order, so a new member has to be added in the table, the reader's argument list and the
 * writer. A poster is the outermost record: its grid, items and images go through the overloads
 * defined here, and an item is in turn a text frame or a shape. Floating-point members are written
 * in the finite form.
 */
#include "core/json/records/poster_json.h"

#include "core/json/records/board_json.h"
#include "core/json/records/glyph_json.h"

namespace quillora {
namespace {

// These tables hold names without enumerator values, so the position of a name is its only tie to
// the enumerator. Reordering one side alone would give saved names another meaning.
constexpr JsonVariant kAlignVariants[] = {{"Left"}, {"Center"}, {"Right"}, {"Justify"}, {"JustifyAll"}};
constexpr JsonVariant kFaceVariants[] = {{"Font"}, {"Label"}, {"LabelBold"}};
constexpr JsonVariant kShapeKindVariants[] = {{"Rect"}, {"Ellipse"}, {"Line"}, {"Path"}};
// The same holds for the union: the order of the names has to follow the order of PosterItem's
// alternatives.
constexpr JsonVariant kPosterItemVariants[] = {{"Text", JsonVariantKind::Newtype},
                                               {"Shape", JsonVariantKind::Newtype}};

constexpr JsonField kPageGridFields[] = {{"columns"}, {"gutter"}, {"rows"}, {"row_gutter"}, {"baseline"}, {"show"}};
constexpr JsonRecordSpec kPageGridSpec{"struct PageGrid", kPageGridFields};

// Names pair by position with the members passed to read_json_fields. Swapping "x" and "y" here
// would still compile and would exchange the two coordinates on reading.
constexpr JsonField kTextFrameFields[] = {{"x"},       {"y"},        {"w"},     {"h"},        {"text"},
                                          {"master"},  {"vars"},     {"size"},  {"leading"},  {"tracking"},
                                          {"align"},   {"features"}, {"color"}, {"face"}};
constexpr JsonRecordSpec kTextFrameSpec{"struct TextFrame", kTextFrameFields};

constexpr JsonField kShapeItemFields[] = {{"kind"}, {"x"},      {"y"},           {"w"},   {"h"},
                                          {"fill"}, {"stroke"}, {"stroke_width"}, {"path"}};
constexpr JsonRecordSpec kShapeItemSpec{"struct ShapeItem", kShapeItemFields};

constexpr JsonField kImageItemFields[] = {{"x"}, {"y"}, {"w"}, {"h"}, {"png"}, {"opacity"}};
constexpr JsonRecordSpec kImageItemSpec{"struct ImageItem", kImageItemFields};

constexpr JsonField kPosterFields[] = {{"name"}, {"width"},      {"height"}, {"margins"},
                                       {"grid"}, {"background"}, {"items"},  {"images"}};
constexpr JsonRecordSpec kPosterSpec{"struct Poster", kPosterFields};

// Writes the key even when there is no colour. A shape with no fill must say null: with the key
// left out, it would come back with the default fill.
void write_optional_rgb(JsonWriter& w, std::string_view key, const std::optional<Rgb>& colour) {
  w.key(key);
  if (colour) write_json(w, *colour);
  else w.null();
}

}  // namespace

bool read_json(JsonReader& r, Align& v) { return read_json_enum(r, kAlignVariants, v); }
void write_json(JsonWriter& w, Align v) { write_json_enum(w, kAlignVariants, v); }
bool read_json(JsonReader& r, Face& v) { return read_json_enum(r, kFaceVariants, v); }
void write_json(JsonWriter& w, Face v) { write_json_enum(w, kFaceVariants, v); }
bool read_json(JsonReader& r, ShapeKind& v) { return read_json_enum(r, kShapeKindVariants, v); }
void write_json(JsonWriter& w, ShapeKind v) { write_json_enum(w, kShapeKindVariants, v); }

bool read_json(JsonReader& r, PageGrid& v) {
  return read_json_fields(r, kPageGridSpec, as_usize(v.columns), v.gutter, as_usize(v.rows), v.row_gutter,
                          v.baseline, v.show);
}

void write_json(JsonWriter& w, const PageGrid& v) {
  // Built once, on the first call, to supply the fallbacks: an infinite gutter is written as the
  // gutter of a default PageGrid and counted as a repair, so the text never holds a null there.
  static const PageGrid d{};
  w.begin_object();
  w.field("columns", v.columns);
  w.field_finite("gutter", v.gutter, d.gutter);
  w.field("rows", v.rows);
  w.field_finite("row_gutter", v.row_gutter, d.row_gutter);
  w.field_finite("baseline", v.baseline, d.baseline);
  w.field("show", v.show);
  w.end_object();
}

bool read_json(JsonReader& r, TextFrame& v) {
  // The fourteen members stand in the order of kTextFrameFields.
  return read_json_fields(r, kTextFrameSpec, v.x, v.y, v.w, v.h, v.text, v.master, v.vars, v.size, v.leading,
                          v.tracking, v.align, v.features, v.color, v.face);
}

void write_json(JsonWriter& w, const TextFrame& v) {
  static const TextFrame d{};
  w.begin_object();
  w.field_finite("x", v.x, d.x);
  w.field_finite("y", v.y, d.y);
  w.field_finite("w", v.w, d.w);
  w.field_finite("h", v.h, d.h);
  w.field("text", v.text);
  w.field("master", v.master);
  // Written by hand because each number needs the finite form, which a plain field call would not
  // apply. Each variable becomes a [name, value] pair; a default frame offers no value for a given
  // name, so NaN becomes 0.
  w.key("vars");
  w.begin_array();
  for (const FrameVar& var : v.vars) {
    w.begin_array();
    w.string(var.first);
    w.f32_finite(var.second, 0);
    w.end_array();
  }
  w.end_array();
  w.field_finite("size", v.size, d.size);
  w.field_finite("leading", v.leading, d.leading);
  w.field_finite("tracking", v.tracking, d.tracking);
  w.field("align", v.align);
  w.field("features", v.features);
  w.field("color", v.color);
  w.field("face", v.face);
  w.end_object();
}

bool read_json(JsonReader& r, ShapeItem& v) {
  return read_json_fields(r, kShapeItemSpec, v.kind, v.x, v.y, v.w, v.h, v.fill, v.stroke, v.stroke_width, v.path);
}

void write_json(JsonWriter& w, const ShapeItem& v) {
  static const ShapeItem d{};
  w.begin_object();
  w.field("kind", v.kind);
  w.field_finite("x", v.x, d.x);
  w.field_finite("y", v.y, d.y);
  w.field_finite("w", v.w, d.w);
  w.field_finite("h", v.h, d.h);
  // Both colours are always written, as a colour or as null; the numbers around them fall back to
  // the default shape's values.
  write_optional_rgb(w, "fill", v.fill);
  write_optional_rgb(w, "stroke", v.stroke);
  w.field_finite("stroke_width", v.stroke_width, d.stroke_width);
  w.field("path", v.path);
  w.end_object();
}

bool read_json(JsonReader& r, PosterItem& v) { return read_json_union(r, kPosterItemVariants, v); }
void write_json(JsonWriter& w, const PosterItem& v) { write_json_union(w, kPosterItemVariants, v); }

bool read_json(JsonReader& r, ImageItem& v) {
  return read_json_fields(r, kImageItemSpec, v.x, v.y, v.w, v.h, as_base64(v.png), v.opacity);
}

void write_json(JsonWriter& w, const ImageItem& v) {
  static const ImageItem d{};
  w.begin_object();
  w.field_finite("x", v.x, d.x);
  w.field_finite("y", v.y, d.y);
  w.field_finite("w", v.w, d.w);
  w.field_finite("h", v.h, d.h);
  // The picture goes through as_base64 here and in the reader; the two have to change together, or
  // saved images no longer open.
  w.field("png", as_base64(v.png));
  w.field_finite("opacity", v.opacity, d.opacity);
  w.end_object();
}

bool read_json(JsonReader& r, Poster& v) {
  // Items and images are read element by element through the PosterItem and ImageItem readers
  // above, so a failure in one of them fails the poster.
  return read_json_fields(r, kPosterSpec, v.name, v.width, v.height, v.margins, v.grid, v.background, v.items,
                          v.images);
}

void write_json(JsonWriter& w, const Poster& v) {
  static const Poster d{};
  w.begin_object();
  w.field("name", v.name);
  w.field_finite("width", v.width, d.width);
  w.field_finite("height", v.height, d.height);
  w.key("margins");
  w.begin_array();
  // Each margin has its own fallback: if the second is NaN, the second default margin replaces it
  // and the others stay as they are.
  for (size_t i = 0; i < v.margins.size(); ++i) w.f64_finite(v.margins[i], d.margins[i]);
  w.end_array();
  w.field("grid", v.grid);
  w.field("background", v.background);
  w.field("items", v.items);
  // The only key that can be left out: a poster without images ends after `items`, while the other
  // seven keys are always written.
  if (!v.images.empty()) w.field("images", v.images);
  w.end_object();
}

}  // namespace quillora
