/*
 * Compares the feature code generated from a font's glyph names, code points and axes with the
 * exact text expected. Small builders turn a list of names into a font and assemble the language
 * systems, feature blocks and STAT table of the expected text. Most checks compare the whole
 * output, so the order of features, rules and blank lines counts as much as their content. For
 * longer outputs, two readers pull out one feature's body or the class definitions.
 */
#include <gtest/gtest.h>

#include "core/features/auto_features.h"
#include "feature_fonts.h"

namespace quillora {
namespace {

using test::letters_font;
using test::lines;

// The lines expected in front whenever something is generated and the existing code declares
// neither system. It has no final newline, because each part added after it begins with its own.
const std::string kSystems = "languagesystem DFLT dflt;\nlanguagesystem latn dflt;";

// Begins with a blank line and ends without a newline, so blocks can be joined directly in the
// expected order.
std::string feature(const std::string& tag, const std::vector<std::string>& body) {
  return "\n\nfeature " + tag + " {\n" + lines(body) + "\n} " + tag + ";";
}

// In these tests a name may carry a hexadecimal code point after "@": "ka@304B" is the glyph ka at
// U+304B. The second argument is feature code the font already has.
std::string block(const std::vector<std::string>& names, std::string_view existing = "") {
  return generate_auto_features(letters_font(names), existing);
}

// The body lines of the first feature with that tag, none when it is absent.
std::vector<std::string> body_of(const std::string& text, const std::string& tag) {
  std::vector<std::string> out;
  const auto start = text.find("feature " + tag + " {\n");
  if (start == std::string::npos) return out;
  // The heading was matched together with its newline, so this lands on the first body line.
  std::size_t at = text.find('\n', start) + 1;
  while (true) {
    const auto end = text.find('\n', at);
    const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    // The whole line must match, so the indented end of a nested lookup, such as "    }
    // calt_repeat;", does not close the feature calt.
    if (line == "} " + tag + ";") return out;
    out.push_back(line);
    // Text that ends before the closing line gives the lines read so far.
    if (end == std::string::npos) return out;
    at = end + 1;
  }
}

std::vector<std::string> class_lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    auto end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    // Only a line starting with "@" is a definition; rules that use a class are indented and left
    // out.
    if (text[at] == '@') out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

struct Case {
  const char* what;
  std::vector<std::string> names;
  std::string expected;
};

// A failing case is reported with its label and the others still run.
void expect_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(block(c.names), c.expected) << c.what;
}

TEST(AutoFeatures, LanguageSystemsFromScriptsAndExistingCode) {
  const std::string smcp = feature("smcp", {"    sub a by a.sc;"});
  // A script alone yields nothing: its language system is written only when some feature is
  // generated. DFLT and latn come first, then the other scripts' tags in byte order. Devanagari
  // adds two tags, dev2 and deva, which is why they fall between cyrl and grek.
  expect_cases({
      {"no exported glyph", {}, ""},
      {"nothing to generate, even with a kana", {"a", "ka@304B"}, ""},
      {"kana", {"a", "a.sc", "ka@304B"}, kSystems + "\nlanguagesystem kana dflt;" + smcp},
      {"byte order of the scripts: cyrl, dev2, deva, grek",
       {"alpha@3B1", "a", "be@431", "ka-deva@915", "a.sc"},
       kSystems + "\nlanguagesystem cyrl dflt;\nlanguagesystem dev2 dflt;\nlanguagesystem deva dflt;"
                  "\nlanguagesystem grek dflt;" + smcp},
      {"Lao is written with three letters", {"a", "a.sc", "ko@E81"}, kSystems + "\nlanguagesystem lao dflt;" + smcp},
  });
  // The system already declared is left out and only the missing one is added.
  EXPECT_EQ(block({"a", "a.sc"}, "x\nlanguagesystem DFLT dflt;\n"), "languagesystem latn dflt;" + smcp);
  // The Turkish system is not declared a second time, but its locl rule is still generated.
  EXPECT_EQ(block({"i", "i.loclTRK"}, "languagesystem latn TRK;"),
            kSystems + feature("locl", {"    script latn;", "    language TRK;", "        sub i by i.loclTRK;"}));
}

// A rule needs both of its glyphs exported and writable in feature syntax. Only the bare name
// "sub" needs the backslash; "sub.ss01" is no keyword and is written as it stands.
TEST(AutoFeatures, ExportFlagsAndNamesOutsideTheSyntax) {
  Font hidden_base = letters_font({"a", "a.sc"});
  // Without its base a.sc has nothing to replace, so the output is empty, language systems
  // included.
  edit_glyph(hidden_base, 0).export_ = false;
  EXPECT_EQ(generate_auto_features(hidden_base, ""), "");
  Font hidden_variant = letters_font({"a", "a.sc", "b", "b.sc"});
  // Index 1 is a.sc; hiding it drops that pair and leaves the one for b.
  edit_glyph(hidden_variant, 1).export_ = false;
  EXPECT_EQ(generate_auto_features(hidden_variant, ""), kSystems + feature("smcp", {"    sub b by b.sc;"}));
  // A space, a non-ASCII letter, a leading hyphen: such glyphs take no part;
  // keyword names are written behind a backslash.
  EXPECT_EQ(block({"a", "a b", "a b.sc", "é", "é.sc", "-x", "-x.sc", "a_é", "sub", "sub.ss01"}),
            kSystems + feature("ss01", {"    sub \\sub by sub.ss01;"}));
}

TEST(AutoFeatures, SuffixFamilies) {
  Font collided = letters_font({"T", "h", "T_h", "T_h.dlig"});
  // The font's own ligature fix already covers T followed by h, so T_h gives no liga rule, while
  // the dlig form is kept.
  collided.fixes = {{"T", "h", FixKind::Ligature}};
  EXPECT_EQ(generate_auto_features(collided, ""), kSystems + feature("dlig", {"    sub T h by T_h.dlig;"}));
  // Several suffixes can compete for one glyph. a.sc serves both a and A until A.sc exists, which
  // then takes c2sc; a.smcp loses to a.sc, collected earlier. c.alt wins salt over c.alt1, but
  // c.alt1 still feeds the calt cycle. Localised forms need three capital letters, so loclTR and
  // locltrk are ignored, and stylistic sets need two digits up to 20, so ss3 and ss21 are too.
  // Both Angstrom and Aring decompose to A and the ring; U+C5 is lower than U+212B, so Aring is
  // composed.
  expect_cases({
      {"longer ligature first", {"f", "i", "f_i", "f_f_i"},
       kSystems + feature("liga", {"    sub f f i by f_f_i;", "    sub f i by f_i;"})},
      {"component missing", {"f", "f_i"}, ""},
      {"empty components, a suffixed ligature", {"f", "i", "_i", "f__i", "f_i.liga", "f_i.dlig.alt"}, ""},
      {"small capital and its capital", {"a", "A", "a.sc"},
       kSystems + feature("smcp", {"    sub a by a.sc;"}) + feature("c2sc", {"    sub A by a.sc;"})},
      {"capital small capital", {"A", "A.sc"}, kSystems + feature("c2sc", {"    sub A by A.sc;"})},
      {"c2sc suffix", {"a", "a.c2sc"}, kSystems + feature("c2sc", {"    sub a by a.c2sc;"})},
      {"a glyph is replaced by one form only: the first collected", {"a", "A", "a.sc", "A.sc", "a.smcp"},
       kSystems + feature("smcp", {"    sub a by a.sc;"}) + feature("c2sc", {"    sub A by A.sc;"})},
      {"salt prefers salt, then alt, then alt1", {"b", "b.alt", "b.salt", "c", "c.alt", "c.alt1"},
       kSystems + feature("calt", {"    lookup calt_repeat {", "        sub c c' by c.alt1;", "    } calt_repeat;"}) +
           feature("salt", {"    sub b by b.salt;", "    sub c by c.alt;"})},
      {"localised forms", {"i", "i.loclTRK", "i.locltrk", "i.loclTR"},
       kSystems + "\nlanguagesystem latn TRK;" +
           feature("locl", {"    script latn;", "    language TRK;", "        sub i by i.loclTRK;"})},
      {"stylistic sets", {"a", "a.ss03", "a.ss21", "a.ss3"}, kSystems + feature("ss03", {"    sub a by a.ss03;"})},
      {"two dots", {"a", "a.sc.alt1"}, ""},
      {"composition", {"e", "acutecomb@301", "eacute@E9"},
       kSystems + feature("ccmp", {"    sub e acutecomb by eacute;"})},
      {"the lower code point wins a shared decomposition", {"A", "ringcomb@30A", "Angstrom@212B", "Aring@C5"},
       kSystems + feature("ccmp", {"    sub A ringcomb by Aring;"})},
      {"base letter missing", {"acutecomb@301", "eacute@E9"}, ""},
  });
  // The feature order of the table: ccmp in front, then locl, liga, smcp, sups, salt, ss01.
  EXPECT_EQ(block({"e", "acutecomb@301", "eacute@E9", "a", "a.sc", "a.sups", "a.salt", "a.ss01", "f", "i", "f_i",
                   "i.loclNLD"}),
            kSystems + "\nlanguagesystem latn NLD;" + feature("ccmp", {"    sub e acutecomb by eacute;"}) +
                feature("locl", {"    script latn;", "    language NLD;", "        sub i by i.loclNLD;"}) +
                feature("liga", {"    sub f i by f_i;"}) + feature("smcp", {"    sub a by a.sc;"}) +
                feature("sups", {"    sub a by a.sups;"}) + feature("salt", {"    sub a by a.salt;"}) +
                feature("ss01", {"    sub a by a.ss01;"}));
}

// Puts each figure's variants right after it: suffix osf with a count of 2 gives zero, zero.osf,
// one, one.osf. The count must not exceed the ten names.
std::vector<std::string> figures_with(std::initializer_list<const char*> suffixes, int count = 10) {
  static const char* names[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) {
    out.push_back(names[i]);
    for (const char* s : suffixes) out.push_back(std::string(names[i]) + "." + s);
  }
  return out;
}

TEST(AutoFeatures, FigureStyles) {
  // One set of old-style figures gives two opposite features: onum goes from the default to .osf
  // and lnum goes back.
  const std::string osf = block(figures_with({"osf"}));
  const std::vector<std::string> onum = body_of(osf, "onum");
  // Stops here on a wrong size, because front and back need a body that is not empty.
  ASSERT_EQ(onum.size(), 10u);
  EXPECT_EQ(onum.front(), "    sub zero by zero.osf;");
  EXPECT_EQ(onum.back(), "    sub nine by nine.osf;");
  EXPECT_EQ(body_of(osf, "lnum").back(), "    sub nine.osf by nine;");
  // The tags are searched for in the whole text, so not even a mention in another feature is
  // allowed.
  for (const char* absent : {"tnum", "pnum", "frac", "ordn"}) EXPECT_EQ(osf.find(absent), std::string::npos) << absent;
  // The four forms make a grid: plain and .tf are lining, .osf and .tosf old-style, while .tf and
  // .tosf are tabular. Each feature changes one property and keeps the other, so lnum turns
  // one.tosf into one.tf, not into one.
  EXPECT_EQ(block({"one", "one.osf", "one.tf", "one.tosf"}),
            kSystems + feature("lnum", {"    sub one.osf by one;", "    sub one.tosf by one.tf;"}) +
                feature("onum", {"    sub one by one.osf;", "    sub one.tf by one.tosf;"}) +
                feature("pnum", {"    sub one.tf by one;", "    sub one.tosf by one.osf;"}) +
                feature("tnum", {"    sub one by one.tf;", "    sub one.osf by one.tosf;"}));
  // Without the plain figures there is nothing to pair the .lf forms with.
  EXPECT_EQ(block({"zero.lf", "one.lf"}), "");
}

TEST(AutoFeatures, FractionsAndOrdinals) {
  // The three classes list the figures in the same order, because replacing one class by another
  // pairs their members by position: the third of @FIG becomes the third of @FIG_NUMR.
  const std::vector<std::string> classes{
      "@FIG = [zero one two three four five six seven eight nine];",
      "@FIG_NUMR = [zero.numr one.numr two.numr three.numr four.numr five.numr six.numr seven.numr eight.numr "
      "nine.numr];",
      "@FIG_DNOM = [zero.dnom one.dnom two.dnom three.dnom four.dnom five.dnom six.dnom seven.dnom eight.dnom "
      "nine.dnom];"};
  auto names = figures_with({"numr", "dnom"});
  // Each call extends its own copy, so the thirty base names stay the same for the next one.
  auto with = [&](std::initializer_list<const char*> more) {
    auto n = names;
    n.insert(n.end(), more.begin(), more.end());
    return block(n);
  };
  const std::string both = with({"fraction", "slash"});
  EXPECT_EQ(class_lines(both), classes);
  // With both bars in the font the slash is first turned into the fraction glyph, and the other
  // rules look only for that glyph.
  EXPECT_EQ(body_of(both, "frac"),
            (std::vector<std::string>{"    sub slash by fraction;", "    sub @FIG' fraction by @FIG_NUMR;",
                                      "    sub @FIG' @FIG_NUMR by @FIG_NUMR;", "    sub fraction @FIG' by @FIG_DNOM;",
                                      "    sub @FIG_DNOM @FIG' by @FIG_DNOM;"}));
  // numr and dnom stand before frac, their pairs in byte order of the figures.
  EXPECT_LT(both.find("feature dnom"), both.find("feature frac"));
  // In byte order "eight" comes before "five" and "zero", unlike in the classes, which follow the
  // value of the figures.
  EXPECT_EQ(body_of(both, "numr").front(), "    sub eight by eight.numr;");
  // With no fraction glyph the slash itself is the bar, and the rule that replaces it is gone.
  EXPECT_EQ(body_of(with({"slash"}), "frac"),
            (std::vector<std::string>{"    sub @FIG' slash by @FIG_NUMR;", "    sub @FIG' @FIG_NUMR by @FIG_NUMR;",
                                      "    sub slash @FIG' by @FIG_DNOM;", "    sub @FIG_DNOM @FIG' by @FIG_DNOM;"}));
  // The classes depend on the figures alone, so they are written even when no bar allows a frac
  // feature.
  const std::string no_bar = with({});
  EXPECT_EQ(class_lines(no_bar), classes);
  EXPECT_TRUE(body_of(no_bar, "frac").empty());
  // Nine of ten figures with both forms: no classes and no frac.
  auto nine = names;
  // The extra name is no figure, so it cannot make up for the nine.dnom removed below.
  nine.push_back("ten");
  nine.erase(std::find(nine.begin(), nine.end(), "nine.dnom"));
  nine.push_back("fraction");
  const std::string partial = block(nine);
  EXPECT_TRUE(class_lines(partial).empty());
  // This also finds the glyph name "fraction", so no rule may use that glyph either.
  EXPECT_EQ(partial.find("frac"), std::string::npos);
  // Ordinals: the @FIG class once, the rule only with its letter.
  EXPECT_EQ(block({"one", "two", "ordfeminine"}), kSystems + "\n@FIG = [one two];");
  // Ordinals take whichever figures exist, here one alone, whereas fractions need all ten. Each
  // rule needs both its plain letter and its ordinal glyph.
  EXPECT_EQ(block({"one", "a", "o", "ordfeminine", "ordmasculine"}),
            kSystems + "\n@FIG = [one];" +
                feature("ordn", {"    sub @FIG a' by ordfeminine;", "    sub @FIG o' by ordmasculine;"}));
  const std::string fractions_and_ordinals = with({"fraction", "ordfeminine", "a"});
  // Fractions and ordinals share @FIG; a second definition would add a line here.
  EXPECT_EQ(class_lines(fractions_and_ordinals), classes);
  EXPECT_EQ(body_of(fractions_and_ordinals, "ordn"), std::vector<std::string>{"    sub @FIG a' by ordfeminine;"});
}

TEST(AutoFeatures, AlternateCycle) {
  // Takes the rules by value, since it wraps them in the lookup's opening and closing lines before
  // building the feature.
  const auto cycle = [](std::vector<std::string> rules) {
    rules.insert(rules.begin(), "    lookup calt_repeat {");
    rules.push_back("    } calt_repeat;");
    return feature("calt", rules);
  };
  // The number after "alt" sets the place in the cycle. Zero, a minus sign and 4294967296, one
  // more than 32 bits hold, are refused, while "+2" is accepted and kept in the glyph name. With
  // alt1 and alt2, the run a a a a becomes a, a.alt1, a.alt2, a: no rule follows a.alt2, so the
  // fourth letter stays plain. Both alt01 and alt1 count as 1, and "0" sorts before "1"; only the
  // exact suffix alt1 also gives salt.
  expect_cases({
      {"no number, zero, other text", {"a", "a.alt0", "a.alternate", "a.alt-1", "a.alt4294967296"}, ""},
      {"plus sign", {"a", "a.alt+2"}, kSystems + cycle({"        sub a a' by a.alt+2;"})},
      {"one alternate", {"a", "a.alt2"}, kSystems + cycle({"        sub a a' by a.alt2;"})},
      {"base missing", {"b.alt1"}, ""},
      {"alt1 is also a stylistic alternate; the cycle does not wrap", {"a", "a.alt2", "a.alt1"},
       kSystems + cycle({"        sub a a' by a.alt1;", "        sub a.alt1 a' by a.alt2;"}) +
           feature("salt", {"    sub a by a.alt1;"})},
      {"equal numbers keep byte order", {"a", "a.alt1", "a.alt01", "b", "b.alt3"},
       kSystems + cycle({"        sub a a' by a.alt01;", "        sub a.alt01 a' by a.alt1;", "        sub b b' by b.alt3;"}) +
           feature("salt", {"    sub a by a.alt1;"})},
  });
  // An alternate without a number has no place in the cycle and gives salt only.
  EXPECT_EQ(block({"a", "a.alt"}), kSystems + feature("salt", {"    sub a by a.alt;"}));
}

TEST(AutoFeatures, PositionalForms) {
  // Each form appears twice, as a plain feature and as a contextual lookup in calt. The ignore
  // rule must come first: it excludes an a followed by a letter, and the next rule gives every
  // other a its final form. init mirrors this with the letter in front. @LETTER also holds the
  // replaced forms, so a neighbour changed by an earlier lookup still counts as a letter.
  EXPECT_EQ(block({"a", "a.init", "a.fina"}),
            kSystems + "\n@LETTER = [a a.init a.fina];\n@FINA_SRC = [a];\n@FINA_DST = [a.fina];\n@INIT_SRC = [a];"
                       "\n@INIT_DST = [a.init];" +
                feature("fina", {"    sub a by a.fina;"}) + feature("init", {"    sub a by a.init;"}) +
                feature("calt", {"    lookup calt_fina {", "        ignore sub @FINA_SRC' @LETTER;",
                                 "        sub @FINA_SRC' by @FINA_DST;", "    } calt_fina;", "    lookup calt_init {",
                                 "        ignore sub @LETTER @INIT_SRC';", "        sub @INIT_SRC' by @INIT_DST;",
                                 "    } calt_init;"}));
  // An isolated form has to rule out a letter on either side, hence two ignore rules. A medial
  // form asks for a letter on both sides, so a single rule is enough.
  const std::string isol_medi = block({"b", "b.isol", "b.medi"});
  EXPECT_EQ(body_of(isol_medi, "calt"),
            (std::vector<std::string>{"    lookup calt_isol {", "        ignore sub @LETTER @ISOL_SRC';",
                                      "        ignore sub @ISOL_SRC' @LETTER;", "        sub @ISOL_SRC' by @ISOL_DST;",
                                      "    } calt_isol;", "    lookup calt_medi {",
                                      "        sub @LETTER @MEDI_SRC' @LETTER by @MEDI_DST;", "    } calt_medi;"}));
  // A joining script keeps its forms to the shaper: no contextual lookup, also
  // for a base that has a code point of another script too.
  EXPECT_EQ(block({"beh-ar@628", "beh-ar.init"}),
            kSystems + "\nlanguagesystem arab dflt;\n@LETTER = [beh-ar];" + feature("init", {"    sub beh-ar by beh-ar.init;"}));
  Font mixed = letters_font({"x", "x.fina"});
  // Index 0 is the base x, which now has an Arabic code point as its only one or beside another.
  edit_glyph(mixed, 0).unicodes.push_back(0x0628);
  EXPECT_EQ(body_of(generate_auto_features(mixed, ""), "calt"), std::vector<std::string>{});
}

// Replaces the masters of a new font with one for each location, named m01, m02 and so on. A
// location may leave out an axis.
Font axis_font(std::vector<Axis> axes, std::vector<Location> masters, std::vector<Instance> instances = {}) {
  Font f = new_font();
  f.axes = std::move(axes);
  f.masters.clear();
  for (std::size_t i = 0; i < masters.size(); ++i) {
    Master m = default_master();
    m.id = "m0" + std::to_string(i + 1);
    m.location = masters[i];
    f.masters.push_back(m);
  }
  f.instances = std::move(instances);
  return f;
}

// The frame shared by the STAT tests. Only the axes and their values differ, and the elided
// fallback name is Regular in each.
std::string stat(const std::vector<std::string>& body) {
  return kSystems + "\ntable STAT {\n    ElidedFallbackName { name \"Regular\"; };\n" + lines(body) + "\n} STAT;";
}

TEST(AutoFeatures, StatTable) {
  // A font without axes gets no table, and with no features either the output is empty.
  EXPECT_EQ(generate_auto_features(new_font(), ""), "");
  // The masters stand at 100 and 900, yet 400 is listed too, because the axis default is always
  // among the values in these cases or represented by a master close to it.
  const Font weights = axis_font({new_axis("wght", "Weight", 100, 400, 900)}, {{{"wght", 100}}, {{"wght", 900}}});
  EXPECT_EQ(generate_auto_features(weights, ""),
            stat({"    DesignAxis wght 0 { name \"Weight\"; };", "    AxisValue { location wght 100; name \"Thin\"; };",
                  "    AxisValue { location wght 400; name \"Regular\"; flag ElidableAxisValueName; };",
                  "    AxisValue { location wght 900; name \"Black\"; };"}));
  // The words "table STAT" in the existing code are enough to drop the generated table, even
  // inside a comment.
  EXPECT_EQ(generate_auto_features(weights, "# table STAT elsewhere"), "");
  // A master at 399.8 takes the place of the default 400: there is one value, written as 399.8 but
  // named Regular and elidable like 400.
  EXPECT_EQ(generate_auto_features(axis_font({new_axis("wght", "Weight", 100, 400, 900)}, {{{"wght", 399.8}}}), ""),
            stat({"    DesignAxis wght 0 { name \"Weight\"; };",
                  "    AxisValue { location wght 399.8; name \"Regular\"; flag ElidableAxisValueName; };"}));
  // Axes are numbered in the order given and values run upwards, so slant -12 precedes 0. Each
  // axis has its own elidable value at its default.
  EXPECT_EQ(generate_auto_features(axis_font({new_axis("ital", "Italic", 0, 0, 1), new_axis("slnt", "Slant", -12, 0, 0)},
                                             {{{"ital", 0}, {"slnt", 0}}, {{"ital", 1}, {"slnt", -12}}}),
                                   ""),
            stat({"    DesignAxis ital 0 { name \"Italic\"; };", "    DesignAxis slnt 1 { name \"Slant\"; };",
                  "    AxisValue { location ital 0; name \"Roman\"; flag ElidableAxisValueName; };",
                  "    AxisValue { location ital 1; name \"Italic\"; };",
                  "    AxisValue { location slnt -12; name \"Slant -12\"; };",
                  "    AxisValue { location slnt 0; name \"Upright\"; flag ElidableAxisValueName; };"}));
  // For an axis without standard names, an instance at the value supplies one, here Low and High.
  // No instance stands at 0, so the axis name and the number are joined, and the value is not
  // elidable even though it is the default.
  EXPECT_EQ(generate_auto_features(axis_font({new_axis("GRAD", "Grade", -100, 0, 150)}, {{{"GRAD", 0}}},
                                             {{"Low", {{"GRAD", -100}}}, {"High", {{"GRAD", 150}}}}),
                                   ""),
            stat({"    DesignAxis GRAD 0 { name \"Grade\"; };", "    AxisValue { location GRAD -100; name \"Low\"; };",
                  "    AxisValue { location GRAD 0; name \"Grade 0\"; };",
                  "    AxisValue { location GRAD 150; name \"High\"; };"}));
  // A double quote would end the string in feature syntax, so it is written as an apostrophe. The
  // master gives no XTRA position, and the default 0 is the only value listed.
  EXPECT_EQ(generate_auto_features(axis_font({new_axis("XTRA", "My \"Axis\"", 0, 0, 10)}, {{}}), ""),
            stat({"    DesignAxis XTRA 0 { name \"My 'Axis'\"; };",
                  "    AxisValue { location XTRA 0; name \"My 'Axis' 0\"; };"}));
  // Optical sizes are named in points, and the default 12 is elidable although no master stands
  // there.
  EXPECT_EQ(generate_auto_features(axis_font({new_axis("opsz", "Optical size", 8, 12, 72)}, {{{"opsz", 8}}, {{"opsz", 72}}}),
                                   ""),
            stat({"    DesignAxis opsz 0 { name \"Optical size\"; };", "    AxisValue { location opsz 8; name \"8pt\"; };",
                  "    AxisValue { location opsz 12; name \"12pt\"; flag ElidableAxisValueName; };",
                  "    AxisValue { location opsz 72; name \"72pt\"; };"}));
}

}  // namespace
}  // namespace quillora
