/*
 * Exercises the feature-code parser from text to tree, together with the printer, the include
 * resolvers and the glyph validator that work around it. A text is parsed with or without a glyph
 * map, then the tree is inspected through small lookup helpers, or the first error is compared by
 * message and byte range. Parsing reports problems as diagnostics and normally still returns a
 * document, so tests check both. Names absent from the glyph map are left to a separate validation
 * pass over the finished tree. The resolver tests work on real folders and links in a temporary
 * directory.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "base/lang_text.h"
#include "compiler/fea/parser.h"
#include "compiler/fea/printer.h"
#include "compiler/fea/validator.h"

#include <filesystem>
#include <fstream>
#include <map>
#include "fea_testdata.h"
#include "test_support.h"

using namespace quillora::compiler::fea;

namespace {

// One line per diagnostic, with severity, file and half-open byte range, used as the text shown
// when an assertion fails.
std::string dump(const Diagnostics& diags) {
  std::string out;
  for (const auto& d : diags) {
    out += (d.severity == Severity::error ? "error " : "warning ") + d.file + ":" + std::to_string(d.range.begin) +
           "-" + std::to_string(d.range.end) + ": " + d.message + "\n";
  }
  return out;
}

}  // namespace

TEST(FeaParser, AcceptsEverySharedCase) {
  auto order = fea_testdata::glyph_order();
  auto map = make_glyph_map(order);
  ASSERT_TRUE(map);
  auto cases = fea_testdata::cases();
  // Without this an empty case list would skip the loop and the test would pass having checked
  // nothing.
  ASSERT_FALSE(cases.empty());
  for (const auto& name : cases) {
    SCOPED_TRACE(name);
    ParseOptions options;
    // The options hold a plain pointer to the map, so the map has to outlive the parse calls.
    options.glyph_map = &*map;
    auto result = parse_feature_file(name + ".fea", folder_resolver(fea_testdata::folder(), Lang::Fr), options);
    ASSERT_TRUE(result.document);
    EXPECT_FALSE(first_error(result.diagnostics) != nullptr) << dump(result.diagnostics);
    // What the printer writes parses again to the same text.
    std::string printed = to_fea(*result.document);
    auto again = parse_feature_text(printed, "printed.fea", options);
    ASSERT_TRUE(again.document);
    EXPECT_FALSE(first_error(again.diagnostics) != nullptr) << dump(again.diagnostics) << printed;
    // The printed text is compared with its own reprint and not with the source file, since
    // printing may change the layout of the original.
    EXPECT_EQ(to_fea(*again.document), printed);
  }
}

namespace {

// Messages are French unless a language is passed. Tests that compare English wording therefore
// use `parse_en`, and the others mostly look at the tree or at severities.
ParseResult parse(const std::string& text, const GlyphMap* map = nullptr, quillora::Lang lang = quillora::Lang::Fr) {
  ParseOptions options;
  options.glyph_map = map;
  options.lang = lang;
  return parse_feature_text(text, "t.fea", options);
}

// The same with the messages in English.
ParseResult parse_en(const std::string& text, const GlyphMap* map = nullptr) {
  return parse(text, map, quillora::Lang::En);
}

// Finds the one statement of type T directly in the list, without descending into nested blocks. A
// second match records a test failure but lets the test go on; no match throws, which is what the
// EXPECT_NO_THROW checks rely on. The reference points into the list, so the parse result must
// stay alive while it is used.
template <class T>
const T& only(const Statements& list) {
  const T* found = nullptr;
  for (const auto& s : list) {
    if (const T* t = std::get_if<T>(&s.node)) {
      EXPECT_EQ(found, nullptr) << "more than one";
      found = t;
    }
  }
  if (!found) throw std::runtime_error("statement not found");
  return *found;
}

// The index counts top-level statements of every kind, class definitions included. In a text that
// starts with one class, two markClass lines and a lookup, the feature after them is at index 4.
// An index past the end throws from `at`, as does a statement that holds no block.
const Statements& body(const Document& doc, std::size_t index) {
  const auto& node = doc.statements.at(index).node;
  if (const auto* f = std::get_if<FeatureBlock>(&node)) return f->statements;
  if (const auto* l = std::get_if<LookupBlock>(&node)) return l->statements;
  if (const auto* t = std::get_if<TableBlock>(&node)) return t->statements;
  throw std::runtime_error("not a block");
}

// Expands the set, with its classes and ranges, to plain names in order. CIDs are dropped here,
// but such glyphs still have a name of the form cid00003.
std::vector<std::string> names(const GlyphSet& set, const Document& doc) {
  std::vector<std::string> out;
  for (const auto& g : glyphs_of(set, doc)) out.push_back(g.name);
  return out;
}

}  // namespace

// Each broken text gives its first error at the bytes of `at` (the first
// occurrence after `after`, when given), with a message containing `message`.
TEST(FeaParser, SyntaxErrorsAndTheirByteRanges) {
  // Where a word occurs more than once, `at` is lengthened to reach the right one: `IgnoreMarks;`
  // finds the second flag and `@M;` the use rather than the definition.
  struct Case {
    const char* text;
    const char* at;
    const char* message;
  } cases[] = {
      {"feature liga { sub a by b } liga;", "}", "Expected ';'"},
      {"feature liga { sub a by b; } ligb;", "ligb", "Expected \"liga\""},
      {"feature ligature { } ligature;", "ligature", "Tags cannot be longer than 4 characters"},
      {"languagesystem dflt dflt;", "dflt", "\"dflt\" is not a valid script tag"},
      {"languagesystem latn DFLT;", "DFLT", "\"DFLT\" is not a valid language tag"},
      {"feature liga { sub @missing by b; } liga;", "@missing", "Unknown glyph class @missing"},
      {"feature liga { lookup NOPE; } liga;", "NOPE", "Unknown lookup \"NOPE\""},
      {"feature liga { sub a by; } liga;", ";", "Expected a glyph or glyph class after \"by\""},
      {"feature liga { sub a b by c d; } liga;", "sub", "Direct substitution of multiple glyphs by multiple glyphs"},
      {"feature liga { sub [a b c] by [d e]; } liga;", "sub", "Expected a glyph class with 3 elements"},
      {"feature liga { sub a' b c' by d; } liga;", "sub", "at most one run of marked"},
      {"feature liga { sub a b lookup X; } liga;", "lookup", "Lookups can only follow marked glyphs"},
      {"feature liga { sub a; } liga;", "sub", "Expected \"by\", \"from\" or explicit lookup references"},
      {"feature liga { sub [a b] from [c d]; } liga;", "sub", "Expected a single glyph before \"from\""},
      {"feature kern { pos a b c d 10; } kern;", "pos", "Expected one glyph or glyph class"},
      {"feature kern { enum pos a' 10 b; } kern;", "enum", "\"enumerate\" is only allowed with pair positionings"},
      {"feature kern { pos a <1 2 3>; } kern;", ">", "Expected a number"},
      {"feature kern { pos a <anchor 1 2>; } kern;", "anchor", "Unknown valueRecordDef"},
      {"feature kern { pos base a <anchor 1 2> mark @M; } kern;", "@M", "Unknown glyph class @M"},
      {"@M = [a]; feature kern { pos base b <anchor 1 2> mark @M; } kern;", "@M;", "@M is not a markClass"},
      {"feature kern { pos a <VR>; } kern;", "VR", "Unknown valueRecordDef \"VR\""},
      {"feature kern { pos cursive a <anchor A> <anchor NULL>; } kern;", "A>", "Unknown anchor \"A\""},
      {"feature kern { lookupflag IgnoreMarks IgnoreMarks; } kern;", "IgnoreMarks;", "can be specified only once"},
      {"feature kern { lookupflag Sideways; } kern;", "Sideways", "Unknown lookup flag"},
      {"feature kern { lookupflag; } kern;", ";", "lookupflag must have a value"},
      {"lookup L { script latn; } L;", "script", "standalone lookup block"},
      {"feature liga { feature calt; } liga;", "feature calt", "only allowed inside \"feature aalt\""},
      {"feature aalt { lookup L { sub a by b; } L; } aalt;", "lookup", "cannot be placed inside 'aalt'"},
      {"feature liga { parameters 10 0; } liga;", "parameters", "only allowed in \"feature size\""},
      {"feature liga { featureNames { name \"x\"; }; } liga;", "featureNames", "stylistic set"},
      {"feature ss01 { cvParameters { }; } ss01;", "cvParameters", "character variant"},
      {"lookup L { sub a by b; } L; lookup L  { sub a by c; } L;", "L  {", "has already been defined"},
      {"table head { FontRevision 1; } head;", "1;", "Expected a floating-point number"},
      {"table name { nameid 1 2 \"x\"; } name;", "2", "Expected platform id 1 or 3"},
      {"table OS/2 { Panose 1 2 3; } OS/2;", ";", "Expected a number"},
      {"table OS/2 { WeightClass 70000; } OS/2;", "70000", "between 0 and 65535"},
      {"table STAT { AxisValue { location wght 400; name \"x\"; }; } STAT;", "wght", "DesignAxis not defined"},
      {"table post { } post;", "post", "\"table post\" is not supported"},
      {"@X = [a - B];", "a - B", "Bad range"},
      {"@X = [a.001 - a.003b];", "a.001 - a.003b", "same length"},
      {"@X = [\\5 - \\2];", "\\5 - \\2", "the start comes after the end"},
      {"@X = [a [b]];", "[b", "Expected glyph name, glyph range, or glyph class reference"},
      {"@X = a;", "a", "Expected a glyph class"},
      {"variation rvrn missing { } rvrn;", "missing", "Unknown condition set"},
      {"feature liga { sub a by b; ", "", "Expected '}' to end the block"},
      {"sub a by b;", "sub", "Expected feature, languagesystem, lookup"},
      {"include(other.fea);", "other.fea", "Cannot include \"other.fea\": absent"},
      {"feature kern { pos a (wght=200 12); } kern;", "12", "Expected ':'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto result = parse_en(c.text);
    ASSERT_TRUE(result.document);
    const Diagnostic* e = first_error(result.diagnostics);
    ASSERT_NE(e, nullptr);
    EXPECT_NE(e->message.find(c.message), std::string::npos) << e->message;
    std::string text = c.text;
    std::string at = c.at;
    // An empty `at` stands for the end of the text, where a block left open is reported.
    std::size_t begin = at.empty() ? text.size() : text.find(at);
    // `at` names the token, or starts with it when more is needed to find it.
    std::size_t end = e->range.end;
    EXPECT_EQ(e->range.begin, begin) << e->message;
    // The end must lie at least one byte after the start and no further than `at` reaches, so
    // `@M;` also accepts a range covering just `@M`. With an empty `at` the two bounds leave end
    // == begin, a range of no bytes.
    EXPECT_GT(end, at.empty() ? begin - 1 : begin);
    EXPECT_LE(end, at.empty() ? begin : begin + at.size());
    EXPECT_EQ(e->file, "t.fea");
  }
}

// A diagnostic located in the texts of its parse: its line and column from 1,
// the line without its blanks, the included file it stands in named.
TEST(FeaParser, DiagnosticsAreLocatedInTheirFile) {
  auto main = parse_en("# one\r\nfeature liga {\r\n\t sub a by ;\r\n} liga;\r\n");
  const Diagnostic* e = first_error(main.diagnostics);
  ASSERT_NE(e, nullptr);
  const LocatedDiagnostic at = locate(*e, main.texts);
  // The file name is empty for the text the parse started from, and the located message then
  // begins with the line number alone.
  EXPECT_EQ(at.file, "");
  EXPECT_EQ(at.line, 3u);
  // The column counts the blanks that `line_text` leaves out: a tab and a space take columns 1 and
  // 2, `sub a by ` takes 3 to 11, and the semicolon is at 12.
  EXPECT_EQ(at.column, 12u);
  EXPECT_EQ(at.line_text, "sub a by ;");
  EXPECT_EQ(located_text(at, quillora::Lang::Fr), "ligne 3 : " + e->message + " — « sub a by ; »");

  // An empty `from` marks the request for the starting file. Anything asked for from inside
  // another file gets the faulty block, whose error stands on its second line.
  const SourceResolver two = [](const std::string&, const std::string& from) -> ResolvedSource {
    if (from.empty()) return {true, "\ninclude(b.fea);\n", {}};
    return {true, "feature liga {\n  sub a by ;\n} liga;\n", {}};
  };
  auto included = parse_feature_file("t.fea", two, {.lang = quillora::Lang::En});
  const Diagnostic* inner = first_error(included.diagnostics);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(located_text(locate(*inner, included.texts), quillora::Lang::En),
            "b.fea, line 2: " + inner->message + " — “sub a by ;”");
  // A diagnostic of no text read gives its message alone.
  EXPECT_EQ(located_text(locate(Diagnostic{Severity::error, "gone", "t.fea", {3, 0, 0}}, included.texts),
                         quillora::Lang::En),
            "gone");
}

TEST(FeaParser, RulesTakeTheirShapes) {
  auto r = parse(R"(
@L = [a - c];
markClass [acute grave] <anchor 10 20> @TOP;
markClass cedilla <anchor 5 -5> @TOP;
lookup X { sub a by b; } X;
feature test {
  sub @L by [d - f];
  sub f i by f_i;
  sub x a' y by b c;
  sub a from [b c];
  sub a' lookup X b' c;
  pos a b -20;
  pos a <1 2 3 4> b <5 6 7 8>;
  pos q' 10 r' s;
  pos base b <anchor 1 2> mark @TOP <anchor NULL>;
} test;
)");
  ASSERT_TRUE(r.document);
  ASSERT_FALSE(first_error(r.diagnostics) != nullptr) << dump(r.diagnostics);
  const Document& doc = *r.document;
  // The class, the two markClass lines and the lookup come first, which puts the feature at index
  // 4.
  const Statements& rules = body(doc, 4);

  const auto& single = only<SingleSubst>(rules);
  EXPECT_EQ(names(single.context.input[0], doc), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(names(single.replacement, doc), (std::vector<std::string>{"d", "e", "f"}));
  EXPECT_EQ(only<LigatureSubst>(rules).ligature.name, "f_i");

  const auto& multiple = only<MultipleSubst>(rules);
  // The mark on `a` makes `sub x a' y by b c` contextual: x is the prefix, y the suffix, and the
  // marked glyph becomes the two glyphs b and c.
  EXPECT_TRUE(multiple.chained);
  EXPECT_EQ(multiple.context.prefix.size(), 1u);
  EXPECT_EQ(multiple.context.suffix.size(), 1u);
  EXPECT_EQ(multiple.replacement.size(), 2u);

  const auto& chain = only<ChainContextSubst>(rules);
  // There is one list of lookups for each marked glyph, empty where none was named: a' has X, b'
  // has nothing. The unmarked c goes to the suffix and gets no list.
  ASSERT_EQ(chain.lookups.size(), 2u);
  EXPECT_EQ(chain.lookups[0], std::vector<std::string>{"X"});
  EXPECT_TRUE(chain.lookups[1].empty());
  EXPECT_EQ(chain.context.suffix.size(), 1u);

  // In "pos a b -20" the value belongs to the first glyph.
  int pairs = 0;
  // The feature has two pair rules, so `only` would report a failure here; the loop tells them
  // apart by their order.
  for (const auto& s : rules) {
    const auto* p = std::get_if<PairPos>(&s.node);
    if (!p) continue;
    ASSERT_TRUE(p->first_value);
    if (pairs++ == 0) {
      EXPECT_TRUE(p->first_value->short_form);
      EXPECT_EQ(p->first_value->x_advance.value, -20);
      EXPECT_FALSE(p->second_value);
    } else {
      // A full record reads x placement, y placement, x advance, y advance. The 4 of `<1 2 3 4>`
      // is therefore the y advance, and the 5 that opens the second record its x placement.
      EXPECT_EQ(p->first_value->y_advance.value, 4);
      ASSERT_TRUE(p->second_value);
      EXPECT_EQ(p->second_value->x_placement.value, 5);
    }
  }
  EXPECT_EQ(pairs, 2);

  const auto& single_pos = only<SinglePos>(rules);
  // `pos q' 10 r' s` gives one position per marked glyph, and the one for r' has no value record.
  ASSERT_EQ(single_pos.positions.size(), 2u);
  ASSERT_TRUE(single_pos.positions[0].second);
  EXPECT_FALSE(single_pos.positions[1].second);
  EXPECT_EQ(single_pos.suffix.size(), 1u);

  const auto& base = only<MarkBasePos>(rules);
  ASSERT_EQ(base.marks.size(), 2u);
  ASSERT_TRUE(base.marks[0].mark_class);
  // The flag on the reference tells a class made by markClass from an ordinary `@` class.
  EXPECT_TRUE(base.marks[0].mark_class->mark_class);
  EXPECT_TRUE(base.marks[1].anchor.null);
  // A mark class gathers the glyphs of all its definitions.
  EXPECT_EQ(names(*base.marks[0].mark_class, doc), (std::vector<std::string>{"acute", "grave", "cedilla"}));
}

// A hyphen may be part of a glyph name or the sign of a range, and the glyph map decides which.
// This test walks through the outcomes with a map, without one, and with an escaped name.
TEST(FeaParser, HyphenatedNamesAgainstTheGlyphMap) {
  auto map = make_glyph_map({"a", "b", "c", "a-b", "x", "y", "z", "x-y", "y-z"});
  ASSERT_TRUE(map);
  auto r = parse_en("@A = [a-b x-q b-c a - b];", &*map);
  ASSERT_TRUE(r.document);
  ASSERT_FALSE(first_error(r.diagnostics) != nullptr) << dump(r.diagnostics);
  const auto& def = only<GlyphClassDefinition>(r.document->statements);
  // a-b is a glyph of the font; x-q is not and makes no range of known glyphs,
  // so it stays a name (for the validator); b-c and a - b are ranges.
  EXPECT_EQ(names(def.glyphs, *r.document), (std::vector<std::string>{"a-b", "x-q", "b", "c", "a", "b"}));

  // x-y-z splits as x-y + z and as x + y-z.
  auto ambiguous = parse_en("@A = [x-y-z];", &*map);
  ASSERT_TRUE(first_error(ambiguous.diagnostics) != nullptr);
  EXPECT_EQ(first_error(ambiguous.diagnostics)->message, "Ambiguous glyph range \"x-y-z\"");

  // Without a map a single hyphen makes a range, with a warning.
  auto bare = parse_en("@A = [A-C];");
  ASSERT_EQ(bare.diagnostics.size(), 1u);
  EXPECT_EQ(bare.diagnostics[0].severity, Severity::warning);
  EXPECT_EQ(names(only<GlyphClassDefinition>(bare.document->statements).glyphs, *bare.document),
            (std::vector<std::string>{"A", "B", "C"}));
  // The range prints without spaces, as it was written, so a second parse has the same choice to
  // make.
  EXPECT_EQ(to_fea(*bare.document), "@A = [A-C];\n");
  // A guessed range may be one glyph: class sizes are not held against it.
  auto lenient = parse_en("feature liga { sub [a b] by [x-z w]; } liga;");
  EXPECT_FALSE(first_error(lenient.diagnostics) != nullptr) << dump(lenient.diagnostics);
  // With spaces the range is certain: x, y, z and w are four glyphs against the two of [a b], and
  // the size rule applies.
  auto strict = parse_en("feature liga { sub [a b] by [x - z w]; } liga;");
  EXPECT_TRUE(first_error(strict.diagnostics) != nullptr);
  // An escaped name is never split.
  auto escaped = parse_en("@A = [\\A-C];");
  EXPECT_TRUE(escaped.diagnostics.empty());
  EXPECT_EQ(names(only<GlyphClassDefinition>(escaped.document->statements).glyphs, *escaped.document),
            std::vector<std::string>{"A-C"});
}

// The ends of a range differ in one run of digits or in one letter, and the text around it is
// kept. Digits keep their width, so 009 to 011 gives 010 in between, and a letter may change
// before a suffix such as `.sc`.
TEST(FeaParser, RangesOfLettersDigitsAndCids) {
  auto r = parse_en("@A = [a.009 - a.011 \\3 - \\5 A.sc - C.sc];");
  ASSERT_FALSE(first_error(r.diagnostics) != nullptr) << dump(r.diagnostics);
  EXPECT_EQ(names(only<GlyphClassDefinition>(r.document->statements).glyphs, *r.document),
            (std::vector<std::string>{"a.009", "a.010", "a.011", "cid00003", "cid00004", "cid00005", "A.sc", "B.sc",
                                      "C.sc"}));
  // This range would be 100000 glyphs.
  auto huge = parse_en("@A = [g00000 - g99999];");
  ASSERT_TRUE(first_error(huge.diagnostics) != nullptr);
  EXPECT_NE(first_error(huge.diagnostics)->message.find("more than 65535"), std::string::npos);
}

// Each class twice the one before: refused once past the bound, long before
// the memory runs out.
TEST(FeaParser, ClassesCannotGrowWithoutBound) {
  // C0 holds 2 glyphs and Cn holds 2 to the power n + 1, so without a bound C40 would reach 2^41.
  std::string text = "@C0 = [a b];\n";
  for (int i = 1; i <= 40; ++i) {
    text += "@C" + std::to_string(i) + " = [@C" + std::to_string(i - 1) + " @C" + std::to_string(i - 1) + "];\n";
  }
  auto r = parse(text);
  const Diagnostic* e = first_error(r.diagnostics);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->message, "Une classe de glyphes contient au plus 131072 glyphes");
  // C16 has 2^17 = 131072 glyphs, exactly the bound, and is accepted. C17, written as [@C16 @C16],
  // is the first to exceed it, and the error starts at its bracket.
  EXPECT_EQ(e->range.begin, text.find("[@C16 @C16]"));
  std::string marks;
  // Glyphs repeated across definitions count again. One definition adds 65535, two make 131070,
  // still within the bound, and the third passes it.
  for (int i = 0; i < 3; ++i) marks += "markClass [g00000 - g65534] <anchor 0 0> @M;\n";
  EXPECT_EQ(first_error(parse_en(marks).diagnostics)->message, "A glyph class may hold at most 131072 glyphs");
}

// Glyph classes are one name space whatever block defines them (as UFOs
// written from Glyphs sources use them: defined in one lookup of ccmp, used
// in the next); value records stay in their block.
TEST(FeaParser, ClassesDefinedInABlockOutliveItValueRecordsDoNot) {
  auto r = parse_en(
      "@X = [a];\n"
      "feature ccmp {\n"
      "  lookup one { @Markscomb = [acutecomb gravecomb]; sub @Markscomb by b; } one;\n"
      "  lookup two { sub b @Markscomb' by c; } two;\n"
      "} ccmp;\n"
      "feature liga { @X = [d]; sub @Markscomb by e; } liga;\n"
      "feature calt { sub @X by f; } calt;\n");
  ASSERT_FALSE(first_error(r.diagnostics) != nullptr) << dump(r.diagnostics);
  const Document& doc = *r.document;
  // Statement 0 is @X and statement 1 is ccmp; inside it, index 1 is the second lookup, which uses
  // the class defined in the first.
  const auto& two = std::get<LookupBlock>(body(doc, 1).at(1).node);
  const auto& chained = only<SingleSubst>(two.statements);
  EXPECT_EQ(names(chained.context.input.at(0), doc), (std::vector<std::string>{"acutecomb", "gravecomb"}));
  // A class defined again inside a block holds from there on, after the block too.
  EXPECT_EQ(names(only<SingleSubst>(body(doc, 3)).context.input.at(0), doc), std::vector<std::string>{"d"});

  // A value record named in one feature is unknown in the next.
  std::string text = "feature kern { valueRecordDef 10 V; pos a <V>; } kern;\nfeature dist { pos b <V>; } dist;";
  auto scoped = parse_en(text);
  const Diagnostic* e = first_error(scoped.diagnostics);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->message, "Unknown valueRecordDef \"V\"");
  // The last V in the text is the one used in dist. The first error standing there shows that the
  // use within kern was accepted.
  EXPECT_EQ(e->range.begin, text.rfind("V"));
}

TEST(FeaParser, NumbersInTheirUnits) {
  auto r = parse(R"(
feature size { parameters 10.5 3 80 139; } size;
feature cv01 { cvParameters { Character 0x41; Character 98; }; } cv01;
feature kern { pos a (wght=200:10 wght=900,wdth=150:-20); } kern;
feature vkrn { pos a 100; } vkrn;
table head { FontRevision 1.25; } head;
)");
  ASSERT_FALSE(first_error(r.diagnostics) != nullptr) << dump(r.diagnostics);
  const Document& doc = *r.document;
  const auto& size = only<SizeParameters>(body(doc, 0));
  // 10.5 points become 105 decipoints, while the 80 written without a fraction is taken as it
  // stands.
  EXPECT_DOUBLE_EQ(size.design_size, 105);  // points with a fraction, decipoints without
  ASSERT_TRUE(size.range);
  EXPECT_DOUBLE_EQ(size.range->first, 80);
  EXPECT_EQ(only<CvParameters>(body(doc, 1)).characters, (std::vector<std::uint32_t>{0x41, 98}));
  const auto& scalar = only<SinglePos>(body(doc, 2)).positions[0].second->x_advance;
  ASSERT_TRUE(scalar.variable);
  ASSERT_EQ(scalar.variable->masters.size(), 2u);
  // The masters keep their written order. The second, at wght=900,wdth=150, has a location with
  // two axes and the value -20.
  EXPECT_EQ(scalar.variable->masters[1].value, -20);
  EXPECT_EQ(scalar.variable->masters[1].location.size(), 2u);
  // In vkrn a single number is the vertical advance, where in kern it is the horizontal one.
  EXPECT_EQ(only<SinglePos>(body(doc, 3)).positions[0].second->y_advance.value, 100);
  EXPECT_DOUBLE_EQ(only<HeadFontRevision>(body(doc, 4)).revision, 1.25);
}

TEST(FeaParser, NamingStringsDecode) {
  // The raw literal is broken off around the two bytes because escapes such as \xC3 are not
  // processed inside it. The parser thus receives real UTF-8 there, but backslash escapes of the
  // feature syntax in the first two strings.
  auto r = parse(R"(table name { nameid 9 "A\00e9\D83D\DE00"; nameid 9 1 "B\8e"; nameid 9 "caf)" "\xC3\xA9" R"("; } name;)");
  ASSERT_FALSE(first_error(r.diagnostics) != nullptr) << dump(r.diagnostics);
  std::vector<const NameRecord*> records;
  for (const auto& s : body(*r.document, 0)) records.push_back(&std::get<NameRecord>(s.node));
  ASSERT_EQ(records.size(), 3u);
  // The escapes are UTF-16 units, so D83D and DE00 form one character: 0x10000 + 0x3D * 0x400 +
  // 0x200 = 0x1F600.
  EXPECT_EQ(decode_windows_name(records[0]->name), std::u16string(u"A\u00e9\U0001F600"));
  EXPECT_EQ(records[1]->name.platform_id, 1);
  EXPECT_EQ(records[1]->name.language_id, 0);
  // In a name for platform 1 an escape has two digits and gives one byte, which is compared here
  // before any mapping to Unicode.
  EXPECT_EQ(decode_mac_name(records[1]->name), "B\x8e");
  EXPECT_EQ(decode_windows_name(records[2]->name), std::u16string(u"caf\u00e9"));

  // A backslash that starts no escape stands for itself, with a warning.
  auto literal = parse(R"(table name { nameid 9 "C:\path\00e9"; } name;)");
  // The backslash before `path` draws the one warning, and the \00e9 later in the same string is
  // still decoded.
  ASSERT_EQ(literal.diagnostics.size(), 1u);
  EXPECT_EQ(literal.diagnostics[0].severity, Severity::warning);
  EXPECT_EQ(decode_windows_name(std::get<NameRecord>(body(*literal.document, 0)[0].node).name),
            std::u16string(u"C:\\path\u00e9"));
}

// Statements that feaLib of this system does not know, and spellings it
// normalises away, go through our own round trip.
TEST(FeaParser, OtherStatementsPrintBackAsWritten) {
  const char* text = R"(languagesystem DFLT dflt;
table vmtx {
    VertOriginY a 800;
    VertAdvanceY a 1000;
} vmtx;
table BASE {
    HorizAxis.MinMax latn dflt -200, 900;
} BASE;
anon sbit {
  anything { goes } here;
} sbit;
feature liga {
    script latn;
    language DEU exclude_dflt required;
    lookupflag 6;
    sub \sub by \by;
    sub a by NULL;
    ignore rsub a b' c;
} liga;
)";
  auto r = parse(text);
  ASSERT_FALSE(first_error(r.diagnostics) != nullptr) << dump(r.diagnostics);
  // The comparison is exact, so the text above has to keep to the printer's own layout, with four
  // spaces of indent and escaped keywords used as glyph names.
  EXPECT_EQ(to_fea(*r.document), text);
}

TEST(FeaParser, GoesOnAfterErrors) {
  auto r = parse(R"(
lookup A { sub a by; } A;
lookup B { sub b by c; } B;
feature liga { sub x y z by w q; lookup B; } liga;
feature toolong { } toolong;
feature calt { sub a by b; } calt;
)");
  ASSERT_TRUE(r.document);
  int errors = 0;
  for (const auto& d : r.diagnostics) errors += d.severity == Severity::error;
  // The three are the missing replacement in A, three glyphs replaced by two in liga, and the tag
  // longer than four letters. A block with a bad rule inside stays in the tree, whereas the block
  // with the bad tag is left out.
  EXPECT_EQ(errors, 3) << dump(r.diagnostics);
  // The good statements are all there.
  std::vector<std::string> blocks;
  for (const auto& s : r.document->statements) {
    if (const auto* f = std::get_if<FeatureBlock>(&s.node)) blocks.push_back("feature " + f->tag);
    if (const auto* l = std::get_if<LookupBlock>(&s.node)) blocks.push_back("lookup " + l->name);
  }
  EXPECT_EQ(blocks, (std::vector<std::string>{"lookup A", "lookup B", "feature liga", "feature calt"}));
  // The reference to B follows the bad rule in liga, so finding it shows that parsing resumed at
  // the next statement of the block.
  EXPECT_NO_THROW(only<LookupReference>(body(*r.document, 2)));

  // A flood of errors stops at the budget.
  std::string flood;
  // No rule may stand outside a block, so each of the 1000 lines is an error of its own. The count
  // must end exactly at `max_errors`.
  for (int i = 0; i < 1000; ++i) flood += "sub a by b;\n";
  auto many = parse(flood);
  EXPECT_EQ(many.diagnostics.size(), ParseOptions{}.max_errors);
}

TEST(FeaParser, IncludesGoThroughTheResolver) {
  std::map<std::string, std::string> files = {
      {"main.fea", "@A = [a];\ninclude(sub/part.fea);\nfeature liga { include( rules.fea ) } liga;"},
      {"sub/part.fea", "@B = [b];\n"},
      {"rules.fea", "sub @A by @B;\nsub a by;"},
      {"loop.fea", "include(loop.fea);"},
  };
  std::vector<std::pair<std::string, std::string>> asked;
  SourceResolver resolver = [&](const std::string& name, const std::string& from) -> ResolvedSource {
    // Each request is recorded before it is answered, so the test sees the order, the requesting
    // file and also requests that fail.
    asked.emplace_back(name, from);
    auto it = files.find(name);
    if (it == files.end()) return {false, {}, "absent"};
    return {true, it->second, {}};
  };
  auto r = parse_feature_file("main.fea", resolver, {.lang = quillora::Lang::En});
  ASSERT_TRUE(r.document);
  EXPECT_EQ(asked, (std::vector<std::pair<std::string, std::string>>{
                       {"main.fea", ""}, {"sub/part.fea", "main.fea"}, {"rules.fea", "main.fea"}}));
  EXPECT_EQ(r.document->files, (std::vector<std::string>{"main.fea", "sub/part.fea", "rules.fea"}));
  // The error in the included file is reported in that file's bytes.
  const Diagnostic* e = first_error(r.diagnostics);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->file, "rules.fea");
  // The range carries an index into `document->files`, and its offsets count from the start of
  // that file, not of the one that includes it.
  EXPECT_EQ(e->range.file, 2u);
  EXPECT_EQ(e->range.begin, std::string(files["rules.fea"]).rfind(';'));
  // Included statements take the place of the include: @B becomes statement 1, which moves the
  // feature to index 2, and the rule from rules.fea lands inside the feature.
  EXPECT_NO_THROW(only<SingleSubst>(body(*r.document, 2)));

  asked.clear();
  auto loop = parse_feature_file("loop.fea", resolver, {.lang = quillora::Lang::En});
  ASSERT_TRUE(loop.document);
  ASSERT_TRUE(first_error(loop.diagnostics) != nullptr);
  EXPECT_EQ(first_error(loop.diagnostics)->message, "Too many recursive includes");
  // One request is for the starting file and the rest are one for each permitted level. The
  // include that goes too deep is refused without asking the resolver.
  EXPECT_EQ(asked.size(), static_cast<std::size_t>(ParseOptions{}.max_include_depth + 1));

  auto missing = parse_feature_file("none.fea", resolver, {.lang = quillora::Lang::En});
  // There is no document at all when the starting file cannot be read, unlike a failed include,
  // which leaves an error beside a document.
  EXPECT_FALSE(missing.document);
  ASSERT_EQ(missing.diagnostics.size(), 1u);
  EXPECT_EQ(missing.diagnostics[0].message, "Cannot read \"none.fea\": absent");
}

TEST(FeaParser, FolderResolverStaysInItsFolder) {
  namespace fs = std::filesystem;
  quillora::TempDir dir;
  fs::path root = dir.path();
  fs::create_directories(root / "src" / "inc");
  auto put = [](const fs::path& p, const std::string& text) { std::ofstream(p) << text; };
  // This file exists and is readable, just outside the resolver's folder, so refusing it cannot be
  // explained by a missing file.
  put(root / "secret.fea", "@S = [s];");
  put(root / "src" / "inc" / "ok.fea", "@O = [o];");
  fs::create_symlink(root / "secret.fea", root / "src" / "link.fea");
  auto resolve = folder_resolver((root / "src").string(), Lang::Fr);
  EXPECT_TRUE(resolve("inc/ok.fea", "main.fea").found);
  EXPECT_TRUE(resolve("./inc/ok.fea", "main.fea").found);
  // The refused names climb out with `..`, directly or from within a subfolder, give an absolute
  // path, pass through a link, name a folder, name nothing that exists, or are empty. Each must
  // come back with an error text as well.
  for (std::string refused : std::vector<std::string>{"../secret.fea", "inc/../../secret.fea", (root / "secret.fea").string(), "link.fea",
                              "inc", "missing.fea", ""}) {
    auto r = resolve(refused, "main.fea");
    EXPECT_FALSE(r.found) << refused;
    EXPECT_FALSE(r.error.empty()) << refused;
  }
}

// A folder inside the source folder swapped for a link out of it, over and
// over, while files are resolved: whatever the timing, no byte from outside
// the folder comes back (the file is opened following no link, after the check).
TEST(FeaParser, FolderResolverHoldsAgainstALinkSwappedInAfterTheCheck) {
  namespace fs = std::filesystem;
  quillora::TempDir dir;
  const fs::path root = dir.path(), src = root / "src";
  fs::create_directories(src / "inc");
  fs::create_directories(root / "out");
  std::ofstream(src / "inc" / "ok.fea") << "@O = [o];";
  std::ofstream(root / "out" / "ok.fea") << "@S = [s];";
  // The link starts beside the folder under another name, and the exchange below makes it stand
  // where `inc` was.
  fs::create_directory_symlink(root / "out", src / "inc.link");
  std::atomic<bool> stop{false};
  // The folder and the link trade places in one step, so the name always
  // stands for one or the other.
  const std::string a = (src / "inc").string(), b = (src / "inc.link").string();
  std::thread swapper([&] {
    while (!stop.load()) ::syscall(SYS_renameat2, AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
  });
  auto resolve = folder_resolver(src.string(), Lang::Fr);
  // A refusal is a fair result while the link is in place and is not counted as a fault. A leak is
  // a successful read with other text than the inner file's; going through the link would give the
  // @S line.
  int leaked = 0, found = 0;
  for (int i = 0; i < 20000; ++i) {
    auto r = resolve("inc/ok.fea", "main.fea");
    if (r.found) ++found;
    if (r.found && r.text != "@O = [o];") ++leaked;
  }
  // The flag must be set before the join, or the thread would loop on and the join would not
  // return. The checks wait until after it, since leaving the test with the thread still joinable
  // would end the process.
  stop = true;
  swapper.join();
  EXPECT_EQ(leaked, 0) << "of " << found << " files read";
  EXPECT_GT(found, 0);  // the folder stood in place for some of the reads
}

TEST(FeaValidator, ReportsEveryGlyphMissingFromTheMap) {
  auto map = make_glyph_map({".notdef", "a", "b", "c", "f", "i", "f_i", "x.001", "x.003"});
  ASSERT_TRUE(map);
  std::string text = "@C = [a q];\nfeature liga { sub f i by f_j; sub @C by b; pos [x.001 - x.003] 10; } liga;";
  auto r = parse(text, &*map);
  // Parsing with the map does not reject q, f_j or x.002; unknown names stay in the tree, and the
  // validator reports them.
  ASSERT_FALSE(first_error(r.diagnostics) != nullptr) << dump(r.diagnostics);
  auto diags = validate_document(*r.document, *map, Lang::En);
  ASSERT_EQ(diags.size(), 3u) << dump(diags);
  EXPECT_EQ(diags[0].message, "Glyph \"q\" is not in the glyph set");
  EXPECT_EQ(validate_document(*r.document, *map, Lang::Fr)[0].message, "Le glyphe « q » n’est pas dans le jeu de glyphes");
  EXPECT_EQ(diags[0].range.begin, text.find("q]"));
  EXPECT_EQ(diags[0].range.end, text.find("q]") + 1);
  EXPECT_EQ(diags[1].message, "Glyph \"f_j\" is not in the glyph set");
  EXPECT_EQ(diags[1].range.begin, text.find("f_j"));
  // Both ends of the range are in the map and the glyph between them is not, so the message names
  // that glyph and the whole range, and the position is that of the range.
  EXPECT_EQ(diags[2].message, "Glyph \"x.002\" of the range \"x.001-x.003\" is not in the glyph set");
  EXPECT_EQ(diags[2].range.begin, text.find("x.001"));
}

TEST(FeaValidator, GlyphMapLimits) {
  std::vector<std::string> many;
  // g0 to g65534 are 65535 names, the most a map accepts; one more name is refused with the limit
  // in the error text.
  for (int i = 0; i < 65535; ++i) many.push_back("g" + std::to_string(i));
  std::string error;
  EXPECT_TRUE(make_glyph_map(many, &error));
  many.push_back("one.more");
  EXPECT_FALSE(make_glyph_map(many, &error));
  EXPECT_NE(error.find("65535"), std::string::npos);
  EXPECT_FALSE(make_glyph_map({"a", "b", "a"}, &error));
  EXPECT_EQ(error, "glyph name \"a\" is given twice");
  EXPECT_FALSE(make_glyph_map({"a", ""}, &error));
}

// The map's index refers to its own names: a copy must answer after the
// original is gone, and a full font's names must all be found.
TEST(FeaValidator, GlyphMapIdsSurviveCopyAndGrowth) {
  std::vector<std::string> names;
  for (int i = 0; i < 5000; ++i) names.push_back("glyph.with.a.long.name." + std::to_string(i));
  GlyphMap copy;
  {
    auto original = make_glyph_map(names);
    ASSERT_TRUE(original);
    copy = *original;
  }
  // A sample across the whole list is enough to show that each id looked up equals the position of
  // its name.
  for (std::size_t i = 0; i < names.size(); i += 97) {
    auto it = copy.ids.find(names[i]);
    ASSERT_NE(it, copy.ids.end()) << names[i];
    EXPECT_EQ(it->second, i);
  }
  EXPECT_EQ(copy.ids.size(), names.size());
  // Numbering starts at 0, so 5000 is the first number past the end.
  EXPECT_FALSE(contains(copy, "glyph.with.a.long.name.5000"));
  EXPECT_FALSE(contains(copy, ""));
}

// How the importer checks its generated blocks: one source under one name,
// every other name absent, errors placed by their start offset.
TEST(FeaValidator, ImportedBlocksAreCheckedByOffset) {
  auto map = make_glyph_map({".notdef", "a", "b", "c"});
  ASSERT_TRUE(map);
  std::string text =
      "languagesystem DFLT dflt;\n\nlookup import0 {\n    sub a by b;\n} import0;\n\n"
      "lookup import1 {\n    sub a by zz;\n} import1;\n\nfeature liga {\n    lookup import0;\n    lookup import1;\n} liga;\n";
  ParseOptions options;
  options.glyph_map = &*map;
  // The name given to the parser must equal the one the resolver was made with, as it answers to
  // no other.
  auto r = parse_feature_file("import.fea", single_text_resolver("import.fea", text), options);
  ASSERT_TRUE(r.document);
  ASSERT_FALSE(first_error(r.diagnostics) != nullptr);
  auto diags = validate_document(*r.document, *map, Lang::En);
  ASSERT_EQ(diags.size(), 1u);
  // Start and end of the second block bound the offset, so the error on `zz` can be assigned to
  // import1 and not to import0 or the feature that calls both.
  std::size_t block1 = text.find("lookup import1"), block1_end = text.find("} import1;");
  EXPECT_GT(diags[0].range.begin, block1);
  EXPECT_LT(diags[0].range.begin, block1_end);
  EXPECT_EQ(diags[0].file, "import.fea");
}
