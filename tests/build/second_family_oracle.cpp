// The static instances of a Glyphs source that holds a second family (its
// instances' familyName parameter), against fontmake's: the Windows names 1,
// 2, 4, 6, 16 and 17 and the CFF names of each instance, TrueType and
// PostScript-flavoured, and the file each is written to; the names its
// stylistic set's labels give, in every language, in the variable font.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/fontbuild/font_build.h"
#include "core/fontbuild/otf_build.h"
#include "core/formats/load_font_file.h"
#include "core/formats/ufo/ascii_fold.h"
#include "core/formats/ufo/ufo_kept.h"
#include "formats/oracle_python.h"
#include "platform/process.h"
#include "python_oracle.h"
#include "test_support.h"

namespace quillora {
namespace second_family {
namespace {

namespace fs = std::filesystem;

// The sort is by nameID alone and is stable, so records sharing an ID keep the table's order and a
// difference in that order shows up in the comparison. The CFF line is printed only where that
// table exists, which lets one script serve both flavours.
constexpr const char* kNameDump = R"(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
for r in sorted(f['name'].names, key=lambda r: r.nameID):
    if r.platformID == 3 and r.nameID in (1, 2, 4, 6, 16, 17):
        print(r.nameID, r.toUnicode())
if 'CFF ' in f:
    cff = f['CFF '].cff
    print('cff', cff.fontNames[0], cff[0].FullName, cff[0].FamilyName)
)";

// The family read, and fontmake run on it in a folder of the test's own.
class SecondFamilyOracle : public ::testing::Test {
 protected:
  // A skip or a failed assertion here keeps the test body from running, so the tests dereference
  // python and font without checking them again.
  void SetUp() override {
    python = python_with("fontTools.ttLib");
    auto found = find_program("fontmake");
    if (!python || !found) GTEST_SKIP() << "fontmake or fontTools is not installed";
    fontmake = found->string();
    auto read = load_font_file(source, Lang::Fr);
    ASSERT_TRUE(read) << read.error();
    font = std::move(read).value();
  }
  // Takes the output options by value because the source arguments are put in front of them. A
  // failed assertion returns from this helper only, so callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE to stop as well.
  void run_fontmake(std::vector<std::string> outputs) {
    outputs.insert(outputs.begin(), {"-g", source.string()});
    // Run from the temporary folder, so whatever fontmake writes by relative path lands there and
    // not in the source tree.
    auto r = run_process({.program = fontmake, .args = outputs, .time_limit = std::chrono::minutes(10),
                          .working_dir = dir.path()});
    // An empty r means there is no process result to read, so its error is shown; otherwise the
    // message is fontmake's own stderr.
    ASSERT_TRUE(r && r->succeeded()) << (r ? r->err : r.error().description);
  }
  const fs::path source = fs::path(QUILLORA_TEST_DATA) / "glyphs" / "SecondFamily.glyphs";
  std::optional<std::string> python;
  std::string fontmake;
  std::optional<Font> font;
  TempDir dir;
};

TEST_F(SecondFamilyOracle, EachInstanceIsNamedAsFontmakeNamesIt) {
  ASSERT_NO_FATAL_FAILURE(run_fontmake({"-i", "-o", "ttf", "otf", "--output-dir", (dir.path() / "theirs").string()}));
  size_t second = 0;
  for (const Instance& instance : font->instances) {
    const std::string family = instance_family_name(*font, instance);
    if (family != font->info.family) ++second;
    for (bool otf : {false, true}) {
      // The name is put together from our side's family and instance names, so finding fontmake's
      // file under it also checks the file naming.
      const std::string file = ascii_file_stem(family) + "-" + ascii_file_stem(instance.name) + (otf ? ".otf" : ".ttf");
      SCOPED_TRACE(file);
      const fs::path theirs = dir.path() / "theirs" / file;
      ASSERT_TRUE(fs::exists(theirs)) << "fontmake wrote no " << file;
      auto built = otf ? compile_instance_otf(*font, instance) : compile_instance_ttf(*font, instance);
      ASSERT_TRUE(built) << built.error().message;
      // Same file name as fontmake's, but one folder up from "theirs", so neither overwrites the
      // other.
      const fs::path ours = dir.path() / file;
      // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
      // before Python opens the file.
      std::ofstream(ours, std::ios::binary)
          .write(reinterpret_cast<const char*>(built->bytes.data()), static_cast<std::streamsize>(built->bytes.size()));
      EXPECT_EQ(run_python(*python, kNameDump, {ours.string()}), run_python(*python, kNameDump, {theirs.string()}));
    }
  }
  // Without this count the loop would also pass if no instance were read, or if all fell into the
  // font's own family.
  EXPECT_EQ(second, 3u);
}

// The Windows names each feature's parameters point to, one line each.
constexpr const char* kFeatureNameDump = R"(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
for r in f['GSUB'].table.FeatureList.FeatureRecord:
    p = r.Feature.FeatureParams
    print(r.FeatureTag, p is not None)
    for n in sorted(f['name'].names, key=lambda n: n.langID):
        if p is not None and n.platformID == 3 and n.nameID == p.UINameID:
            print(' ', hex(n.langID), n.toUnicode())
)";

TEST_F(SecondFamilyOracle, StylisticSetNamesAreFontmakes) {
  const fs::path theirs = dir.path() / "theirs.ttf", ours = dir.path() / "ours.ttf";
  ASSERT_NO_FATAL_FAILURE(run_fontmake({"-o", "variable", "--output-path", theirs.string()}));
  auto built = compile_ttf(*font);
  ASSERT_TRUE(built) << built.error().message;
  std::ofstream(ours, std::ios::binary)
      .write(reinterpret_cast<const char*>(built->bytes.data()), static_cast<std::streamsize>(built->bytes.size()));
  const std::string expected = run_python(*python, kFeatureNameDump, {theirs.string()});
  // Two dumps without any label would compare equal, so the expected one must first hold the
  // French label: language ID 1036 is printed by hex() as 0x40c, without a leading zero.
  EXPECT_NE(expected.find("0x40c a à une panse"), std::string::npos) << expected;
  EXPECT_EQ(run_python(*python, kFeatureNameDump, {ours.string()}), expected);
}

}  // namespace
}  // namespace second_family
}  // namespace quillora
