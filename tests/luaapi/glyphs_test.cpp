// Glyph records and font information through the script API.
#include "api_fixture.h"
#include "core/model/kerning.h"

namespace quillora::lua {
namespace {

// Glyph A also owns U+00C0, but the record shows only its first code point, 65. A missing mark
// reads as nil and missing colour layers as false, so color tells whether there are any, not which
// ones. An unknown glyph gives nil.
TEST(ApiGlyphs, GlyphRecordShowsTheFirstCodePointAndTheLayerKeys) {
  Font font = api_font();
  // A layer key in braces stands for a place on the axes instead of a master, and is listed with
  // the master ids.
  edit_glyph(font, 0).layers["{wght=700}"] = Layer{};
  edit_glyph(font, 0).mark = 3;
  edit_glyph(font, 0).color_layers.push_back(ColorLayer{"V", 0});
  const std::string script =
      "local g = glyph('A')\n"
      "print(g.name, g.unicode, math.type(g.unicode), g.note, g.export, g.mark, table.concat(g.layers, ','), g.color)\n"
      "print(glyph('nothing'), glyph('V').mark, glyph('V').color)";
  EXPECT_EQ(output_of(font, script), "A\t65\tinteger\t\ttrue\t3\tm01,m02,{wght=700}\ttrue\nnil\tnil\tfalse\n");
}

// An existing name returns false, and that test comes before the code point: add_glyph('V', 0x41)
// is no error although 0x41 belongs to A. Renaming to the same name or to a taken one also returns
// false and changes nothing.
TEST(ApiGlyphs, AddRemoveAndRename) {
  Font font = api_font();
  // The pair is set before the run so that the rename has a kerning key to carry along; A must
  // become Alpha while the value stays -40.
  set_kerning_pair(font, "m01", "A", "V", -40);
  const std::string script =
      "print(add_glyph('a', 0x61), add_glyph('a'), add_glyph('V', 0x41))\n"
      "local g = glyph('a') print(g.unicode, #g.layers, layer == nil)\n"
      "print(remove_glyph('acute'), remove_glyph('acute'))\n"
      "print(rename_glyph('A', 'A'), rename_glyph('A', 'V'), rename_glyph('A', 'Alpha'))";
  const ScriptOutcome o = run_on(font, script);
  ASSERT_TRUE(o.ok()) << o.message;
  EXPECT_EQ(o.output, "true\tfalse\tfalse\n97\t2\tfalse\ntrue\tfalse\nfalse\tfalse\ttrue\n");
  const Font& out = *o.font;
  const Glyph* a = glyph_by_name(out, "a");
  ASSERT_TRUE(a);
  // A new glyph gets one layer for each master, each with a starting width, here 500.
  EXPECT_EQ(a->layers.at("m02").width, 500);
  // The composite lost its acute component and follows the rename.
  const Glyph* composite = glyph_by_name(out, "Aacute");
  ASSERT_EQ(composite->layers.at("m01").components.size(), 1u);
  EXPECT_EQ(composite->layers.at("m01").components[0].base, "Alpha");
  EXPECT_EQ(out.masters[0].kerning.at("Alpha").at("V"), -40);
}

// The order matters: A must give up its characters before V can take 0x41, or the call is refused
// as a duplicate. Leaving out the last argument clears a note or a mark. A mark can be given by
// name, and 'blue' is stored as 5.
TEST(ApiGlyphs, SettersChangeTheGlyphAndSetTheFlag) {
  const std::string script =
      "set_unicode('A', nil) set_unicode('V', 0x41) set_note('V', 'n') set_note('V') "
      "set_mark('n', 'blue') set_mark('A', 2) set_mark('A') set_export('n', false)\n"
      "local a, v, n = glyph('A'), glyph('V'), glyph('n')\n"
      "print(a.unicode, v.unicode, v.note, n.mark, a.mark, n.export)";
  const ScriptOutcome o = run_on(api_font(), script);
  ASSERT_TRUE(o.ok()) << o.message;
  EXPECT_EQ(o.output, "nil\t65\t\t5\tnil\tfalse\n");
  EXPECT_TRUE(o.changed);
  // nil removes all the code points, U+00C0 included, not just the first one shown to scripts.
  EXPECT_TRUE(glyph_by_name(*o.font, "A")->unicodes.empty());
}

// A key in braces for a layer with no notes gives an empty list. A word that is neither a master
// id nor such a key is refused, as 'Regular' is below.
TEST(ApiGlyphs, NotesOfALayer) {
  Font font = api_font();
  edit_glyph(font, 0).layers["m01"].notes.push_back(Note{10, 20.5, "ici"});
  EXPECT_EQ(output_of(font, "local n = notes('A', 'm01') print(#n, n[1].x, n[1].y, n[1].text, #notes('A', '{wght=700}'))"),
            "1\t10\t20.5\tici\t0\n");
}

// Spaces around the family name are kept, and a name made only of spaces is refused in the next
// test. The empty designer prints as an empty string, not nil.
TEST(ApiGlyphs, FontInformationIsReadAndReplacedWhole) {
  const std::string script =
      "local i = font_info() print(i.family, i.vendor_id, math.type(i.upm), i.upm, i.version_major)\n"
      "set_font_info({family = ' Nouvelle ', vendor_id = 'AB', version_minor = 3})\n"
      "i = font_info() print('[' .. i.family .. ']', i.vendor_id, i.version_minor, i.designer)\n"
      "print(#features())";
  EXPECT_EQ(output_of(api_font(), script), "Essai\tNONE\tinteger\t1000\t1\n[ Nouvelle ]\tAB\t3\t\n0\n");
  // An empty table is accepted and still marks the run as changed, as set_master does.
  const ScriptOutcome o = run_on(api_font(), "set_font_info({})");
  EXPECT_TRUE(o.changed);
}

// Arguments are checked before the glyph is looked up: the bad name '1x', the surrogate 0xD800 and
// the non-boolean 1 are each reported although 'nothing' does not exist. U+00C0 is refused for V
// because every code point of A is reserved, not only its first. set_export takes true or false
// alone and does not read 1 or nil as a truth value.
TEST(ApiGlyphs, RefusedCallsChangeNothing) {
  expect_refusals(api_font(),
                  {
                      {"add_glyph('9a')",
                       "nom de glyphe invalide « 9a » : lettres ASCII, chiffres, point, tiret et soulignement, 63 "
                       "caractères au plus, ni chiffre ni point en tête",
                       "invalid glyph name \"9a\": ASCII letters, digits, period, hyphen and underscore, 63 characters "
                       "at most, not starting with a digit or a period"},
                      {"add_glyph('B', 0x56)", "U+0056 est déjà le caractère du glyphe « V »",
                       "U+0056 is already the character of glyph \"V\""},
                      {"rename_glyph('nothing', '1x')",
                       "nom de glyphe invalide « 1x » : lettres ASCII, chiffres, point, tiret et soulignement, 63 "
                       "caractères au plus, ni chiffre ni point en tête",
                       "invalid glyph name \"1x\": ASCII letters, digits, period, hyphen and underscore, 63 characters "
                       "at most, not starting with a digit or a period"},
                      {"rename_glyph('nothing', 'B')", "glyphe « nothing » inconnu", "unknown glyph \"nothing\""},
                      {"set_unicode('nothing', 0xD800)",
                       "point de code U+D800 : demi-code de substitution (D800 à DFFF), pas un caractère",
                       "code point U+D800: surrogate (D800 to DFFF), not a character"},
                      {"set_unicode('V', 0xC0)", "U+00C0 est déjà le caractère du glyphe « A »",
                       "U+00C0 is already the character of glyph \"A\""},
                      {"set_note('nothing', 'x')", "glyphe « nothing » inconnu", "unknown glyph \"nothing\""},
                      {"set_export('nothing', 1)", "set_export : true ou false attendu, pas 1",
                       "set_export: true or false expected, not 1"},
                      {"set_export('A')", "set_export : true ou false attendu, pas nil",
                       "set_export: true or false expected, not nil"},
                      {"notes('A', 'Regular')", "master « Regular » inconnu : masters m01, m02",
                       "unknown master \"Regular\": masters m01, m02"},
                      {"set_font_info({family = '   '})", "set_font_info : la famille ne peut pas être vide",
                       "set_font_info: the family cannot be empty"},
                      {"set_font_info({upm = 2048})",
                       "set_font_info : champ « upm » inconnu (family, designer, designer_url, manufacturer, "
                       "manufacturer_url, copyright, license, license_url, description, vendor_id, version_major, "
                       "version_minor)",
                       "set_font_info: unknown field \"upm\" (family, designer, designer_url, manufacturer, "
                       "manufacturer_url, copyright, license, license_url, description, vendor_id, version_major, "
                       "version_minor)"},
                      {"set_font_info({vendor_id = 'ABCDE'})", "set_font_info : vendor_id de 1 à 4 caractères ASCII",
                       "set_font_info: vendor_id must be 1 to 4 ASCII characters"},
                      {"set_font_info({vendor_id = 'é'})", "set_font_info : vendor_id de 1 à 4 caractères ASCII",
                       "set_font_info: vendor_id must be 1 to 4 ASCII characters"},
                      {"set_font_info({vendor_id = ''})", "set_font_info : vendor_id de 1 à 4 caractères ASCII",
                       "set_font_info: vendor_id must be 1 to 4 ASCII characters"},
                  });
}

TEST(ApiGlyphs, AddingStopsAtTheOpenTypeGlyphLimit) {
  Font font;
  // The glyphs go straight into the vector, without the checks of add_glyph, and are named g0 to
  // g65534. That makes exactly 65535, so the very next glyph is over the limit.
  for (int i = 0; i < 65535; ++i) font.glyphs.push_back(new_glyph("g" + std::to_string(i)));
  // The direct insertions need one pass over the index afterwards, before a script looks up glyphs
  // by name.
  reindex_glyphs(font);
  // add_language creates glyphs too, so it must respect the same limit and name itself in the
  // message.
  expect_refusals(font, {{"add_glyph('extra')", "add_glyph : la fonte a déjà 65535 glyphes (limite OpenType)",
                          "add_glyph: the font already has 65535 glyphs (OpenType limit)"},
                         {"add_language('pl')", "add_language : la fonte a déjà 65535 glyphes (limite OpenType)",
                          "add_language: the font already has 65535 glyphs (OpenType limit)"}});
}

}  // namespace
}  // namespace quillora::lua
