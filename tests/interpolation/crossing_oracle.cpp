// The crossed Latin letters of DejaVu Sans and DejaVu Serif, written as UFO
// sources, build as a variable font with fontmake and pass ots-sanitize; the
// instance at Morph 0 has the first source's advances.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/formats/import/import_binary_font.h"
#include "core/formats/ufo/ufo_sources.h"
#include "installed_font.h"
#include "core/interpolation/crossing.h"
#include "core/model/glyph_set.h"
#include "platform/process.h"
#include "test_support.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

// Takes a crossing through outside tools and back into the importer. The steps form a chain in
// which each one reads the file the previous one wrote: UFO sources, variable font, then a static
// instance whose advances are compared with the source. A missing tool or font skips the test,
// while a tool that fails puts its own output into the failure message through this helper.
std::string outcome_text(const Result<ProcessOutcome, IoError>& r) {
  return r ? r->out + r->err : r.error().description;
}

TEST(CrossingOracle, CrossedLatinBuildsAsAVariableFont) {
  const auto fontmake = find_program("fontmake");
  const auto ots = find_program("ots-sanitize");
  const auto python = find_program("/usr/bin/python3");
  if (!fontmake || !ots || !python) GTEST_SKIP() << "fontmake, ots-sanitize or python3 is not installed";
  const std::optional<Font> sans = test::installed_font(test::kDejaVuSansPath);
  const std::optional<Font> serif = test::installed_font(test::kDejaVuSerifPath);
  if (!sans || !serif) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  const Font a = test::latin_letters(*sans);
  const CrossResult result = cross_fonts(a, test::latin_letters(*serif));
  TempDir dir;
  const Result<fs::path> written = write_ufo_sources(result.font, dir.path() / "src");
  ASSERT_TRUE(written) << written.error();
  const auto built = run_process({.program = fontmake->string(),
                                  .args = {"-m", written->string(), "-o", "variable", "--output-dir",
                                           (dir.path() / "out").string()},
                                  .time_limit = std::chrono::minutes(3),
                                  .working_dir = dir.path()});
  // The result is tested before the outcome is read, since a process that could not be run holds
  // an error instead of an outcome.
  ASSERT_TRUE(built && built->succeeded()) << outcome_text(built);
  // The build tool picks the file name, so the output is found by its extension. The path stays
  // empty when no .ttf was written, which the assertion below catches.
  fs::path variable;
  for (const auto& entry : fs::directory_iterator(dir.path() / "out"))
    if (entry.path().extension() == ".ttf") variable = entry.path();
  ASSERT_FALSE(variable.empty());
  const auto sanitized = run_process(
      {.program = ots->string(), .args = {variable.string()}, .time_limit = std::chrono::minutes(1)});
  ASSERT_TRUE(sanitized);
  // A rejected font is recorded without ending the test, so the advances are still compared.
  EXPECT_TRUE(sanitized->succeeded()) << outcome_text(sanitized);

  const fs::path at_zero = dir.path() / "morph0.ttf";
  // Pinning MRPH, the font's only axis, at 0 leaves a static font at the first master's location.
  const auto instanced = run_process({.program = python->string(),
                                      .args = {"-m", "fontTools.varLib.instancer", variable.string(),
                                               "MRPH=0", "-o", at_zero.string()},
                                      .time_limit = std::chrono::minutes(1)});
  ASSERT_TRUE(instanced && instanced->succeeded()) << outcome_text(instanced);
  std::ifstream in(at_zero, std::ios::binary);
  const Bytes bytes{std::istreambuf_iterator<char>(in), {}};
  const Result<Font> instance = import_binary_font(bytes, Lang::Fr);
  ASSERT_TRUE(instance) << instance.error();
  std::size_t compared = 0;
  // Walking the source letters and looking each up by name ignores glyphs that the build adds,
  // such as .notdef.
  for (const GlyphHandle& g : a.glyphs) {
    const Glyph* got = glyph_by_name(instance.value(), g->name);
    ASSERT_TRUE(got) << g->name;
    EXPECT_EQ(got->layers.begin()->second.width, g->layers.begin()->second.width) << g->name;
    ++compared;
  }
  // Guards against a loop that compared too few letters, or none, and passed for that reason.
  EXPECT_EQ(compared, 52u);
}

}  // namespace
}  // namespace quillora
