/*
 * Tests the reading and writing of Glyphs source files against an in-memory font. Reader tests
 * hand a property list to a helper that stores it in a temporary directory and reads it back;
 * writer tests build a font by code or read a sample, then compare the produced text or read it in
 * again. The round trips show which values survive, so a change to one direction usually needs its
 * counterpart in the other. Two rules run through many cases: the default master is moved to the
 * front, and locations are held in user values while the file holds design values. Messages are
 * checked word for word in French and English.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <tuple>

#include <fmt/format.h>

#include "base/lang_text.h"
#include "core/formats/glyphs/glyphs_file.h"
#include "core/formats/glyphs/glyphs_kept.h"
#include "core/model/glyph_set.h"
#include "test_support.h"
#include "weight_family.h"

using namespace quillora;

namespace {

// The text goes through a real file because the reader takes a path, and the path matters: syntax
// and number errors open with the file name, and a font without a family name takes it from there.
// A failed write comes back as a failed result, so it shows up in the caller's ASSERT_TRUE instead
// of looking like a reader fault.
Result<Font> read_text(const std::string& text, const std::string& file_name = "Test.glyphs", Lang lang = Lang::Fr) {
  TempDir dir;
  auto path = dir.path() / file_name;
  if (!write_file_safely(path, text)) return fail("cannot write the fixture");
  return read_glyphs_file(path, lang);
}

// A format-3 file with the given masters, axes and glyphs sections.
std::string v3(const std::string& body) { return "{\n.formatVersion = 3;\n" + body + "\nunitsPerEm = 1000;\n}"; }

// The key is a master's id or, for an intermediate layer, its location such as "{wght=400}". A
// missing key makes at() throw, which fails the test; the glyph itself is dereferenced unchecked,
// so it must exist. The reference points into the font and is good only while that font lives.
const Layer& layer_of(const Font& f, const std::string& glyph, const std::string& key) {
  return glyph_by_name(f, glyph)->layers.at(key);
}

}  // namespace

// The table pins both sides of the snapping rule: 700 - 4e-10 lies within a billionth of 700 and
// becomes "700", while 99.9999995 is 5e-7 away from 100 and keeps its digits. The tiny negative
// value must come out as "0" without a minus sign, and 1e300 is held at the largest signed 64-bit
// integer.
TEST(GlyphsFile, NumbersAndNames) {
  struct N { double v; const char* text; };
  // Every number with the digits it holds; what arithmetic leaves past the
  // twelfth digit goes, and a value a billionth off a whole number is that
  // number. Plain decimals always: readers take "1e-05" for a string.
  for (auto [v, text] : std::initializer_list<N>{{100.2504, "100.2504"}, {0.1, "0.1"}, {2.0004, "2.0004"},
                                                 {-0.0004, "-0.0004"}, {0.95238, "0.95238"}, {1100.66667, "1100.66667"},
                                                 {0.1 + 0.2, "0.3"}, {2.0 / 3.0, "0.6666666666666666"},
                                                 {99.9999995, "99.9999995"}, {-12, "-12"}, {1e300, "9223372036854775807"},
                                                 {-1.4210854715202004e-14, "0"}, {700 - 4e-10, "700"},
                                                 {2.5e-8, "0.000000025"}, {-1.2345678901234e-6, "-0.0000012345678901234"},
                                                 {NAN, "NaN"}, {INFINITY, "inf"}, {-INFINITY, "-inf"}})
    EXPECT_EQ(format_glyphs_number(v), text) << v;
  // A guide's angle, in full, is a number too.
  EXPECT_EQ(glyphs_guides_text({Guide{.x = 10, .y = 0, .angle = 2.5e-5}}), "guides = (\n{\nangle = 0.000025;\npos = (10,0);\n}\n);\n");
  // Letters, dots and underscores stay bare, but a lone digit is quoted, since a bare 1 would read
  // as a number. A space or an @ also calls for quotes, and inside them quotes, backslashes, line
  // feeds and carriage returns are escaped.
  struct Q { const char* in; const char* out; };
  for (auto [in, out] : std::initializer_list<Q>{{"Regular", "Regular"}, {"a.sc", "a.sc"}, {"_part", "_part"},
                                                 {"1", "\"1\""}, {"My Font", "\"My Font\""}, {"", "\"\""},
                                                 {"@MMK_L_O", "\"@MMK_L_O\""}, {"a\"b\\c\nd", "\"a\\\"b\\\\c\\nd\""},
                                                 {"a\rb", "\"a\\rb\""}})
    EXPECT_EQ(quote_glyphs_string(in), out) << in;
}

TEST(GlyphsFile, MastersAxesAndDefaults) {
  // Three masters on two axes; the second axis does not vary; the default master is the second.
  auto f = read_text(v3(R"(axes = ({name = Weight; tag = wght;}, {name = Width; tag = wdth;});
customParameters = ({name = "Variable Font Origin"; value = B;});
fontMaster = ({id = A; name = Light; axesValues = (100, 50);}, {id = B; name = Regular; axesValues = (400, 50);},
  {id = C; name = Bold; axesValues = (700, 50);});
glyphs = ({glyphname = a; layers = ({layerId = A; width = 500;});});
instances = ({name = Mid; axesValues = (550, 50);}, {name = Off; exports = 0; axesValues = (1, 1);},
  {name = VF; type = variable;});)"));
  ASSERT_TRUE(f) << f.error();
  // Width is 50 in each of the three masters, so it spans no range and is dropped; locations below
  // then carry the weight alone.
  ASSERT_EQ(f->axes.size(), 1u);
  EXPECT_EQ(f->axes[0].tag, "wght");
  EXPECT_EQ(f->axes[0].min, 100);
  // The default is the weight of master B, which the "Variable Font Origin" parameter names by its
  // id. It is neither the smallest value nor that of the first master in the file.
  EXPECT_EQ(f->axes[0].default_, 400);
  EXPECT_EQ(f->axes[0].max, 700);
  ASSERT_EQ(f->masters.size(), 3u);
  EXPECT_EQ(f->masters[0].id, "B");  // moved first; the file's ids stay
  EXPECT_EQ(f->masters[1].id, "A");
  EXPECT_EQ(f->masters[0].location, (Location{{"wght", 400}}));
  EXPECT_EQ(f->masters[0].ascender, 800);  // default 0.8 × upm
  // Three instances are listed and one remains: "Off" has exports = 0 and "VF" is a variable
  // setting, not a fixed style. The odd weight of 1 in "Off" must not reach the axis range either,
  // which stays 100 to 700.
  ASSERT_EQ(f->instances.size(), 1u);
  EXPECT_EQ(f->instances[0].location, (Location{{"wght", 550}}));
  // A master without a layer gets an empty one of 0.6 × upm.
  EXPECT_EQ(layer_of(*f, "a", "A").width, 500);
  // With 1000 units per em the filled-in width is 600. The empty layers matter because other code
  // can then look up a layer for each master id without a missing case.
  EXPECT_EQ(layer_of(*f, "a", "B").width, 600);
  EXPECT_EQ(layer_of(*f, "a", "C").width, 600);

  // Ids that cannot key layers (empty, repeated, shaped like a location key) are numbered.
  auto numbered = read_text(v3(R"(fontMaster = ({id = ""; name = One;}, {id = X; name = Two;}, {id = X; name = Three;},
  {id = "{wght=1}"; name = Four;});
glyphs = ({glyphname = a; layers = ({layerId = X; width = 500;});});)"));
  ASSERT_TRUE(numbered) << numbered.error();
  std::vector<std::string> ids;
  for (const Master& m : numbered->masters) ids.push_back(m.id);
  // The number in a made-up id is the master's place in the file, counted from one: the first
  // becomes m01, the third m03 and the fourth m04. The first holder of X keeps it, so the second X
  // is the one renamed.
  EXPECT_EQ(ids, (std::vector<std::string>{"m01", "X", "m03", "m04"}));
  // The file's layer says X, and it must land on the master that kept that id, not on the renamed
  // duplicate.
  EXPECT_EQ(layer_of(*numbered, "a", "X").width, 500);
}

// Masters, instances and brace layers sit at design values; with "Axis
// Mappings" the axis and every location are read in user values, and written
// back at their design values.
TEST(GlyphsFile, AxisMappingsGiveUserValues) {
  // The entry "junk = 3" sits among the mappings without being a table of pairs; the reader has to
  // pass over it and still use the one for wght. The numbers are chosen so that design and user
  // values differ at each master, which exposes a value left unconverted.
  auto f = read_text(v3(R"(axes = ({name = Weight; tag = wght;});
customParameters = ({name = "Axis Mappings"; value = {wght = {100 = 22; 400 = 108; 900 = 216;}; junk = 3;};},
  {name = "Variable Font Origin"; value = B;});
fontMaster = ({id = A; name = Thin; axesValues = (22);}, {id = B; name = Regular; axesValues = (108);},
  {id = C; name = Black; axesValues = (216);});
glyphs = ({glyphname = a; layers = ({layerId = A; width = 500;}, {layerId = X; associatedMasterId = A;
  attr = {coordinates = (65);}; width = 510;});});
instances = ({name = Regular; axesValues = (108);}, {name = Mid; axesValues = (162);});)"));
  ASSERT_TRUE(f) << f.error();
  ASSERT_EQ(f->axes.size(), 1u);
  // The thinnest master stands at design 22, which the mapping pairs with user value 100; the
  // other two limits come from 108 and 216 in the same way.
  EXPECT_EQ(f->axes[0].min, 100);
  EXPECT_EQ(f->axes[0].default_, 400);
  EXPECT_EQ(f->axes[0].max, 900);
  // Each pair holds the user value first and the design value second, the reverse of what
  // interpolating a design location needs as input. Swapping them would still give a sorted list,
  // so only a check of the numbers notices it.
  EXPECT_EQ(f->axes[0].map, (std::vector<AxisMapPair>{{100, 22}, {400, 108}, {900, 216}}));
  // Master B leads the list after the reordering, so index 0 is Regular at 400, while index 2 is
  // Black in its original place.
  EXPECT_EQ(f->masters[0].location, (Location{{"wght", 400}}));
  EXPECT_EQ(f->masters[2].location, (Location{{"wght", 900}}));
  EXPECT_EQ(f->instances[1].location, (Location{{"wght", 650}}));  // design 162, half-way from 108 to 216
  EXPECT_TRUE(glyph_by_name(*f, "a")->layers.count("{wght=250}"));  // design 65, half-way from 22 to 108

  // The way back is tested from the font just read, whose locations are now user values.
  TempDir dir;
  ASSERT_TRUE(write_glyphs_file(*f, dir.path() / "Mapped.glyphs", Lang::Fr));
  auto text = read_file(dir.path() / "Mapped.glyphs");
  ASSERT_TRUE(text);
  // Black is held at 900 in memory, so finding 216 in the text shows that the writer turned the
  // location back into its design value.
  EXPECT_NE(text->find("axesValues = (216);"), std::string::npos);
  auto back = read_glyphs_file(dir.path() / "Mapped.glyphs", Lang::Fr);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->axes, f->axes);
  EXPECT_EQ(back->masters[2].location, f->masters[2].location);
  // "Mid" is written at design 162 and gives 650 again only if the file also carries what maps it
  // there.
  EXPECT_EQ(back->instances[1].location, f->instances[1].location);
}

// Without "Axis Mappings", the masters' "Axis Location" give the user values
// when every master has one; else the exported instances' weight and width
// classes do, and without any class stated the values stay as they are. The
// master named as the style all masters share ("Regular" here) is the default.
TEST(GlyphsFile, UserValuesFromAxisLocationOrInstanceClasses) {
  // Each master has a %s where its own parameters go. The text stands in a plain string, not a
  // format string, so that the braces of the property list need no doubling.
  const std::string masters = R"(axes = ({name = Weight; tag = wght;});
fontMaster = ({id = A; name = Light; axesValues = (40);%s}, {id = B; name = Regular; axesValues = (80);%s},
  {id = C; name = Bold; axesValues = (160);%s});
glyphs = ({glyphname = a; layers = ({layerId = A; width = 500;});});
)";
  // Each round replaces the first %s still left, so the arguments fill masters A, B and C in that
  // order. The count must match: with no placeholder left, find gives npos and replace throws. A
  // parameter that itself held %s would be filled by the next one.
  auto with = [&](const char* a, const char* b, const char* c, const std::string& instances) {
    std::string text = masters;
    for (const char* param : {a, b, c}) text.replace(text.find("%s"), 2, param);
    return read_text(v3(text + instances));
  };
  struct Case {
    const char* name;
    std::array<const char*, 3> params;
    std::string instances;
    // Expected pairs of user and design value, in rising order; an empty list means the axis needs
    // no conversion.
    std::vector<AxisMapPair> map;
    double min, def, max;
  };
  const char* none = "";
  // Doubled braces are literal ones to fmt, so loc(200) ends in "Location = 200;" within its
  // nested lists. The entry refers to the axis by its name Weight, not by its tag.
  auto loc = [](int v) {
    return fmt::format("customParameters = ({{name = \"Axis Location\"; value = ({{Axis = Weight; Location = {};}});}});", v);
  };
  // The cases hold bare pointers into these strings, so they must be named variables that outlive
  // the table; calling c_str() on the result of loc() directly would leave dangling pointers.
  const std::string l200 = loc(200), l400 = loc(400), l900 = loc(900);
  // In the first case Regular states no class and counts as 400, Semi gives its class as a custom
  // parameter, Bold gives it as a word that means 700, and the unexported "Off" adds no pair at
  // 100. In the second, the location 200 of master A wins over the class 300 of an instance at the
  // same place. In the last, the masters at 40 and 160 lie outside the instances, so the nearest
  // pair is shifted by the design distance: 400 - 40 = 360 and 700 + 40 = 740.
  const Case cases[] = {
      {"instance classes",
       {none, none, none},
       "instances = ({name = Light; axesValues = (40); weightClass = 300;}, {name = Regular; axesValues = (80);},"
       " {name = Semi; axesValues = (120); customParameters = ({name = weightClass; value = 600;});},"
       " {name = Bold; axesValues = (160); weightClass = Bold;}, {name = Off; exports = 0; axesValues = (100); weightClass = 900;});",
       {{300, 40}, {400, 80}, {600, 120}, {700, 160}},
       300, 400, 700},
      {"axis location", {l200.c_str(), l400.c_str(), l900.c_str()},
       "instances = ({name = Light; axesValues = (40); weightClass = 300;});",
       {{200, 40}, {400, 80}, {900, 160}}, 200, 400, 900},
      {"no class stated", {none, none, none}, "instances = ({name = Light; axesValues = (40);});", {}, 40, 80, 160},
      {"instances short of the masters",
       {none, none, none},
       "instances = ({name = Regular; axesValues = (80);}, {name = Bold; axesValues = (120); weightClass = 700;});",
       {{360, 40}, {400, 80}, {700, 120}, {740, 160}},
       360, 400, 740},
  };
  for (const Case& c : cases) {
    // Names the case in each failure, as the checks in the loop are the same for the four of them.
    SCOPED_TRACE(c.name);
    auto f = with(c.params[0], c.params[1], c.params[2], c.instances);
    ASSERT_TRUE(f) << f.error();
    ASSERT_EQ(f->axes.size(), 1u);
    EXPECT_EQ(f->axes[0].map, c.map);
    EXPECT_EQ(f->axes[0].min, c.min);
    EXPECT_EQ(f->axes[0].default_, c.def);
    EXPECT_EQ(f->axes[0].max, c.max);
    // No "Variable Font Origin" is given here, so the name alone brings master B to the front from
    // its second place in the file.
    EXPECT_EQ(f->masters[0].name, "Regular");
    EXPECT_EQ(f->masters[0].location, (Location{{"wght", c.def}}));
  }
}

// Composites take their components' anchors: the base's, moved with it; a
// mark's own where it pairs them with "_" anchors; anchors the composite
// draws itself stay; several bases number theirs. Glyph classes follow the
// Glyphs categories, the anchors of the default master included, and the
// glyph data's where none is stated: fi and fl are ligatures by their code
// points, ffi a base, as the glyph data lists that ligature by other names
// only (uniFB03 among them).
TEST(GlyphsFile, CompositesTakeTheirComponentsAnchorsAndGlyphsTheirClasses) {
  // The glyphs build on each other: adotbelow is made of a and a mark, and acircumflexdotbelow is
  // made of adotbelow and another mark. The inner composite therefore has to have its anchors
  // before the outer one can take them. The remaining glyphs are there for their class or their
  // advance.
  auto f = read_text(v3(R"(fontMaster = ({id = A; name = Regular;});
glyphs = (
{glyphname = a; unicode = 97; layers = ({layerId = A; width = 500;
  anchors = ({name = top; pos = (250,500);}, {name = bottom; pos = (250,0);}, {name = ogonek; pos = (440,0);});});},
{glyphname = dotbelowcomb; unicode = 803; layers = ({layerId = A; width = 0;
  anchors = ({name = _bottom; pos = (0,0);}, {name = bottom; pos = (0,-180);});});},
{glyphname = circumflexcomb; unicode = 770; layers = ({layerId = A; width = 300;
  anchors = ({name = _top; pos = (0,500);}, {name = top; pos = (0,720);});});},
{glyphname = ogonekcomb; unicode = 808; layers = ({layerId = A; width = 0; anchors = ({name = _ogonek; pos = (0,0);});});},
{glyphname = adotbelow; unicode = 7841; layers = ({layerId = A; width = 500;
  shapes = ({ref = a;}, {ref = dotbelowcomb; pos = (250,0);});});},
{glyphname = acircumflexdotbelow; layers = ({layerId = A; width = 500; anchors = ({name = top; pos = (1,2);});
  shapes = ({ref = adotbelow;}, {ref = circumflexcomb; pos = (250,0);});});},
{glyphname = aogonek; layers = ({layerId = A; width = 500; shapes = ({ref = a;}, {ref = ogonekcomb; pos = (440,0);});});},
{glyphname = a_a; layers = ({layerId = A; width = 1000; shapes = ({ref = a;}, {ref = a; pos = (500,0);});});},
{glyphname = eogonek; unicode = 281; layers = ({layerId = A; width = 500; anchors = ({name = _ogonek; pos = (300,0);});});},
{glyphname = periodcentered.loclCAT; layers = ({layerId = A; width = 120; anchors = ({name = _top; pos = (60,700);});});},
{glyphname = f_i; category = Letter; layers = ({layerId = A; width = 500; anchors = ({name = top_1; pos = (100,700);});});},
{glyphname = fi; unicode = FB01; layers = ({layerId = A; width = 500; anchors = ({name = top; pos = (250,700);});});},
{glyphname = fl.ss01; layers = ({layerId = A; width = 500; anchors = ({name = caret_1; pos = (250,0);});});},
{glyphname = ffi; layers = ({layerId = A; width = 700; anchors = ({name = top; pos = (350,700);});});},
{glyphname = uniFB03; layers = ({layerId = A; width = 700; anchors = ({name = top; pos = (350,700);});});},
{glyphname = sheva; unicode = 1456; category = Letter; layers = ({layerId = A; width = 0;});},
{glyphname = visarga; unicode = 2307; layers = ({layerId = A; width = 200;});},
{glyphname = hook; category = Mark; subCategory = Nonspacing; layers = ({layerId = A; width = 150;});}
);)"));
  ASSERT_TRUE(f) << f.error();
  // Reduces the anchors of one layer to tuples in their stored order, so the comparisons below
  // also pin that order.
  auto anchors = [&](const char* glyph) {
    std::vector<std::tuple<std::string, double, double>> out;
    for (const Anchor& a : layer_of(*f, glyph, "A").anchors) out.emplace_back(a.name, a.x, a.y);
    return out;
  };
  using A = std::vector<std::tuple<std::string, double, double>>;
  // The mark is placed at (250,0), with its _bottom on the bottom of the base. Its own bottom at
  // (0,-180) then replaces the base's, giving (250,-180), so that a further mark below attaches
  // under the dot. Inherited anchors come out sorted by name.
  EXPECT_EQ(anchors("adotbelow"), (A{{"bottom", 250, -180}, {"ogonek", 440, 0}, {"top", 250, 500}}));
  // The circumflex would bring a top at (250,720), but the composite draws its own at (1,2) and
  // that one wins. It also stays in front, and the inherited anchors follow it in order of name.
  EXPECT_EQ(anchors("acircumflexdotbelow"), (A{{"top", 1, 2}, {"bottom", 250, -180}, {"ogonek", 440, 0}}));
  // The ogonek mark has an _ogonek anchor and no ogonek of its own, so nothing replaces the base's
  // anchor, which stays at (440,0).
  EXPECT_EQ(anchors("aogonek"), (A{{"bottom", 250, 0}, {"ogonek", 440, 0}, {"top", 250, 500}}));
  // Two bases both offer the same names, so each gets the number of its component. The second a is
  // moved by 500, which takes top from 250 to 750 and ogonek from 440 to 940.
  EXPECT_EQ(anchors("a_a"), (A{{"bottom_1", 250, 0}, {"bottom_2", 750, 0}, {"ogonek_1", 440, 0}, {"ogonek_2", 940, 0},
                               {"top_1", 250, 500}, {"top_2", 750, 500}}));
  const std::pair<const char*, const char*> classes[] = {
      {"a", "base"},      {"dotbelowcomb", "mark"}, {"ogonekcomb", "mark"}, {"adotbelow", "base"},
      {"a_a", "ligature"}, {"eogonek", ""},         {"periodcentered.loclCAT", ""}, {"f_i", "ligature"},
      {"sheva", ""},      {"fi", "ligature"},       {"fl.ss01", "ligature"},  {"ffi", "base"},
      {"uniFB03", "ligature"}};
  // An anchor that begins with an underscore does not make a letter a base: eogonek and
  // periodcentered.loclCAT have no other anchor and get no class. adotbelow draws no anchors and
  // is still a base, like the letter it is built from.
  for (auto [glyph, category] : classes) EXPECT_EQ(glyph_by_name(*f, glyph)->category, category) << glyph;
  // Nonspacing marks, by their code point or as the file states, are built
  // without advance; their layers keep the width drawn, and so does a file
  // written from them. That file keeps every class: "hook" stays a mark,
  // "sheva" no mark although its code point is one.
  const std::tuple<const char*, bool, bool> unspaced[] = {
      {"circumflexcomb", true, true}, {"ogonekcomb", true, true}, {"hook", true, true},
      {"a", false, false},            {"sheva", false, false},   {"visarga", false, false}};
  TempDir dir;
  // The classes are partly worked out from names, code points and anchors, so a second reading
  // could work them out differently. Comparing both fonts with the same table catches a class the
  // written file fails to settle.
  ASSERT_TRUE(write_glyphs_file(*f, dir.path() / "Back.glyphs", Lang::Fr));
  auto back = read_glyphs_file(dir.path() / "Back.glyphs", Lang::Fr);
  ASSERT_TRUE(back) << back.error();
  for (auto [glyph, category] : classes) EXPECT_EQ(glyph_by_name(*back, glyph)->category, category) << glyph;
  EXPECT_EQ(glyph_by_name(*back, "hook")->category, "mark");
  // The first flag is expected after reading the file, the second after writing and reading again.
  // visarga is a mark by its code point but a spacing one, so it keeps its advance, while hook has
  // no code point and relies on its stated subcategory.
  for (auto [glyph, read, reread] : unspaced) {
    EXPECT_EQ(glyph_by_name(*f, glyph)->built_without_advance, read) << glyph;
    EXPECT_EQ(glyph_by_name(*back, glyph)->built_without_advance, reread) << glyph;
  }
  // Both fonts go through the same checks, because zeroing a width on reading or on writing would
  // lose what was drawn. The advance is dropped through the flag and not through the layer.
  for (const Font* font : {&*f, &*back}) {
    EXPECT_EQ(layer_of(*font, "circumflexcomb", "A").width, 300);
    EXPECT_EQ(layer_of(*font, "hook", "A").width, 150);
    EXPECT_EQ(layer_of(*font, "visarga", "A").width, 200);
  }

  auto off = read_text(v3(R"(customParameters = ({name = "Propagate Anchors"; value = 0;});
fontMaster = ({id = A; name = Regular;});
glyphs = ({glyphname = a; layers = ({layerId = A; width = 500; anchors = ({name = top; pos = (250,500);});});},
{glyphname = b; layers = ({layerId = A; width = 500; shapes = ({ref = a;});});});)"));
  ASSERT_TRUE(off) << off.error();
  // The glyph b is a plain composite of a, so with propagation on it would take top; the parameter
  // set to 0 must leave it without anchors.
  EXPECT_TRUE(glyph_by_name(*off, "b")->layers.at("A").anchors.empty());
}

TEST(GlyphsFile, OneMasterHasNoAxesOrIntermediateLayers) {
  auto f = read_text(v3(R"(axes = ({name = Weight; tag = wght;});
fontMaster = ({id = m; name = Regular; axesValues = (400);});
glyphs = ({glyphname = a; layers = ({layerId = m; width = 500;},
  {layerId = x; associatedMasterId = m; attr = {coordinates = (450);}; width = 520;});});
instances = ({name = R; axesValues = (400);});)"), "My Font.glyphs");
  ASSERT_TRUE(f) << f.error();
  // The file states no family name, so the name of the file without its extension stands in.
  EXPECT_EQ(f->info.family, "My Font");
  // A single master spans no range, even though the file declares a weight axis. Locations must
  // then be empty too, since their tags would refer to an axis the font does not have.
  EXPECT_TRUE(f->axes.empty());
  EXPECT_TRUE(f->masters[0].location.empty());
  EXPECT_TRUE(f->instances[0].location.empty());
  // The layer at 450 has no axis left to sit on, so the master's own layer is the one that
  // remains.
  EXPECT_EQ(glyph_by_name(*f, "a")->layers.size(), 1u);
}

TEST(GlyphsFile, LayersPathsComponentsAndKerning) {
  // The shapes mix paths and components in one list, and the reader sorts them into contours and
  // components, each kept in file order. The layers cover the three kinds a glyph can hold here: a
  // master's layer, one with coordinates, and a named alternate.
  auto f = read_text(v3(R"(axes = ({name = Weight; tag = wght;});
fontMaster = ({id = A; name = Light; axesValues = (100);}, {id = B; name = Bold; axesValues = (700);});
properties = ({key = vendorID; value = "  ABCDE ";});
glyphs = (
{glyphname = a; kernRight = O; kernLeft = H; unicode = (97, 65);
 layers = ({layerId = A; width = 500;
   shapes = ({closed = 1; nodes = ((1,1,o),(2,2,o),(3,3,c),(4,4,l));},
             {closed = 1; nodes = ((0,0,l),(50,90,o),(100,0,q));},
             {closed = 0; nodes = ((0,0,l),(10,10,ls));},
             {ref = b; pos = (10,20);},
             {ref = b; alignment = -1;});
   anchors = ({name = top; pos = (250,700);});},
  {layerId = Z; associatedMasterId = A; attr = {coordinates = (400);}; width = 510;},
  {layerId = W; associatedMasterId = A; name = "Alternate"; width = 1;});},
{glyphname = b; layers = ({layerId = A; width = 300;});});
kerningLTR = {A = {"@MMK_L_O" = {"@MMK_R_H" = -40; b = 10;}; T = {a = -5;};};};)"));
  ASSERT_TRUE(f) << f.error();
  // The spaces around the value go first and the rest is cut to four characters. Cutting before
  // trimming would leave "  AB".
  EXPECT_EQ(f->info.vendor_id, "ABCD");
  const Glyph& a = *glyph_by_name(*f, "a");
  // The file lists 97 before 65; the code points come back in rising order.
  EXPECT_EQ(a.unicodes, (std::vector<uint32_t>{65, 97}));
  const Layer& l = a.layers.at("A");
  ASSERT_EQ(l.contours.size(), 3u);
  std::vector<NodeKind> kinds;
  for (const auto& n : l.contours[0].nodes) kinds.push_back(n.kind);
  // A closed path starts at its last node.
  EXPECT_EQ(kinds, (std::vector<NodeKind>{NodeKind::Line, NodeKind::Off, NodeKind::Off, NodeKind::Curve}));
  // The node at (4,4) is last in the file and first in the contour. The writer turns the list the
  // other way, so both must change together or the start point moves with each round trip.
  EXPECT_EQ(l.contours[0].nodes[0].x, 4);
  // The quadratic path keeps its place and its shape, raised to a cubic: its
  // handles stand two thirds of the way to the quadratic one.
  const Contour& raised = l.contours[1];
  EXPECT_TRUE(raised.closed);
  std::vector<std::pair<double, double>> handles;
  for (const auto& n : raised.nodes)
    if (n.kind == NodeKind::Off) handles.emplace_back(n.x, n.y);
  ASSERT_EQ(handles.size(), 2u);
  // The quadratic handle is at (50,90) between (0,0) and (100,0). Two thirds of 90 is 60 for both
  // cubic handles, and their x values are about 33.3 and 66.7. The sum of the x values is tested
  // so that the order of the handles does not matter, with a tolerance because thirds are not
  // exact.
  EXPECT_NEAR(handles[0].second, 60, 1e-9);
  EXPECT_NEAR(handles[1].second, 60, 1e-9);
  EXPECT_NEAR(handles[0].first + handles[1].first, 100, 1e-9);
  EXPECT_FALSE(l.contours[2].closed);
  // The file marks the first node of the open path as a line, but no segment leads to it, so it
  // becomes a Move. The closed paths have none.
  EXPECT_EQ(l.contours[2].nodes[0].kind, NodeKind::Move);
  EXPECT_TRUE(l.contours[2].nodes[1].smooth);
  ASSERT_EQ(l.components.size(), 2u);
  EXPECT_EQ(l.components[0].xform, (Affine{1, 0, 0, 1, 10, 20}));
  // An alignment of -1 in the file switches the automatic alignment of a component off.
  EXPECT_FALSE(l.components[1].aligned);
  EXPECT_EQ(l.anchors[0].name, "top");
  EXPECT_EQ(a.layers.at("{wght=400}").width, 510);
  // The three are the layer of A, the empty one filled in for B, and the intermediate one at 400.
  EXPECT_EQ(a.layers.size(), 3u);  // the alternate layer without coordinates is dropped
  // The right side of a glyph matters when it stands first in a pair, so kernRight leads to a
  // kern1 group and kernLeft to a kern2 group.
  EXPECT_EQ(f->groups.at("public.kern1.O"), std::vector<std::string>{"a"});
  EXPECT_EQ(f->groups.at("public.kern2.H"), std::vector<std::string>{"a"});
  const auto& kerning = f->masters[0].kerning;
  // The keys @MMK_L_O and @MMK_R_H must be renamed to match the groups above, or the pair would
  // refer to groups that do not exist. Plain glyph names pass through unchanged, on either side of
  // a pair.
  EXPECT_EQ(kerning.at("public.kern1.O").at("public.kern2.H"), -40);
  EXPECT_EQ(kerning.at("public.kern1.O").at("b"), 10);
  EXPECT_EQ(kerning.at("T").at("a"), -5);
  // Kerning is stored per master id and the file has an entry for A alone, so B gets none instead
  // of a copy.
  EXPECT_TRUE(f->masters[1].kerning.empty());
}

TEST(GlyphsFile, ReadingFailures) {
  for (bool english : {false, true}) {
    const Lang lang = lang_of(english);
    // The list is well formed but names no master, so this error comes from the font's content
    // and, unlike a syntax error, does not carry the file name.
    auto none = read_text(v3("glyphs = ();"), "Test.glyphs", lang);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), english ? "Glyphs file without a master" : "fichier Glyphs sans master");
    // A fault of the source reader reaches the font reader's caller in the same language.
    auto broken = read_text("{a = 1}", "Broken.glyphs", lang);
    ASSERT_FALSE(broken);
    // In "{a = 1}" the closing brace is the seventh character, and that is where the semicolon
    // should stand. The two languages also differ in punctuation: French puts a space before the
    // colon and uses its own quotation marks.
    EXPECT_EQ(broken.error(), english ? "Broken.glyphs: unreadable property list, line 1 column 7: “;” expected"
                                      : "Broken.glyphs : liste de propriétés illisible, ligne 1 colonne 7 : « ; » attendu");
  }
  auto missing = read_glyphs_file("/nonexistent/x.glyphs", Lang::Fr);
  ASSERT_FALSE(missing);
}

TEST(GlyphsFile, WriterTextOfASmallFont) {
  Font f = new_font();
  f.info.family = "Demo";
  Glyph a = new_glyph("a", 0x61);
  Layer l;
  l.width = 500;
  l.anchors.push_back({"top", 250, 700.5});
  // Two components of the same glyph show the two ways one is written: the shifted one gets
  // alignment = -1, and the mirrored one, whose last field is true, gets no alignment but a scale
  // of (-1,1).
  l.components.push_back(new_component_at("b", 120, 0));
  l.components.push_back(Component{"b", Affine{-1, 0, 0, 1, 500, 0}, true});
  Contour c;
  c.closed = true;
  // The contour begins with its line node, which the file puts last, so the expected text starts
  // at (10,0) and ends with (0,0,l). A smooth node gains an s after its kind, here cs.
  c.nodes = {{0, 0, NodeKind::Line}, {10, 0, NodeKind::Off}, {20, 5, NodeKind::Off}, {20, 10, NodeKind::Curve, true}};
  l.contours.push_back(c);
  a.layers["m01"] = l;
  f.glyphs.emplace_back(a);
  // In memory the pair uses the group name, in the file it becomes @MMK_L_O, quoted because of the
  // @. The group itself is not written as a list: its member a carries kernRight = O.
  f.masters[0].kerning["public.kern1.O"]["A"] = -30;
  f.groups["public.kern1.O"] = {"a"};
  const std::string text = glyphs_file_text(f);
  // Keys are in alphabetical order within each block, components precede contours among the
  // shapes, and the code point 0x61 is written in decimal as 97.
  const std::string expected_glyph = R"({
glyphname = a;
kernRight = O;
layers = (
{
layerId = m01;
width = 500;
anchors = (
{
name = top;
pos = (250,700.5);
},
);
shapes = (
{
alignment = -1;
pos = (120,0);
ref = b;
},
{
pos = (500,0);
ref = b;
scale = (-1,1);
},
{
closed = 1;
nodes = (
(10,0,o),
(20,5,o),
(20,10,cs),
(0,0,l),
);
},
);
},
);
unicode = 97;
},
)";
  EXPECT_NE(text.find(expected_glyph), std::string::npos) << text;
  // Searching backwards from position 0 can match only at the start, so this tests that the text
  // begins with these lines.
  EXPECT_EQ(text.rfind("{\n.appVersion = \"3300\";\n.formatVersion = 3;\nfamilyName = Demo;\nfontMaster = (\n{\nid = m01;\n", 0), 0u);
  EXPECT_NE(text.find("kerningLTR = {\nm01 = {\n\"@MMK_L_O\" = {\nA = -30;\n};\n};\n};\n"), std::string::npos);
  // The values belong to metrics by their place in the list, so the entry without a value still
  // has to be written as an empty block; leaving it out would shift those after it.
  EXPECT_NE(text.find("metricValues = (\n{\npos = 800;\n},\n{\npos = 700;\n},\n{\npos = 500;\n},\n{\n},\n{\npos = -200;\n},\n{\npos = 0;\n}\n);"),
            std::string::npos);
  const std::string tail = "unitsPerEm = 1000;\nversionMajor = 1;\nversionMinor = 0;\n}\n";
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  // The search would also find axesValues, so it shows both that no axis list is written and that
  // no master states a location.
  EXPECT_EQ(text.find("axes"), std::string::npos);
  EXPECT_EQ(text.find("featurePrefixes"), std::string::npos);
}

TEST(GlyphsFile, RoundTripKeepsWhatTheFormatCarries) {
  Font f = new_font();
  f.info.family = "Round";
  f.info.upm = 2048;
  // The last three numbers are minimum, default and maximum. Width has its default at the top of
  // its range, so a reader that took the minimum for the default would fail here.
  f.axes.push_back(new_axis("wght", "Weight", 100, 100, 900));
  f.axes.push_back(new_axis("wdth", "Width", 50, 100, 100));
  f.masters[0].location = {{"wght", 100}, {"wdth", 100}};
  f.masters[0].ascender = 1500;
  create_master(f, "Bold", "m01");
  f.masters[1].location = {{"wght", 900}, {"wdth", 50}};
  // The instance states a weight and no width. The file lists values by axis, so the default width
  // is filled in and comes back as 100.
  f.instances.push_back({"Mid", {{"wght", 500}}});
  // The line break at the end keeps this code from being split into blocks; it travels as one
  // unnamed prefix and must still come back unchanged.
  f.features = "feature liga {\n  sub f i by fi;\n} liga;\n";
  Glyph g = new_glyph("A", 0x41);
  Layer l;
  l.width = 600;
  const double turn = std::acos(-1) / 6;  // a rotated, scaled component must keep its shape
  // The component is stretched by 2 across and 0.5 up, then turned by 30 degrees. That gives about
  // 1.732, 1, -0.25 and 0.433, four different numbers, so swapped matrix entries cannot pass
  // unnoticed.
  l.components.push_back(Component{"B", Affine{2 * std::cos(turn), 2 * std::sin(turn), -0.5 * std::sin(turn), 0.5 * std::cos(turn), 5, 6}, false});
  l.anchors.push_back({"top", 300, 1400});
  g.layers["m01"] = l;
  g.layers["m02"] = l;
  g.layers["{wght=500}"] = l;
  g.export_ = false;
  f.glyphs.emplace_back(g);
  Glyph b = new_glyph("B");
  b.layers["m01"].width = 100;
  b.layers["m02"].width = 110;
  f.glyphs.emplace_back(b);
  f.masters[1].kerning["A"]["B"] = -12.5;
  reindex_glyphs(f);

  TempDir dir;
  auto path = dir.path() / "Round.glyphs";
  ASSERT_TRUE(write_glyphs_file(f, path, Lang::Fr));
  auto back = read_glyphs_file(path, Lang::Fr);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->info.upm, 2048);
  ASSERT_EQ(back->axes.size(), 2u);
  EXPECT_EQ(back->masters[0].ascender, 1500);
  EXPECT_EQ(back->masters[1].location, f.masters[1].location);
  EXPECT_EQ(back->instances[0].location, (Location{{"wdth", 100}, {"wght", 500}}));
  EXPECT_EQ(back->features, f.features);
  const Glyph& a = *glyph_by_name(*back, "A");
  EXPECT_FALSE(a.export_);
  EXPECT_EQ(a.unicodes, std::vector<uint32_t>{0x41});
  // The layer went in as "{wght=500}" and returns under a longer key, with the default width added
  // and the tags in alphabetical order. Code that keeps such a key across saving and reading
  // cannot count on finding it again.
  ASSERT_TRUE(a.layers.count("{wdth=100,wght=500}"));
  const Affine& t = a.layers.at("m01").components[0].xform;
  const Affine& want = l.components[0].xform;
  // The file holds a component's scale and position instead of its matrix, so the entries are
  // computed anew and match only within a tolerance.
  for (auto [x, y] : {std::pair{t.xx, want.xx}, {t.xy, want.xy}, {t.yx, want.yx}, {t.yy, want.yy}, {t.dx, want.dx}, {t.dy, want.dy}})
    EXPECT_NEAR(x, y, 1e-3);
  EXPECT_EQ(back->masters[1].kerning.at("A").at("B"), -12.5);
}

// The default master is the one at the axes' defaults. Glyphs builds around
// the first master, glyphsLib and our reader around the one named as the
// masters' shared style: where either would miss the default, the file names
// it, and the axis default comes back.
TEST(GlyphsFile, TheDefaultMasterComesBackWhereverItStands) {
  for (const auto& c : kWeightFamilies) {
    const Font f = weight_family(c);
    const std::string default_id = f.masters[c.default_index].id;
    TempDir dir;
    auto path = dir.path() / "Origin.glyphs";
    ASSERT_TRUE(write_glyphs_file(f, path, Lang::Fr));
    const auto text = read_file(path);
    ASSERT_TRUE(text);
    // Comparing the search result with the flag tests both directions: the parameter must be there
    // for the families that need it, and must be absent from the others.
    EXPECT_EQ(text->find("name = \"Variable Font Origin\";\nvalue = " + default_id + ";") != std::string::npos, c.named)
        << c.names[0];
    auto back = read_glyphs_file(path, Lang::Fr);
    ASSERT_TRUE(back) << back.error();
    ASSERT_EQ(back->axes.size(), 1u);
    // The weight at the default index has to return as the axis default, since a reader that
    // picked another master would give a font with the same masters but a different origin.
    EXPECT_EQ(back->axes[0].default_, kFamilyWeights[c.default_index]) << c.names[0];
    // Whatever its place was before saving, the default master is first after reading, and its id
    // and name come with it.
    EXPECT_EQ(back->masters[0].id, default_id) << c.names[0];
    EXPECT_EQ(back->masters[0].name, c.names[c.default_index]);
  }
}

namespace {

// Everything of a font that Font info shows, and the glyph classes, as one comparable text.
std::string font_info_values(const Font& f) {
  // An absent fs_type is printed as words so that it differs from 0, which is a real value.
  // Kerning and layers enter by their number and instances by their name, so equal texts do not
  // prove equal contents for these.
  const Info& i = f.info;
  std::string out = fmt::format("{}|{}|{}|{}|{}|{}|{}|{}|{}|{}|{}|{}.{}|{}|{}\n", i.family, i.designer,
                                i.designer_url, i.manufacturer, i.manufacturer_url, i.copyright, i.trademark,
                                i.license, i.license_url, i.description, i.vendor_id, i.version_major,
                                i.version_minor, i.upm, i.fs_type ? std::to_string(*i.fs_type) : "not stated");
  for (const Axis& a : f.axes) out += fmt::format("axis {} {} {} {} {}\n", a.tag, a.name, a.min, a.default_, a.max);
  for (const Master& m : f.masters) {
    out += fmt::format("master {} {} {} {} {} {} {} {}", m.id, m.name, m.ascender, m.descender, m.x_height,
                       m.cap_height, m.italic_angle, m.line_gap);
    for (const auto& [tag, v] : m.location) out += fmt::format(" {}={}", tag, v);
    out += fmt::format(" kerning {}\n", m.kerning.size());
  }
  for (const Instance& inst : f.instances) out += "instance " + inst.name + "\n";
  out += "features\n" + f.features + "\n";
  for (const auto& g : f.glyphs)
    out += fmt::format("glyph {} {} {} {} {} {}\n", g->name, fmt::join(g->unicodes, ","), g->export_, g->category,
                       g->built_without_advance, g->layers.size());
  return out;
}

}  // namespace

TEST(GlyphsFile, ThreeMasterFamilyComesBackAsFontInfoShowsIt) {
  auto read = read_glyphs_file(std::string(QUILLORA_THIRD_PARTY_DATA) + "/glyphs/GlyphsUnitTestSans3.glyphs", Lang::Fr);
  ASSERT_TRUE(read) << read.error();
  // A copy to edit, which is what gets written and compared with the font read back.
  Font f = *read;
  ASSERT_EQ(f.masters.size(), 3u);
  EXPECT_EQ(f.masters[0].id, "3E7589AA-8194-470F-8E2F-13C1C581BE24");  // the regular one, first
  // What Font info lets the user fill in, which this file leaves empty.
  f.info.designer_url = "https://designer.example";
  f.info.manufacturer = "Foundry";
  f.info.manufacturer_url = "https://foundry.example";
  // The quotation marks and the line break make this value depend on correct escaping in both
  // directions.
  f.info.license = "Licensed under the \"SIL\" licence,\nversion 1.1.";
  f.info.license_url = "https://openfontlicense.org";
  f.info.description = "A test family.";
  f.info.vendor_id = "QUIL";
  f.info.trademark = "Unit Test Sans is a trademark of Example.";
  f.info.fs_type = 0;  // installable: an empty parameter, not a missing one
  // Only the second master gets a line gap, so a value written for the whole font or for the wrong
  // master would show.
  f.masters[1].line_gap = 90;

  TempDir dir;
  ASSERT_TRUE(write_glyphs_file(f, dir.path() / "Family.glyphs", Lang::Fr));
  auto back = read_glyphs_file(dir.path() / "Family.glyphs", Lang::Fr);
  ASSERT_TRUE(back) << back.error();
  // Comparing one long text lets a failure print both versions, so the line that differs can be
  // found.
  EXPECT_EQ(font_info_values(*back), font_info_values(f));
  for (const auto& g : f.glyphs) {
    const Glyph* again = glyph_by_name(*back, g->name);
    ASSERT_TRUE(again) << g->name;
    // The text above gives just the number of layers, so their outlines, components and anchors
    // are compared here glyph by glyph.
    EXPECT_EQ(again->layers, g->layers) << g->name;
  }
  EXPECT_EQ(back->groups, f.groups);
  // Written once more, the file is the same text: nothing more is lost.
  EXPECT_EQ(glyphs_file_text(*back), glyphs_file_text(f));

  // The feature code keeps the file's blocks with their names and order.
  const std::string text = glyphs_file_text(f);
  // The name of the application must not appear anywhere in the file, as a comment or a parameter.
  EXPECT_EQ(text.find("Quillora"), std::string::npos);
  const size_t classes = text.find("classes = (\n{\ncode = A;\nname = c2sc_source;\n},");
  const size_t prefixes = text.find("featurePrefixes = (\n{\ncode = \"# Dancing Shoes");
  // The file's "automatic" flag of the feature comes back with it.
  const size_t features =
      text.find("features = (\n{\nautomatic = 1;\ncode = \"feature c2sc;\\nfeature smcp;\\n\";\ntag = aalt;\n},");
  EXPECT_NE(classes, std::string::npos);
  EXPECT_NE(prefixes, std::string::npos);
  EXPECT_NE(features, std::string::npos);
  // The closing bracket of the list is part of the searched text, so this entry must be the last
  // prefix; the next check does the same for the last feature.
  EXPECT_NE(text.find("name = Languagesystems;\n}\n);"), std::string::npos);
  EXPECT_NE(text.find("tag = smcp;\n}\n);"), std::string::npos);
}

TEST(GlyphsFile, NamesOfBothFormatsAndTheLineGap) {
  // Format 3 keeps names as properties, format 2 as top-level keys and parameters.
  auto v3font = read_text(v3(R"(fontMaster = ({id = M; name = Regular;
  customParameters = ({name = hheaLineGap; value = 40;}, {name = typoLineGap; value = 60;});});
properties = ({key = designerURL; value = "https://d.example";}, {key = manufacturerURL; value = "https://m.example";},
  {key = licenseURL; value = "https://l.example";}, {key = descriptions; values = ({language = dflt; value = About;});},
  {key = licenses; values = ({language = ENG; value = Free;});},
  {key = trademarks; values = ({language = dflt; value = "Mark";});});
customParameters = ({name = fsType; value = ();});
glyphs = ();)"));
  // Without a .formatVersion the reader takes the older layout. The master here has no name and
  // gives only the hhea line gap, while the one above gives both gaps with different values, so
  // the shared expectation of 60 covers preference and fallback.
  auto v2font = read_text(R"({
designerURL = "https://d.example";
manufacturerURL = "https://m.example";
customParameters = ({name = licenseURL; value = "https://l.example";}, {name = description; value = About;},
  {name = license; value = Free;}, {name = fsType; value = ();}, {name = trademark; value = Mark;});
fontMaster = ({id = M; customParameters = ({name = hheaLineGap; value = 60;});});
glyphs = ();
unitsPerEm = 1000;
})");
  for (const auto* f : {&v3font, &v2font}) {
    ASSERT_TRUE(*f) << f->error();
    const Info& i = (*f)->info;
    // The two files spell the same values differently, among them a list by language with dflt in
    // one place and ENG in another, and must end in the same fields.
    EXPECT_EQ(std::tie(i.designer_url, i.manufacturer_url, i.license_url, i.description, i.license),
              std::tie("https://d.example", "https://m.example", "https://l.example", "About", "Free"));
    EXPECT_EQ((*f)->masters[0].id, "M");
    EXPECT_EQ((*f)->masters[0].line_gap, 60);  // the typo line gap first, else the hhea one
    EXPECT_EQ(i.trademark, "Mark");
    EXPECT_EQ(i.fs_type, std::optional<uint16_t>(0));  // an empty list: installable
  }
  // The parameter's bit numbers, and its absence, which states nothing.
  struct Case {
    const char* parameters;
    std::optional<uint16_t> fs_type;
  };
  // The list holds bit positions, not a value: (3) gives 1 shifted by 3, which is 8, and (1, 8)
  // gives 2 + 256 = 0x102. No parameter at all must stay distinct from the empty list, which gives
  // 0.
  for (const Case& c : {Case{"", std::nullopt}, Case{"customParameters = ({name = fsType; value = (3);});", 8},
                        Case{"customParameters = ({name = fsType; value = (1, 8);});", 0x102}}) {
    auto f = read_text(v3(std::string(c.parameters) + "\nfontMaster = ({id = M;});\nglyphs = ();"));
    ASSERT_TRUE(f) << f.error();
    EXPECT_EQ(f->info.fs_type, c.fs_type) << c.parameters;
    // Writing has to turn the value back into bit positions, and must write nothing for an absent
    // one, or the second reading would state a value the first did not.
    auto again = read_text(glyphs_file_text(*f));
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(again->info.fs_type, c.fs_type) << c.parameters;
  }
}

TEST(GlyphsFile, FeatureCodeSplitsIntoBlocksOnlyWhereItComesBackWhole) {
  struct Case {
    const char* code;
    const char* expected;  // a part of the written file
  };
  // The file keeps classes, prefixes and features in three separate lists, and reading puts them
  // together in that order. Code is split only if this gives back the same text, which rules out a
  // lookup that follows a feature. In the first case the "# Prefix:" line turns into the name of
  // its entry and is left out of the code.
  const Case cases[] = {
      // Blocks in the file's order: each its own entry, the prefix keeps its name.
      {"# Prefix: Languages\nlanguagesystem DFLT dflt;\n@letters = [ a b\n];\nfeature liga {\nsub f i by f_i;\n} liga;",
       "classes = (\n{\ncode = \"a b\";\nname = letters;\n}\n);\nfeaturePrefixes = (\n{\ncode = \"languagesystem DFLT "
       "dflt;\";\nname = Languages;\n}\n);\nfeatures = (\n{\ncode = \"sub f i by f_i;\";\ntag = liga;\n}\n);\n"},
      // A blank line after a block, or a prefix after a feature: one prefix, the text whole.
      {"feature liga {\nsub f i by f_i;\n} liga;\n",
       "featurePrefixes = (\n{\ncode = \"feature liga {\\nsub f i by f_i;\\n} liga;\\n\";\nname = \"<anonymous>\";\n}\n);\n"},
      {"feature liga {\nsub f i by f_i;\n} liga;\nlookup x {\n} x;", "name = \"<anonymous>\";"},
  };
  for (const auto& c : cases) {
    Font f = new_font();
    f.features = c.code;
    const std::string text = glyphs_file_text(f);
    EXPECT_NE(text.find(c.expected), std::string::npos) << text;
    TempDir dir;
    ASSERT_TRUE(write_glyphs_file(f, dir.path() / "F.glyphs", Lang::Fr));
    auto back = read_glyphs_file(dir.path() / "F.glyphs", Lang::Fr);
    ASSERT_TRUE(back) << back.error();
    // Holds for the three cases, split or whole: the feature code comes back character for
    // character.
    EXPECT_EQ(back->features, f.features);
  }
}

// A master metric or an anchor coordinate that is no finite number refuses
// the file at its line and column, in both languages, where it opened as 0.
TEST(GlyphsFile, NumbersThatAreNotFiniteAreRefusedWhereTheyStand) {
  // The layer is left open on purpose; each case adds its anchors or nothing and then closes the
  // brackets itself.
  const std::string glyph3 = "glyphs = ({glyphname = a; layers = ({layerId = A; width = 500;";
  // A text to read and the full message expected in each language, with the same line and column
  // in both.
  const struct {
    std::string text;
    const char* fr;
    const char* en;
  } cases[] = {
      {v3("fontMaster = ({id = A; name = Regular; metricValues = ({pos = nan;});});\n" + glyph3 + "});});"),
       "Test.glyphs : master « Regular » : metricValues pos vaut « nan », qui n’est pas un nombre fini, ligne 3 colonne 63",
       "Test.glyphs: master “Regular”: metricValues pos is “nan”, not a finite number, line 3 column 63"},
      {"{\nfontMaster = ({id = A; ascender = 1e400;});\nglyphs = ();\nunitsPerEm = 1000;\n}",
       "Test.glyphs : master « Regular » : ascender vaut « 1e400 », qui n’est pas un nombre fini, ligne 2 colonne 35",
       "Test.glyphs: master “Regular”: ascender is “1e400”, not a finite number, line 2 column 35"},
      {v3("fontMaster = ({id = A; name = Regular;});\n" + glyph3 + "\nanchors = ({name = top; pos = (250,1e400);});});});"),
       "Test.glyphs : glyphe « a » : l’ancre « top » a la coordonnée « 1e400 », qui n’est pas un nombre fini, ligne 5 colonne 36",
       "Test.glyphs: glyph “a”: the anchor “top” has the coordinate “1e400”, not a finite number, line 5 column 36"},
      {"{\nfontMaster = ({id = A;});\nglyphs = ({glyphname = a; layers = ({layerId = A;\n"
       "anchors = ({name = top; position = \"{nan, 100}\";});});});\nunitsPerEm = 1000;\n}",
       "Test.glyphs : glyphe « a » : l’ancre « top » a la coordonnée « nan », qui n’est pas un nombre fini, ligne 4 colonne 38",
       "Test.glyphs: glyph “a”: the anchor “top” has the coordinate “nan”, not a finite number, line 4 column 38"},
  };
  // Lines count from the start of the file, so the two lines that v3 puts in front make the first
  // body line number 3. Columns point at the number itself: in the last case at the nan inside the
  // quoted position. A value such as 1e400 is written like a number but overflows a double, so it
  // is refused like nan.
  for (const auto& c : cases) {
    auto fr = read_text(c.text, "Test.glyphs", Lang::Fr);
    ASSERT_FALSE(fr) << c.text;
    EXPECT_EQ(fr.error(), c.fr);
    auto en = read_text(c.text, "Test.glyphs", Lang::En);
    ASSERT_FALSE(en);
    EXPECT_EQ(en.error(), c.en);
  }
  // A glyph named like a number that is not one stays a glyph.
  auto named = read_text(v3("fontMaster = ({id = A; name = Regular;});\nglyphs = ({glyphname = infinity; layers = "
                            "({layerId = A; width = 500; anchors = ({name = inf; pos = (1,2);});});});"));
  ASSERT_TRUE(named) << named.error();
  // The anchor named inf must survive along with the glyph, as the check concerns fields read as
  // numbers and not names.
  EXPECT_EQ(layer_of(*named, "infinity", "A").anchors.size(), 1u);
}

// Of two anchors of one name in a layer the first stays, and an anchor
// without a name goes; each one left out is named.
TEST(GlyphsFile, AnchorsOfOneNameOrNoNameAreLeftOutAndNamed) {
  auto f = read_text(v3("fontMaster = ({id = A; name = Regular;});\nglyphs = ({glyphname = a; layers = ({layerId = A; "
                        "width = 500; anchors = ({name = top; pos = (1,2);}, {name = top; pos = (3,4);}, "
                        "{pos = (5,6);}, {name = bottom; pos = (7,8);});});});"));
  ASSERT_TRUE(f) << f.error();
  const auto& anchors = layer_of(*f, "a", "A").anchors;
  // Of the four anchors in the file, the second top and the nameless one are gone, while bottom,
  // which follows them, is still read.
  ASSERT_EQ(anchors.size(), 2u);
  EXPECT_EQ(std::tie(anchors[0].name, anchors[0].x, anchors[0].y), std::make_tuple("top", 1.0, 2.0));
  EXPECT_EQ(anchors[1].name, "bottom");
  // The font opens in spite of the faults, and each anchor left out adds one entry, in the order
  // of the file.
  ASSERT_EQ(f->opening_repairs.size(), 2u);
  // Each entry holds the French and the English text, although the file was read in French. The
  // layer is called by its master's name Regular, not by its id A, and the coordinates tell which
  // of the two anchors was dropped.
  EXPECT_EQ(f->opening_repairs[0],
            std::make_pair(std::string("glyphe « a », calque « Regular » : l’ancre « top » figure deux fois, celle en 3, 4 "
                                       "est laissée de côté"),
                           std::string("glyph “a”, layer “Regular”: the anchor “top” appears twice, the one at 3, 4 was "
                                       "left out")));
  EXPECT_EQ(f->opening_repairs[1],
            std::make_pair(std::string("glyphe « a », calque « Regular » : une ancre sans nom (en 5, 6) est laissée de côté"),
                           std::string("glyph “a”, layer “Regular”: an anchor without a name (at 5, 6) was left out")));
}
