/*
 * Converts glyphs and what they are made of between the model and JSON. A GlyphHandle is read
 * through its Glyph, which narrows the reader's coordinate limit and then descends through layers
 * and contours to the nodes, whose coordinates are held to that limit. The limit is state of the
 * shared JsonReader, so the glyph puts the outer one back when it is done; contours read outside a
 * glyph keep the outer limit. Key tables and reader arguments are tied by position, and the
 * writers leave out many keys that are unset, false or empty.
 */
#include "core/json/records/glyph_json.h"

#include <array>

#include "core/json/records/kept_json.h"
#include "core/json/records/scan_json.h"

namespace quillora {
namespace {

// In these four tables the names pair with the enum's values by position, so the order must follow
// the enums. The spelling is stored in files and is not uniform: node kinds and nibs are
// capitalised, seam kinds and continuities are not.
constexpr JsonVariant kNodeKindVariants[] = {{"Move"}, {"Line"}, {"Curve"}, {"Off"}};
constexpr JsonVariant kSeamKindVariants[] = {{"bridge"}, {"tangent"}, {"spiro"}};
constexpr JsonVariant kContinuityVariants[] = {{"angle"}, {"tangent"}, {"curvature"}};
constexpr JsonVariant kNibVariants[] = {{"Round"}, {"Broad"}};

constexpr JsonField kNodeFields[] = {{"x", JsonNeed::Required}, {"y", JsonNeed::Required},
                                     {"kind", JsonNeed::Required}, {"smooth"}, {"star"}, {"w"}, {"cap"},
                                     {"seam"}, {"a"}};
constexpr JsonRecordSpec kNodeSpec{"struct Node", kNodeFields};

constexpr JsonField kContourFields[] = {{"nodes", JsonNeed::Required}, {"closed", JsonNeed::Required}, {"ink"}};
constexpr JsonRecordSpec kContourSpec{"struct Contour", kContourFields};

constexpr JsonField kComponentFields[] = {{"base", JsonNeed::Required}, {"xform", JsonNeed::Required},
                                          {"aligned"}};
constexpr JsonRecordSpec kComponentSpec{"struct Component", kComponentFields};

constexpr JsonField kAnchorFields[] = {{"name", JsonNeed::Required}, {"x", JsonNeed::Required},
                                       {"y", JsonNeed::Required}};
constexpr JsonRecordSpec kAnchorSpec{"struct Anchor", kAnchorFields};

constexpr JsonField kGuideFields[] = {{"x", JsonNeed::Required}, {"y", JsonNeed::Required},
                                      {"angle", JsonNeed::Required}, {"locked"}};
constexpr JsonRecordSpec kGuideSpec{"struct Guide", kGuideFields};

constexpr JsonField kNoteFields[] = {{"x", JsonNeed::Required}, {"y", JsonNeed::Required},
                                     {"text", JsonNeed::Required}};
constexpr JsonRecordSpec kNoteSpec{"struct Note", kNoteFields};

constexpr JsonField kSeamFields[] = {{"id", JsonNeed::Required}, {"kind", JsonNeed::Required}, {"target"},
                                     {"parts"}};
// These keys belong to the seam's `params`, but in the file they lie flat in the seam's own
// object, beside `id` and `kind`.
constexpr JsonField kSeamParamFields[] = {{"continuity", JsonNeed::Required},
                                          {"tension", JsonNeed::Required},
                                          {"ease", JsonNeed::Required},
                                          {"live", JsonNeed::Required}};
// Joins both tables into one record. The reader's arguments must list the members of the first
// table, then those of the second. As with Info, the false keeps the record to the object form.
constexpr JsonRecordSpec kSeamSpec{"struct Seam", kSeamFields, false, kSeamParamFields};

// No key is required: what a file leaves out comes from a plain Brush{}, since the reader resets
// the brush first.
constexpr JsonField kBrushFields[] = {{"name"},  {"nib"},  {"min"},       {"max"},  {"gamma"},        {"taper"},
                                      {"angle"}, {"edge"}, {"smoothing"}, {"melt"}, {"soft_pressure"}};
constexpr JsonRecordSpec kBrushSpec{"struct Brush", kBrushFields};

constexpr JsonField kLiquidNodeFields[] = {{"x", JsonNeed::Required}, {"y", JsonNeed::Required},
                                           {"r", JsonNeed::Required}};
constexpr JsonRecordSpec kLiquidNodeSpec{"struct LiquidNode", kLiquidNodeFields};

constexpr JsonField kLiquidStrokeFields[] = {{"nodes", JsonNeed::Required}};
constexpr JsonRecordSpec kLiquidStrokeSpec{"struct LiquidStroke", kLiquidStrokeFields};

constexpr JsonField kColorLayerFields[] = {{"glyph", JsonNeed::Required}, {"color", JsonNeed::Required}};
constexpr JsonRecordSpec kColorLayerSpec{"struct ColorLayer", kColorLayerFields};

constexpr JsonField kLayerFields[] = {{"width"},      {"contours"}, {"components"}, {"anchors"}, {"guides"},
                                      {"ink"},        {"background"}, {"lsb_key"},  {"rsb_key"}, {"width_key"},
                                      {"notes"},      {"image"},    {"scan_xform"}, {"seams"},
                                      {"kept"}};
constexpr JsonRecordSpec kLayerSpec{"struct Layer", kLayerFields};

constexpr JsonField kGlyphFields[] = {{"name"}, {"unicodes"}, {"layers"},  {"export"},      {"mark"},
                                      {"note"}, {"modules"},  {"liquid"}, {"liquid_base"}, {"color_layers"},
                                      {"category"}, {"built_without_advance"}, {"kept"}};
constexpr JsonRecordSpec kGlyphSpec{"struct Glyph", kGlyphFields};

}  // namespace

bool read_json(JsonReader& r, NodeKind& v) { return read_json_enum(r, kNodeKindVariants, v); }
void write_json(JsonWriter& w, NodeKind v) { write_json_enum(w, kNodeKindVariants, v); }
bool read_json(JsonReader& r, SeamKind& v) { return read_json_enum(r, kSeamKindVariants, v); }
void write_json(JsonWriter& w, SeamKind v) { write_json_enum(w, kSeamKindVariants, v); }
bool read_json(JsonReader& r, Continuity& v) { return read_json_enum(r, kContinuityVariants, v); }
void write_json(JsonWriter& w, Continuity v) { write_json_enum(w, kContinuityVariants, v); }
bool read_json(JsonReader& r, Nib& v) { return read_json_enum(r, kNibVariants, v); }
void write_json(JsonWriter& w, Nib v) { write_json_enum(w, kNibVariants, v); }

bool read_json(JsonReader& r, Affine& v) {
  // The six terms go into a local array first, so a failed read leaves the old transform whole
  // instead of mixing old and new terms.
  std::array<double, 6> terms{};
  if (!read_json(r, terms)) return false;
  v = {terms[0], terms[1], terms[2], terms[3], terms[4], terms[5]};
  return true;
}

// A term that is not finite becomes the identity's.
void write_json(JsonWriter& w, const Affine& v) {
  // Each term falls back on its own, and the others keep their values: the terms not-a-number, 0,
  // 0, 2, 30, 0 are written as 1, 0, 0, 2, 30, 0.
  w.begin_array();
  w.f64_finite(v.xx, 1);
  w.f64_finite(v.xy, 0);
  w.f64_finite(v.yx, 0);
  w.f64_finite(v.yy, 1);
  w.f64_finite(v.dx, 0);
  w.f64_finite(v.dy, 0);
  w.end_array();
}

bool read_json(JsonReader& r, Node& v) {
  // The node offers these four values only through getters and setters, so they are read into
  // local copies. The copies start from the node's present values; a key that is missing then
  // leaves its value as it was, where an empty start would erase it.
  std::optional<double> w = v.w(), cap = v.cap(), a = v.a();
  std::optional<std::uint32_t> seam = v.seam();
  const bool read = read_json_fields(r, kNodeSpec, as_coordinate(v.x), as_coordinate(v.y), v.kind, v.smooth, v.star, w,
                                     cap, seam, a);
  // The copies are stored back whether or not the read succeeded, so a node can be partly changed
  // after a failure. The caller has to go by the returned `read`.
  v.set_w(w);
  v.set_cap(cap);
  v.set_seam(seam);
  v.set_a(a);
  return read;
}

void write_json(JsonWriter& w, const Node& v) {
  w.begin_object();
  w.field("x", v.x);
  w.field("y", v.y);
  w.field("kind", v.kind);
  if (v.smooth) w.field("smooth", true);
  if (v.star) w.field("star", true);
  // From here on presence decides, not the value: a `w` of 0 is written, and an unset one leaves
  // no key. The two flags above are written only when true, so a missing flag has to mean false.
  if (v.w()) w.field("w", *v.w());
  if (v.cap()) w.field("cap", *v.cap());
  if (v.seam()) w.field("seam", *v.seam());
  if (v.a()) w.field("a", *v.a());
  w.end_object();
}

bool read_json(JsonReader& r, Contour& v) { return read_json_fields(r, kContourSpec, v.nodes, v.closed, v.ink); }

void write_json(JsonWriter& w, const Contour& v) {
  w.begin_object();
  w.field("nodes", v.nodes);
  w.field("closed", v.closed);
  // An unset `ink` leaves no key, while `nodes` and `closed` are written even when empty or false,
  // because the reader requires both.
  if (v.ink) w.field("ink", *v.ink);
  w.end_object();
}

bool read_json(JsonReader& r, Component& v) {
  return read_json_fields(r, kComponentSpec, v.base, v.xform, v.aligned);
}

void write_json(JsonWriter& w, const Component& v) {
  w.begin_object();
  w.field("base", v.base);
  w.field("xform", v.xform);
  if (v.aligned) w.field("aligned", true);
  w.end_object();
}

bool read_json(JsonReader& r, Anchor& v) {
  // The keys remain required although null is accepted: {"name": "top", "x": null, "y": 700} gives
  // an x that is not a number, but the same anchor without `x` is refused.
  return read_json_fields(r, kAnchorSpec, v.name, nan_on_null(v.x), nan_on_null(v.y));
}

void write_json(JsonWriter& w, const Anchor& v) {
  w.begin_object();
  w.field("name", v.name);
  w.field("x", v.x);
  w.field("y", v.y);
  w.end_object();
}

bool read_json(JsonReader& r, Guide& v) {
  return read_json_fields(r, kGuideSpec, nan_on_null(v.x), nan_on_null(v.y), nan_on_null(v.angle), v.locked);
}

void write_json(JsonWriter& w, const Guide& v) {
  w.begin_object();
  w.field("x", v.x);
  w.field("y", v.y);
  w.field("angle", v.angle);
  if (v.locked) w.field("locked", true);
  w.end_object();
}

bool read_json(JsonReader& r, Note& v) {
  return read_json_fields(r, kNoteSpec, nan_on_null(v.x), nan_on_null(v.y), v.text);
}

void write_json(JsonWriter& w, const Note& v) {
  w.begin_object();
  w.field("x", v.x);
  w.field("y", v.y);
  w.field("text", v.text);
  w.end_object();
}

bool read_json(JsonReader& r, Seam& v) {
  // The order follows the two tables, first `id` to `parts`, then the four settings. The writer
  // may place the settings before `target` because an object's keys are matched by name.
  return read_json_fields(r, kSeamSpec, v.id, v.kind, as_usize(v.target), v.parts, v.params.continuity,
                          v.params.tension, v.params.ease, v.params.live);
}

void write_json(JsonWriter& w, const Seam& v) {
  w.begin_object();
  w.field("id", v.id);
  w.field("kind", v.kind);
  w.field("continuity", v.params.continuity);
  // The reader takes `tension` and `ease` as plain required numbers, so a value that is not finite
  // goes out as 0.
  w.field_finite("tension", v.params.tension, 0);
  w.field_finite("ease", v.params.ease, 0);
  w.field("live", v.params.live);
  // A target of 0 is a stated target and is written; only an unset one is left out.
  if (v.target) w.field("target", *v.target);
  // A count of 1 is left out, so a missing key has to read as 1. Changing that default in Seam
  // would change the meaning of seams already stored without the key.
  if (v.parts != 1) w.field("parts", v.parts);
  w.end_object();
}

bool read_json(JsonReader& r, Brush& v) {
  // Resets the brush, so that a key missing from the file does not keep a setting of the brush `v`
  // held before.
  v = Brush{};
  return read_json_fields(r, kBrushSpec, v.name, v.nib, v.min, v.max, v.gamma, v.taper, v.angle, v.edge,
                          v.smoothing, v.melt, v.soft_pressure);
}

void write_json(JsonWriter& w, const Brush& v) {
  // Built once, and used only for numbers that are not finite. These fallbacks come from
  // default_brush(), whereas the reader fills missing keys from Brush{}, so a change to one does
  // not carry over to the other.
  static const Brush d = default_brush();
  w.begin_object();
  w.field("name", v.name);
  w.field("nib", v.nib);
  w.field_finite("min", v.min, d.min);
  w.field_finite("max", v.max, d.max);
  w.field_finite("gamma", v.gamma, d.gamma);
  w.field_finite("taper", v.taper, d.taper);
  w.field_finite("angle", v.angle, d.angle);
  w.field_finite("edge", v.edge, d.edge);
  w.field_finite("smoothing", v.smoothing, d.smoothing);
  w.field_finite("melt", v.melt, d.melt);
  if (v.soft_pressure) w.field("soft_pressure", true);
  w.end_object();
}

bool read_json(JsonReader& r, LiquidNode& v) { return read_json_fields(r, kLiquidNodeSpec, v.x, v.y, v.r); }

void write_json(JsonWriter& w, const LiquidNode& v) {
  w.begin_object();
  // All three keys are required and read without nan_on_null, so each needs a real number here,
  // and 0 stands in for one that is not finite.
  w.field_finite("x", v.x, 0);
  w.field_finite("y", v.y, 0);
  w.field_finite("r", v.r, 0);
  w.end_object();
}

bool read_json(JsonReader& r, LiquidStroke& v) { return read_json_fields(r, kLiquidStrokeSpec, v.nodes); }

void write_json(JsonWriter& w, const LiquidStroke& v) {
  w.begin_object();
  w.field("nodes", v.nodes);
  w.end_object();
}

bool read_json(JsonReader& r, ColorLayer& v) { return read_json_fields(r, kColorLayerSpec, v.glyph, v.color); }

void write_json(JsonWriter& w, const ColorLayer& v) {
  w.begin_object();
  w.field("glyph", v.glyph);
  w.field("color", v.color);
  w.end_object();
}

bool read_json(JsonReader& r, Layer& v) {
  // Only the width accepts null. No key is required, so an empty object is a valid layer.
  return read_json_fields(r, kLayerSpec, nan_on_null(v.width), v.contours, v.components, v.anchors, v.guides, v.ink,
                          v.background, v.lsb_key, v.rsb_key, v.width_key, v.notes, v.image, v.scan_xform,
                          v.seams, v.kept);
}

void write_json(JsonWriter& w, const Layer& v) {
  w.begin_object();
  w.field("width", v.width);
  w.field("contours", v.contours);
  w.field("components", v.components);
  w.field("anchors", v.anchors);
  w.field("guides", v.guides);
  // Optional members are tested for presence and lists for content. An `lsb_key` that is set to an
  // empty text is therefore still written and reads back as set, while an empty `background`
  // leaves no key.
  if (v.ink) w.field("ink", *v.ink);
  if (!v.background.empty()) w.field("background", v.background);
  if (v.lsb_key) w.field("lsb_key", *v.lsb_key);
  if (v.rsb_key) w.field("rsb_key", *v.rsb_key);
  if (v.width_key) w.field("width_key", *v.width_key);
  if (!v.notes.empty()) w.field("notes", v.notes);
  if (v.image) w.field("image", *v.image);
  // A term that is not a number makes the transform differ from the identity.
  if (v.scan_xform && !is_identity(*v.scan_xform)) w.field("scan_xform", *v.scan_xform);
  if (!v.seams.empty()) w.field("seams", v.seams);
  if (!v.kept.empty()) w.field("kept", v.kept);
  w.end_object();
}

bool read_json(JsonReader& r, Glyph& v) {
  v = Glyph{};
  // Set before the read, so a file without `export` gives a glyph that is not exported, whatever a
  // new Glyph starts with. The writer states the flag in both cases and does not depend on this.
  v.export_ = false;
  // A glyph's node coordinates stay within what a compiled glyph holds; a
  // value beyond would be turned into another one later, so it is refused here.
  const double outer_limit = r.coordinate_limit();
  // Set on the reader itself, so it reaches the nodes of every layer without being passed down
  // through the overloads in between.
  r.set_coordinate_limit(kGlyphCoordinateLimit);
  const bool ok = read_json_fields(r, kGlyphSpec, v.name, v.unicodes, v.layers, v.export_, v.mark, v.note, v.modules,
                                   v.liquid, v.liquid_base, v.color_layers, v.category, v.built_without_advance,
                                   v.kept);
  // Runs after a failed read as well, which is why the result is held in `ok` first. Returning
  // early above this line would leave the narrow limit in force for whatever the same reader takes
  // next, such as the font's boards.
  r.set_coordinate_limit(outer_limit);
  return ok;
}

void write_json(JsonWriter& w, const Glyph& v) {
  w.begin_object();
  w.field("name", v.name);
  w.field("unicodes", v.unicodes);
  w.field("layers", v.layers);
  w.field("export", v.export_);
  w.field("mark", v.mark);
  w.field("note", v.note);
  if (!v.modules.empty()) w.field("modules", v.modules);
  if (!v.liquid.empty()) w.field("liquid", v.liquid);
  if (!v.liquid_base.empty()) w.field("liquid_base", v.liquid_base);
  if (!v.color_layers.empty()) w.field("color_layers", v.color_layers);
  if (!v.category.empty()) w.field("category", v.category);
  if (v.built_without_advance) w.field("built_without_advance", v.built_without_advance);
  if (!v.kept.empty()) w.field("kept", v.kept);
  w.end_object();
}

// The handle is fresh, so editing it never clones.
bool read_json(JsonReader& r, GlyphHandle& v) { return read_json(r, v.edit()); }

}  // namespace quillora
