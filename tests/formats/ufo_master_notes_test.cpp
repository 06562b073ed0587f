// A family of two designspaces (upright and italic) opened and exported
// unedited, directly, through a project file or through a Glyphs file, gives back each master's own notes, glyph order and component
// info, the default source's copy flags, the axes' label names and the
// packages' file names; both designspaces land in one folder under their own
// names, and a designspace of another font there is not replaced.
#include <gtest/gtest.h>

#include <map>

#include "core/formats/glyphs/glyphs_file.h"
#include "core/formats/ufo/ufo_convert.h"
#include "core/formats/ufo/ufo_kept.h"
#include "core/formats/ufo/ufo_sources.h"
#include "core/model/glyph_set.h"
#include "core/project/project_file.h"
#include "platform/files.h"
#include "test_support.h"
#include "ufo/designspace.h"
#include "ufo/ufo.h"
#include "ufo_model_fixture.h"

using namespace quillora;
namespace fs = std::filesystem;

namespace master_notes_test {

const fs::path kNotes = fs::path(QUILLORA_TEST_DATA) / "master_notes";

struct Written {
  const char* designspace;
  std::vector<std::pair<std::string, std::string>> packages;  // (as the document names it, as written)
};
const Written kFamily[] = {
    {"MasterNotes.designspace",
     {{"masters/MasterNotes-Thin.ufo", "MasterNotes-Thin.ufo"},
      {"masters/MasterNotes-Regular.ufo", "MasterNotes-Regular.ufo"},
      {"masters/MasterNotes-Blk.ufo", "MasterNotes-Blk.ufo"}}},
    {"MasterNotes-Italic.designspace",
     {{"MasterNotes-Italic.ufo", "MasterNotes-Italic.ufo"}, {"MasterNotes-BlkItalic.ufo", "MasterNotes-BlkItalic.ufo"}}}};

// What each glyph of the default layer says beyond its outline: note, component info.
std::map<std::string, std::string> glyph_details(const ufo::UfoFont& u) {
  std::map<std::string, std::string> out;
  for (const auto& [name, glif] : u.layers.front().glyphs) {
    std::string& text = out[name];
    text = glif.note ? "note " + *glif.note : "no note";
    if (const ufo::PlistValue* info = glif.lib.find(kComponentInfoKey))
      if (auto xml = ufo::write_plist(*info, Lang::Fr)) text += " | info " + *xml;
  }
  return out;
}

Font through_project(const Font& font, const fs::path& folder) {
  EXPECT_TRUE(save_project(font, folder / "through.quillora", Lang::Fr));
  auto reopened = open_project(folder / "through.quillora", Lang::Fr);
  EXPECT_TRUE(reopened) << reopened.error();
  return reopened ? std::move(reopened).value() : Font{};
}

// Saved as .glyphs `times` times, each save of the font the last one read.
Font through_glyphs(Font font, const fs::path& folder, int times) {
  for (int i = 0; i < times; ++i) {
    EXPECT_TRUE(write_glyphs_file(font, folder / "through.glyphs", Lang::Fr));
    auto reread = read_glyphs_file(folder / "through.glyphs", Lang::Fr);
    EXPECT_TRUE(reread) << reread.error();
    font = reread ? std::move(reread).value() : Font{};
  }
  return font;
}

TEST(UfoMasterNotes, EachMasterOfBothDesignspacesComesBackAsRead) {
  TempDir dir;
  enum class Road { Direct, Project, Glyphs, GlyphsTwice };
  for (const Road road : {Road::Direct, Road::Project, Road::Glyphs, Road::GlyphsTwice}) {
    const char* names[] = {"direct", "project", "glyphs", "glyphs-twice"};
    SCOPED_TRACE(names[int(road)]);
    const fs::path out = dir.path() / names[int(road)];
    for (const Written& family : kFamily) {
      SCOPED_TRACE(family.designspace);
      auto font = read_ufo_or_designspace(kNotes / family.designspace, Lang::Fr);
      ASSERT_TRUE(font) << font.error();
      const Font source = road == Road::Project       ? through_project(*font, dir.path())
                          : road == Road::Glyphs      ? through_glyphs(*font, dir.path(), 1)
                          : road == Road::GlyphsTwice ? through_glyphs(*font, dir.path(), 2)
                                                      : *font;
      auto written = write_ufo_sources(source, out, {.lang = Lang::Fr});
      ASSERT_TRUE(written) << written.error();
      // Named after the designspace read, not after the family.
      EXPECT_EQ(*written, out / family.designspace);
      for (const auto& [read_name, written_name] : family.packages) {
        auto before = ufo::read_ufo(kNotes / read_name, Lang::Fr);
        auto after = ufo::read_ufo(out / written_name, Lang::Fr);
        ASSERT_TRUE(before && after) << written_name;
        EXPECT_EQ(glyph_details(*after), glyph_details(*before)) << written_name;
        EXPECT_EQ(*after->lib.find("public.glyphOrder"), *before->lib.find("public.glyphOrder")) << written_name;
      }
      auto before = ufo::read_designspace(kNotes / family.designspace, Lang::Fr);
      auto after = ufo::read_designspace(out / family.designspace, Lang::Fr);
      ASSERT_TRUE(before && after);
      ASSERT_EQ(after->axes.size(), 1u);
      EXPECT_EQ(after->axes[0].label_names, before->axes[0].label_names);
      ASSERT_EQ(after->sources.size(), before->sources.size());
      for (std::size_t i = 0; i < before->sources.size(); ++i) {
        const ufo::DsSource &b = before->sources[i], &a = after->sources[i];
        EXPECT_EQ(a.filename, family.packages[i].second);
        EXPECT_EQ(std::tuple(a.copy_lib, a.copy_groups, a.copy_features, a.copy_info),
                  std::tuple(b.copy_lib, b.copy_groups, b.copy_features, b.copy_info))
            << a.filename;
      }
    }
    // Both halves of the family stand side by side.
    EXPECT_TRUE(fs::is_regular_file(out / "MasterNotes.designspace"));
    EXPECT_TRUE(fs::is_regular_file(out / "MasterNotes-Italic.designspace"));
  }
}

// A Glyphs file has glyph notes only: each master's own goes into its
// layer's userData and comes back from there.
TEST(UfoMasterNotes, EachMastersNoteComesBackThroughAGlyphsFile) {
  TempDir dir;
  auto font = read_ufo_or_designspace(kNotes / "MasterNotes.designspace", Lang::Fr);
  ASSERT_TRUE(font) << font.error();
  ASSERT_TRUE(write_glyphs_file(*font, dir.path() / "notes.glyphs", Lang::Fr));
  auto reread = read_glyphs_file(dir.path() / "notes.glyphs", Lang::Fr);
  ASSERT_TRUE(reread) << reread.error();
  ASSERT_TRUE(write_ufo_sources(*reread, dir.path() / "out"));
  const std::pair<const char*, const char*> masters[] = {{"masters/MasterNotes-Thin.ufo", "MasterNotes-Thin.ufo"},
                                                         {"masters/MasterNotes-Regular.ufo", "MasterNotes-Regular.ufo"},
                                                         {"masters/MasterNotes-Blk.ufo", "MasterNotes-Blk.ufo"}};
  for (const auto& [read_name, written_name] : masters) {
    auto before = ufo::read_ufo(kNotes / read_name, Lang::Fr);
    auto after = ufo::read_ufo(dir.path() / "out" / written_name, Lang::Fr);
    ASSERT_TRUE(before && after) << written_name;
    for (const auto& [name, glif] : before->layers.front().glyphs)
      EXPECT_EQ(ufo::find_glyph(after->layers.front(), name)->note, glif.note) << written_name << " " << name;
  }
  // Saved again, the file holds each master's note once, in its layer: the
  // four notes and the Regular master's "none" beside the glyph's aacute note.
  ASSERT_TRUE(write_glyphs_file(*reread, dir.path() / "again.glyphs", Lang::Fr));
  auto count = [](const std::string& text) {
    std::size_t n = 0;
    for (std::size_t at = text.find(kLayerNoteKey); at != std::string::npos; at = text.find(kLayerNoteKey, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(ufo_model_test::slurp(dir.path() / "notes.glyphs")), 5u);
  EXPECT_EQ(count(ufo_model_test::slurp(dir.path() / "again.glyphs")), 5u);
}

// The default master is the second source: a .glyphs file written from the
// designspace, read and saved again unedited, is written as it was, masters
// and each glyph's layers in the order the file listed them.
TEST(UfoMasterNotes, AGlyphsFileOfADesignspaceSavedAgainIsWrittenAsRead) {
  TempDir dir;
  auto font = read_ufo_or_designspace(kNotes / "MasterNotes.designspace", Lang::Fr);
  ASSERT_TRUE(font) << font.error();
  ASSERT_NE(font->masters.front().name, "Regular");
  const std::string first = glyphs_file_text(*font);
  ASSERT_TRUE(write_glyphs_file(*font, dir.path() / "first.glyphs", Lang::Fr));
  auto reread = read_glyphs_file(dir.path() / "first.glyphs", Lang::Fr);
  ASSERT_TRUE(reread) << reread.error();
  EXPECT_EQ(glyphs_file_text(*reread), first);
}

// The names a .glyphs file carries for the sources stay names in the folder
// the sources are exported to, whatever the file says.
TEST(UfoMasterNotes, NamesCarriedInAGlyphsFileStayInTheExportFolder) {
  TempDir dir;
  auto font = read_ufo_or_designspace(kNotes / "MasterNotes.designspace", Lang::Fr);
  ASSERT_TRUE(font) << font.error();
  std::string text = glyphs_file_text(*font);
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"file_stem = MasterNotes;", "file_stem = \"../Escaped\";"},
                                 {"file = \"masters/MasterNotes-Blk.ufo\";", "file = \"../../Blk.ufo\";"}}) {
    ASSERT_NE(text.find(from), std::string::npos) << from;
    text.replace(text.find(from), from.size(), to);
  }
  ASSERT_TRUE(write_file_safely(dir.path() / "Hostile.glyphs", text));
  auto hostile = read_glyphs_file(dir.path() / "Hostile.glyphs", Lang::Fr);
  ASSERT_TRUE(hostile) << hostile.error();
  const fs::path out = dir.path() / "a" / "b" / "out";
  auto written = write_ufo_sources(*hostile, out);
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(*written, out / "MasterNotes.designspace");
  EXPECT_TRUE(fs::is_directory(out / "Blk.ufo"));
  EXPECT_FALSE(fs::exists(dir.path() / "a" / "b" / "Escaped.designspace"));
  EXPECT_FALSE(fs::exists(dir.path() / "Blk.ufo"));
}

