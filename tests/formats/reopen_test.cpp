// Damaged sources: each either opens to a font whose project reopens the same,
// or is refused at opening with the file and the place of the fault.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <fstream>

#include "core/formats/load_font_file.h"
#include "core/model/glyph_set.h"
#include "core/project/project_file.h"
#include "test_support.h"

using namespace quillora;
namespace fs = std::filesystem;

namespace reopen_cases {

void put_file(const fs::path& p, std::string_view bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string plist(std::string_view body) {
  return fmt::format(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n{}\n</plist>\n",
      body);
}

// A UFO 3 of one glyph "a"; `lib` is the body of lib.plist's dictionary, `info` more fontinfo keys.
fs::path make_ufo(const fs::path& dir, std::string_view lib = "", std::string_view info = "",
                  std::optional<std::string_view> features = std::nullopt) {
  const fs::path ufo = dir / "Test.ufo";
  put_file(ufo / "metainfo.plist",
           plist("<dict><key>creator</key><string>test</string><key>formatVersion</key><integer>3</integer></dict>"));
  // The extra keys go inside the dictionary after unitsPerEm, so a case supplies whole key and
  // value pairs, not a document.
  put_file(ufo / "fontinfo.plist",
           plist(fmt::format("<dict><key>familyName</key><string>Test</string><key>unitsPerEm</key><integer>1000</integer>{}</dict>",
                             info)));
  // Two maps lead to the glyph: this one ties the layer name to the folder glyphs, and
  // contents.plist in that folder ties the glyph name to a.glif. Renaming a folder or file means
  // changing its map too.
  put_file(ufo / "layercontents.plist", plist("<array><array><string>public.default</string><string>glyphs</string></array></array>"));
  put_file(ufo / "glyphs" / "contents.plist", plist("<dict><key>a</key><string>a.glif</string></dict>"));
  // A closed triangle: a UFO contour is open only when its first point is of type move, and here
  // all three are lines.
  put_file(ufo / "glyphs" / "a.glif",
           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<glyph name=\"a\" format=\"2\"><advance width=\"500\"/>"
           "<outline><contour><point x=\"0\" y=\"0\" type=\"line\"/><point x=\"100\" y=\"0\" type=\"line\"/>"
           "<point x=\"100\" y=\"100\" type=\"line\"/></contour></outline></glyph>\n");
  // An empty `lib` writes no lib.plist at all, whereas features are optional by value, so an empty
  // feature file can still be told from none.
  if (!lib.empty()) put_file(ufo / "lib.plist", plist(fmt::format("<dict>{}</dict>", lib)));
  if (features) put_file(ufo / "features.fea", *features);
  return ufo;
}

// A format-3 Glyphs file of one master and the given glyphs list.
std::string glyphs_text(std::string_view glyphs, std::string_view top = "unitsPerEm = 1000;") {
  return fmt::format("{{\n.formatVersion = 3;\nfontMaster = ({{id = m01; name = Regular;}});\nglyphs = ({});\n{}\n}}\n",
                     glyphs, top);
}

fs::path make_glyphs(const fs::path& dir, std::string_view text) {
  const fs::path path = dir / "Test.glyphs";
  put_file(path, text);
  return path;
}

// Saves the font as a project and opens it again.
Result<Font> save_and_reopen(const Font& font, const fs::path& dir) {
  const fs::path path = dir / "saved.quillora";
  // The prefix tells a failed save from a failed reopening, since both come back to the caller as
  // the same kind of error.
  if (auto saved = save_project(font, path, Lang::En); !saved) return fail("save: " + saved.error());
  return open_project(path, Lang::En);
}

// Uses EXPECT, so every missing part is reported along with the full message instead of stopping
// at the first.
void expect_mentions(const std::string& message, std::initializer_list<std::string_view> parts) {
  for (std::string_view part : parts) EXPECT_NE(message.find(part), std::string::npos) << part << " in: " << message;
}

// Opening and closing tags grow in step, so the result stays well formed: two levels give a dict
// whose k holds a dict whose k holds the string. The string itself is not counted in `levels`.
std::string nested_dicts(int levels) {
  std::string open, close;
  for (int i = 0; i < levels; ++i) {
    open += "<dict><key>k</key>";
    close += "</dict>";
  }
  return open + "<string>deep</string>" + close;
}

}  // namespace reopen_cases

using namespace reopen_cases;

TEST(ReopenUfo, CharacterReferencesThatNameNoCharacterAreRefusedWithTheirPlace) {
  // Half of a surrogate pair, one past the last code point 0x10FFFF, zero in both notations, and a
  // number too large for 64 bits.
  for (std::string_view reference : {"&#xD800;", "&#x110000;", "&#0;", "&#x0;", "&#99999999999999999999;"}) {
    TempDir dir;
    const fs::path ufo = make_ufo(dir.path(), fmt::format("<key>note</key>\n<string>a{}b</string>", reference));
    auto font = load_font_file(ufo, Lang::En);
    ASSERT_FALSE(font) << reference;
    expect_mentions(font.error(), {"lib.plist", reference, "line 5"});
  }
  // The same text in a comment or a CDATA section is no reference; a valid one reads as its character.
  TempDir dir;
  // The CDATA text and the two references that follow belong to one string, so the reader has to
  // join literal and decoded pieces.
  const fs::path ufo = make_ufo(dir.path(), "<!-- &#0; --><key>note</key><string><![CDATA[&#0;]]>&#xE9;&#x1F600;</string>");
  auto font = load_font_file(ufo, Lang::En);
  ASSERT_TRUE(font) << font.error();
  auto reopened = save_and_reopen(*font, dir.path());
  ASSERT_TRUE(reopened) << reopened.error();
  EXPECT_EQ(reopened->masters[0].kept, font->masters[0].kept);
  const KeptValue* lib = font->masters[0].kept.find("ufo.lib");
  ASSERT_TRUE(lib);
  ASSERT_TRUE(lib->find("note"));
  // The CDATA part stays as five-character-free markup, that is the four characters &#0;
  // unchanged, then U+00E9 as two UTF-8 bytes and U+1F600 as four.
  EXPECT_EQ(lib->find("note")->text, "&#0;\xC3\xA9\xF0\x9F\x98\x80");
}

TEST(ReopenUfo, RealsThatAreNotFiniteAreRefusedWithTheirPlace) {
  struct Case {
    const char* lib;
    const char* info;
    const char* file;
  } cases[] = {
      {"", "<key>capHeight</key><real>nan</real>", "fontinfo.plist"},
      {"", "<key>xHeight</key><real>inf</real>", "fontinfo.plist"},
      {"", "<key>italicAngle</key><real>-Infinity</real>", "fontinfo.plist"},
      {"<key>com.example.scale</key><real>nan</real>", "", "lib.plist"},
  };
  // Opened in French, so the expected word for the line is "ligne"; the message must also name the
  // element and the file holding the value, whether fontinfo.plist or lib.plist.
  for (const Case& c : cases) {
    TempDir dir;
    auto font = load_font_file(make_ufo(dir.path(), c.lib, c.info), Lang::Fr);
    ASSERT_FALSE(font) << c.info << c.lib;
    expect_mentions(font.error(), {c.file, "<real>", "ligne"});
  }
}

TEST(ReopenUfo, ALatin1FeatureFileIsDecodedAndSaid) {
  TempDir dir;
  const std::string latin1 = "# \xA9 2004 Fonderie Z\xE9phyr\nlanguagesystem DFLT dflt;\n";
  auto font = load_font_file(make_ufo(dir.path(), "", "", latin1), Lang::En);
  ASSERT_TRUE(font) << font.error();
  // Bytes 0xA9 and 0xE9 each become two UTF-8 bytes, C2 A9 and C3 A9, while the ASCII around them
  // is unchanged.
  EXPECT_EQ(font->features, "# \xC2\xA9 2004 Fonderie Z\xC3\xA9phyr\nlanguagesystem DFLT dflt;\n");
  // Must be an ASSERT: back() on an empty vector is undefined behaviour.
  ASSERT_FALSE(font->opening_repairs.empty());
  expect_mentions(font->opening_repairs.back().second, {"features.fea", "Latin-1"});
  expect_mentions(font->opening_repairs.back().first, {"features.fea", "Latin-1"});
  auto reopened = save_and_reopen(*font, dir.path());
  ASSERT_TRUE(reopened) << reopened.error();
  EXPECT_EQ(reopened->features, font->features);

  // A UTF-8 file is read as it is, without a word.
  TempDir utf8;
  auto plain = load_font_file(make_ufo(utf8.path(), "", "", "# \xC2\xA9\n"), Lang::En);
  ASSERT_TRUE(plain) << plain.error();
  EXPECT_TRUE(plain->opening_repairs.empty());

  // Bytes 0x80 to 0x9F are no Latin-1 text: refused with the place.
  TempDir other;
  auto refused = load_font_file(make_ufo(other.path(), "", "", "# ok\n# \x93quoted\x94\n"), Lang::En);
  ASSERT_FALSE(refused);
  // On the second line the hash is column 1 and the space column 2, so byte 0x93 stands at column
  // 3.
  expect_mentions(refused.error(), {"features.fea", "0x93", "line 2, column 3"});
}

TEST(ReopenUfo, KeptValuesDeeperThanAProjectKeepsAreRefusedAtOpening) {
  TempDir dir;
  // Sixty levels are well past the limit of 32, and the message must give that limit and the path
  // of keys down into the value.
  auto deep = load_font_file(make_ufo(dir.path(), "<key>com.example.deep</key>" + nested_dicts(60)), Lang::En);
  ASSERT_FALSE(deep);
  expect_mentions(deep.error(), {"Test.ufo", "com.example.deep > k", "32"});

  // The deepest value allowed opens, saves and reopens the same.
  TempDir fits;
  auto font = load_font_file(make_ufo(fits.path(), "<key>com.example.deep</key>" + nested_dicts(30)), Lang::En);
  ASSERT_TRUE(font) << font.error();
  auto reopened = save_and_reopen(*font, fits.path());
  ASSERT_TRUE(reopened) << reopened.error();
  EXPECT_EQ(reopened->masters[0].kept, font->masters[0].kept);
}

TEST(ReopenGlyphs, TextThatIsNotUnicodeIsRefusedWithFileLineAndColumn) {
  struct Case {
    std::string text;
    const char* place;
  } cases[] = {
      {glyphs_text("{glyphname = \"a\\UD800\"; layers = ();}"), "line 4"},
      {glyphs_text("{glyphname = \"a\\UDC00\\UD800\"; layers = ();}"), "line 4"},
      {glyphs_text("{glyphname = a; note = \"caf\\351\"; layers = ();}"), "line 4"},
      {glyphs_text("{glyphname = a;\nnote = \"caf\xE9\"; layers = ();}"), "line 5 column 12"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    auto font = load_font_file(make_glyphs(dir.path(), c.text), Lang::En);
    ASSERT_FALSE(font) << c.text;
    expect_mentions(font.error(), {"Test.glyphs", c.place});
  }
  // A pair of halves is one character.
  TempDir dir;
  // The halves combine as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, the four bytes looked up
  // below.
  auto font = load_font_file(make_glyphs(dir.path(), glyphs_text("{glyphname = \"a\\UD83D\\UDE00\"; layers = ();}")), Lang::En);
  ASSERT_TRUE(font) << font.error();
  EXPECT_TRUE(glyph_by_name(*font, "a\xF0\x9F\x98\x80"));
}

TEST(ReopenGlyphs, ValuesOutsideTheRangesAreRefusedNotBent) {
  // A plain literal, not a format string: its single braces are Glyphs syntax, and the "({})"
  // after nodes is a marker to be replaced.
  const std::string_view layer = "layers = ({layerId = m01; width = 500; shapes = ({closed = 1; nodes = ({});});});";
  // The refusals cover zero, a negative, both sides of 16 to 16384, a number beyond the range of a
  // double, and 500.5, which is in range but not whole. The space after "unitsPerEm 1 " stops a
  // longer number such as 100000 from matching.
  struct Case {
    std::string text;
    std::vector<std::string_view> said;
  } cases[] = {
      {glyphs_text("", "unitsPerEm = 0;"), {"Test.glyphs", "unitsPerEm 0", "16 to 16384"}},
      {glyphs_text("", "unitsPerEm = -1000;"), {"unitsPerEm -1000"}},
      {glyphs_text("", "unitsPerEm = 100000;"), {"unitsPerEm 100000"}},
      {glyphs_text("", "unitsPerEm = 1e400;"), {"unitsPerEm 1e400"}},
      {glyphs_text("", "unitsPerEm = 1;"), {"unitsPerEm 1 "}},
      {glyphs_text("", "unitsPerEm = 65535;"), {"unitsPerEm 65535"}},
      {glyphs_text("", "unitsPerEm = 500.5;"), {"unitsPerEm 500.5"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    auto font = load_font_file(make_glyphs(dir.path(), c.text), Lang::En);
    ASSERT_FALSE(font) << c.text;
    for (std::string_view s : c.said) expect_mentions(font.error(), {s});
  }
  // This local type hides quillora::Node for the rest of the test, hence the qualified name in the
  // lambda further down. The expected coordinate is the text as written in the source, in quotes,
  // so nan and 1e400 must be reported verbatim.
  struct Node {
    const char* node;
    const char* coordinate;
  } nodes[] = {{"(nan,0,l)", "“nan”"}, {"(0,1e400,l)", "“1e400”"}, {"(1e23,0,l)", "“1e23”"},
               {"(-1000001,0,l)", "“-1000001”"}, {"(x,0,l)", "“x”"}};
  for (const Node& n : nodes) {
    TempDir dir;
    std::string glyph = "{glyphname = a; " + std::string(layer) + "}";
    // The first "({})" is the nodes list, as the earlier "({" are followed by a key. For (x,0,l)
    // the list becomes ((x,0,l),(0,0,l),(10,10,l)), so just one node is at fault.
    glyph.replace(glyph.find("({})"), 4, fmt::format("({},(0,0,l),(10,10,l))", n.node));
    auto font = load_font_file(make_glyphs(dir.path(), glyphs_text(glyph)), Lang::En);
    ASSERT_FALSE(font) << n.node;
    expect_mentions(font.error(), {"Test.glyphs", "glyph “a”", n.coordinate});
  }
  // Format 2 nodes, a bound reached but not passed: read, saved, reopened.
  TempDir dir;
  // With no .formatVersion line, the outline is written as paths with nodes in quoted strings. The
  // values sit on the bounds, 1000000, -1e6 and 16384, and also try a leading plus sign and an
  // exponent.
  auto font = load_font_file(make_glyphs(dir.path(), "{\nfontMaster = ({id = m01;});\nglyphs = ({glyphname = a; layers = "
                                                     "({layerId = m01; width = 500; paths = ({closed = 1; nodes = (\"1000000 0 "
                                                     "LINE\", \"+5 -1e6 LINE\", \"0 0 LINE\");});});});\nunitsPerEm = 16384;\n}\n"),
                             Lang::En);
  ASSERT_TRUE(font) << font.error();
  auto reopened = save_and_reopen(*font, dir.path());
  ASSERT_TRUE(reopened) << reopened.error();
  EXPECT_EQ(reopened->info.upm, 16384);
  const Layer& a = glyph_by_name(*reopened, "a")->layers.at(reopened->masters[0].id);
  ASSERT_EQ(a.contours.size(), 1u);
  // Searches for the point instead of indexing, so the check does not depend on which node the
  // closed contour starts from.
  auto has = [&](double x, double y) {
    return std::any_of(a.contours[0].nodes.begin(), a.contours[0].nodes.end(),
                       [&](const quillora::Node& node) { return node.x == x && node.y == y; });
  };
  EXPECT_TRUE(has(1000000, 0));
  EXPECT_TRUE(has(5, -1000000));
}

TEST(ReopenGlyphs, CodePointsThatNameNoCharacterAreToldInTheReport) {
  TempDir dir;
  // One glyph has a list with a good and a bad code, the other a single bad one: 1114112 is
  // 0x110000, one past the last code point. Unlike the faults above, these do not stop the font
  // from opening; the good code 97 stays.
  auto font = load_font_file(make_glyphs(dir.path(), glyphs_text("{glyphname = a; unicode = (97, 99999999999); layers = ();},"
                                                                 "{glyphname = b; unicode = 1114112; layers = ();}")),
                             Lang::En);
  ASSERT_TRUE(font) << font.error();
  EXPECT_EQ(glyph_by_name(*font, "a")->unicodes, (std::vector<uint32_t>{97}));
  // Joins the messages so that the check depends on neither the number nor the order of the
  // repairs.
  std::string report;
  for (const auto& repair : font->opening_repairs) report += repair.second + "\n";
  expect_mentions(report, {"glyph “a”: the code “99999999999”", "glyph “b”: the code “1114112”"});
  auto reopened = save_and_reopen(*font, dir.path());
  ASSERT_TRUE(reopened) << reopened.error();
  EXPECT_EQ(glyph_by_name(*reopened, "a")->unicodes, (std::vector<uint32_t>{97}));
}

TEST(ReopenGlyphs, UserDataDeeperThanAProjectKeepsIsRefusedWithItsPlace) {
  // Wraps from the inside out: two levels give {k = {k = x;};}.
  auto dicts = [](int levels) {
    std::string v = "x";
    for (int i = 0; i < levels; ++i) v = "{k = " + v + ";}";
    return v;
  };
  // The parentheses call the count-and-character constructor, so three levels give (((x))).
  auto arrays = [](int levels) { return std::string(levels, '(') + "x" + std::string(levels, ')'); };
  struct Case {
    std::string user_data;
    const char* place;
  } cases[] = {
      {dicts(39), "glyph “a”"},
      {arrays(118), "glyph “a”"},
  };
  // Dictionaries and arrays must both count towards the depth, and the message must name the
  // glyph, the key and the limit of 32.
  for (const Case& c : cases) {
    TempDir dir;
    auto font = load_font_file(
        make_glyphs(dir.path(), glyphs_text("{glyphname = a; userData = {deep = " + c.user_data + ";}; layers = ();}")), Lang::En);
    ASSERT_FALSE(font);
    expect_mentions(font.error(), {"Test.glyphs", c.place, "deep", "32"});
  }
  // Font-wide user data at the deepest level allowed (a level more is refused) opens and reopens the same.
  TempDir over;
  // Together with the next load this fixes the bound from both sides: 29 dictionaries are refused,
  // 28 are kept. The 30 that fit in lib.plist above would be too many here.
  EXPECT_FALSE(load_font_file(
      make_glyphs(over.path(), glyphs_text("", "unitsPerEm = 1000;\nuserData = {deep = " + dicts(29) + ";};")), Lang::En));
  TempDir dir;
  auto font = load_font_file(make_glyphs(dir.path(), glyphs_text("", "unitsPerEm = 1000;\nuserData = {deep = " + dicts(28) + ";};")),
                             Lang::En);
  ASSERT_TRUE(font) << font.error();
  auto reopened = save_and_reopen(*font, dir.path());
  ASSERT_TRUE(reopened) << reopened.error();
  // Compares the font's own kept values, where the lib.plist tests compare those of the first
  // master.
  EXPECT_EQ(reopened->kept, font->kept);
}

TEST(ReopenGlyphs, APackageReadsOnlyItsOwnFilesAndOneFilePerGlyph) {
  // Builds a package that opens as it stands, so each refusal below comes from the one file added
  // to it.
  auto make_package = [](const fs::path& dir) {
    const fs::path package = dir / "Test.glyphspackage";
    put_file(package / "fontinfo.plist", "{\n.formatVersion = 3;\nfontMaster = ({id = m01; name = Regular;});\nunitsPerEm = 1000;\n}\n");
    put_file(package / "glyphs" / "a.glyph", "{\nglyphname = a;\nlayers = ();\n}\n");
    return package;
  };
  {
    TempDir dir;
    const fs::path package = make_package(dir.path());
    put_file(dir.path() / "outside.glyph", "{\nglyphname = b;\nlayers = ();\n}\n");
    // The target exists and holds a well-formed glyph with a name of its own, so neither a
    // dangling link nor a duplicate name can explain the refusal.
    fs::create_symlink(dir.path() / "outside.glyph", package / "glyphs" / "b.glyph");
    auto font = load_font_file(package, Lang::En);
    ASSERT_FALSE(font);
    expect_mentions(font.error(), {"glyphs/b.glyph", "symbolic link"});
  }
  {
    TempDir dir;
    const fs::path package = make_package(dir.path());
    // The file name differs but the glyph name inside is again a; the message must name both
    // files, with the glyph in French quotation marks.
    put_file(package / "glyphs" / "a_copy.glyph", "{\nglyphname = a;\nlayers = ();\n}\n");
    auto font = load_font_file(package, Lang::Fr);
    ASSERT_FALSE(font);
    expect_mentions(font.error(), {"glyphs/a_copy.glyph", "« a »", "glyphs/a.glyph"});
  }
  TempDir dir;
  // The unaltered package is the control: it must open for the two refusals above to mean
  // anything.
  auto font = load_font_file(make_package(dir.path()), Lang::En);
  ASSERT_TRUE(font) << font.error();
  EXPECT_TRUE(glyph_by_name(*font, "a"));
}
