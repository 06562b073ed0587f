// The three feature examples of the features tab, appended one after the
// other to some code, are read by fontTools' feature file parser.
#include <gtest/gtest.h>

#include "app/ui/info/info_texts.h"
#include "platform/process.h"
#include "python_oracle.h"

using namespace quillora;

TEST(FeatureExamplesOracle, FeaLibParsesTheAppendedExamples) {
  auto python = python_with("fontTools.feaLib.parser");
  if (!python) GTEST_SKIP() << "no Python with fontTools";
  std::string code = "languagesystem DFLT dflt;";  // no line break at its end
  for (const char* tag : {"liga", "ss01", "smcp"}) append_feature_example(code, tag);
  const char* script =
      "import io, sys\n"
      "from fontTools.feaLib.parser import Parser\n"
      "names = ['f', 'i', 'fi', 'a', 'a.ss01', 'a.sc']\n"
      "doc = Parser(io.StringIO(sys.stdin.read()), glyphNames=names).parse()\n"
      "print(' '.join(s.name for s in doc.statements if hasattr(s, 'name')))\n";
  auto r = run_process({.program = *python, .args = {"-c", script}, .stdin_data = code,
                        .time_limit = std::chrono::seconds(60)});
  ASSERT_TRUE(r && r->succeeded()) << (r ? r->err : r.error().description) << "\n" << code;
  EXPECT_EQ(r->out, "liga ss01 smcp\n");
}