TEST(UfoMasterNotes, WhatTheDesignerChangesIsWrittenInstead) {
  TempDir dir;
  auto font = read_ufo_or_designspace(kNotes / "MasterNotes.designspace", Lang::Fr);
  ASSERT_TRUE(font) << font.error();
  Font edited = *font;
  // A new note for the glyph is every master's; a component given another
  // alignment is written with the program's component info.
  Glyph& a = edit_glyph(edited, *glyph_index(edited, "a"));
  a.note = "one note";
  Glyph& aacute = edit_glyph(edited, *glyph_index(edited, "aacute"));
  for (auto& [key, layer] : aacute.layers) layer.components[1].aligned = !layer.components[1].aligned;
  // Glyphs reordered: every master takes the font's order.
  std::swap(edited.glyphs[1], edited.glyphs[2]);
  reindex_glyphs(edited);
  ASSERT_TRUE(write_ufo_sources(edited, dir.path() / "edited"));
  for (const char* name : {"MasterNotes-Thin.ufo", "MasterNotes-Blk.ufo"}) {
    auto u = ufo::read_ufo(dir.path() / "edited" / name, Lang::Fr);
    ASSERT_TRUE(u) << name;
    EXPECT_EQ(ufo::find_glyph(u->layers.front(), "a")->note, std::optional<std::string>("one note")) << name;
    EXPECT_EQ(ufo::find_glyph(u->layers.front(), "aacute")->lib.find(kComponentInfoKey)->array()->size(), 2u) << name;
    std::vector<std::string> order;
    for (const auto& n : *u->lib.find("public.glyphOrder")->array()) order.push_back(*n.string());
    EXPECT_EQ(order, (std::vector<std::string>{"a", "acute", "aacute", "a_a"})) << name;
  }
  // A family renamed names the designspace.
  Font renamed = *font;
  renamed.info.family = "Other Notes";
  ASSERT_TRUE(write_ufo_sources(renamed, dir.path() / "renamed"));
  EXPECT_TRUE(fs::is_regular_file(dir.path() / "renamed" / "OtherNotes.designspace"));
}

