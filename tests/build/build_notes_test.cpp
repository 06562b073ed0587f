// What a build leaves out of the font reaches its notes, in the build's
// language: kerning a kern block of the feature code stands in for,
// instances beyond the masters. Includes of a designspace family name their
// files from the sources' folder and stay within the family's, and one
// written with a blank before its parenthesis is known as one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/features/feature_assembly.h"
#include "core/fontbuild/font_build.h"
#include "core/formats/load_font_file.h"
#include "core/model/kerning.h"
#include "test_support.h"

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

// A family that asks for its kerning beside the feature code's own kern block
// gets it, in the variable font and in each master built alone, and the note
// says where the request was found: the designspace's lib, or a Glyphs source
// whose kern feature is written by hand (in either format of the file).
TEST(BuildNotes, KerningBesideTheCodesKernBlockWhereTheFamilyAsksForIt) {
  const fs::path data(QUILLORA_TEST_DATA);
  struct Case {
    fs::path source;
    const char* fr;
    const char* en;
  };
  const Case cases[] = {
      {data / "kern_append" / "KernAppend.designspace", "lu dans le lib du designspace", "from the designspace's lib"},
      {data / "glyphs" / "HandKern.glyphs", "lu dans la source Glyphs", "from the Glyphs source"},
      {data / "glyphs" / "HandKernAsGlyphs2.glyphs", "lu dans la source Glyphs", "from the Glyphs source"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.filename().string());
    const Font font = loaded(c.source);
    ASSERT_EQ(font.masters.size(), 2u);
    for (Lang lang : {Lang::Fr, Lang::En}) {
      auto built = compile_ttf(font, {.lang = lang});
      ASSERT_TRUE(built) << built.error().message;
      const auto notes = build_notes(*built, lang);
      EXPECT_FALSE(holds(notes, lang == Lang::Fr ? "laissées de côté" : "left out")) << testing::PrintToString(notes);
      EXPECT_TRUE(holds(notes, lang == Lang::Fr ? c.fr : c.en)) << testing::PrintToString(notes);
    }
    for (const Master& m : font.masters) {
      auto built = compile_master_ttf(font, m.id, {.lang = Lang::En});
      ASSERT_TRUE(built) << built.error().message;
      EXPECT_TRUE(holds(build_notes(*built, Lang::En), c.en)) << testing::PrintToString(build_notes(*built, Lang::En));
      const fs::path ttf = dir.path() / (c.source.stem().string() + "-" + m.name + ".ttf");
      std::ofstream(ttf, std::ios::binary)
          .write(reinterpret_cast<const char*>(built->bytes.data()), static_cast<std::streamsize>(built->bytes.size()));
      const Font back = loaded(ttf);
      for (const auto& [left, right] : {std::pair{"A", "V"}, std::pair{"V", "A"}}) {
        const double stated = pair_kerning(font, m.id, left, right);
        EXPECT_NE(stated, 0) << left << right;
        EXPECT_EQ(pair_kerning(back, back.masters.front().id, left, right), stated) << m.name << " " << left << right;
      }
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
