/*
 * Checks the reading of Glyphs sources in stages: parse_plist_text turns text into a PlistValue,
 * source_font_from_plist makes a SourceFont of it, load_glyphs_source does both for a file or
 * package folder, and read_glyphs_file goes on to the font model. Each call gives either a value
 * or an error text in the language passed in, so the tests assert success before they look inside.
 * Inputs are inline strings, files written to a TempDir, and font sources under kGlyphsDir.
 * Several tests take a parse of the whole text as the reference: reading a file entry by entry
 * must give the same glyphs and report a fault in the same words.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/lang_text.h"
#include "core/formats/glyphs/glyphs_file.h"
#include "core/formats/glyphs/glyphs_source.h"
#include "core/formats/glyphs/plist_text.h"
#include "test_support.h"

using namespace quillora;
using namespace quillora::glyphs;

namespace {
// The slash at the end matters: tests append a bare file name to this string.
const std::string kGlyphsDir = std::string(QUILLORA_THIRD_PARTY_DATA) + "/glyphs/";

// `read` fails with the French text in French and the English one in English.
template <class Read>
void expect_fault_in_both_languages(const Read& read, const std::string& fr, const std::string& en) {
  // `read` is called afresh for each language, because the message is worded when the fault is
  // found and the result carries that one text.
  for (bool english : {false, true}) {
    auto r = read(lang_of(english));
    // An ASSERT in a helper leaves the helper, not the calling test, so callers in a loop go on to
    // their next case.
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), english ? en : fr);
  }
}
}

TEST(GlyphsPlist, ValuesAndEscapes) {
  // The raw string hands the backslashes to the parser undecoded. `\012` is octal for 10, a
  // newline, and `\UD83D\UDE00` is a surrogate pair to be joined: 0x3D shifted left by ten bits,
  // plus 0x200, plus 0x10000 gives U+1F600.
  auto v = parse_plist_text(R"({
    // a comment
    name = "a \"b\" \\ \012c\U00e9\UD83D\UDE00";
    bare = A.ss01;
    number = -12.5;
    hex = 0041;
    list = (1, (2, 3), {k = v;},);
    data = <48 69>;
    "quoted key" = x;
    imagePath = files/Smily.png;// a comment after a path
    root = /;
  })", Lang::Fr);
  ASSERT_TRUE(v) << v.error();
  EXPECT_EQ(*v->get_text("name"), "a \"b\" \\ \nc\u00e9\U0001F600");
  EXPECT_EQ(*v->get_text("bare"), "A.ss01");
  EXPECT_EQ(*v->get_number("number"), -12.5);
  // An integer is given only when the text is a whole number; -12.5 is not cut to -12.
  EXPECT_FALSE(v->get_int("number"));
  EXPECT_EQ(*v->get_text("hex"), "0041");  // bare tokens keep their text
  // Leading zeros do not make the token octal: 0041 is 41, where an octal reading would give 33.
  EXPECT_EQ(*v->get_int("hex"), 41);
  ASSERT_TRUE(v->get_array("list"));
  // The elements are 1, (2, 3) and {k = v;}; the comma before the closing bracket adds no empty
  // fourth one.
  EXPECT_EQ(v->get_array("list")->array().size(), 3u);
  // Data is kept as raw bytes in `text`, with the space between hex pairs skipped: 0x48 is H and
  // 0x69 is i.
  EXPECT_EQ(v->get("data")->text, "Hi");
  EXPECT_EQ(*v->get_text("quoted key"), "x");
  // A single slash belongs to a bare token, while the double slash after the semicolon opens a
  // comment. The next check covers a slash that is the whole token.
  EXPECT_EQ(*v->get_text("imagePath"), "files/Smily.png");
  EXPECT_EQ(*v->get_text("root"), "/");
}

TEST(GlyphsPlist, ErrorsGiveLineAndColumn) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"{\na = 1\n}", "liste de propriétés illisible, ligne 3 colonne 1 : « ; » attendu"},
      {"{a = \"open", "liste de propriétés illisible, ligne 1 colonne 11 : guillemet fermant attendu, fin du texte"},
      {"(1, 2", "liste de propriétés illisible, ligne 1 colonne 6 : « , » ou « ) » attendu"},
      {"{} x", "liste de propriétés illisible, ligne 1 colonne 4 : texte inattendu après la valeur"},
      {"", "liste de propriétés illisible, ligne 1 colonne 1 : valeur attendue, fin du texte"},
      {"{a = <4g>;}", "liste de propriétés illisible, ligne 1 colonne 8 : chiffre hexadécimal attendu"},
  };
  for (const auto& c : cases) {
    auto r = parse_plist_text(c.text, Lang::Fr);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error(), c.message);
  }
  // Input this deep must end in an error from the nesting limit, not in an exhausted stack.
  std::string deep(100000, '(');
  auto r = parse_plist_text(deep, Lang::Fr);
  ASSERT_FALSE(r);
  // Just the words are compared, so the test does not depend on the depth at which the parser
  // gives up.
  EXPECT_NE(r.error().find("imbrication trop profonde"), std::string::npos);
}

// One broken input gives each message in the language the thread asks for.
TEST(GlyphsPlist, ErrorsInBothLanguages) {
  struct Case {
    const char* text;
    const char* fr;
    const char* en;
  };
  // French and English must agree on the position and differ in words and quotation marks alone.
  // In `{a = ;}` the semicolon stands where a value should, at column 6; in `{= 1;}` the equals
  // sign stands where a key should, at column 2.
  const Case cases[] = {
      {"{\na = 1\n}", "liste de propriétés illisible, ligne 3 colonne 1 : « ; » attendu",
       "unreadable property list, line 3 column 1: “;” expected"},
      {"{a = 1;", "liste de propriétés illisible, ligne 1 colonne 8 : « } » attendu, fin du texte",
       "unreadable property list, line 1 column 8: “}” expected, but the text ends"},
      {"{a = <4", "liste de propriétés illisible, ligne 1 colonne 8 : « > » attendu, fin du texte",
       "unreadable property list, line 1 column 8: “>” expected, but the text ends"},
      {"{a = \"open", "liste de propriétés illisible, ligne 1 colonne 11 : guillemet fermant attendu, fin du texte",
       "unreadable property list, line 1 column 11: closing quote expected, but the text ends"},
      {"(1, 2", "liste de propriétés illisible, ligne 1 colonne 6 : « , » ou « ) » attendu",
       "unreadable property list, line 1 column 6: “,” or “)” expected"},
      {"{} x", "liste de propriétés illisible, ligne 1 colonne 4 : texte inattendu après la valeur",
       "unreadable property list, line 1 column 4: unexpected text after the value"},
      {"", "liste de propriétés illisible, ligne 1 colonne 1 : valeur attendue, fin du texte",
       "unreadable property list, line 1 column 1: value expected, but the text ends"},
      {"{a = <4g>;}", "liste de propriétés illisible, ligne 1 colonne 8 : chiffre hexadécimal attendu",
       "unreadable property list, line 1 column 8: hexadecimal digit expected"},
      {"{a = ;}", "liste de propriétés illisible, ligne 1 colonne 6 : caractère inattendu « ; »",
       "unreadable property list, line 1 column 6: unexpected character “;”"},
      {"{= 1;}", "liste de propriétés illisible, ligne 1 colonne 2 : clé attendue",
       "unreadable property list, line 1 column 2: key expected"},
  };
  for (const auto& c : cases) {
    // The checks fail inside the shared helper, whose line is the same for all cases; the trace
    // tells which input was being read.
    SCOPED_TRACE(c.text);
    expect_fault_in_both_languages([&](Lang lang) { return parse_plist_text(c.text, lang); }, c.fr, c.en);
  }
  const std::string deep(100000, '(');
  auto r = parse_plist_text(deep, Lang::En);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("nesting too deep"), std::string::npos) << r.error();
}

// The source reader's own faults, and a parse fault placed after the file's name.
TEST(GlyphsSource, FaultsInBothLanguages) {
  // Three faults from different depths: Broken does not parse, List parses but its top value is an
  // array, and the package has an array where fontinfo.plist needs a dictionary.
  TempDir dir;
  const auto broken = dir.path() / "Broken.glyphs";
  const auto list = dir.path() / "List.glyphs";
  const auto pkg = dir.path() / "Bad.glyphspackage";
  std::filesystem::create_directories(pkg / "glyphs");
  ASSERT_TRUE(write_file_safely(broken, "{a = 1}"));
  ASSERT_TRUE(write_file_safely(list, "(1, 2)"));
  ASSERT_TRUE(write_file_safely(pkg / "fontinfo.plist", "(1)"));
  struct Case {
    std::filesystem::path path;
    const char* fr;
    const char* en;
  };
  // A parse fault carries the file's name and a position. The wrong kind of top value carries no
  // position, since the text itself was readable; for a package the message names the inner file
  // at fault.
  const Case cases[] = {
      {broken, "Broken.glyphs : liste de propriétés illisible, ligne 1 colonne 7 : « ; » attendu",
       "Broken.glyphs: unreadable property list, line 1 column 7: “;” expected"},
      {list, "ce n’est pas un fichier Glyphs : un dictionnaire est attendu", "not a Glyphs file: a dictionary is expected"},
      {pkg, "fontinfo.plist : un dictionnaire est attendu", "fontinfo.plist: a dictionary is expected"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    expect_fault_in_both_languages([&](Lang lang) { return load_glyphs_source(c.path, lang); }, c.fr, c.en);
  }
}

TEST(GlyphsSource, Format2AndFormat3OfOneFamilyAgree) {
  auto f2 = load_glyphs_source(kGlyphsDir + "GlyphsUnitTestSans.glyphs", Lang::Fr);
  auto f3 = load_glyphs_source(kGlyphsDir + "GlyphsUnitTestSans3.glyphs", Lang::Fr);
  ASSERT_TRUE(f2) << f2.error();
  ASSERT_TRUE(f3) << f3.error();
  EXPECT_EQ(f2->format_version, 2);
  EXPECT_EQ(f3->format_version, 3);
  EXPECT_EQ(*f3->names["familyNames"], "Glyphs Unit Test Sans");
  ASSERT_EQ(f3->masters.size(), 3u);
  ASSERT_EQ(f2->masters.size(), 3u);
  // Masters are matched by index, so both files must list them in the same order.
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(f2->masters[i].name, f3->masters[i].name);
    EXPECT_EQ(f2->masters[i].axis_values[0], f3->masters[i].axis_values[0]);
    EXPECT_EQ(f2->masters[i].metrics["ascender"], f3->masters[i].metrics["ascender"]);
    EXPECT_EQ(f2->masters[i].metrics["x-height"], f3->masters[i].metrics["x-height"]);
  }
  EXPECT_EQ(f3->masters[1].axis_values, std::vector<double>{90});
  // Works on a copy, so that f2 keeps its own order. The name must be in the list, because erase
  // needs an iterator to a real element.
  auto order2 = f2->glyph_order;
  order2.erase(std::find(order2.begin(), order2.end(), "I"));  // only the format-2 file has I
  EXPECT_EQ(order2, f3->glyph_order);
  const SourceGlyph& a = f3->glyphs.at("A");
  // Both files must give 0x41 for A although the formats write code points in different bases.
  EXPECT_EQ(a.unicodes, std::vector<uint32_t>{0x41});
  EXPECT_EQ(f2->glyphs.at("A").unicodes, std::vector<uint32_t>{0x41});
  EXPECT_EQ(*a.left_group, "A");
  // std::get throws if the second shape is not a component. In the six numbers the first four are
  // the matrix and the last two the offset: here no scaling or turning, just a move by 110 and
  // 230.
  const auto& comp = std::get<SourceComponent>(f3->glyphs.at("Adieresis").layers[0].shapes[1]);
  EXPECT_EQ(comp.base, "dieresis");
  EXPECT_EQ(comp.transform, (std::array<double, 6>{1, 0, 0, 1, 110, 230}));
  EXPECT_EQ(std::get<SourceComponent>(f2->glyphs.at("Adieresis").layers[0].shapes[1]).transform, comp.transform);
  EXPECT_EQ(f3->kerning.size(), 3u);
  EXPECT_EQ(f3->instances.size(), 8u);
  // front() on an empty vector is undefined, hence an ASSERT here and not an EXPECT.
  ASSERT_FALSE(f3->features.empty());
  EXPECT_NE(f3->features.front().code.find("languagesystem"), std::string::npos);
}

TEST(GlyphsSource, PackageFolderIsAssembled) {
  // A package is one font split into fontinfo.plist, order.plist and glyphs/*.glyph.
  TempDir dir;
  auto pkg = dir.path() / "Test.glyphspackage";
  std::filesystem::create_directories(pkg / "glyphs");
  // The master's id m01 is what the layerId of each glyph file refers to. unitsPerEm is 2048 here
  // so that the check below finds the value read from this file.
  ASSERT_TRUE(write_file_safely(pkg / "fontinfo.plist",
                                "{\n.formatVersion = 3;\nfamilyName = Pack;\nfontMaster = ({id = m01; name = "
                                "Regular;});\nunitsPerEm = 2048;\n}"));
  // Lists b before a, against the alphabet, so a reader that took the order from the folder's
  // sorted file names would be caught.
  ASSERT_TRUE(write_file_safely(pkg / "order.plist", "(\nb,\na\n)"));
  ASSERT_TRUE(write_file_safely(pkg / "glyphs" / "a.glyph",
                                "{\nglyphname = a;\nunicode = 97;\nlayers = ({layerId = m01; width = 500;\n"
                                "shapes = ({closed = 1; nodes = "
                                "((0,0,l),(100,0,l),(100,100,o),(0,100,o),(0,50,cs));});});\n}"));
  // Format 3 gives a component's placement as separate pos, angle and scale, which the reader has
  // to combine into one matrix.
  ASSERT_TRUE(write_file_safely(pkg / "glyphs" / "b.glyph",
                                "{\nglyphname = b;\nlayers = ({layerId = m01; width = 600;\n"
                                "shapes = ({ref = a; pos = (10,20); angle = 90; scale = (2,1);});});\n}"));
  auto f = load_glyphs_source(pkg, Lang::Fr);
  ASSERT_TRUE(f) << f.error();
  EXPECT_EQ(f->units_per_em, 2048);
  EXPECT_EQ(f->glyph_order, (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(f->glyphs.at("a").unicodes, std::vector<uint32_t>{97});  // format 3 writes decimal
  // Five nodes are expected: the two off-curve points stay in the list beside the on-curve ones.
  // The `cs` mark of the last one becomes CurveSmooth.
  const auto& path = std::get<SourcePath>(f->glyphs.at("a").layers[0].shapes[0]);
  ASSERT_EQ(path.nodes.size(), 5u);
  EXPECT_EQ(path.nodes[4].type, NodeType::CurveSmooth);
  // With scale (2,1) the x unit becomes (2,0), and the quarter turn takes it to (0,2); the y unit
  // (0,1) goes to (-1,0); the offset (10,20) is added last and stays unscaled. The comparison is
  // exact, so the turn has to yield true zeros: a plain floating-point cosine of 90 degrees leaves
  // a tiny remainder and would fail.
  const auto& c = std::get<SourceComponent>(f->glyphs.at("b").layers[0].shapes[0]);
  // Scaled first, then turned a quarter, then moved.
  EXPECT_EQ(c.transform, (std::array<double, 6>{0, 2, -1, 0, 10, 20}));
}

TEST(GlyphsSource, RealFamilySourceOpens) {
  auto lexend = load_glyphs_source(kGlyphsDir + "Lexend.glyphs", Lang::Fr);
  ASSERT_TRUE(lexend) << lexend.error();
  EXPECT_EQ(*lexend->names["familyNames"], "Lexend");
  EXPECT_EQ(lexend->version_minor, 100u);
  EXPECT_GE(lexend->masters.size(), 2u);
  EXPECT_GT(lexend->glyphs.size(), 800u);
  // Equal sizes mean that the order has one entry per glyph, with no name listed twice.
  EXPECT_EQ(lexend->glyph_order.size(), lexend->glyphs.size());
}

TEST(GlyphsSource, UnreadableInputsFailWithAMessage) {
  // A path that does not exist has its own message, distinct from that of a file which is there
  // but is no Glyphs source.
  auto missing = load_glyphs_source(kGlyphsDir + "missing.glyphs", Lang::Fr);
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("dossier ou fichier introuvable"), std::string::npos);
  TempDir dir;
  ASSERT_TRUE(write_file_safely(dir.path() / "bad.glyphs", "(1, 2)"));
  auto bad = load_glyphs_source(dir.path() / "bad.glyphs", Lang::Fr);
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().find("dictionnaire"), std::string::npos);
}

namespace {

// Gives empty text when the file cannot be read. The parser refuses empty text, so the caller's
// assertion on the parse still fails in that case.
std::string file_text(const std::string& path) {
  auto text = read_file(path);
  return text ? *text : std::string();
}

// Every glyph's layers, outlines and anchors written out, to compare two reads.
std::string glyphs_digest(const SourceFont& font) {
  // Walks glyph_order and not the glyph map, so two fonts with the same glyphs in another order
  // give different digests. at() throws if the order names a glyph that the map lacks.
  // std::to_string writes doubles with six decimals, which is the precision of the comparison.
  std::string out;
  for (const auto& name : font.glyph_order) {
    const SourceGlyph& g = font.glyphs.at(name);
    out += g.name + (g.exported ? "" : " (no export)") + "\n";
    for (uint32_t u : g.unicodes) out += std::to_string(u) + " ";
    for (const auto& l : g.layers) {
      out += "\n layer " + l.layer_id + " " + std::to_string(l.width) + "\n";
      for (const auto& shape : l.shapes) {
        if (const auto* p = std::get_if<SourcePath>(&shape)) {
          for (const auto& n : p->nodes)
            out += std::to_string(n.x) + "," + std::to_string(n.y) + "," + std::to_string(static_cast<int>(n.type)) + " ";
        } else {
          const auto& c = std::get<SourceComponent>(shape);
          out += c.base;
          for (double t : c.transform) out += " " + std::to_string(t);
        }
        out += "\n";
      }
      for (const auto& a : l.anchors) out += a.name + " " + std::to_string(a.x) + " " + std::to_string(a.y) + "\n";
    }
  }
  return out;
}

}  // namespace

// A file's glyph entries are parsed one at a time as they are read: the font
// must be the one a parse of the whole text gives, strings and comments that
// hold brackets included.
TEST(GlyphsSource, GlyphsReadOneAtATimeGiveTheWholeParse) {
  TempDir dir;
  // Each piece is meant to mislead a search for the end of an entry that merely counts brackets:
  // braces in a name, in both comment styles and in strings. `tail` ends in an escaped backslash,
  // so the quote after it does close the string; `other` has an escaped backslash followed by an
  // escaped quote, so the string goes on. The last item is a bare word, which must be passed over
  // without becoming a glyph.
  const std::string tricky =
      "{\n.formatVersion = 3;\nfontMaster = ({id = m01;});\nglyphs = (\n"
      "{glyphname = \"brace}\"; /* ) } */ note = \"a \\\" ) ( {\"; // } )\n"
      "tail = \"ends in a backslash \\\\\"; other = \"\\\\\\\" } (\";\n"
      "layers = ({layerId = m01; width = 10; userData = {d = <7b 7d>;};\n"
      "shapes = ({closed = 1; nodes = ((1,2,l),(3.5,-4,o),(5,6,cs));});});},\n"
      "{glyphname = \"\\U00e9\"; layers = ({layerId = m01; shapes = ({ref = brace; pos = (7,8);});});},\n"
      "notADict,\n"
      ");\n}";
  ASSERT_TRUE(write_file_safely(dir.path() / "tricky.glyphs", tricky));
  const std::string sources[] = {kGlyphsDir + "GlyphsUnitTestSans.glyphs", kGlyphsDir + "GlyphsUnitTestSans3.glyphs",
                                 (dir.path() / "tricky.glyphs").string()};
  for (const auto& path : sources) {
    auto whole = parse_plist_text(file_text(path), Lang::Fr);
    ASSERT_TRUE(whole) << whole.error();
    // The reference: the whole text is parsed first and the font is built from the finished tree.
    auto eager = source_font_from_plist(*whole, Lang::Fr);
    size_t seen = 0;
    // The visitor gets each glyph's dictionary as it is read. Counting just those with a glyphname
    // shows that it was called once for each glyph kept, and not for the bare word.
    auto deferred = load_glyphs_source(path, Lang::Fr, [&seen](const PlistValue& g) { seen += g.get_text("glyphname") ? 1 : 0; });
    ASSERT_TRUE(eager) << eager.error();
    ASSERT_TRUE(deferred) << path << ": " << deferred.error();
    EXPECT_EQ(seen, deferred->glyphs.size()) << path;
    EXPECT_EQ(glyphs_digest(*deferred), glyphs_digest(*eager)) << path;
  }
  auto tricky_font = load_glyphs_source(dir.path() / "tricky.glyphs", Lang::Fr);
  ASSERT_TRUE(tricky_font) << tricky_font.error();
  EXPECT_EQ(tricky_font->glyph_order, (std::vector<std::string>{"brace}", "\u00e9"}));
  // The second node is written (3.5,-4,o), so its y shows that the sign survives.
  EXPECT_EQ(std::get<SourcePath>(tricky_font->glyphs.at("brace}").layers[0].shapes[0]).nodes[1].y, -4);
}

