// Glyph records and font information: glyph, add_glyph, remove_glyph,
// rename_glyph, set_unicode, set_note, set_mark, set_export, notes,
// set_notes, font_info, set_font_info and features.
#include <cmath>

#include "core/features/feature_assembly.h"
#include "core/lua/api/bodies.h"
#include "core/lua/api/support.h"
#include "core/model/glyph_set.h"

namespace quillora::lua {
namespace {

// The glyph of the font at that name through the unknown-glyph check.
bool glyph_for_writing(Call& call, std::string_view name, Glyph*& out) {
  // A name that fails the lookup returns false with out untouched, so the setters stop before they
  // change the glyph or call mark_changed.
  std::size_t index = 0;
  if (!take(call, lua_glyph_index(call.run().font, name, call.lang()), index)) return false;
  out = &edit_glyph(call.run().font, index);
  return true;
}

// A code point argument: nil or absent for none, else an integer checked as a
// Unicode scalar value.
bool code_point_arg(Call& call, int i, std::optional<char32_t>& out) {
  // The value stays a signed 64-bit integer until check_code_point has seen it. Narrowed to
  // char32_t first, -1 would turn into 4294967295 and the check would judge a number the script
  // never gave.
  std::optional<std::int64_t> value;
  if (!optional_integer(call, i, value)) return false;
  return take(call, check_code_point(value, call.lang()), out);
}

// Changes the type and keeps the absence: no code point stays nullopt instead of becoming U+0000,
// which is itself a code point.
std::optional<std::uint32_t> as_u32(std::optional<char32_t> c) {
  if (!c) return std::nullopt;
  return static_cast<std::uint32_t>(*c);
}

// A u16 field of a table: absent stays as it was.
bool u16_field(Call& call, int table, const char* key, std::uint16_t& out) {
  std::optional<double> v;
  if (!number_field(call, table, key, v)) return false;
  if (!v) return true;
  // The test is a negated conjunction so that NaN is refused too, since each comparison with it is
  // false. 0 and 65535 pass; -1, 65536 and 1.5 fail. It must run before the cast, because
  // converting an out-of-range double to an integer type is undefined.
  if (!(*v >= 0 && *v <= 65535 && std::trunc(*v) == *v)) {
    call.fail(conversion_error("number", "u16", "out of range"));
    return false;
  }
  out = static_cast<std::uint16_t>(*v);
  return true;
}

}  // namespace

// Tests the count as it would be after the addition, so a font that lands exactly on kMaxGlyphs
// still passes and the next glyph is refused. Nothing is reserved: the caller has to run it before
// it inserts. fn only fills the {} at the head of the message.
Status check_glyph_room(const Font& font, std::string_view fn, std::size_t adding, Lang lang) {
  if (font.glyphs.size() + adding <= kMaxGlyphs) return {};
  return fail(bilingual(lang, {"{} : la fonte a déjà 65535 glyphes (limite OpenType)",
                        "{}: the font already has 65535 glyphs (OpenType limit)"}, fn));
}

// Read-only lookup. An unknown name gives nil rather than an error, so a script can use it as an
// existence test, while the setters below fail on such a name.
void glyph_body(Call& call) {
  std::string name;
  if (!call.text(1, name)) return;
  const Font& font = call.run().font;
  const Glyph* g = glyph_by_name(font, name);
  if (!g) {
    lua_pushnil(call.L());
    return call.returns(1);
  }
  // Seven is the full set of fields: name, unicode, note, export, mark, layers and color. unicode
  // and mark are left out when the glyph has none, and then read as nil in Lua.
  if (!call.new_table(0, 7) || !set_text(call, "name", g->name)) return;
  // Just the first code point is reported, even when the glyph carries several.
  if (!g->unicodes.empty() && !set_integer(call, "unicode", g->unicodes.front())) return;
  if (!set_text(call, "note", g->note) || !set_bool(call, "export", g->export_)) return;
  if (g->mark && !set_integer(call, "mark", *g->mark)) return;
  // The layer keys are copied out because push_text_list takes a list of texts. It leaves that
  // list on top of the stack, so the glyph table is at -2 when the field is set.
  std::vector<std::string> keys;
  for (const auto& entry : g->layers) keys.push_back(entry.first);
  if (!push_text_list(call, keys) || !call.set_field(-2, "layers")) return;
  if (!set_bool(call, "color", !g->color_layers.empty())) return;
  call.returns(1);
}

// Returns true when the glyph was added and false when the name already exists. A malformed name
// or code point is an error even then, because both are checked before the font is searched.
void add_glyph_body(Call& call) {
  std::string name;
  std::optional<char32_t> code;
  if (!call.text(1, name) || !take(call, check_glyph_name(name, call.lang())) || !code_point_arg(call, 2, code)) return;
  RunState& run = call.run();
  Font& font = run.font;
  // This test precedes the code point and room checks, so adding an existing name again gives
  // false even if the code point is taken or the font is full. The font is not marked as changed.
  if (glyph_index(font, name)) {
    lua_pushboolean(call.L(), false);
    return call.returns(1);
  }
  // Both checks run before the glyph is built, so a failure leaves the font as it was.
  if (!take(call, check_unicode_free(font, as_u32(code), name, call.lang())) ||
      !take(call, check_glyph_room(font, "add_glyph", 1, call.lang())))
    return;
  Glyph g = new_glyph(name, as_u32(code));
  // The new glyph gets one layer per master, keyed by the master's id, so that lookups by master
  // id find a layer from the start. Each has width 500 and is otherwise a default Layer.
  for (const Master& m : font.masters) {
    Layer layer;
    layer.width = 500;
    g.layers[m.id] = std::move(layer);
  }
  // insert_glyph records the name in the index: no rebuild, so a loop of
  // additions stays linear.
  insert_glyph(font, std::move(g));
  mark_changed(run);
  lua_pushboolean(call.L(), true);
  call.returns(1);
}

void remove_glyph_body(Call& call) {
  std::string name;
  if (!call.text(1, name)) return;
  RunState& run = call.run();
  // The answer is taken before the deletion, since afterwards the name would no longer be found.
  // An unknown name is not an error: the script gets false and the font is not marked as changed.
  const bool known = glyph_index(run.font, name).has_value();
  if (known) {
    delete_glyphs(run.font, {name});
    mark_changed(run);
  }
  lua_pushboolean(call.L(), known);
  call.returns(1);
}

// An unknown old name is an error, but a new name already in use just returns false. Renaming a
// glyph to its own name falls in the second case: the name is found in the index, so nothing
// happens.
void rename_glyph_body(Call& call) {
  std::string old_name, new_name;
  if (!call.text(1, old_name) || !call.text(2, new_name) || !take(call, check_glyph_name(new_name, call.lang()))) return;
  RunState& run = call.run();
  std::size_t index = 0;
  // The lookup is there for its error; the rename itself works by name and does not use the index.
  if (!take(call, lua_glyph_index(run.font, old_name, call.lang()), index)) return;
  bool renamed = false;
  // The references are touched only once the new name is known to be free. The result of the
  // rename then decides both the return value and whether the font is marked as changed.
  if (!glyph_index(run.font, new_name)) renamed = rename_glyph_and_refs(run.font, old_name, new_name);
  if (renamed) mark_changed(run);
  lua_pushboolean(call.L(), renamed);
  call.returns(1);
}

// Replaces the whole list of code points instead of adding to it. A glyph holding 0x41 and 0x391
// that is given 0x42 ends with 0x42 alone, and nil leaves it with none.
void set_unicode_body(Call& call) {
  std::string name;
  std::optional<char32_t> code;
  if (!call.text(1, name) || !code_point_arg(call, 2, code)) return;
  RunState& run = call.run();
  std::size_t index = 0;
  if (!take(call, lua_glyph_index(run.font, name, call.lang()), index) ||
      !take(call, check_unicode_free(run.font, as_u32(code), name, call.lang())))
    return;
  // The glyph is opened for editing after both checks, so a code point that is refused does not
  // cost the glyph its present ones.
  Glyph& g = edit_glyph(run.font, index);
  g.unicodes.clear();
  if (code) g.unicodes.push_back(static_cast<std::uint32_t>(*code));
  mark_changed(run);
  call.returns(0);
}

void set_note_body(Call& call) {
  std::string name;
  std::optional<std::string> note;
  if (!call.text(1, name) || !call.optional_text(2, note)) return;
  Glyph* g = nullptr;
  if (!glyph_for_writing(call, name, g)) return;
  // Nil and an empty text end the same way, as an empty note; glyph_body then reports "" and not
  // nil.
  g->note = note.value_or("");
  mark_changed(call.run());
  call.returns(0);
}

void set_mark_body(Call& call) {
  std::string name;
  std::optional<int> label;
  if (!call.text(1, name) || !mark_label_from_lua(call, 2, label)) return;
  Glyph* g = nullptr;
  if (!glyph_for_writing(call, name, g)) return;
  // The reset comes first, so a missing label removes the mark instead of keeping the old one.
  g->mark.reset();
  if (label) g->mark = static_cast<std::uint8_t>(*label);
  mark_changed(call.run());
  call.returns(0);
}

void set_export_body(Call& call) {
  std::string name;
  if (!call.text(1, name)) return;
  // The type is tested because lua_toboolean follows Lua truth: 0 and the text "false" would both
  // count as true, and a forgotten argument as false.
  if (call.type(2) != LUA_TBOOLEAN) {
    return call.fail(bilingual(call.lang(), {"set_export : true ou false attendu, pas {}", "set_export: true or false expected, not {}"},
                               describe_lua_value(call, 2)));
  }
  const bool value = lua_toboolean(call.L(), 2) != 0;
  Glyph* g = nullptr;
  if (!glyph_for_writing(call, name, g)) return;
  g->export_ = value;
  mark_changed(call.run());
  call.returns(0);
}

void notes_body(Call& call) {
  std::string name, key;
  if (!call.text(1, name) || !call.text(2, key)) return;
  const Font& font = call.run().font;
  std::size_t index = 0;
  // The master lookup is run for its error alone, its index being dropped. It separates a wrong
  // key, which fails, from a valid master where this glyph has no layer, which gives an empty list
  // below.
  if (!take(call, lua_glyph_index(font, name, call.lang()), index) || !take(call, lua_master_index(font, key, call.lang()))) return;
  const Layer* layer = find_layer(*font.glyphs[index], key);
  const std::size_t n = layer ? layer->notes.size() : 0;
  if (!call.new_table(static_cast<int>(n), 0)) return;
  for (std::size_t i = 0; i < n; ++i) {
    const Note& note = layer->notes[i];
    // The entry is on top of the stack and the list under it, hence -2. Lua sequences start at 1,
    // so note 0 goes to index 1.
    if (!call.new_table(0, 3) || !set_number(call, "x", note.x) || !set_number(call, "y", note.y) ||
        !set_text(call, "text", note.text) || !call.set_index(-2, static_cast<std::int64_t>(i + 1)))
      return;
  }
  call.returns(1);
}

// Replaces all the notes of one layer. The entries are first read into a local list, so an error
// in the third note leaves the old notes in place. An empty table clears them.
void set_notes_body(Call& call) {
  std::string name, key;
  if (!glyph_and_key_args(call, name, key) || !call.table(3)) return;
  lua_State* L = call.L();
  // Each round keeps an entry on the stack while its fields are read, and Lua requires that room
  // be reserved before pushing.
  if (!lua_checkstack(L, 4)) return call.fail(memory_message(call.lang()));
  std::vector<Note> notes;
  static constexpr const char* kKeys[] = {"x", "y", "text"};
  // The list ends at the first nil, so entries after a gap are not read. The same n numbers the
  // note in error messages.
  for (lua_Integer n = 1; lua_rawgeti(L, 3, n) != LUA_TNIL; ++n) {
    const std::string label = bilingual(call.lang(), {"notes de {}, note n° {}", "notes of {}, note #{}"}, name, n);
    if (lua_type(L, -1) != LUA_TTABLE) {
      return call.fail(bilingual(call.lang(), {"{} : pas une table {{x=, y=, text=}}", "{}: not a table {{x=, y=, text=}}"}, label));
    }
    // An absolute index is kept because reading fields pushes values, after which -1 would no
    // longer mean this entry.
    const int entry = lua_gettop(L);
    std::optional<std::string> text;
    std::optional<double> x, y;
    Note note;
    if (!check_known_fields(call, entry, kKeys, label) || !text_field(call, entry, "text", text)) return;
    // text is required, while a missing x or y counts as 0: {text="a"} becomes a note at 0, 0.
    if (!text) return call.fail(bilingual(call.lang(), {"{} : champ text manquant", "{}: field text missing"}, label));
    if (!number_field(call, entry, "x", x) || !take(call, check_coordinate(x.value_or(0), label + ", x", call.lang()), note.x) ||
        !number_field(call, entry, "y", y) || !take(call, check_coordinate(y.value_or(0), label + ", y", call.lang()), note.y))
      return;
    note.text = std::move(*text);
    notes.push_back(std::move(note));
    lua_pop(L, 1);
  }
  // The nil that ended the loop is still on the stack.
  lua_pop(L, 1);
  std::size_t index = 0;
  if (!layer_lookup(call, name, key, index)) return;
  RunState& run = call.run();
  layer_for_writing(run.font, index, key).notes = std::move(notes);
  mark_changed(run);
  call.returns(0);
}

namespace {

// The ten texts of the font information, in their fixed order.
struct InfoText {
  // Pairs a Lua key with a pointer to the matching member of Info, so that reading and writing can
  // share one table.
  const char* key;
  std::string Info::*field;
};
// vendor_id has to stay last: set_font_info_body leaves its loop there to apply a stricter rule. A
// text placed after it would be reported by font_info_body but never read back.
constexpr InfoText kInfoTexts[] = {
    {"family", &Info::family},
    {"designer", &Info::designer},
    {"designer_url", &Info::designer_url},
    {"manufacturer", &Info::manufacturer},
    {"manufacturer_url", &Info::manufacturer_url},
    {"copyright", &Info::copyright},
    {"license", &Info::license},
    {"license_url", &Info::license_url},
    {"description", &Info::description},
    {"vendor_id", &Info::vendor_id},
};


}  // namespace

void font_info_body(Call& call) {
  const Info& info = call.run().font.info;
  if (!call.new_table(0, 13)) return;
  for (const InfoText& t : kInfoTexts)
    if (!set_text(call, t.key, info.*t.field)) return;
  // With the ten texts these three numbers make the 13 fields. upm is for reading: it is not in
  // the key list of set_font_info_body.
  if (!set_integer(call, "version_major", info.version_major) ||
      !set_integer(call, "version_minor", info.version_minor) || !set_integer(call, "upm", info.upm))
    return;
  call.returns(1);
}

void set_font_info_body(Call& call) {
  if (!call.table(1)) return;
  static constexpr const char* kKeys[] = {"family",  "designer",    "designer_url", "manufacturer",
                                          "manufacturer_url", "copyright", "license", "license_url",
                                          "description", "vendor_id", "version_major", "version_minor"};
  if (!check_known_fields(call, 1, kKeys, "set_font_info")) return;
  RunState& run = call.run();
  // The edits go to a copy that replaces the font's information at the very end, so a bad version
  // number cannot leave half of the other fields changed.
  Info info = run.font.info;
  for (const InfoText& t : kInfoTexts) {
    if (std::string_view(t.key) == "vendor_id") break;
    std::optional<std::string> v;
    if (!text_field(call, 1, t.key, v)) return;
    if (v) info.*t.field = std::move(*v);
  }
  // Tested on the merged result, not on the argument. A call that sets just the designer therefore
  // also fails if the font's present family is blank.
  if (is_blank(info.family)) {
    return call.fail(bilingual(call.lang(), {"set_font_info : la famille ne peut pas être vide",
                               "set_font_info: the family cannot be empty"}));
  }
  std::optional<std::string> vendor;
  if (!text_field(call, 1, "vendor_id", vendor)) return;
  if (vendor) {
    // The size counts bytes, which equals characters once each byte is known to be below 0x80.
    // "ABCD" passes; an empty text, "ABCDE" and "é" in UTF-8 fail. The loop reads unsigned char
    // because a signed char above 0x7F would be negative and pass the comparison.
    bool ascii = !vendor->empty() && vendor->size() <= 4;
    for (unsigned char c : *vendor) ascii = ascii && c < 0x80;
    if (!ascii) {
      return call.fail(bilingual(call.lang(), {"set_font_info : vendor_id de 1 à 4 caractères ASCII",
                                 "set_font_info: vendor_id must be 1 to 4 ASCII characters"}));
    }
    info.vendor_id = *vendor;
  }
  if (!u16_field(call, 1, "version_major", info.version_major) ||
      !u16_field(call, 1, "version_minor", info.version_minor))
    return;
  run.font.info = std::move(info);
  mark_changed(run);
  call.returns(0);
}

void features_body(Call& call) {
  if (!call.push_string(user_feature_code(call.run().font))) return;
  call.returns(1);
}

}  // namespace quillora::lua
