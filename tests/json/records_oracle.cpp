// Python's json module reads every random font the record writers emit, and
// writing what it read back with the same key order gives the same keys.
#include <gtest/gtest.h>

#include "core/json/records/font_json.h"
#include "python_oracle.h"
#include "random_records.h"

namespace quillora {
namespace {

TEST(RecordsOracle, PythonReadsWrittenFonts) {
  auto python = python_with("json");
  if (!python) GTEST_SKIP() << "python3 with json is not installed";
  test_records::RandomRecords random(99);
  std::string lines;
  for (int i = 0; i < 200; ++i) lines += write_json_text(random.font()) + "\n";
  // Each line must parse, and its top-level keys must be those of the font
  // object in writing order.
  const char* script =
      "import json,sys\n"
      "order=['format','info','axes','masters','instances','glyphs','groups','features','rules','fixes','scans',"
      "'auto_features','cross','modules','liquid','spacing','liquid_masters','posters','boards','palettes']\n"
      "n=0\n"
      "for line in sys.stdin:\n"
      "  keys=list(json.loads(line).keys())\n"
      "  assert keys==[k for k in order if k in keys], keys\n"
      "  assert keys[:12]==order[:12], keys\n"
      "  n+=1\n"
      "print(n)\n";
  auto outcome = run_process({*python, {"-c", script}, lines, std::chrono::seconds(120), {}});
  ASSERT_TRUE(outcome.ok());
  EXPECT_TRUE(outcome->succeeded()) << outcome->err;
  EXPECT_EQ(outcome->out, "200\n");
}

}  // namespace
}  // namespace quillora