// A fault in a glyph entry read late is reported as a parse of the whole text
// reports its first fault: same line, column and words.
TEST(GlyphsSource, FaultsInGlyphEntriesAreThoseOfTheWholeText) {
  const std::string head = "{\n.formatVersion = 3;\nfontMaster = ({id = m01;});\nglyphs = (\n";
  // The third case also lacks a semicolon in the kerning after the glyphs: a reader that put the
  // entries off until the rest was parsed would meet that fault first. In the fourth the 300
  // brackets pair up, so the end of the entry can be found, but they nest too deep to parse. In
  // the last the open string swallows the brackets that would close the entry.
  const std::string cases[] = {
      head + "{glyphname = a;},\n{glyphname = b layers = ();}\n);\n}",               // a missing ";"
      head + "{glyphname = a; layers = (1};}\n);\n}",                                // brackets that do not pair
      head + "{glyphname = a = ;}\n);\nkerningLTR = {m01 = {a = {b = -10}};};\n}",  // two faults: the first
      head + "{glyphname = a; x = " + std::string(300, '(') + std::string(300, ')') + ";}\n);\n}",
      head + "{glyphname = \"a;}\n);\n}",                                             // a string left open
  };
  TempDir dir;
  for (const auto& text : cases) {
    // The expected words come from the parser itself and are not written out, so this test holds
    // the two ways of reading to each other.
    auto whole = parse_plist_text(text, Lang::Fr);
    ASSERT_FALSE(whole) << text;
    ASSERT_TRUE(write_file_safely(dir.path() / "bad.glyphs", text));
    auto read = load_glyphs_source(dir.path() / "bad.glyphs", Lang::Fr);
    ASSERT_FALSE(read) << text;
    EXPECT_EQ(read.error(), "bad.glyphs : " + whole.error());
  }
}

