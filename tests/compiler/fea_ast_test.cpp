/*
 * Checks the syntax tree without starting from source text: a document assembled from C++
 * aggregates must print as one exact text, and that text must parse without diagnostics and print
 * the same again. A second check expands a glyph set against its document, because class
 * references hold a name and get their glyphs from the document's class list.
 */
#include <gtest/gtest.h>

#include "compiler/fea/ast.h"
#include "compiler/fea/parser.h"
#include "compiler/fea/printer.h"

using namespace quillora::compiler::fea;

// A tree built by hand, as a generator would: it prints as feature text that
// the parser reads back to the same tree.
TEST(FeaAst, HandBuiltTreePrintsAndReadsBack) {
  Document doc;
  doc.files = {"generated.fea"};
  doc.classes.push_back({"DIGITS", false, false, {{"zero"}, {"one"}}, {}});
  doc.statements.push_back({GlyphClassDefinition{"DIGITS", GlyphClass{{GlyphName{"zero"}, GlyphName{"one"}}, {}}}, {}});

  FeatureBlock onum{"onum", false, {}};
  SingleSubst single;
  single.context.input.push_back(ClassReference{"DIGITS", false, 0, {}});
  single.replacement = GlyphClass{{GlyphRange{{"a.sc"}, {"b.sc"}, false, {}}}, {}};
  onum.statements.push_back({std::move(single), {}});
  doc.statements.push_back({std::move(onum), {}});

  FeatureBlock kern{"kern", false, {}};
  PairPos pair;
  pair.first = GlyphName{"sub"};  // a keyword as a glyph name is escaped
  // Ends given by CID have an empty name and the number beside it, and they print as \3 and \5.
  pair.second = GlyphClass{{GlyphRange{{"", 3}, {"", 5}, false, {}}}, {}};
  ValueRecord v;
  // The short form prints the bare advance, -40, rather than a record in angle brackets.
  v.short_form = true;
  v.x_advance.value = -40;
  pair.first_value = std::make_shared<const ValueRecord>(v);
  kern.statements.push_back({std::move(pair), {}});
  doc.statements.push_back({std::move(kern), {}});

  const std::string expected =
      "@DIGITS = [zero one];\n"
      "feature onum {\n    sub @DIGITS by [a.sc - b.sc];\n} onum;\n"
      "feature kern {\n    pos \\sub [\\3 - \\5] -40;\n} kern;\n";
  EXPECT_EQ(to_fea(doc), expected);

  auto back = parse_feature_text(expected);
  ASSERT_TRUE(back.document);
  EXPECT_TRUE(back.diagnostics.empty());
  EXPECT_EQ(to_fea(*back.document), expected);
}

TEST(FeaAst, GlyphsOfExpandsRangesAndClasses) {
  Document doc;
  doc.classes.push_back({"M", true, false, {{"acute"}, {"grave"}}, {}});
  GlyphSet set = GlyphClass{{GlyphName{"a"}, GlyphRange{{"b.1"}, {"b.3"}, false, {}},
                             GlyphRange{{"cid00007", 7}, {"cid00008", 8}, false, {}}, ClassReference{"M", true, 0, {}}},
                            {}};
  std::vector<std::string> names;
  // The CID is appended where there is one, so the test also sees that a CID range keeps its
  // numbers (cid00007#7) while named glyphs carry none.
  for (const auto& g : glyphs_of(set, doc)) names.push_back(g.name + (g.cid ? "#" + std::to_string(*g.cid) : ""));
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b.1", "b.2", "b.3", "cid00007#7", "cid00008#8", "acute", "grave"}));
}
