// The JSON form of the persisted records: golden texts, reading defaults and
// errors, seeded random round trips, and the repair of non-finite values on
// the written text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/json/records/board_json.h"
#include "core/json/records/clip_json.h"
#include "core/json/records/font_json.h"
#include "core/json/records/glyph_json.h"
#include "core/json/records/poster_json.h"
#include "core/json/records/scan_json.h"
#include "random_records.h"

namespace quillora {
namespace {

// NaN compares unequal even to itself, so values read back as NaN are checked with std::isnan and
// not with EXPECT_EQ.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Reads a text that must be accepted. A failure is recorded with the text and the reader's message
// but does not stop the test: a default T is returned so the later checks still run. T must
// therefore be default-constructible.
template <class T>
T read_ok(std::string_view text) {
  auto value = read_json_text<T>(text);
  EXPECT_TRUE(value.ok()) << text << ": " << (value ? "" : value.error());
  return value ? *value : T{};
}

// Returns the reader's message for a text that must be refused. If the text is accepted after all,
// the marker "(read)" comes back, which matches no expected message and so makes the comparison
// fail visibly.
template <class T>
std::string read_error(std::string_view text) {
  auto value = read_json_text<T>(text);
  return value ? std::string("(read)") : value.error();
}

// Compares whole texts, so the order of keys, the spelling of numbers (8.0 for a double, 6 for an
// integer) and the choice of which unset fields are written are all fixed here. Changing one of
// them changes the saved form.
TEST(PersistedRecords, GoldenTexts) {
  // The five keys here are written even when empty or zero. The layer's optional parts, such as
  // ink, notes or scan_xform, leave no key when unset.
  EXPECT_EQ(write_json_text(Layer{}), R"({"width":0.0,"contours":[],"components":[],"anchors":[],"guides":[]})");
  EXPECT_EQ(write_json_text(default_brush()),
            R"({"name":"Pinceau","nib":"Round","min":8.0,"max":130.0,"gamma":1.4,"taper":90.0,"angle":0.0,)"
            R"("edge":0.0,"smoothing":0.6,"melt":0.0})");
  EXPECT_EQ(write_json_text(Poster{}),
            R"({"name":"Affiche","width":210.0,"height":297.0,"margins":[15.0,15.0,15.0,15.0],)"
            R"("grid":{"columns":6,"gutter":5.0,"rows":0,"row_gutter":5.0,"baseline":14.0,"show":true},)"
            R"("background":[255,255,255],"items":[]})");
  // The board is read from an empty object, so its name is the reading default; an empty canvas
  // leaves no key behind.
  EXPECT_EQ(write_json_text(read_ok<Board>("{}")), R"({"name":"Planche","items":[]})");
  EXPECT_EQ(write_json_text(LiquidStyle{}),
            R"({"mass":1.0,"melt":40.0,"tension":0.0,"wobble":0.0,"smooth":0.5,"mirror":false,"step":6.0,)"
            R"("radius":60.0,"pressure_min":0.2,"pressure_curve":1.0,"spacing":0.5})");

  const std::string frame =
      R"({"x":20.0,"y":30.0,"w":80.0,"h":40.0,"text":"Menu","master":"m01","vars":[],"size":12.0,)"
      R"("leading":0.0,"tracking":0.0,"align":"Left","features":[],"color":[17,17,17],"face":"Font"})";
  // Only four fields are set, so the golden text also fixes the defaults of the rest, such as w
  // 80, h 40 and size 12. The short object read below must arrive at the same frame.
  TextFrame moved;
  moved.x = 20;
  moved.y = 30;
  moved.text = "Menu";
  moved.master = "m01";
  EXPECT_EQ(write_json_text(moved), frame);
  EXPECT_EQ(read_ok<TextFrame>(R"({"x":20,"y":30,"text":"Menu","master":"m01"})"), moved);

  // Empty lists and maps of a new font are written, while the unset optional records (cross,
  // modules, liquid, spacing) have no key at all.
  EXPECT_EQ(write_json_text(new_font()),
            R"({"format":"quillora/1","info":{"family":"Sans titre","designer":"","designer_url":"",)"
            R"("manufacturer":"","manufacturer_url":"","copyright":"","license":"","license_url":"",)"
            R"("description":"","vendor_id":"NONE","version_major":1,"version_minor":0,"upm":1000},"axes":[],)"
            R"("masters":[{"id":"m01","name":"Regular","location":{},"ascender":800.0,"descender":-200.0,)"
            R"("x_height":500.0,"cap_height":700.0,"italic_angle":0.0,"line_gap":0.0,"kerning":{},"guides":[]}],)"
            R"("instances":[],"glyphs":[],"groups":{},"features":"","rules":[],"fixes":[],"scans":[],)"
            R"("auto_features":false})");

  GlyphCopy copy{"a", "m01", 120, -40, 0.5, false};
  // The conversion to BoardItem matters: the variant's name becomes the single key around the
  // record, and that key is what tells the reader which kind of item follows.
  EXPECT_EQ(write_json_text(BoardItem(copy)),
            R"({"GlyphCopy":{"glyph":"a","master":"m01","x":120.0,"y":-40.0,"scale":0.5,"locked":false}})");
  // Three levels of brackets: the list of palettes, the colours of one palette, and the four
  // components of one colour.
  EXPECT_EQ(write_json_text(std::vector<Palette>{{{255, 0, 0, 255}}, {{0, 0, 255, 128}}}),
            "[[[255,0,0,255]],[[0,0,255,128]]]");
  // An unset image is written here as null, unlike a layer's optional parts, which are left out.
  EXPECT_EQ(write_json_text(ScanGlyph{"a", Layer{}, std::nullopt}),
            R"({"name":"a","layer":{"width":0.0,"contours":[],"components":[],"anchors":[],"guides":[]},"image":null})");
  // The continuity settings are a nested group in the struct, but their keys stand beside id and
  // kind in the text. The target and parts fields do not appear at their initial values.
  EXPECT_EQ(write_json_text(Seam{}), R"({"id":0,"kind":"bridge","continuity":"angle","tension":0.0,"ease":0.0,"live":false})");
  EXPECT_EQ(write_json_text(Clip{}), R"({"quillora_clip":1,"contours":[],"components":[]})");
}

// A rule of one condition is written with the keys older projects hold, and
// an older project's rule reads as that condition; a rule's further
// conditions and condition sets come back as written.
TEST(PersistedRecords, RulesKeepEveryCondition) {
  const Rule one{.name = "r", .axis = "wght", .min = 500, .max = 700, .subs = {{"a", "a.alt"}}};
  const std::string old_form = R"({"name":"r","axis":"wght","min":500.0,"max":700.0,"subs":[["a","a.alt"]]})";
  EXPECT_EQ(write_json_text(one), old_form);
  EXPECT_EQ(read_ok<Rule>(old_form), one);
  Rule more = one;
  more.conditions = {{"wdth", 100, 125}};
  more.other_sets = {{{"wght", 100, 200}, {"wdth", 75, 80}}, {{"opsz", 8, 12}}};
  // Cutting the closing brace off old_form and appending the new keys shows that the first
  // condition keeps its place and spelling when others are added; the new keys only follow it.
  EXPECT_EQ(write_json_text(more),
            old_form.substr(0, old_form.size() - 1) + R"(,"conditions":[{"axis":"wdth","min":100.0,"max":125.0}],)"
            R"("other_sets":[[{"axis":"wght","min":100.0,"max":200.0},{"axis":"wdth","min":75.0,"max":80.0}],)"
            R"([{"axis":"opsz","min":8.0,"max":12.0}]]})");
  EXPECT_EQ(read_ok<Rule>(write_json_text(more)), more);
  // The condition lacks its max. Only the refusal is checked here, not the wording of the message.
  EXPECT_NE(read_error<Rule>(R"({"conditions":[{"axis":"wdth","min":1}]})"), "(read)") << "a condition needs its bounds";
}

// A record may come as an object with keys left out or as an array in field order that stops
// early; in both cases the fields not given take their reading defaults, provided they have one.
// Null has its own meaning for each kind of field.
TEST(PersistedRecords, ReadingDefaultsAndForms) {
  EXPECT_EQ(read_ok<Brush>("{}"), default_brush());
  // The four values fill name, nib, min and max in that order; taper is past the end of the array
  // and falls back to 90.
  Brush feutre = read_ok<Brush>(R"(["Feutre","Round",56,72])");
  EXPECT_EQ(feutre.name, "Feutre");
  EXPECT_EQ(feutre.max, 72);
  EXPECT_EQ(feutre.taper, 90);
  // A plain variant can be given by its name alone or as an object with that name as key and null
  // as value.
  EXPECT_EQ(read_ok<Brush>(R"({"nib":{"Broad":null}})").nib, Nib::Broad);

  Glyph empty = read_ok<Glyph>("{}");
  EXPECT_FALSE(empty.export_);
  // In a map a repeated key is accepted and the last value wins, so the width is 2. A repeated
  // field of a record is an error instead, as the duplicate field rows of ReadingErrors show.
  EXPECT_EQ(read_ok<Glyph>(R"({"layers":{"m01":{"width":1},"m01":{"width":2}}})").layers.at("m01").width, 2);
  EXPECT_EQ(read_ok<Glyph>(R"(["a",[97]])").unicodes, std::vector<uint32_t>{97});

  // Three values are enough for a node since kind is the last field without a default; "[1,2]" is
  // refused.
  Node line = read_ok<Node>(R"([10,20,"Line"])");
  EXPECT_EQ(line.x, 10);
  EXPECT_EQ(line.kind, NodeKind::Line);
  // Null in a coordinate reads as NaN, the form in which a non-finite coordinate survives saving.
  EXPECT_TRUE(std::isnan(read_ok<Node>(R"({"x":null,"y":0,"kind":"Off"})").x));
  // For an optional value such as w, null means not set and does not become NaN.
  EXPECT_FALSE(read_ok<Node>(R"({"x":0,"y":0,"kind":{"Curve":null},"w":null})").w());
  // A smooth flag given as false is not written back, so reading and rewriting can shorten a text
  // without changing the node.
  EXPECT_EQ(write_json_text(read_ok<Node>(R"({"x":1,"y":2,"kind":"Curve","smooth":false})")),
            R"({"x":1.0,"y":2.0,"kind":"Curve"})");
  EXPECT_EQ(write_json_text(read_ok<Contour>(R"({"nodes":[],"closed":true,"ink":null})")),
            R"({"nodes":[],"closed":true})");

  Layer near_identity;
  // An offset of 5e-10 still counts as the identity, so the transform is dropped; 2e-9 below is
  // past the tolerance and must be written. The limit lies between these two values.
  near_identity.scan_xform = Affine{1, 0, 0, 1, 5e-10, 0};
  EXPECT_EQ(write_json_text(near_identity).find("scan_xform"), std::string::npos);
  near_identity.scan_xform->dx = 2e-9;
  EXPECT_NE(write_json_text(near_identity).find("scan_xform"), std::string::npos);
  EXPECT_EQ(read_ok<Layer>(R"({"lsb_key":""})").lsb_key, std::optional<std::string>(""));

  // Kerning values follow the null-to-NaN rule too, and a first glyph with no pairs, "T", keeps
  // its empty map and is not dropped.
  Master master = read_ok<Master>(R"({"ascender":null,"kerning":{"A":{"V":-40,"W":null},"T":{}}})");
  EXPECT_TRUE(std::isnan(master.ascender));
  EXPECT_EQ(master.kerning.at("A").at("V"), -40);
  EXPECT_TRUE(std::isnan(master.kerning.at("A").at("W")));
  EXPECT_TRUE(master.kerning.at("T").empty());
  // The array order is tag, name, min, default, max, so the fourth value, 400, is the default.
  EXPECT_EQ(read_ok<Axis>(R"(["wght","Weight",100,400,900])").default_, 400);
  // The missing space takes 60, while the depth given in the text is kept.
  EXPECT_EQ(read_ok<SpacingParams>(R"({"depth":20})"), (SpacingParams{60, 20}));
  EXPECT_EQ(write_json_text(read_ok<ModuleGrid>("{}")),
            R"({"cols":5,"rows":8,"below":2,"cell":0.0,"bridge":1.0,"diagonals":true,"fillet":0.0,)"
            R"("style":{"shape":[2.0,2.0,2.0,2.0],"size":[1.0,1.0,1.0,1.0]},"per_master":{}})");
  // Six values reach as far as mirror, the sixth field; the remaining five keep their defaults.
  EXPECT_EQ(read_ok<LiquidStyle>("[1,40,0,0,0.5,true]").mirror, true);

  // The key for a Picture is "Image", so type and key names differ. An empty record gives a locked
  // picture with an empty image.
  Picture picture = std::get<Picture>(read_ok<BoardItem>(R"({"Image":{}})"));
  EXPECT_TRUE(picture.locked);
  EXPECT_EQ(picture.image, ScanImage{});
  Staff staff = std::get<Staff>(read_ok<BoardItem>(R"({"Staff":{"master":"m02"}})"));
  EXPECT_EQ(staff.master, "m02");
  EXPECT_EQ(staff.ascender, 800);
  EXPECT_EQ(staff.descender, -200);

  // A missing fill and a null fill differ: the first gives the default colour 17, 17, 17, the
  // second means no fill. The writer must therefore write the null, or an unfilled shape would
  // come back filled.
  ShapeItem filled = read_ok<ShapeItem>("{}");
  EXPECT_EQ(filled.fill, (Rgb{17, 17, 17}));
  ShapeItem unfilled = read_ok<ShapeItem>(R"({"fill":null})");
  EXPECT_FALSE(unfilled.fill);
  EXPECT_NE(write_json_text(unfilled).find(R"("fill":null,"stroke":null)"), std::string::npos);
  // The expected value is false for "not found", so the text must contain the pair; the integer
  // 700 comes back as 700.0.
  EXPECT_EQ(write_json_text(read_ok<TextFrame>(R"({"vars":[["wght",700]]})")).find(R"("vars":[["wght",700.0]])") ==
                std::string::npos,
            false);

  // Null for one of these optional records reads the same as a missing key.
  Font font = read_ok<Font>(R"({"cross":null,"modules":null,"liquid":null,"spacing":null})");
  EXPECT_FALSE(font.cross || font.modules || font.liquid || font.spacing);
  // With no masters key the font keeps the one master it starts with; an explicit empty list, on
  // the next line, empties it.
  EXPECT_EQ(font.masters.size(), 1u);
  EXPECT_TRUE(read_ok<Font>(R"({"masters":[]})").masters.empty());
  // The format text is kept as read, whatever number it ends in.
  EXPECT_EQ(read_ok<Font>(R"(["quillora/7",{},[]])").format, "quillora/7");

  // One value is enough for a BoardClip, whereas a Clip needs all of its three elements, as the
  // error rows show.
  EXPECT_EQ(read_ok<BoardClip>("[1]").quillora_clip, 1);

  // The trademark and the embedding bits are written only when stated; a file
  // without them reads as not stated, which differs from fsType 0.
  const Info older = read_ok<Info>(R"({"family":"Old","upm":1000})");
  EXPECT_EQ(older.trademark, "");
  EXPECT_EQ(older.fs_type, std::nullopt);
  EXPECT_EQ(read_ok<Info>(R"({"fs_type":null})").fs_type, std::nullopt);
  Info stated;
  stated.trademark = "Quillora est une marque";
  stated.fs_type = 0;
  const std::string stated_text = write_json_text(stated);
  // Comparing from "upm" on fixes the place of the two later keys: they follow the last of the
  // keys that are written without condition.
  EXPECT_EQ(stated_text.substr(stated_text.find(R"("upm")")),
            R"("upm":1000,"trademark":"Quillora est une marque","fs_type":0})");
  EXPECT_EQ(read_ok<Info>(stated_text), stated);
}

// One row per message the record mappings add to the codec's own.
// Stroke values come back as written, and a node read without any (or with
// them null) holds no stroke record, as a node drawn without them.
TEST(PersistedRecords, NodeStrokeValuesComeBackAndAPlainNodeHoldsNoRecord) {
  Node stroked{1, 2, NodeKind::Curve};
  stroked.set_w(0.5);
  // Zero is a stated value, not an absent one, so the text must hold "cap":0.0.
  stroked.set_cap(0);
  stroked.set_seam(7);
  stroked.set_a(-30);
  const std::string text = write_json_text(stroked);
  EXPECT_EQ(text, R"({"x":1.0,"y":2.0,"kind":"Curve","w":0.5,"cap":0.0,"seam":7,"a":-30.0})");
  EXPECT_EQ(read_ok<Node>(text), stroked);
  // One stroke value is enough to need the record; the other three stay unset and must not be read
  // as zero.
  Node seam_only{1, 2, NodeKind::Curve};
  seam_only.set_seam(7);
  EXPECT_EQ(read_ok<Node>(R"({"x":1,"y":2,"kind":"Curve","seam":7})"), seam_only);
  // Three ways to write a node without strokes: keys missing, keys null, and an array that ends
  // before them.
  for (const char* plain : {R"({"x":1,"y":2,"kind":"Curve"})", R"({"x":1,"y":2,"kind":"Curve","w":null,"a":null})",
                            R"([1,2,"Curve"])"}) {
    const Node n = read_ok<Node>(plain);
    // Both checks are needed: the node must equal one drawn without strokes, and reading the nulls
    // must not have created a record on the way.
    EXPECT_FALSE(n.has_stroke_record()) << plain;
    EXPECT_EQ(n, (Node{1, 2, NodeKind::Curve})) << plain;
  }
}

// The whole message is compared, position included. Columns count from 1 and mark how far the
// reader had got: in {"x":0,"x":1} the second key ends at column 10, so the duplicate is reported
// there, before its value is read.
TEST(PersistedRecords, ReadingErrors) {
  struct Case {
    // Each instance of read_error has the same signature, so a plain function pointer lets one
    // table mix records of different types.
    std::string (*read)(std::string_view);
    std::string_view text;
    std::string_view error;
  };
  // Missing fields are noticed only at the closing brace, hence column 2 for "{}". Unknown keys
  // are skipped, so "noeuds" ends as a missing `nodes`. A fixed-size array that is too short gives
  // an invalid length at its end, but one that is too long gives trailing characters at the first
  // extra element: column 18 for the 3 in {"modules":[[1,2,3]]}. Seam refuses arrays altogether.
  const Case cases[] = {
      {read_error<Node>, "{}", "missing field `x` at line 1 column 2"},
      {read_error<Node>, R"({"x":0,"y":0})", "missing field `kind` at line 1 column 13"},
      {read_error<Node>, "[1,2]", "invalid length 2, expected struct Node with 9 elements at line 1 column 5"},
      {read_error<Node>, R"({"x":0,"y":0,"kind":"line"})",
       "unknown variant `line`, expected one of `Move`, `Line`, `Curve`, `Off` at line 1 column 26"},
      {read_error<Node>, R"({"x":0,"y":0,"kind":3})",
       "invalid type: integer `3`, expected one of `Move`, `Line`, `Curve`, `Off` at line 1 column 21"},
      {read_error<Node>, R"({"x":0,"x":1})", "duplicate field `x` at line 1 column 10"},
      {read_error<Node>, R"({"x":0,"y":0,"kind":"Off","seam":7.5})",
       "invalid type: floating point `7.5`, expected u32 at line 1 column 36"},
      {read_error<Contour>, R"({"nodes":[]})", "missing field `closed` at line 1 column 12"},
      {read_error<Contour>, R"({"noeuds":[],"closed":true})", "missing field `nodes` at line 1 column 27"},
      {read_error<Component>, R"({"base":"a","xform":[1,0,0,1,0]})",
       "invalid length 5, expected an array of length 6 at line 1 column 31"},
      {read_error<Component>, R"({"base":"a","xform":[1,0,0,1,0,null]})",
       "invalid type: null, expected f64 at line 1 column 35"},
      {read_error<Note>, R"({"x":0,"y":0})", "missing field `text` at line 1 column 13"},
      {read_error<Guide>, "5", "invalid type: integer `5`, expected struct Guide at line 1 column 1"},
      {read_error<Seam>, "{}", "missing field `id` at line 1 column 2"},
      {read_error<Seam>, R"({"id":1,"kind":"bridge"})", "missing field `continuity` at line 1 column 24"},
      {read_error<Seam>, "[1]", "invalid type: sequence, expected struct Seam at line 1 column 0"},
      {read_error<Seam>, R"({"id":1,"kind":"Bridge"})",
       "unknown variant `Bridge`, expected one of `bridge`, `tangent`, `spiro` at line 1 column 23"},
      {read_error<Brush>, R"({"nib":"round"})", "unknown variant `round`, expected `Round` or `Broad` at line 1 column 14"},
      {read_error<LiquidNode>, R"({"x":1,"y":2})", "missing field `r` at line 1 column 13"},
      {read_error<LiquidStroke>, "{}", "missing field `nodes` at line 1 column 2"},
      {read_error<LiquidStroke>, "[]", "invalid length 0, expected struct LiquidStroke with 1 element at line 1 column 2"},
      {read_error<ColorLayer>, R"({"glyph":"a","color":70000})",
       "invalid value: integer `70000`, expected u16 at line 1 column 26"},
      {read_error<ColorLayer>, R"(["a"])", "invalid length 1, expected struct ColorLayer with 2 elements at line 1 column 5"},
      {read_error<ScanImage>, R"({"w":1,"h":1})", "missing field `png` at line 1 column 13"},
      {read_error<ScanImage>, R"([1,1,"",0,0])", "invalid length 5, expected struct ScanImage with 7 elements at line 1 column 12"},
      {read_error<ScanGlyph>, R"(["a",{}])", "invalid length 2, expected struct ScanGlyph with 3 elements at line 1 column 8"},
      {read_error<Glyph>, R"({"modules":[[1,2,3]]})", "trailing characters at line 1 column 18"},
      {read_error<Glyph>, R"({"mark":256})", "invalid value: integer `256`, expected u8 at line 1 column 11"},
      {read_error<Info>, R"({"upm":1000.0})", "invalid type: floating point `1000.0`, expected u16 at line 1 column 13"},
      {read_error<Info>, R"({"family":"a","family":"b"})", "duplicate field `family` at line 1 column 22"},
      {read_error<Info>, R"({"fs_type":65536})", "invalid value: integer `65536`, expected u16 at line 1 column 16"},
      {read_error<Info>, R"({"fs_type":-1})", "invalid value: integer `-1`, expected u16 at line 1 column 13"},
      {read_error<Info>, R"({"trademark":7})", "invalid type: integer `7`, expected a string at line 1 column 14"},
      {read_error<Axis>, R"(["wght","Weight",100])", "invalid length 3, expected struct Axis with 6 elements at line 1 column 21"},
      {read_error<Axis>, R"({"Tag":"w","name":"n","min":0,"default":0,"max":0})", "missing field `tag` at line 1 column 50"},
      {read_error<Master>, R"({"location":{"wght":null}})", "invalid type: null, expected f64 at line 1 column 24"},
      {read_error<Fix>, R"({"first":"a","second":"b"})", "missing field `kind` at line 1 column 26"},
      {read_error<Fix>, R"({"first":"a","second":"b","kind":"ligature"})",
       "unknown variant `ligature`, expected `Ligature` or `Alternate` at line 1 column 43"},
      {read_error<ModuleStyle>, R"({"shape":[2,2,2],"size":[1,1,1,1]})",
       "invalid length 3, expected an array of length 4 at line 1 column 16"},
      {read_error<ModuleGrid>, R"({"cols":-1})", "invalid value: integer `-1`, expected usize at line 1 column 10"},
      {read_error<std::vector<Palette>>, "[[[255,0,0]]]", "invalid length 3, expected an array of length 4 at line 1 column 11"},
      {read_error<BoardItem>, R"({"Drawing":{"layer":{}}})", "missing field `name` at line 1 column 23"},
      {read_error<BoardItem>, R"({"Drawing":["a"]})",
       "invalid length 1, expected struct variant BoardItem::Drawing with 3 elements at line 1 column 16"},
      {read_error<BoardItem>, R"("Text")", "invalid type: unit variant, expected newtype variant at line 1 column 6"},
      {read_error<BoardItem>, R"("Drawing")", "invalid type: unit variant, expected struct variant at line 1 column 9"},
      {read_error<BoardItem>, R"({"Text":{},"Image":{}})", "expected value at line 1 column 10"},
      {read_error<BoardItem>, R"({"Texte":{}})",
       "unknown variant `Texte`, expected one of `Drawing`, `Text`, `Image`, `Staff`, `Guide`, `GlyphCopy` at line 1 column 8"},
      {read_error<BoardItem>, R"({"Text":{"x":null}})", "invalid type: null, expected f64 at line 1 column 17"},
      {read_error<PosterItem>, R"({"Rect":{}})", "unknown variant `Rect`, expected `Text` or `Shape` at line 1 column 7"},
      {read_error<TextFrame>, R"({"align":"center"})",
       "unknown variant `center`, expected one of `Left`, `Center`, `Right`, `Justify`, `JustifyAll` at line 1 column 17"},
      {read_error<TextFrame>, R"({"vars":[["wght"]]})", "invalid length 1, expected a tuple of size 2 at line 1 column 17"},
      {read_error<TextFrame>, R"({"color":[17,17]})", "invalid length 2, expected an array of length 3 at line 1 column 16"},
      {read_error<TextFrame>, "[0,0,0,0,0]", "invalid type: integer `0`, expected a string at line 1 column 10"},
      {read_error<TextLine>, R"(["a",1,2,3,4,5,6])", "invalid type: integer `1`, expected a string at line 1 column 6"},
      {read_error<Poster>, R"({"margins":[10,10,10]})", "invalid length 3, expected an array of length 4 at line 1 column 21"},
      {read_error<Poster>, R"({"background":[0,0,0,0]})", "trailing characters at line 1 column 22"},
      {read_error<PageGrid>, R"({"columns":6.0})", "invalid type: floating point `6.0`, expected usize at line 1 column 14"},
      {read_error<Font>, R"({"features":"","features":""})", "duplicate field `features` at line 1 column 25"},
      {read_error<Font>, R"({"info":null})", "invalid type: null, expected struct Info at line 1 column 12"},
      {read_error<Font>, R"({"cross":{"a":{}}})", "missing field `b` at line 1 column 17"},
      {read_error<Font>, "{}x", "trailing characters at line 1 column 3"},
      {read_error<Font>, "\"x\"", "invalid type: string \"x\", expected struct Font at line 1 column 3"},
      {read_error<Clip>, R"({"quillora_clip":1,"contours":[]})", "missing field `components` at line 1 column 33"},
      {read_error<Clip>, "[1]", "invalid length 1, expected struct Clip with 3 elements at line 1 column 3"},
      {read_error<BoardClip>, "[]", "invalid length 0, expected struct Clip with 4 elements at line 1 column 2"},
      {read_error<BoardClip>, R"({"quillora_clip":true})", "invalid type: boolean `true`, expected u8 at line 1 column 21"},
  };
  // EXPECT lets the remaining rows run after a mismatch, and the printed text tells which row
  // failed.
  for (const Case& c : cases) EXPECT_EQ(c.read(c.text), c.error) << c.text;
}

TEST(PersistedRecords, SeededRandomGlyphsAndFontsRoundTrip) {
  // The fixed seed gives the same records on each run, so a failure can be reproduced. Changing
  // the generator's draws changes the records tested here.
  test_records::RandomRecords random(20261215);
  for (int i = 0; i < 1000; ++i) {
    Glyph glyph = random.glyph();
    std::string text = write_json_text(glyph);
    auto back = read_json_text<Glyph>(text);
    // ASSERT and not EXPECT: the next line dereferences the result, which holds no value after a
    // failed read.
    ASSERT_TRUE(back.ok()) << back.error() << "\n" << text;
    ASSERT_EQ(*back, glyph) << text;
    // Writing the record again must give the same text, which catches differences the comparison
    // above does not see, such as a zero that lost its sign.
    ASSERT_EQ(write_json_text(*back), text);
  }
  for (int i = 0; i < 1000; ++i) {
    Font font = random.font();
    // The writer is used directly, and not through write_json_text, to get at its count of
    // repairs.
    JsonWriter writer;
    write_json(writer, font);
    // The generator makes finite numbers only, so any repair here would mean that a good value was
    // altered on writing.
    ASSERT_EQ(writer.repaired_count(), 0);
    std::string text = writer.take();
    auto back = read_json_text<Font>(text);
    ASSERT_TRUE(back.ok()) << back.error();
    // Fonts are compared by same_saved_fields and not by ==, as the round trip only promises what
    // is written to the text.
    ASSERT_TRUE(same_saved_fields(*back, font)) << text;
    ASSERT_EQ(write_json_text(*back), text);
  }
}

// Numbers whose reader refuses null come out as their field's default and are
// counted; numbers that read null as not-a-number stay null.
TEST(PersistedRecords, NonFiniteValuesWrittenReadably) {
  Font font;
  font.axes.push_back(Axis{"wght", "Weight", kNaN, 400, kInf});
  font.spacing = SpacingParams{kInf, 15};
  Poster poster;
  poster.width = kNaN;
  TextFrame frame;
  frame.vars.push_back({"wght", std::numeric_limits<float>::infinity()});
  poster.items.push_back(frame);
  font.posters.push_back(poster);
  Glyph glyph = new_glyph("a");
  Layer layer;
  layer.width = kNaN;
  layer.components.push_back(Component{"b", Affine{kNaN, 0, 0, 1, 0, 0}});
  layer.ink = default_brush();
  layer.ink->gamma = -kInf;
  glyph.layers["m01"] = layer;
  font.glyphs.emplace_back(glyph);
  // Indexing the first master relies on a default Font already holding one.
  font.masters[0].ascender = kInf;

  JsonWriter writer;
  write_json(writer, font);
  // The seven are the axis min and max, the spacing's space, the poster width, the frame's
  // variation value, the component's transform and the brush gamma. The layer width and the
  // ascender are also not finite, but they are written as null and not counted.
  EXPECT_EQ(writer.repaired_count(), 7);
  std::string text = writer.take();
  auto back = read_json_text<Font>(text);
  ASSERT_TRUE(back.ok()) << back.error();
  // Each repaired number takes the default of its own field and not a common zero: 0 for the axis
  // bounds, but 60, 210 and 1.4 for the space, the poster width and the gamma below.
  EXPECT_EQ(back->axes[0].min, 0);
  EXPECT_EQ(back->axes[0].max, 0);
  EXPECT_EQ(back->spacing->space, 60);
  EXPECT_EQ(back->posters[0].width, 210);
  EXPECT_EQ(std::get<TextFrame>(back->posters[0].items[0]).vars[0].second, 0.0f);
  const Layer& read_layer = back->glyphs[0]->layers.at("m01");
  EXPECT_TRUE(std::isnan(read_layer.width));
  // Only the first entry was NaN. The others already were those of the identity, so the repair has
  // to bring the whole transform back to it.
  EXPECT_EQ(read_layer.components[0].xform, Affine{});
  EXPECT_EQ(read_layer.ink->gamma, 1.4);
  // The infinity went out as null and comes back as NaN: the fact that it was not a number
  // survives, but not which kind it was.
  EXPECT_TRUE(std::isnan(back->masters[0].ascender));
}

}  // namespace
}  // namespace quillora
