#pragma once
// The JSON form of a whole font and of the font-wide records: information,
// axes, masters with their kerning, instances, rules, collision fixes, the
// drawing-aid settings, colour palettes and the two sources of a crossing.
// The font object's first twelve keys are always written, the others only
// when they hold something.
#include "core/json/mapping.h"
#include "core/model/font.h"

namespace quillora {

bool read_json(JsonReader& r, Info& v);
void write_json(JsonWriter& w, const Info& v);
bool read_json(JsonReader& r, Axis& v);
void write_json(JsonWriter& w, const Axis& v);
// Metrics and kerning values read null as not-a-number.
bool read_json(JsonReader& r, Master& v);
void write_json(JsonWriter& w, const Master& v);
bool read_json(JsonReader& r, Instance& v);
void write_json(JsonWriter& w, const Instance& v);
bool read_json(JsonReader& r, RuleCondition& v);
void write_json(JsonWriter& w, const RuleCondition& v);
// A rule's further conditions and sets are written only when it has them.
bool read_json(JsonReader& r, Rule& v);
void write_json(JsonWriter& w, const Rule& v);
bool read_json(JsonReader& r, FixKind& v);
void write_json(JsonWriter& w, FixKind v);
bool read_json(JsonReader& r, Fix& v);
void write_json(JsonWriter& w, const Fix& v);
bool read_json(JsonReader& r, SpacingParams& v);
void write_json(JsonWriter& w, const SpacingParams& v);
bool read_json(JsonReader& r, ModuleStyle& v);
void write_json(JsonWriter& w, const ModuleStyle& v);
bool read_json(JsonReader& r, ModuleGrid& v);
void write_json(JsonWriter& w, const ModuleGrid& v);
bool read_json(JsonReader& r, LiquidStyle& v);
void write_json(JsonWriter& w, const LiquidStyle& v);
// Four channels 0..255: red, green, blue, alpha.
bool read_json(JsonReader& r, Rgba& v);
void write_json(JsonWriter& w, const Rgba& v);
bool read_json(JsonReader& r, CrossSource& v);
void write_json(JsonWriter& w, const CrossSource& v);
// Every missing key takes the value of a new font; the name index is left empty.
bool read_json(JsonReader& r, Font& v);
void write_json(JsonWriter& w, const Font& v);

}  // namespace quillora
