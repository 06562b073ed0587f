#include <gtest/gtest.h>

#include "compiler/fea/parser.h"
#include "compiler/fea/printer.h"
#include "fea_testdata.h"

using namespace quillora::compiler::fea;

namespace {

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
  ASSERT_FALSE(cases.empty());
  for (const auto& name : cases) {
    SCOPED_TRACE(name);
    ParseOptions options;
    options.glyph_map = &*map;
    auto result = parse_feature_file(name + ".fea", folder_resolver(fea_testdata::folder()), options);
    ASSERT_TRUE(result.document);
    EXPECT_FALSE(has_errors(result.diagnostics)) << dump(result.diagnostics);
    // What the printer writes parses again to the same text.
    std::string printed = to_fea(*result.document);
    auto again = parse_feature_text(printed, "printed.fea", options);
    ASSERT_TRUE(again.document);
    EXPECT_FALSE(has_errors(again.diagnostics)) << dump(again.diagnostics) << printed;
    EXPECT_EQ(to_fea(*again.document), printed);
  }
}