// A file of many glyph entries, read several at a time: the glyphs come in
// file order to the visitor, to the glyph order and to the model, a repeated
// name keeps its first entry, and of several faults the first in the file is
// reported.
TEST(GlyphsSource, ManyGlyphEntriesKeepTheFileOrder) {
  // Writes a format-2 entry, with its node as a quoted string. The width is set to the glyph's
  // number in the file, so a layer that ended up in the wrong glyph would show.
  auto entry = [](const std::string& name, int width, const std::string& node) {
    return "{glyphname = " + name + "; layers = ({layerId = m01; width = " + std::to_string(width) +
           "; paths = ({nodes = (\"" + node + "\");});});},\n";
  };
  // 150 glyphs g0…g149, then g3 again; `faults` puts other nodes or text in some.
  auto text = [&](const std::map<int, std::string>& faults) {
    std::string out = "{\nfontMaster = ({id = m01;});\nglyphs = (\n";
    for (int i = 0; i < 150; ++i) {
      // A fault text that contains LINE is used as the node of an otherwise sound entry; one
      // without it replaces the whole entry as it stands.
      auto f = faults.find(i);
      out += f == faults.end() ? entry("g" + std::to_string(i), i, "1 2 LINE")
             : f->second.find("LINE") != std::string::npos ? entry("g" + std::to_string(i), i, f->second)
                                                             : f->second;
    }
    // The repeated g3 has width 999, so the width found later tells which of the two entries was
    // kept.
    return out + entry("g3", 999, "1 2 LINE") + ");\n}";
  };
  TempDir dir;
  const auto path = dir.path() / "many.glyphs";
  ASSERT_TRUE(write_file_safely(path, text({})));
  std::vector<std::string> seen;
  // The visitor appends to a plain vector without a lock, so its calls must not overlap, however
  // the entries themselves are parsed.
  auto font = load_glyphs_source(path, Lang::Fr, [&seen](const PlistValue& g) { seen.emplace_back(*g.get_text("glyphname")); });
  ASSERT_TRUE(font) << font.error();
  std::vector<std::string> names;
  for (int i = 0; i < 150; ++i) names.push_back("g" + std::to_string(i));
  EXPECT_EQ(font->glyph_order, names);
  // The visitor sees the repeated entry too, 151 calls in all, while glyph_order holds 150 names.
  names.push_back("g3");
  EXPECT_EQ(seen, names);
  // Width 3 is that of the first g3, not the 999 of the second.
  EXPECT_EQ(font->glyphs.at("g3").layers[0].width, 3);
  EXPECT_EQ(font->glyphs.at("g149").layers[0].width, 149);
  // The model made from them: each glyph keeps its own layer, converted beside others.
  auto model = read_glyphs_file(path, Lang::Fr);
  ASSERT_TRUE(model) << model.error();
  ASSERT_EQ(model->glyphs.size(), 150u);
  for (int i = 0; i < 150; ++i) {
    // Indexing the model by file position checks the order as well as the content.
    const Glyph& g = *model->glyphs[i];
    EXPECT_EQ(g.name, "g" + std::to_string(i));
    ASSERT_EQ(g.layers.size(), 1u) << g.name;
    EXPECT_EQ(g.layers.begin()->second.width, i) << g.name;
    EXPECT_EQ(g.layers.begin()->second.contours.size(), 1u) << g.name;
  }

  const std::string broken = "{glyphname = gx layers = ();},\n";  // a missing ";"
  struct Case {
    std::map<int, std::string> faults;
    std::string first;  // the words of the fault reported; empty for the whole text's parse fault
  };
  // The map sorts faults by glyph number, so the order in which a case lists them has no effect:
  // 130 and 5 put g5 first in the file. The last two cases mix kinds: a syntax fault at 40 comes
  // before a bad coordinate at 100, but a bad coordinate at 40 comes before a syntax fault at 50,
  // although a parse of the whole text would report just the latter.
  const Case cases[] = {
      {{{70, "1e999 2 LINE"}, {130, "nan 0 LINE"}}, "glyphe « g70 » : la coordonnée « 1e999 »"},
      {{{130, "1e999 2 LINE"}, {5, "nan 0 LINE"}}, "glyphe « g5 » : la coordonnée « nan »"},
      {{{100, "1e999 2 LINE"}, {40, broken}}, ""},
      {{{50, broken}, {40, "1e999 2 LINE"}}, "glyphe « g40 » : la coordonnée « 1e999 »"},
  };
  for (const auto& c : cases) {
    const std::string t = text(c.faults);
    ASSERT_TRUE(write_file_safely(path, t));
    auto read = load_glyphs_source(path, Lang::Fr);
    ASSERT_FALSE(read) << c.first;
    // For a syntax fault the words must equal those of the whole parse, after the file's name.
    if (c.first.empty()) {
      auto whole = parse_plist_text(t, Lang::Fr);
      ASSERT_FALSE(whole);
      EXPECT_EQ(read.error(), "many.glyphs : " + whole.error());
    } else {
      EXPECT_NE(read.error().find(c.first), std::string::npos) << read.error();
    }
  }
}

