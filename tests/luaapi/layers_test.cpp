// Layers through the script API: the layer table and its brush, advance
// widths, curve joins, harmonizing, seams and notes.
#include "api_fixture.h"
#include "outline/node_text.h"

namespace quillora::lua {
namespace {

using testing::contour_of;
using testing::text_of;

// layer gives nil for an unknown glyph, an unknown master or a layer the glyph lacks, and raises
// no error. The empty field takes components into account: Aacute has no contours and is not
// empty, while the new glyph B is.
TEST(ApiLayers, TheLayerTableAndItsBrush) {
  Font font = api_font();
  edit_glyph(font, 1).layers.erase("m02");  // V has no layer under m02
  // An empty table gives the default brush, round and 60 wide at both min and max. The nib name
  // may be in capitals and is stored in small letters. width = 30 shows up as the minimum, and the
  // explicit max = 80 stands beside it. Leaving the brush out and passing nil both remove it.
  const std::string script =
      "local l = layer('A', 'm01')\n"
      "print(l.width, #l.contours, l.contours[1].closed, #l.contours[1].nodes, l.contours[1].nodes[2].kind, l.empty, "
      "#l.anchors, l.anchors[1].name, l.anchors[1].x, l.anchors[1].y, l.ink, l.components)\n"
      "print(layer('nothing', 'm01'), layer('A', 'Bold'), layer('A', '{wght=700}'), layer('V', 'm02'))\n"
      "add_glyph('B') print(layer('Aacute', 'm01').empty, #layer('Aacute', 'm01').contours, layer('B', 'm01').empty)\n"
      "set_ink('A', 'm01', {}) local b = layer('A', 'm01').ink\n"
      "print(b.name, b.nib, b.min, b.max, b.gamma, b.taper, b.angle, b.edge, b.smoothing, b.melt, b.soft_pressure)\n"
      "set_ink('A', 'm01', {nib = 'BROAD', width = 30, max = 80}) b = layer('A', 'm01').ink print(b.nib, b.min, b.max)\n"
      "set_ink('A', 'm01') set_ink('A', 'm02', {}) set_ink('A', 'm02', nil)\n"
      "print(layer('A', 'm01').ink, layer('A', 'm02').ink)";
  EXPECT_EQ(output_of(font, script),
            "600\t1\ttrue\t4\tline\tfalse\t1\ttop\t300\t700\tnil\tnil\n"
            "nil\tnil\tnil\tnil\n"
            "false\t0\ttrue\n"
            "Script\tround\t60\t60\t1\t0\t0\t0\t0\t0\tfalse\n"
            "broad\t30\t80\n"
            "nil\tnil\n");
  // On a layer the glyph lacks, set_ink changes nothing and raises no flag.
  const ScriptOutcome absent = run_on(font, "set_ink('V', 'm02', {}) set_ink('V', '{wght=700}', {})");
  ASSERT_TRUE(absent.ok()) << absent.message;
  EXPECT_FALSE(absent.changed);
}

// Reading brings aligned components up to date as a side effect, so the outcome's font can differ
// from the input while changed stays false. The flag tells of the script's edits, not of this
// realignment.
TEST(ApiLayers, ReadingALayerRealignsTheFontWithoutMarkingItChanged) {
  // The aligned acute of Aacute sits at 0, 0 while A's top anchor is at 300, 700.
  const ScriptOutcome o = run_on(api_font(), "local l = layer('A', 'm01')");
  ASSERT_TRUE(o.ok()) << o.message;
  EXPECT_FALSE(o.changed);
  // Components count from 0 here and from 1 in a script, where this one is components[2].
  const Component& acute = glyph_by_name(*o.font, "Aacute")->layers.at("m01").components[1];
  EXPECT_EQ(acute.xform.dx, 300);
  EXPECT_EQ(acute.xform.dy, 700);
}

// Fractions are kept, as in 512.25, and 0 is a valid width. 65535 is the largest one accepted, the
// top of the unsigned 16-bit advance in TrueType. On a layer the glyph lacks, the call does
// nothing and raises no flag.
TEST(ApiLayers, WidthsAreStoredAsGiven) {
  const std::string script =
      "set_width('A', 'm01', 512.25) set_width('V', 'm01', 65535) set_width('n', 'm01', -0.0) set_width('n', 'm02', 0)\n"
      "print(layer('A', 'm01').width, layer('V', 'm01').width, layer('n', 'm01').width)";
  const ScriptOutcome o = run_on(api_font(), script);
  ASSERT_TRUE(o.ok()) << o.message;
  EXPECT_EQ(o.output, "512.25\t65535\t0\n");
  // -0.0 equals 0 in a comparison, so the sign bit has to be read to know that the stored zero is
  // positive.
  EXPECT_FALSE(std::signbit(glyph_by_name(*o.font, "n")->layers.at("m01").width));
  EXPECT_FALSE(run_on(api_font(), "set_width('A', '{wght=700}', 10)").changed);
}

TEST(ApiLayers, CurveJoinsAndHarmonizing) {
  Font font = api_font();
  // The first contour runs along y = 0 to (100, 0), then curves to (200, 100) with its far handle
  // at (200, 45). The second has four nodes marked s; at the bottom one, (0, -100), the handles
  // are 50 and 60 long.
  Layer& a = edit_glyph(font, 0).layers["m01"];
  // A line into a quarter circle, and an "o" whose handles differ on each side of its nodes.
  a.contours = {contour_of("m0,0 l100,0 o155,0 o200,45 c200,100", false),
                contour_of("c0,-100s o60,-100 o100,-40 c100,0s o100,70 o40,100 c0,100s o-70,100 o-100,40 "
                           "c-100,0s o-100,-60 o-50,-100",
                           true)};
  // A second curve_to_line finds nothing left to do. harmonize takes its mode in French, or nil
  // for the default, and returns the number of joins changed and the number held. The last print
  // shows three zeros although two calls return two values each, since Lua keeps just the first
  // value of a call that is not last in the list.
  const ScriptOutcome o = run_on(font,
                                 "print(curve_to_line('A', 'm01'))\nprint(curve_to_line('A', 'm01'))\n"
                                 "local h, held = harmonize('A', 'm01', 'nœuds', 1) print(h > 0, held)\n"
                                 "print(harmonize('A', 'm01', nil, 0))\n"
                                 "print(curve_to_line('A', '{wght=700}'), harmonize('A', '{wght=700}', 'handles'))");
  ASSERT_TRUE(o.ok()) << o.message;
  // Fidelity 1 holds some nodes back; fidelity 0 then takes them.
  EXPECT_EQ(o.output, "1\t0\n0\t0\ntrue\t2\n2\t0\n0\t0\t0\n");
  EXPECT_TRUE(o.changed);
  const auto& contours = glyph_by_name(*o.font, "A")->layers.at("m01").contours;
  // Index 3 is the handle drawn at (200, 45). Once it lies on y = 0 with the node at (100, 0) and
  // the near handle at (155, 0), the curve starts with zero curvature, like the line before it.
  EXPECT_NEAR(contours[0].nodes[3].y, 0, 1e-9);  // the far handle continues the line
  // Square corners have no smooth join: nothing happens, no flag is raised.
  const ScriptOutcome square = run_on(api_font(), "print(curve_to_line('V', 'm01'), harmonize('V', 'm01', 'poignées', 0.5))");
  // The zeros are one value from curve_to_line and both from harmonize.
  EXPECT_EQ(square.output, "0\t0\t0\n");
  EXPECT_FALSE(square.changed);
}

TEST(ApiLayers, SeamsAreListedAndRemoved) {
  Font font = api_font();
  Layer& a = edit_glyph(font, 0).layers["m01"];
  a.contours.push_back(contour_of("m0,0 l100,0", false));
  // The node carries the id of the bridge, and that is how the seam gets its place. Indices start
  // at 1 in a script, so contours[1].nodes[1] is reported as contour 2, node 2.
  a.contours[1].nodes[1].set_seam(7);
  Seam bridge;
  bridge.id = 7;
  bridge.params = SeamParams{Continuity::Tangent, 0.5, 0.25, true};
  // No node carries the id of this seam, so its contour and node read as nil. It has a target
  // instead, and 0 is reported as 1.
  Seam tangent;
  tangent.id = 9;
  tangent.kind = SeamKind::Tangent;
  tangent.target = 0;
  a.seams = {bridge, tangent};
  // unsew takes 7.0 as the integer 7. It returns false when the seam is already gone, the id is
  // unknown or the layer is absent. It also clears the id on the node, which would otherwise refer
  // to a seam that no longer exists.
  const std::string script =
      "local s = seams('A', 'm01') print(#s, s[1].id, math.type(s[1].id), s[1].kind, s[1].continuity, s[1].tension, "
      "s[1].ease, s[1].live, s[1].contour, s[1].node, s[1].target)\n"
      "print(s[2].kind, s[2].contour, s[2].node, s[2].target, #seams('A', 'm02'), #seams('A', '{wght=700}'))\n"
      "print(unsew('A', 'm01', 7.0), unsew('A', 'm01', 7), unsew('A', 'm01', 8), unsew('A', '{wght=700}', 9))\n"
      "print(#seams('A', 'm01'), layer('A', 'm01').contours[2].nodes[2].seam)";
  const ScriptOutcome o = run_on(font, script);
  ASSERT_TRUE(o.ok()) << o.message;
  EXPECT_EQ(o.output,
            "2\t7\tinteger\tbridge\ttangent\t0.5\t0.25\ttrue\t2\t2\tnil\n"
            "tangent\tnil\tnil\t1\t0\t0\n"
            "true\tfalse\tfalse\tfalse\n"
            "1\tnil\n");
  // The outline stays as drawn.
  EXPECT_EQ(text_of(glyph_by_name(*o.font, "A")->layers.at("m01").contours[1]), "m0,0 l100,0");
  // Finding nothing to remove is not an edit, so the flag stays down.
  EXPECT_FALSE(run_on(font, "unsew('A', 'm01', 8)").changed);
}

// Each call replaces the whole list, so an empty table clears it. A missing x or y reads as 0.
// Notes are kept on {wght=700} although A has no outline there, whereas set_width and set_ink do
// nothing on such a layer.
TEST(ApiLayers, NotesReplaceTheLayersNotes) {
  const std::string script =
      "set_notes('A', 'm01', {{text = 'x'}, {x = 10.5, y = -20, text = 'courbe'}})\n"
      "set_notes('A', '{wght=700}', {{text = 'milieu'}})\n"
      "local n = notes('A', 'm01') print(#n, n[1].x, n[1].y, n[1].text, n[2].x, n[2].y, n[2].text)\n"
      "print(notes('A', '{wght=700}')[1].text) set_notes('A', 'm01', {}) print(#notes('A', 'm01'))";
  EXPECT_EQ(output_of(api_font(), script), "2\t0\t0\tx\t10.5\t-20\tcourbe\nmilieu\n0\n");
}

// Several calls are wrong twice, which fixes the order of the checks. set_width('nothing', 'm01',
// 70000) reports the width, and a bad nib, mode or fidelity is likewise reported before the
// unknown glyph. set_notes also goes through its list first and names the third entry, 'c', not
// the glyph.
TEST(ApiLayers, RefusedCallsChangeNothing) {
  // 65535.5 is refused, not rounded down to fit. Mode names are matched exactly, so 'Nodes' fails
  // although 'BROAD' is a valid nib. 0/0 is NaN, which compares false with both bounds, so a plain
  // test for below 0 or above 1 would let it through. Seam ids can be neither negative nor as
  // large as 4294967296, which is 2 to the power 32.
  expect_refusals(
      api_font(),
      {
          {"set_width('A', 'm01', 65535.5)", "chasse de A : 65535.5 dépasse 65535 (limite TrueType)",
           "advance width of A: 65535.5 exceeds 65535 (TrueType limit)"},
          {"set_width('A', 'm01', -1)", "chasse de A : -1 est négative", "advance width of A: -1 is negative"},
          {"set_width('A', 'm01', math.huge)", "chasse de A : valeur non finie (inf)",
           "advance width of A: non-finite value (inf)"},
          {"set_width('nothing', 'm01', 70000)", "chasse de nothing : 70000 dépasse 65535 (limite TrueType)",
           "advance width of nothing: 70000 exceeds 65535 (TrueType limit)"},
          {"set_width('A', 'Bold', 1)", "master « Bold » inconnu : masters m01, m02",
           "unknown master \"Bold\": masters m01, m02"},
          {"set_ink('A', 'Bold', {})", "master « Bold » inconnu : masters m01, m02",
           "unknown master \"Bold\": masters m01, m02"},
          {"set_ink('nothing', 'm01', {nib = 'pointed'})", "pinceau : bec « pointed » inconnu (round ou broad)",
           "brush: unknown nib \"pointed\" (round or broad)"},
          {"set_ink('nothing', 'm01', {})", "glyphe « nothing » inconnu", "unknown glyph \"nothing\""},
          {"harmonize('nothing', 'm01', 'Nodes')", "harmonize : mode « Nodes » inconnu (nodes ou handles)",
           "harmonize: unknown mode \u201cNodes\u201d (nodes or handles)"},
          {"harmonize('nothing', 'm01', 'nodes', 1.5)", "harmonize : la fidélité va de 0 à 1",
           "harmonize: fidelity ranges from 0 to 1"},
          {"harmonize('A', 'm01', nil, -0.1)", "harmonize : la fidélité va de 0 à 1", "harmonize: fidelity ranges from 0 to 1"},
          {"harmonize('A', 'm01', nil, 0/0)", "harmonize : la fidélité va de 0 à 1", "harmonize: fidelity ranges from 0 to 1"},
          {"harmonize('A', 'Bold')", "master « Bold » inconnu : masters m01, m02", "unknown master \"Bold\": masters m01, m02"},
          {"curve_to_line('nothing', 'm01')", "glyphe « nothing » inconnu", "unknown glyph \"nothing\""},
          {"seams('A', 'Bold')", "master « Bold » inconnu : masters m01, m02", "unknown master \"Bold\": masters m01, m02"},
          {"unsew('A', 'm01', -1)", "argument n° 3 : mauvais type : entier reçu, entier attendu",
           "argument #3: wrong type: integer given, integer expected"},
          {"unsew('A', 'm01', 4294967296)", "argument n° 3 : mauvais type : entier reçu, entier attendu",
           "argument #3: wrong type: integer given, integer expected"},
          {"set_notes('nothing', 'm01', {{text = 'a'}, {text = 'b'}, 'c'})",
           "notes de nothing, note n° 3 : pas une table {x=, y=, text=}",
           "notes of nothing, note #3: not a table {x=, y=, text=}"},
          {"set_notes('A', 'm01', {{x = 1}})", "notes de A, note n° 1 : champ text manquant",
           "notes of A, note #1: field text missing"},
          {"set_notes('A', 'm01', {{text = 'a', colour = 1}})", "notes de A, note n° 1 : champ « colour » inconnu (x, y, text)",
           "notes of A, note #1: unknown field \"colour\" (x, y, text)"},
          {"set_notes('A', 'm01', {{text = 'a', y = 40000}})", "notes de A, note n° 1, y : 40000 hors de −32767 à 32767",
           "notes of A, note #1, y: 40000 outside −32767 to 32767"},
          {"set_notes('A', 'Bold', {})", "master « Bold » inconnu : masters m01, m02",
           "unknown master \"Bold\": masters m01, m02"},
      });
}

}  // namespace
}  // namespace quillora::lua
