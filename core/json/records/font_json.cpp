/*
 * Converts a font and its font-wide records between the model and JSON. Each reader hands a key
 * table and the record's members to read_json_fields, which ties them by position; a member that
 * needs more than a plain read is wrapped, for null values, a range check or a shared pointer. The
 * writers emit the keys by hand in the table's order, put a finite number in place of values JSON
 * cannot hold where the reader expects a plain number, and leave out some keys that hold nothing.
 * The Font overloads sit on top and reach the smaller records through their own read_json and
 * write_json.
 */
#include "core/json/records/font_json.h"

#include <array>
#include <memory>

#include "core/json/records/board_json.h"
#include "core/json/records/glyph_json.h"
#include "core/json/records/kept_json.h"
#include "core/json/records/poster_json.h"
#include "core/json/records/scan_json.h"

namespace quillora {
namespace {

// The rows and the reader's arguments share one order and nothing else links them. A row added in
// the middle without its argument shifts every later key onto the wrong member.
constexpr JsonField kInfoFields[] = {{"family"},       {"designer"},     {"designer_url"},  {"manufacturer"},
                                     {"manufacturer_url"}, {"copyright"}, {"license"},       {"license_url"},
                                     {"description"},  {"vendor_id"},    {"version_major"}, {"version_minor"},
                                     {"upm"},          {"trademark"},    {"fs_type"}};
// Read from an object only: an array would give silent defaults to the units
// per em and the metrics that every glyph of the font is drawn against.
constexpr JsonRecordSpec kInfoSpec{"struct Info", kInfoFields, false};

// Only `map` may be missing, which matches the writer: it leaves the key out when the map is
// empty.
constexpr JsonField kAxisFields[] = {{"tag", JsonNeed::Required},     {"name", JsonNeed::Required},
                                     {"min", JsonNeed::Required},     {"default", JsonNeed::Required},
                                     {"max", JsonNeed::Required},     {"map"}};
constexpr JsonRecordSpec kAxisSpec{"struct Axis", kAxisFields};

constexpr JsonField kMasterFields[] = {{"id"},         {"name"},       {"location"},     {"ascender"},
                                       {"descender"},  {"x_height"},   {"cap_height"},   {"italic_angle"},
                                       {"line_gap"},   {"kerning"},    {"guides"},       {"kept"}};
// The last argument restricts a master to the object form, as it does for Info, because its
// metrics would otherwise take silent defaults from a short array.
constexpr JsonRecordSpec kMasterSpec{"struct Master", kMasterFields, false};

constexpr JsonField kInstanceFields[] = {{"name"}, {"location"}, {"kept"}};
constexpr JsonRecordSpec kInstanceSpec{"struct Instance", kInstanceFields};

constexpr JsonField kRuleConditionFields[] = {{"axis", JsonNeed::Required}, {"min", JsonNeed::Required},
                                              {"max", JsonNeed::Required}};
constexpr JsonRecordSpec kRuleConditionSpec{"struct RuleCondition", kRuleConditionFields};

// No key is required, unlike in a RuleCondition, so a rule may state its range in `axis`, `min`
// and `max`, in `conditions`, or in both.
constexpr JsonField kRuleFields[] = {{"name"}, {"axis"}, {"min"}, {"max"}, {"subs"}, {"conditions"}, {"other_sets"}};
constexpr JsonRecordSpec kRuleSpec{"struct Rule", kRuleFields};

// The names pair with the enum's values by position, so this order must follow FixKind. They are
// also the text stored in files, and a renamed entry would make existing files unreadable.
constexpr JsonVariant kFixKindVariants[] = {{"Ligature"}, {"Alternate"}};
constexpr JsonField kFixFields[] = {{"first", JsonNeed::Required}, {"second", JsonNeed::Required},
                                    {"kind", JsonNeed::Required}};
constexpr JsonRecordSpec kFixSpec{"struct Fix", kFixFields};

constexpr JsonField kSpacingFields[] = {{"space"}, {"depth"}};
constexpr JsonRecordSpec kSpacingSpec{"struct SpacingParams", kSpacingFields};

constexpr JsonField kModuleStyleFields[] = {{"shape", JsonNeed::Required}, {"size", JsonNeed::Required}};
constexpr JsonRecordSpec kModuleStyleSpec{"struct ModuleStyle", kModuleStyleFields};

constexpr JsonField kModuleGridFields[] = {{"cols"},   {"rows"},   {"below"}, {"cell"},      {"bridge"},
                                           {"diagonals"}, {"fillet"}, {"style"}, {"per_master"}};
constexpr JsonRecordSpec kModuleGridSpec{"struct ModuleGrid", kModuleGridFields};

constexpr JsonField kLiquidStyleFields[] = {{"mass"},   {"melt"},         {"tension"},        {"wobble"},
                                            {"smooth"}, {"mirror"},       {"step"},           {"radius"},
                                            {"pressure_min"}, {"pressure_curve"}, {"spacing"}};
constexpr JsonRecordSpec kLiquidStyleSpec{"struct LiquidStyle", kLiquidStyleFields};

constexpr JsonField kCrossFields[] = {{"a", JsonNeed::Required}, {"b", JsonNeed::Required}};
constexpr JsonRecordSpec kCrossSpec{"struct CrossSource", kCrossFields};

// No key is required, so an empty object reads as a new font. The same order appears in the
// reader's arguments and in the writer, and all three have to change together.
constexpr JsonField kFontFields[] = {
    {"format"}, {"info"},      {"axes"},    {"masters"}, {"instances"},     {"glyphs"},  {"groups"},
    {"features"}, {"rules"},   {"fixes"},   {"scans"},   {"auto_features"}, {"cross"},   {"modules"},
    {"liquid"}, {"spacing"},   {"liquid_masters"}, {"posters"}, {"boards"}, {"palettes"},
    {"kept"}};
constexpr JsonRecordSpec kFontSpec{"struct Font", kFontFields};

// Axis tag → user value, null refused; a value that is not finite is written as 0.
void write_location(JsonWriter& w, const Location& location) {
  w.begin_object();
  for (const auto& [tag, value] : location) w.field_finite(tag, value, 0);
  w.end_object();
}

// Units per em: a u16 from 16 to 16384, the range a compiled font admits.
bool read_units_per_em(JsonReader& r, uint16_t& upm) {
  // The number is stored before its range is checked, so a refused 15 or 16385 stays in `upm` and
  // the caller must drop the record on failure. The limits themselves, 16 and 16384, pass.
  if (!read_json(r, upm)) return false;
  if (upm >= kMinUnitsPerEm && upm <= kMaxUnitsPerEm) return true;
  return r.fail_here("invalid value: integer `" + std::to_string(upm) + "`, expected units per em from " +
                     std::to_string(kMinUnitsPerEm) + " to " + std::to_string(kMaxUnitsPerEm));
}

// Reads an object of objects into a map of maps. For example {"A": {"V": -40, "T": null}} gives
// -40 for A and V, and not-a-number for A and T, because the inner values go through
// read_f64_or_nan.
bool read_kerning(JsonReader& r, KerningMap& kerning) {
  return read_json_map(r, kerning,
                       [](JsonReader& r, OrderedMap<double>& second) { return read_json_map(r, second, read_f64_or_nan); });
}

// One fallback serves all four places, and the array keeps its length whatever the values are:
// with a fallback of 2, the values 0.5, not-a-number, 1 and infinity are written as 0.5, 2, 1 and
// 2.
void write_finite_array4(JsonWriter& w, std::string_view key, const std::array<double, 4>& values, double fallback) {
  w.key(key);
  w.begin_array();
  for (double value : values) w.f64_finite(value, fallback);
  w.end_array();
}

}  // namespace

bool read_json(JsonReader& r, Info& v) {
  return read_json_fields(r, kInfoSpec, v.family, v.designer, v.designer_url, v.manufacturer, v.manufacturer_url,
                          v.copyright, v.license, v.license_url, v.description, v.vendor_id, v.version_major,
                          v.version_minor, with_reader(v.upm, read_units_per_em), v.trademark, v.fs_type);
}

void write_json(JsonWriter& w, const Info& v) {
  w.begin_object();
  w.field("family", v.family);
  w.field("designer", v.designer);
  w.field("designer_url", v.designer_url);
  w.field("manufacturer", v.manufacturer);
  w.field("manufacturer_url", v.manufacturer_url);
  w.field("copyright", v.copyright);
  w.field("license", v.license);
  w.field("license_url", v.license_url);
  w.field("description", v.description);
  w.field("vendor_id", v.vendor_id);
  w.field("version_major", v.version_major);
  w.field("version_minor", v.version_minor);
  // Nothing checks the range on this side. The model must already hold a value that
  // read_units_per_em admits, or the written file cannot be read back.
  w.field("upm", v.upm);
  // Written only when stated, so that files of fonts without them keep their bytes.
  if (!v.trademark.empty()) w.field("trademark", v.trademark);
  // Presence decides here, not the value: a stated 0 is written, and only an unset `fs_type` is
  // left out.
  if (v.fs_type) w.field("fs_type", *v.fs_type);
  w.end_object();
}

bool read_json(JsonReader& r, Axis& v) {
  return read_json_fields(r, kAxisSpec, v.tag, v.name, v.min, v.default_, v.max, v.map);
}

void write_json(JsonWriter& w, const Axis& v) {
  w.begin_object();
  w.field("tag", v.tag);
  w.field("name", v.name);
  // The reader takes these three as plain required numbers, without nan_on_null, so a value that
  // is not finite has to go out as a number.
  w.field_finite("min", v.min, 0);
  w.field_finite("default", v.default_, 0);
  w.field_finite("max", v.max, 0);
  // Each pair becomes an array of two numbers: the pairs (100, 0) and (400, 80) are written as
  // [[100, 0], [400, 80]].
  if (!v.map.empty()) {
    w.key("map");
    w.begin_array();
    for (const AxisMapPair& pair : v.map) {
      w.begin_array();
      w.f64_finite(pair.first, 0);
      w.f64_finite(pair.second, 0);
      w.end_array();
    }
    w.end_array();
  }
  w.end_object();
}

bool read_json(JsonReader& r, Master& v) {
  return read_json_fields(r, kMasterSpec, v.id, v.name, v.location, nan_on_null(v.ascender),
                          nan_on_null(v.descender), nan_on_null(v.x_height), nan_on_null(v.cap_height),
                          nan_on_null(v.italic_angle), nan_on_null(v.line_gap), with_reader(v.kerning, read_kerning),
                          v.guides, v.kept);
}

void write_json(JsonWriter& w, const Master& v) {
  w.begin_object();
  w.field("id", v.id);
  w.field("name", v.name);
  // The location goes through write_location instead of a plain field call, because its reader
  // refuses null and the helper puts 0 in place of a value that is not finite.
  w.key("location");
  write_location(w, v.location);
  // The six metrics have no fallback, unlike the axis limits: the reader accepts null for them, so
  // an unusable metric need not be disguised as a real-looking 0.
  w.field("ascender", v.ascender);
  w.field("descender", v.descender);
  w.field("x_height", v.x_height);
  w.field("cap_height", v.cap_height);
  w.field("italic_angle", v.italic_angle);
  w.field("line_gap", v.line_gap);
  w.field("kerning", v.kerning);
  w.field("guides", v.guides);
  if (!v.kept.empty()) w.field("kept", v.kept);
  w.end_object();
}

bool read_json(JsonReader& r, Instance& v) { return read_json_fields(r, kInstanceSpec, v.name, v.location, v.kept); }

void write_json(JsonWriter& w, const Instance& v) {
  w.begin_object();
  w.field("name", v.name);
  w.key("location");
  write_location(w, v.location);
  if (!v.kept.empty()) w.field("kept", v.kept);
  w.end_object();
}

bool read_json(JsonReader& r, RuleCondition& v) { return read_json_fields(r, kRuleConditionSpec, v.axis, v.min, v.max); }

void write_json(JsonWriter& w, const RuleCondition& v) {
  w.begin_object();
  w.field("axis", v.axis);
  w.field_finite("min", v.min, 0);
  w.field_finite("max", v.max, 0);
  w.end_object();
}

bool read_json(JsonReader& r, Rule& v) {
  return read_json_fields(r, kRuleSpec, v.name, v.axis, v.min, v.max, v.subs, v.conditions, v.other_sets);
}

void write_json(JsonWriter& w, const Rule& v) {
  w.begin_object();
  w.field("name", v.name);
  w.field("axis", v.axis);
  // The rule's own range is written even when `conditions` is filled, so a reader finds both and
  // neither replaces the other in the file.
  w.field_finite("min", v.min, 0);
  w.field_finite("max", v.max, 0);
  w.field("subs", v.subs);
  if (!v.conditions.empty()) w.field("conditions", v.conditions);
  if (!v.other_sets.empty()) w.field("other_sets", v.other_sets);
  w.end_object();
}

bool read_json(JsonReader& r, FixKind& v) { return read_json_enum(r, kFixKindVariants, v); }
void write_json(JsonWriter& w, FixKind v) { write_json_enum(w, kFixKindVariants, v); }

bool read_json(JsonReader& r, Fix& v) { return read_json_fields(r, kFixSpec, v.first, v.second, v.kind); }

void write_json(JsonWriter& w, const Fix& v) {
  w.begin_object();
  w.field("first", v.first);
  w.field("second", v.second);
  w.field("kind", v.kind);
  w.end_object();
}

bool read_json(JsonReader& r, SpacingParams& v) { return read_json_fields(r, kSpacingSpec, v.space, v.depth); }

void write_json(JsonWriter& w, const SpacingParams& v) {
  w.begin_object();
  // The fallbacks are literals, while the grid and liquid writers take theirs from a default-built
  // record. A changed default in SpacingParams would not reach these two lines.
  w.field_finite("space", v.space, 60);
  w.field_finite("depth", v.depth, 15);
  w.end_object();
}

bool read_json(JsonReader& r, ModuleStyle& v) { return read_json_fields(r, kModuleStyleSpec, v.shape, v.size); }

void write_json(JsonWriter& w, const ModuleStyle& v) {
  w.begin_object();
  // Each array has its own fallback, 2 for an entry of `shape` and 1 for an entry of `size`.
  write_finite_array4(w, "shape", v.shape, 2);
  write_finite_array4(w, "size", v.size, 1);
  w.end_object();
}

bool read_json(JsonReader& r, ModuleGrid& v) {
  return read_json_fields(r, kModuleGridSpec, as_usize(v.cols), as_usize(v.rows), as_usize(v.below), v.cell,
                          v.bridge, v.diagonals, v.fillet, v.style, v.per_master);
}

void write_json(JsonWriter& w, const ModuleGrid& v) {
  // Built once, on the first call, and only read afterwards. It supplies the fallbacks, so a
  // `cell` that is not finite is written as the cell of a new grid and the file follows any change
  // of the defaults.
  static const ModuleGrid d{};
  w.begin_object();
  w.field("cols", v.cols);
  w.field("rows", v.rows);
  w.field("below", v.below);
  w.field_finite("cell", v.cell, d.cell);
  w.field_finite("bridge", v.bridge, d.bridge);
  w.field("diagonals", v.diagonals);
  w.field_finite("fillet", v.fillet, d.fillet);
  w.field("style", v.style);
  w.field("per_master", v.per_master);
  w.end_object();
}

bool read_json(JsonReader& r, LiquidStyle& v) {
  return read_json_fields(r, kLiquidStyleSpec, v.mass, v.melt, v.tension, v.wobble, v.smooth, v.mirror, v.step,
                          v.radius, v.pressure_min, v.pressure_curve, v.spacing);
}

void write_json(JsonWriter& w, const LiquidStyle& v) {
  // Supplies the fallbacks in the same way as in the ModuleGrid writer. `mirror` is the one member
  // written without a fallback.
  static const LiquidStyle d{};
  w.begin_object();
  w.field_finite("mass", v.mass, d.mass);
  w.field_finite("melt", v.melt, d.melt);
  w.field_finite("tension", v.tension, d.tension);
  w.field_finite("wobble", v.wobble, d.wobble);
  w.field_finite("smooth", v.smooth, d.smooth);
  w.field("mirror", v.mirror);
  w.field_finite("step", v.step, d.step);
  w.field_finite("radius", v.radius, d.radius);
  w.field_finite("pressure_min", v.pressure_min, d.pressure_min);
  w.field_finite("pressure_curve", v.pressure_curve, d.pressure_curve);
  w.field_finite("spacing", v.spacing, d.spacing);
  w.end_object();
}

bool read_json(JsonReader& r, Rgba& v) {
  // The channels are read into a local array first, so `v` keeps its old colour when the read
  // fails partway.
  std::array<uint8_t, 4> channels{};
  if (!read_json(r, channels)) return false;
  v = {channels[0], channels[1], channels[2], channels[3]};
  return true;
}

void write_json(JsonWriter& w, const Rgba& v) {
  w.begin_array();
  w.u64(v.r);
  w.u64(v.g);
  w.u64(v.b);
  w.u64(v.a);
  w.end_array();
}

bool read_json(JsonReader& r, CrossSource& v) { return read_json_fields(r, kCrossSpec, v.a, v.b); }

void write_json(JsonWriter& w, const CrossSource& v) {
  w.begin_object();
  w.field("a", v.a);
  w.field("b", v.b);
  w.end_object();
}

bool read_json(JsonReader& r, Font& v) {
  // Clears whatever the caller's object held. Without this, a key missing from the file would keep
  // the value of a font read into the same object earlier.
  v = Font{};
  // Reading through an optional lets null and an object both succeed: null clears the pointer, an
  // object makes a new shared source. The source is constant once shared, so it is replaced as a
  // whole and never filled in place. A failed read returns before `source` is touched.
  auto cross = [](JsonReader& r, std::shared_ptr<const CrossSource>& source) {
    std::optional<CrossSource> read;
    if (!read_json(r, read)) return false;
    if (read) source = std::make_shared<const CrossSource>(std::move(*read));
    else source.reset();
    return true;
  };
  // The members are filled in place, so after a failure `v` may hold part of the file and should
  // be discarded.
  return read_json_fields(r, kFontSpec, v.format, v.info, v.axes, v.masters, v.instances, v.glyphs, v.groups,
                          v.features, v.rules, v.fixes, v.scans, v.auto_features, with_reader(v.cross, cross),
                          v.modules, v.liquid, v.spacing, v.liquid_masters, v.posters, v.boards, v.palettes,
                          v.kept);
}

void write_json(JsonWriter& w, const Font& v) {
  w.begin_object();
  w.field("format", v.format);
  w.field("info", v.info);
  w.field("axes", v.axes);
  w.field("masters", v.masters);
  w.field("instances", v.instances);
  w.field("glyphs", v.glyphs);
  w.field("groups", v.groups);
  w.field("features", v.features);
  w.field("rules", v.rules);
  w.field("fixes", v.fixes);
  w.field("scans", v.scans);
  w.field("auto_features", v.auto_features);
  // These four are written by presence. A module grid that is set but holds only default values
  // still gets its key, and so reads back as set.
  if (v.cross) w.field("cross", *v.cross);
  if (v.modules) w.field("modules", *v.modules);
  if (v.liquid) w.field("liquid", *v.liquid);
  if (v.spacing) w.field("spacing", *v.spacing);
  if (!v.liquid_masters.empty()) w.field("liquid_masters", v.liquid_masters);
  if (!v.posters.empty()) w.field("posters", v.posters);
  // Boards are judged by content and name, not by count. Three empty boards named "Board", "Board
  // 2" and "Planche 3" are left out and come back as the list of a new font; one empty board named
  // "Sketch" is enough for the whole list to be written.
  if (!boards_are_default(v.boards)) w.field("boards", v.boards);
  if (!v.palettes.empty()) w.field("palettes", v.palettes);
  if (!v.kept.empty()) w.field("kept", v.kept);
  w.end_object();
}

}  // namespace quillora