// Entries whose strings hold escapes, read several at a time: each escaped
// name decodes to its own text, in the visitor and in the glyphs read, whether
// every layer is read or only the default master's (which looks at each
// layer before reading it).
TEST(GlyphsSource, EscapedStringsOfManyEntriesDecodeToTheirOwnText) {
  // Two masters, so that every glyph has one layer for the default master and one that can be left
  // out.
  std::string text = "{\nfontMaster = ({id = m01;}, {id = m02;});\nglyphs = (\n";
  for (int i = 0; i < 200; ++i) {
    const std::string n = std::to_string(i);
    // Digits follow each escape directly, to test where it ends. For 12 the name is written
    // `g\U00E912`: four hex digits make é, and 12 is plain text. `M\\12` is an escaped backslash
    // and then 12, not the octal escape `\12`.
    text += "{glyphname = \"g\\U00E9" + n + "\"; layers = ({layerId = m01; name = \"L\\\"" + n +
            "\\\"\"; width = " + n + ";}, {layerId = m02; name = \"M\\\\" + n + "\"; width = 1;});},\n";
  }
  text += ");\n}";
  TempDir dir;
  const auto path = dir.path() / "escaped.glyphs";
  ASSERT_TRUE(write_file_safely(path, text));
  // With default_only set, the m02 layer is dropped and m01, the first master's, remains.
  for (bool default_only : {false, true}) {
    std::vector<std::string> seen;
    auto font = load_glyphs_source(
        path, Lang::Fr, [&seen](const PlistValue& g) { seen.emplace_back(*g.get_text("glyphname")); }, default_only);
    ASSERT_TRUE(font) << font.error();
    // Both sizes are asserted before the loop, which indexes the two lists up to 199.
    ASSERT_EQ(font->glyph_order.size(), 200u);
    ASSERT_EQ(seen.size(), 200u);
    for (int i = 0; i < 200; ++i) {
      const std::string n = std::to_string(i);
      const std::string name = "g\xC3\xA9" + n;
      EXPECT_EQ(seen[i], name);
      EXPECT_EQ(font->glyph_order[i], name);
      const SourceGlyph& g = font->glyphs.at(name);
      // Asserted because the lines below index the layers, the second one just when all were read.
      ASSERT_EQ(g.layers.size(), default_only ? 1u : 2u) << name;
      EXPECT_EQ(g.layers[0].name, "L\"" + n + "\"");
      EXPECT_EQ(g.layers[0].width, i);
      if (!default_only) {
        EXPECT_EQ(g.layers[1].name, "M\\" + n);
      }
    }
  }
}

