// What a build leaves out of the font reaches its notes, in the build's
// language: kerning a kern block of the feature code stands in for,
// instances beyond the masters. Includes of a designspace family name their
// files from the sources' folder and stay within the family's, and one
// written with a blank before its parenthesis is known as one.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/features/feature_assembly.h"
#include "core/fontbuild/font_build.h"
#include "core/formats/load_font_file.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
const fs::path kValues = fs::path(QUILLORA_TEST_DATA) / "build_values";

Font loaded(const fs::path& path) {
  auto f = load_font_file(path, Lang::Fr);
  if (!f) throw std::runtime_error(f.error());
  return std::move(f).value();
}

bool holds(const std::vector<std::string>& notes, std::string_view part) {
  return std::any_of(notes.begin(), notes.end(), [&](const std::string& n) { return n.find(part) != std::string::npos; });
}

TEST(BuildNotes, KerningLeftOutBesideTheCodesKernBlockIsSaid) {
  struct Case {
    const char* ufo;
    bool left_out;
  };
  for (const Case c : {Case{"KernSkip.ufo", true}, Case{"KernMarker.ufo", false}, Case{"KernAppend.ufo", false}}) {
    SCOPED_TRACE(c.ufo);
    const Font font = loaded(kValues / c.ufo);
    for (Lang lang : {Lang::Fr, Lang::En}) {
      auto built = compile_ttf(font, {.project_folder = kValues, .lang = lang});
      ASSERT_TRUE(built) << built.error().message;
      EXPECT_EQ(holds(build_notes(*built, lang), lang == Lang::Fr ? "paires de crénage laissées de côté"
                                                                  : "kerning pairs left out"),
                c.left_out)
          << testing::PrintToString(build_notes(*built, lang));
    }
  }
}

TEST(BuildNotes, InstancesBeyondTheMastersAreNamed) {
  Font font = loaded(fs::path(QUILLORA_TEST_DATA) / "italic_family" / "FidelitySans.designspace");
  ASSERT_EQ(font.masters.size(), 2u);
  ASSERT_FALSE(font.axes.empty());
  Instance thin;
  thin.name = "Thin Italic";
  thin.location.insert_or_assign(font.axes.front().tag, 100);
  font.instances.push_back(thin);  // below the lightest master, where the axis starts
  auto built = compile_ttf(font, {.lang = Lang::En});
  ASSERT_TRUE(built) << built.error().message;
  const auto notes = build_notes(*built, Lang::En);
  EXPECT_TRUE(holds(notes, "Thin Italic")) << testing::PrintToString(notes);
}

TEST(BuildNotes, IncludesOfAFamilyResolveFromItsSourcesFolder) {
  const fs::path family = kValues / "family";
  auto sibling = compile_ttf(loaded(family / "Sibling.designspace"), {.project_folder = family, .lang = Lang::En});
  ASSERT_TRUE(sibling) << sibling.error().message;
  auto outside = compile_ttf(loaded(family / "Outside.designspace"), {.project_folder = family, .lang = Lang::En});
  ASSERT_FALSE(outside);
  EXPECT_NE(outside.error().message.find("line 4"), std::string::npos) << outside.error().message;
  EXPECT_NE(outside.error().message.find((kValues / "beyond.fea").string() + " lies outside the family's folder"),
            std::string::npos)
      << outside.error().message;
}

TEST(BuildNotes, AnIncludeMayHaveBlanksBeforeItsParenthesis) {
  EXPECT_TRUE(has_include("include(a.fea);"));
  EXPECT_TRUE(has_include("languagesystem DFLT dflt;\ninclude (../features/a.fea);"));
  EXPECT_TRUE(has_include("include\n\t(a.fea);"));
  EXPECT_FALSE(has_include("# includes nothing\nfeature liga { sub f i by f_i; } liga;"));
}

}  // namespace
}  // namespace quillora