TEST(UfoMasterNotes, ADesignspaceOfAnotherFontInTheFolderIsNotReplaced) {
  TempDir dir;
  Font upright = ufo_model_test::two_master_font();
  ASSERT_TRUE(write_ufo_sources(upright, dir.path()));
  const std::string before = ufo_model_test::slurp(dir.path() / "Sanstitre.designspace");
  Font italic = upright;
  italic.masters[0].name = "Light Italic";
  italic.masters[1].name = "Bold Italic";
  for (const Lang lang : {Lang::Fr, Lang::En}) {
    auto refused = write_ufo_sources(italic, dir.path(), {.lang = lang});
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find(lang == Lang::Fr ? "n’est pas remplacé" : "is not replaced"), std::string::npos)
        << refused.error();
    EXPECT_NE(refused.error().find("Sanstitre-Light.ufo"), std::string::npos) << refused.error();
  }
  EXPECT_EQ(ufo_model_test::slurp(dir.path() / "Sanstitre.designspace"), before);
  EXPECT_FALSE(fs::exists(dir.path() / "Sanstitre-LightItalic.ufo"));
  // The same font written again, a master renamed, replaces its own.
  Font renamed = upright;
  renamed.masters[1].name = "Black";
  EXPECT_TRUE(write_ufo_sources(renamed, dir.path()));
}

}  // namespace master_notes_test
