// The fonts the headless commands write, checked by outside tools: HarfBuzz
// shapes them, the OpenType sanitiser accepts them, fontTools counts what
// --inspect counts.
#include <regex>

#include <gtest/gtest.h>

#include "core/glyphdata/demo.h"
#include "platform/files.h"
#include "core/project/project_file.h"
#include "python_oracle.h"
#include "run_quillora.h"
#include "test_support.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

void expect_sanitized(const fs::path& font) {
  if (!find_program("ots-sanitize")) return;
  auto r = run_process({.program = "ots-sanitize", .args = {font.string()}, .time_limit = std::chrono::seconds(60)});
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->succeeded()) << font << ": " << r->out << r->err;
}

std::string shaped(const fs::path& font, std::vector<std::string> extra) {
  std::vector<std::string> args = {font.string(), "Ho"};
  args.insert(args.end(), extra.begin(), extra.end());
  auto r = run_process({.program = "hb-shape", .args = args, .time_limit = std::chrono::seconds(60)});
  return r && r->succeeded() ? r->out : "(hb-shape failed)";
}

TEST(HeadlessOracle, SelftestFontsShapeAndSanitize) {
  TempDir folder;
  auto r = run_quillora({"--selftest", folder.path().string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const fs::path variable = folder.path() / "QuilloraDemo-Variable.ttf";
  if (find_program("hb-shape")) {
    EXPECT_EQ(shaped(variable, {}).rfind("[H=0+690|o=1+", 0), 0u);
    EXPECT_EQ(shaped(variable, {"--variations=wght=700"}).rfind("[H=0+", 0), 0u);
  }
  for (const auto& entry : fs::directory_iterator(folder.path())) {
    if (entry.path().extension() == ".ttf") expect_sanitized(entry.path());
  }
}

TEST(HeadlessOracle, BatchExportsSanitize) {
  TempDir work;
  ASSERT_TRUE(save_project(build_demo_project(), work.path() / "demo.quillora", Lang::Fr));
  ASSERT_TRUE(write_file_safely(work.path() / "c.txt", "export\nexport otf\nexport woff\nexport woff2\n"));
  auto r = run_quillora({"--batch", (work.path() / "demo.quillora").string(), (work.path() / "c.txt").string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (const char* name : {"QuilloraDemo-Regular.ttf", "QuilloraDemo-Regular.otf", "QuilloraDemo-Regular.woff",
                           "QuilloraDemo-Regular.woff2"}) {
    EXPECT_TRUE(fs::exists(work.path() / name)) << name;
    expect_sanitized(work.path() / name);
  }
  ASSERT_TRUE(write_file_safely(work.path() / "v.txt", "export variable\n"));
  auto v = run_quillora({"--batch", (work.path() / "demo.quillora").string(), (work.path() / "v.txt").string()});
  ASSERT_EQ(v.exit_code, 0) << v.err;
  expect_sanitized(work.path() / "QuilloraDemo-Variable.ttf");
}

TEST(HeadlessOracle, InspectCountsMatchFontTools) {
  const fs::path dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!fs::exists(dejavu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  auto python = python_with("fontTools.ttLib");
  if (!python) GTEST_SKIP() << "python3-fonttools is not installed";
  auto r = run_quillora({"--inspect", dejavu.string()});
  std::smatch header;
  ASSERT_TRUE(std::regex_search(r.out, header, std::regex(" — (\\d+) glyphes \\(.*\\), UPM (\\d+)\n"))) << r.out;
  auto peer = run_process({.program = *python,
                           .args = {"-c",
                                    "import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1])\n"
                                    "print(len(f.getGlyphOrder()), f['head'].unitsPerEm)\n",
                                    dejavu.string()},
                           .time_limit = std::chrono::seconds(60)});
  ASSERT_TRUE(peer && peer->succeeded());
  EXPECT_EQ(header[1].str() + " " + header[2].str() + "\n", peer->out);
}

}  // namespace
}  // namespace quillora
