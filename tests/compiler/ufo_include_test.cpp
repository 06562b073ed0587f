// Feature code of a UFO that includes other files: names relative to the
// folder holding the package reach regular files that lie below that folder
// once links are resolved, and nothing else is read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "compiler/compiler.h"
#include "test_support.h"
#include "ufo/ufo.h"

using namespace quillora;
using namespace quillora::compiler;
namespace fs = std::filesystem;

namespace {

void write_text(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// A package with glyphs f, i and f_i whose feature code is `features`.
fs::path write_package(const fs::path& folder, const std::string& features) {
  ufo::UfoFont font;
  font.info.familyName = "Include";
  font.info.unitsPerEm = 1000;
  ufo::UfoLayer layer;
  layer.name = "public.default";
  for (const char* name : {"f", "i", "f_i"}) {
    ufo::Glif g;
    g.name = name;
    g.width = 500;
    layer.glyphs.emplace(g.name, g);
  }
  font.layers.push_back(std::move(layer));
  font.features = features;
  const fs::path path = folder / "Font.ufo";
  EXPECT_TRUE(ufo::write_ufo(path, font, Lang::Fr, {.durable = false}));
  return path;
}

}  // namespace

TEST(UfoInclude, ReadsRelativeToThePackageFolderAndRefusesTheRest) {
  TempDir dir;
  const fs::path root = dir.path() / "sources";
  const std::string liga = "feature liga { sub f i by f_i; } liga;\n";
  write_text(root / "liga.fea", liga);
  write_text(root / "features" / "nested.fea", "include(liga.fea);\n");  // relative to the same folder
  write_text(dir.path() / "outside.fea", liga);
  fs::create_symlink(dir.path() / "outside.fea", root / "link.fea");
  fs::create_symlink("/dev/zero", root / "zero.fea");
  write_text(root / "loop.fea", "include(loop.fea);\n");
  const struct {
    const char* include;
    bool builds;
  } cases[] = {
      {"liga.fea", true},
      {"features/nested.fea", true},
      {"Font.ufo/../liga.fea", true},  // ".." that stays inside the folder
      {"../outside.fea", false},
      {"link.fea", false},   // a link out of the folder
      {"zero.fea", false},   // a device behind a link
      {"/dev/zero", false},  // absolute
      {"missing.fea", false},
      {"loop.fea", false},   // bounded depth
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.include);
    const fs::path ufo = write_package(root, std::string("include(") + c.include + ");\n");
    auto input = open_compiler_input(ufo, Lang::Fr);
    ASSERT_TRUE(input) << input.error().display(Lang::Fr);
    auto font = compile_font(*input, {});
    EXPECT_EQ(static_cast<bool>(font), c.builds) << (font ? "" : font.error().display(Lang::Fr));
    if (!font) EXPECT_EQ(font.error().kind, CompileError::Kind::FeatureCode);
    else EXPECT_NE(std::string(font->bytes.begin(), font->bytes.end()).find("GSUB"), std::string::npos);
  }
}
