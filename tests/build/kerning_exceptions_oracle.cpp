// Every pair of the italic family's glyphs, shaped by HarfBuzz in the compiled
// font, is kerned as pair_kerning reads the source: an exception (glyph with
// glyph, glyph with group, group with glyph) replaces its groups' pair, also
// where a group holds a mark.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "compiler/compiler.h"
#include "core/formats/load_font_file.h"
#include "core/model/glyph_set.h"
#include "core/model/kerning.h"
#include "platform/process.h"
#include "test_support.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

std::string utf8(uint32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

TEST(KerningExceptionsOracle, EveryPairShapesAsItsKerningReads) {
  if (!find_program("hb-shape")) GTEST_SKIP() << "hb-shape is not installed";
  TempDir dir;
  const std::vector<std::string> names = {"A", "A-cy", "T", "V", "o", "v", "y", "period", "dotbelowcomb"};
  const std::map<std::string, std::string> production = {{"A-cy", "uni0410"}, {"dotbelowcomb", "uni0323"}};
  for (const char* master : {"FidelitySans-LightItalic", "FidelitySans-BoldItalic"}) {
    SCOPED_TRACE(master);
    const fs::path source = fs::path(QUILLORA_TEST_DATA) / "italic_family" / (std::string(master) + ".ufo");
    auto font = load_font_file(source, Lang::Fr);
    ASSERT_TRUE(font) << font.error();
    auto input = compiler::open_compiler_input(source, Lang::Fr);
    ASSERT_TRUE(input) << input.error().display(Lang::Fr);
    auto compiled = compiler::compile_font(*input, compiler::CompileOptions::from_word(132));
    ASSERT_TRUE(compiled) << compiled.error().display(Lang::Fr);
    const fs::path path = dir.path() / (std::string(master) + ".ttf");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(compiled->bytes.data()), static_cast<std::streamsize>(compiled->bytes.size()));
    const std::string id = font->masters.front().id;
    int exceptions_seen = 0;
    for (const auto& left : names)
      for (const auto& right : names) {
        const Glyph* a = glyph_by_name(*font, left);
        const Glyph* b = glyph_by_name(*font, right);
        ASSERT_TRUE(a && b && !a->unicodes.empty() && !b->unicodes.empty());
        const double kern = pair_kerning(*font, id, left, right);
        const std::string shown = production.count(left) ? production.at(left) : left;
        const std::string second = production.count(right) ? production.at(right) : right;
        auto shaped = run_process({.program = "hb-shape",
                                   .args = {"--no-clusters", "--output-format=json", path.string(),
                                            utf8(a->unicodes.front()) + utf8(b->unicodes.front())},
                                   .time_limit = std::chrono::minutes(1)});
        ASSERT_TRUE(shaped && shaped->succeeded());
        const std::string& json = shaped->out;
        // By glyph name: the shaped glyphs are the pair's own, under their production names.
        const auto first = json.find("\"g\":\"" + shown + "\"");
        EXPECT_EQ(first, json.find("\"g\":")) << json;
        EXPECT_NE(json.find("\"g\":\"" + second + "\"", first + 1), std::string::npos) << json;
        // The first glyph's advance after shaping: its width and the pair's kerning.
        const auto at = json.find("\"ax\":");
        ASSERT_NE(at, std::string::npos) << json;
        const int advance = std::stoi(json.substr(at + 5));
        const double width = a->layers.at(id).width;
        EXPECT_EQ(advance, static_cast<int>(width + kern)) << left << " " << right << " kerned " << kern;
        if (kern != 0) ++exceptions_seen;
      }
    EXPECT_GE(exceptions_seen, 10);
  }
}

}  // namespace
}  // namespace quillora
