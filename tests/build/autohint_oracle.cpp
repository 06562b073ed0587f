// Debian's ttfautohint on a built font.
#include <fstream>

#include <gtest/gtest.h>

#include "core/binary/sfnt.h"
#include "core/fontbuild/autohint.h"
#include "core/fontbuild/font_build.h"
#include "core/formats/load_font_file.h"
#include "platform/process.h"
#include "test_support.h"

namespace quillora {
namespace {

// Two outside programs are needed at different points: without ttfautohint nothing runs, while
// without ots-sanitize the skip comes after the three tables have been checked.
TEST(AutohintOracle, DebianTtfautohintAddsInstructions) {
  if (!find_ttfautohint()) GTEST_SKIP() << "ttfautohint is not installed";
  auto font = load_font_file(std::filesystem::path(QUILLORA_THIRD_PARTY_DATA) / "mutatorsans" /
                             "MutatorSansLightCondensed.ufo", Lang::Fr);
  ASSERT_TRUE(font) << font.error();
  auto ttf = compile_ttf(*font);
  ASSERT_TRUE(ttf) << ttf.error().message;
  auto hinted = autohint_ttf(ttf->bytes, {});
  ASSERT_TRUE(hinted) << hinted.error();
  // Table tags are four bytes long, so the control value table's name carries a trailing blank.
  for (const auto& tag : {make_tag("fpgm"), make_tag("prep"), make_tag("cvt ")})
    EXPECT_TRUE(find_sfnt_table(*hinted, tag));
  auto ots = find_program("ots-sanitize");
  if (!ots) GTEST_SKIP() << "ots-sanitize is not installed";
  TempDir dir;
  const auto path = dir.path() / "hinted.ttf";
  // The stream is a temporary, destroyed at the end of this statement, so the file is flushed and
  // closed before ots-sanitize opens it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(hinted->data()), hinted->size());
  auto r = run_process({.program = ots->string(), .args = {path.string()}, .time_limit = std::chrono::minutes(1)});
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->succeeded()) << r->out << r->err;
}

}  // namespace
}  // namespace quillora