// Format-2 nodes: plain coordinates and the words the general number reading
// takes its own way.
TEST(GlyphsSource, Format2NodeWords) {
  struct Case {
    const char* node;
    double x, y;
    NodeType type;
  };
  // A leading plus, two spaces between the numbers and exponents are all accepted: 1e2 is 100.
  // -1e6 lies right on the bound and is still allowed.
  const Case cases[] = {
      {"10 -20.5 LINE", 10, -20.5, NodeType::Line},      {"7 8 CURVE SMOOTH", 7, 8, NodeType::CurveSmooth},
      {"+5  3 OFFCURVE", 5, 3, NodeType::OffCurve},     {"1e2 -1e6 LINE", 100, -1e6, NodeType::Line},
  };
  // Both returns have to be of the same type for the lambda's result to be deduced, so a parse
  // fault is wrapped as a Result<SourceFont>.
  auto read = [](const char* node) {
    const std::string text = std::string("{glyphs = ({glyphname = a; layers = ({layerId = m; paths = ({nodes = (\"") +
                             node + "\");});});});}";
    auto plist = parse_plist_text(text, Lang::Fr);
    if (!plist) return Result<SourceFont>(fail(plist.error()));
    return source_font_from_plist(*plist, Lang::Fr);
  };
  // A coordinate that is no number within a glyph's bounds is refused, not read as another one.
  for (const char* node : {"1e999 2 LINE", "12,5 3 LINE", "1-2 4 LINE", "nan 0 LINE", "0 1000001 LINE"}) {
    // 1e999 overflows a double, nan is no number, and 1000001 is one past the bound of a million.
    // `12,5` and `1-2` begin with a valid number, so a reader that stopped at the first odd
    // character would quietly take 12 or 1.
    auto font = read(node);
    ASSERT_FALSE(font) << node;
    EXPECT_NE(font.error().find("glyphe « a » : la coordonnée « "), std::string::npos) << font.error();
  }
  for (const auto& c : cases) {
    auto font = read(c.node);
    ASSERT_TRUE(font) << font.error();
    const auto& nodes = std::get<SourcePath>(font->glyphs.at("a").layers[0].shapes[0]).nodes;
    // One string must make one node, whatever the spacing inside it.
    ASSERT_EQ(nodes.size(), 1u) << c.node;
    EXPECT_EQ(nodes[0].x, c.x) << c.node;
    EXPECT_EQ(nodes[0].y, c.y) << c.node;
    EXPECT_EQ(nodes[0].type, c.type) << c.node;
  }
}

