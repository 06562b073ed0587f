// Anchors, components and guides through the script API.
#include "api_fixture.h"

namespace quillora::lua {
namespace {

// Runs scripts on the small font of api_font and checks both what they print and what the returned
// font holds for anchors, components and guides. The font passed in is const to the run, so edits
// are looked up in the outcome's font. Aligned components take their place from anchors, a _top
// anchor resting on the top of the base, which is why changing an anchor in one test moves a
// component. Refused calls go through expect_refusals, which compares the messages in both
// languages and the project text before and after.
TEST(ApiAnchors, AnchorsAreReadByNameAndSetInPlace) {
  Font font = api_font();
  // A already has a top anchor at 300, 700. The table given to the script is keyed by name, so of
  // two anchors with the same name the later one, 310, 720, is seen.
  edit_glyph(font, 0).layers["m01"].anchors.push_back(Anchor{"top", 310, 720});
  // Reading anchors of an unknown glyph or master gives an empty table, for which next returns
  // nil, rather than an error. 'Bold' is the name of m02, not its id, and so finds nothing.
  const std::string script =
      "local a = anchors('A', 'm01') print(a.top.x, a.top.y)\n"
      "print(next(anchors('nothing', 'm01')), next(anchors('A', 'Bold')))\n"
      "set_anchor('V', 'm01', 'top', 1, 2) set_anchor('V', 'm01', 'bottom', 3, 4) set_anchor('V', 'm01', 'top', 5, 6)\n"
      "set_anchor('V', '{wght=700}', '_top', 7, 8)";
  const ScriptOutcome o = run_on(font, script);
  ASSERT_TRUE(o.ok()) << o.message;
  EXPECT_EQ(o.output, "310\t720\nnil\tnil\n");
  // A reference into the outcome's font, valid only as long as o lives.
  const Glyph& v = *glyph_by_name(*o.font, "V");
  const auto& anchors = v.layers.at("m01").anchors;
  // Three calls leave two anchors: the second 'top' overwrites the first in its slot, so the order
  // stays top, bottom.
  ASSERT_EQ(anchors.size(), 2u);
  EXPECT_EQ(anchors[0], (Anchor{"top", 5, 6}));
  EXPECT_EQ(anchors[1], (Anchor{"bottom", 3, 4}));
  // The glyph had layers for its masters only; setting an anchor on this key created the layer.
  EXPECT_EQ(v.layers.at("{wght=700}").anchors.size(), 1u);
}

TEST(ApiAnchors, ComponentsAreListedAtTheirAlignedPlace) {
  Font font = api_font();
  // Index 4 is Aacute, the fifth glyph added by the fixture.
  Layer& m01 = edit_glyph(font, 4).layers["m01"];
  // Mirrors A by x → 600 − x. Its top anchor at 300 lands on 600 − 300 = 300, so the acute keeps
  // its place at 300, 700.
  m01.components[0].xform = Affine{-1, 0, 0, 1, 600, 0};
  const std::string script =
      "local c = components('Aacute', 'm01')\n"
      "print(#c, c[1].base, c[1].xform and #c[1].xform, c[1].xform and c[1].xform[5], c[2].base, c[2].dx, c[2].dy, "
      "c[2].aligned, c[2].xform)\n"
      "set_anchor('A', 'm02', 'top', 100, 650)\n"
      "c = components('Aacute', 'm02') print(c[2].dx, c[2].dy)\n"
      "print(#components('nothing', 'm01'), #components('A', 'Bold'))";
  // The fixture stores the acute at 0, 0, but the script sees where alignment puts it. Moving the
  // top of A in m02 to 100, 650 moves it there at once. A component that is only shifted has no
  // xform field.
  const ScriptOutcome o = run_on(font, script);
  ASSERT_TRUE(o.ok()) << o.message;
  EXPECT_EQ(o.output, "2\tA\t6\t600\tacute\t300\t700\ttrue\tnil\n100\t650\n0\t0\n");
}

// The result counts flags that really changed: clearing the acute in two masters gives 2,
// repeating it gives 0, and the call without arguments then sets both components in both masters,
// 4.
TEST(ApiAnchors, AlignComponentsCountsTheFlagsItChanged) {
  const std::string script =
      "print(align_components('Aacute', false), align_components({'Aacute'}, false), align_components())";
  const ScriptOutcome o = run_on(api_font(), script);
  ASSERT_TRUE(o.ok()) << o.message;
  EXPECT_EQ(o.output, "2\t0\t4\n");  // one flag per layer of each master
  const ScriptOutcome unchanged = run_on(api_font(), "print(align_components('Aacute', 0))");
  EXPECT_EQ(unchanged.output, "2\n");  // 0 is a true value: the A components become aligned
  // A has no components, so nothing can change and the run must not report a changed font.
  const ScriptOutcome again = run_on(api_font(), "align_components('A')");
  EXPECT_FALSE(again.changed);
}

// Setting guides replaces the whole list, so an empty table clears it. A layer key the glyph does
// not have yet reads as an empty list, unlike an unknown master such as 'Bold', which is refused.
TEST(ApiAnchors, GuidesOfLayersAndMasters) {
  const std::string script =
      "set_guides('n', 'm01', {{x = 10, angle = 90}, {y = 500, locked = true}})\n"
      "local g = guides('n', 'm01') print(#g, g[1].x, g[1].angle, g[2].y, g[2].locked, #guides('n', '{wght=700}'))\n"
      "set_master_guides('m02', {{y = 700}}) set_guides('n', 'm01', {})\n"
      "print(#guides('n', 'm01'))";
  const ScriptOutcome o = run_on(api_font(), script);
  ASSERT_TRUE(o.ok()) << o.message;
  EXPECT_EQ(o.output, "2\t10\t90\t500\ttrue\t0\n0\n");
  // masters[1] is m02; its guides belong to the master and are separate from those of the glyph's
  // layer.
  EXPECT_EQ(o.font->masters[1].guides.size(), 1u);
}

TEST(ApiAnchors, SetComponentsReplacesTheListAndAlignsAtOnce) {
  // An explicit dx wins over the one inside xform: 650 is kept, not 600. The acute leaves out
  // aligned and comes back aligned, while the others ask for false and keep their own offsets.
  const std::string script =
      "set_components('V', 'm01', {{base = 'A', xform = {-1, 0, 0, 1, 600, 0}, dx = 650, aligned = false}, {base = 'acute'}, "
      "{base = 'n', dy = 10, aligned = false}})\n"
      "local c = components('V', 'm01')\n"
      "print(#c, c[1].dx, c[1].xform[1], c[1].aligned, c[2].dx, c[2].dy, c[2].aligned, c[3].dy, c[3].aligned)\n"
      "set_components('V', '{wght=700}', {{base = 'A'}}) set_components('Aacute', 'm01', {})\n"
      "print(#components('V', '{wght=700}'), #components('Aacute', 'm01'))";
  const ScriptOutcome o = run_on(api_font(), script);
  ASSERT_TRUE(o.ok()) << o.message;
  // The acute rests on the top anchor of the mirrored A: 650 − 300.
  EXPECT_EQ(o.output, "3\t650\t-1\tfalse\t350\t700\ttrue\t10\tfalse\n1\t0\n");
  // Aligned at the call itself, not only when the run ends.
  const ScriptOutcome at_once = run_on(api_font(), "set_components('V', 'm01', {{base = 'A'}, {base = 'acute'}})\n"
                                                   "print(layer('V', 'm01').empty)");
  ASSERT_TRUE(at_once.ok()) << at_once.message;
  // Here A is neither mirrored nor shifted, so the acute sits at the x of its top anchor, 300.
  EXPECT_EQ(glyph_by_name(*at_once.font, "V")->layers.at("m01").components[1].xform.dx, 300);
}

TEST(ApiAnchors, RefusedCallsChangeNothing) {
  // The order of the checks shows in the messages: with an infinite x the number is refused before
  // the unknown glyph is noticed. A list is checked in full before anything is written, so a bad
  // second component or an unknown second name leaves the first untouched too. The cycle case
  // works because Aacute already contains A.
  expect_refusals(
      api_font(),
      {
          {"set_anchor('A', 'm01', '', 1, 2)", "ancre de A : nom vide (un nom comme top, bottom, _top est obligatoire)",
           "anchor of A: empty name (a name such as top, bottom, _top is required)"},
          {"set_anchor('A', 'm01', 'top left', 1, 2)", "ancre de A : nom « top left » invalide (non vide, sans espace)",
           "anchor of A: invalid name \"top left\" (not empty, no spaces)"},
          {"set_anchor('A', 'm01', 'top\\t', 1, 2)", "ancre de A : nom « top\t » invalide (non vide, sans espace)",
           "anchor of A: invalid name \"top\t\" (not empty, no spaces)"},
          {"set_anchor('nothing', 'm01', 'top', math.huge, 2)", "ancre top de nothing, x : valeur non finie (inf)",
           "anchor top of nothing, x: non-finite value (inf)"},
          {"set_anchor('A', 'm01', 'top', 1, 40000)", "ancre top de A, y : 40000 hors de −32767 à 32767",
           "anchor top of A, y: 40000 outside −32767 to 32767"},
          {"set_anchor('nothing', 'm01', 'top', 1, 2)", "glyphe « nothing » inconnu", "unknown glyph \"nothing\""},
          {"guides('nothing', 'm01')", "glyphe « nothing » inconnu", "unknown glyph \"nothing\""},
          {"guides('A', 'Bold')", "master « Bold » inconnu : masters m01, m02", "unknown master \"Bold\": masters m01, m02"},
          {"align_components(42)", "align_components : liste de noms attendue, pas integer",
           "align_components: list of names expected, not integer"},
          {"align_components(4.5)", "align_components : liste de noms attendue, pas number",
           "align_components: list of names expected, not number"},
          {"align_components({'Aacute', 'nothing'}, false)", "glyphe « nothing » inconnu", "unknown glyph \"nothing\""},
          {"set_guides('A', 'm01', {5})", "repères de A : le repère n° 1 n'est pas une table {x=, y=, angle=}",
           "guides of A: guide #1 is not a table {x=, y=, angle=}"},
          {"set_master_guides('Regular', {})", "master « Regular » inconnu", "unknown master \"Regular\""},
          {"set_components('nothing', 'm01', {{base = 'nothing'}})", "glyphe « nothing » inconnu",
           "unknown glyph \"nothing\""},
          {"set_components('A', 'Bold', {})", "master « Bold » inconnu : masters m01, m02",
           "unknown master \"Bold\": masters m01, m02"},
          {"set_components('A', 'm01', {{base = 'acute'}, {dx = 1}})", "composant 2 de A : champ base manquant",
           "component 2 of A: field base missing"},
          {"set_components('A', 'm01', {{base = {}}})", "composant 1 de A : champ base manquant",
           "component 1 of A: field base missing"},
          {"set_components('A', 'm01', {{base = 'B'}})", "composant 1 de A : glyphe « B » inconnu",
           "component 1 of A: unknown glyph \"B\""},
          {"set_components('A', 'm01', {{base = 'A'}})", "composant 1 de A : un glyphe ne peut pas se contenir",
           "component 1 of A: a glyph cannot contain itself"},
          {"set_components('A', 'm01', {{base = 'V', scale = 2}})",
           "composant 1 de A : champ « scale » inconnu (base, dx, dy, xform, aligned)",
           "component 1 of A: unknown field \"scale\" (base, dx, dy, xform, aligned)"},
          {"set_components('A', 'm01', {{base = 'Aacute'}})",
           "composants de A : cycle A → Aacute → A (un glyphe ne peut pas se contenir, même de proche en proche)",
           "components of A: cycle A → Aacute → A (a glyph cannot contain itself, even indirectly)"},
          {"set_components('A', 'm01', {{base = 'V', xform = {101, 0, 0, 1, 0, 0}}})",
           "composant 1 de A, xform : 101 hors de -100 à 100", "component 1 of A, xform: 101 outside -100 to 100"},
          {"set_components('A', 'm01', {{base = 'V', dy = 40000}})", "composant 1 de A, dy : 40000 hors de −32767 à 32767",
           "component 1 of A, dy: 40000 outside −32767 to 32767"},
          {"set_components('A', 'm01', {'V'})", "mauvais type : chaîne reçue, table attendue",
           "wrong type: string given, table expected"},
      });
  // Several malformed values share this one message. In Refusal the French text comes before the
  // English one, and swapping them would fail in both languages.
  const std::string six_fr =
      "composant 1 de A, xform : liste de six nombres attendue {xx, xy, yx, yy, dx, dy}, ex. {-1, 0, 0, 1, 500, 0}";
  const std::string six_en =
      "component 1 of A, xform: list of six numbers expected {xx, xy, yx, yy, dx, dy}, e.g. {-1, 0, 0, 1, 500, 0}";
  std::vector<Refusal> xforms;
  // Too few numbers, too many, a text '0' that is not converted, an extra named key, and a value
  // that is no table: the list must hold exactly six numbers and nothing else.
  for (const char* x : {"{1, 0, 0, 1, 0}", "{1, 0, 0, 1, 0, 0, 0}", "{1, 0, 0, 1, 0, '0'}", "{1, 0, 0, 1, 0, 0, k = 1}",
                        "'identity'"})
    xforms.push_back({"set_components('A', 'm01', {{base = 'V', xform = " + std::string(x) + "}})", six_fr, six_en});
  expect_refusals(api_font(), xforms);
}

}  // namespace
}  // namespace quillora::lua