// Reads every .glyphs file (and .glyphspackage folder) below the folder named
// by QUILLORA_GLYPHS_CORPUS into the font model.
TEST(GlyphsSource, ReadsTheCorpusWhenGiven) {
  const char* corpus = std::getenv("QUILLORA_GLYPHS_CORPUS");
  // An empty variable counts as unset, so the test is skipped and does not search an empty path.
  if (!corpus || !*corpus) GTEST_SKIP() << "QUILLORA_GLYPHS_CORPUS is not set";
  size_t read = 0;
  // With an error_code the walk does not throw: a failure ends the loop, and the check after it
  // reports the cause.
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(
           corpus, std::filesystem::directory_options::skip_permission_denied, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    const auto ext = it->path().extension();
    // Must run before the loop's increment, which would otherwise step into the package. The
    // folder is read once as a whole, and its inner files are not walked.
    if (ext == ".glyphspackage" && it->is_directory()) it.disable_recursion_pending();
    if ((ext == ".glyphs" && it->is_regular_file()) || (ext == ".glyphspackage" && it->is_directory())) {
      auto font = read_glyphs_file(it->path(), Lang::Fr);
      // The streamed text is evaluated only when the check fails, so error() is not called on a
      // font that was read. A failure does not stop the walk, so one run lists all the sources
      // that cannot be read.
      EXPECT_TRUE(font) << it->path() << ": " << font.error();
      ++read;
    }
  }
  EXPECT_FALSE(ec) << corpus << ": " << ec.message();
  // Without this, a mistyped folder or one with no sources would pass having read nothing.
  EXPECT_GT(read, 0u) << "no .glyphs file below " << corpus;
  std::printf("%zu Glyphs sources read\n", read);
}
