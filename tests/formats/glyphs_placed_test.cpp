// Glyphs files of both formats come back as they were read: components stay
// where the file put them unless it asks for their alignment, and a saved
// file writes the values read (matrices, strings, start points, masters of
// brace layers, metric keys, categories, the stems and zones each master
// has), directly and through the project format.
#include <gtest/gtest.h>

#include "core/formats/glyphs/glyphs_file.h"
#include "core/formats/ufo/ufo_sources.h"
#include "core/model/glyph_set.h"
#include "glyphs_reopened.h"
#include "platform/files.h"
#include "test_support.h"

using namespace quillora;
namespace fs = std::filesystem;

namespace {

Font read_kept(const char* name) {
  auto f = read_glyphs_file(fs::path(QUILLORA_TEST_DATA) / "glyphs" / "kept" / name, Lang::Fr);
  EXPECT_TRUE(f) << f.error();
  return f ? std::move(*f) : Font{};
}

Result<Font> read_v3(const std::string& body) {
  TempDir dir;
  if (!write_file_safely(dir.path() / "Three.glyphs", "{\n.formatVersion = 3;\n" + body + "\nunitsPerEm = 1000;\n}"))
    return fail("cannot write the fixture");
  return read_glyphs_file(dir.path() / "Three.glyphs", Lang::Fr);
}

// The text of the master entry whose id is `id` (up to the first entry
// closed after its name).
std::string master_text(const std::string& text, const std::string& id) {
  const std::size_t at = text.find("\nid = " + id + ";\n");
  if (at == std::string::npos) return {};
  const std::size_t begin = text.rfind("\n{\n", at), end = text.find("\n},\n", text.find("\nname = ", at));
  return text.substr(begin, end - begin);
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace

// The second accent of the ligature stands beside the path of its base:
// opening the project (which realigns) and saving it as .glyphs leave it
// there, as the file placed it in each master.
TEST(GlyphsPlaced, AComponentPlacedByHandStaysThroughTheProject) {
  for (const char* name : {"Glyphs2Placed.glyphs", "Glyphs3Placed.glyphs"}) {
    SCOPED_TRACE(name);
    const Font read = read_kept(name);
    TempDir dir;
    ASSERT_TRUE(save_project(read, dir.path() / "placed.quillora", Lang::Fr));
    auto reopened = open_project(dir.path() / "placed.quillora", Lang::Fr);
    ASSERT_TRUE(reopened) << reopened.error();
    ASSERT_TRUE(write_glyphs_file(*reopened, dir.path() / "placed.glyphs", Lang::Fr));
    auto saved = read_glyphs_file(dir.path() / "placed.glyphs", Lang::Fr);
    ASSERT_TRUE(saved) << saved.error();
    for (const Font* f : {&read, static_cast<const Font*>(&*reopened), static_cast<const Font*>(&*saved)}) {
      const Glyph& ligature = *glyph_by_name(*f, "ijacute");
      const std::pair<const char*, double> placed[] = {{"L", 260}, {"R", 265}, {"B", 270}};
      for (const auto& [master, x] : placed) {
        const Layer& layer = ligature.layers.at(master);
        ASSERT_EQ(layer.components.size(), 3u);
        EXPECT_EQ(layer.components[1].xform.dx, 50) << master;
        EXPECT_EQ(layer.components[2].xform.dx, x) << master;
        EXPECT_FALSE(layer.components[2].aligned) << master;
      }
    }
  }
}

// Glyphs aligns a component on its own only in a layer of components; a
// layer that draws a path, the setting that turns alignment off and an
// alignment key of -1 leave it where it is, a key of 1 aligns it anyway.
TEST(GlyphsPlaced, AComponentIsAlignedOnlyWhereTheFileAsksForIt) {
  struct Case {
    const char* settings;
    const char* accent_key;
    bool with_path;
    bool aligned;
  };
  const Case cases[] = {
      {"", "", false, true},
      {"", "", true, false},
      {"settings = {disablesAutomaticAlignment = 1;};", "", false, false},
      {"", "alignment = -1;", false, false},
      {"", "alignment = 1;", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.settings) + c.accent_key + (c.with_path ? " with a path" : ""));
    const std::string path = c.with_path ? ", {closed = 1; nodes = ((0,-20,l),(200,-20,l),(200,0,l),(0,0,l));}" : "";
    auto f = read_v3(std::string(c.settings) + R"(
fontMaster = ({id = m; name = Regular;});
glyphs = (
{glyphname = idotless; layers = ({layerId = m; width = 200; anchors = ({name = top; pos = (100,500);});});},
{glyphname = acutecomb; layers = ({layerId = m; width = 0; anchors = ({name = _top; pos = (50,500);});});},
{glyphname = iacute; layers = ({layerId = m; width = 200; shapes = ({ref = idotless;}, {)" +
                     c.accent_key + "pos = (50,0); ref = acutecomb;}" + path + ");});});");
    ASSERT_TRUE(f) << f.error();
    const Layer& layer = glyph_by_name(*f, "iacute")->layers.at("m");
    ASSERT_EQ(layer.components.size(), 2u);
    EXPECT_EQ(layer.components[1].aligned, c.aligned);
    EXPECT_EQ(layer.components[1].xform.dx, 50);
  }
}

// What the file states is written back as read; a Glyphs 2 file's values in
// their format-3 shape.
TEST(GlyphsPlaced, TheSavedFileWritesWhatWasRead) {
  struct Case {
    const char* fixture;
    std::vector<const char*> written;
  };
  const Case cases[] = {
      {"Glyphs2Placed.glyphs",
       {// the rotation by its exact matrix, not by an angle of a scale slightly off 1
        "transform = \"{0.70711, 0.70711, -0.70711, 0.70711, 300, -10}\";",
        // and so in a background kept in its format-3 shape
        "background = {\nshapes = (\n{\nref = idotless;\ntransform = \"{0.70711, 0.70711, -0.70711, 0.70711, 300, -10}\";",
        // an escaped carriage return, which a reader of text does not turn into a line feed
        "\"/idotless_j/acutecomb\\r/ijacute\"",
        // the brace layer under the master it was under
        "associatedMasterId = B;\nattr = {\ncoordinates = (120,100);",
        // the glyph's key beside the layers' own
        "metricRight = j;\nlayers = (",
        // the background path from the handle the file starts it with
        "background = {\nshapes = (\n{\nclosed = 1;\nnodes = (\n(80,0,o),\n(120,0,cs),"}},
      {"Glyphs3Placed.glyphs",
       {"angle = 45;\npos = (300,-10);\nref = idotless;", "\"/idotless_j/acutecomb\\r/ijacute\"",
        "associatedMasterId = B;\nattr = {\ncoordinates = (120);", "metricRight = j;\nlayers = (",
        "nodes = (\n(80,0,o),\n(120,0,cs),"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const Font f = read_kept(c.fixture);
    const std::string text = glyphs_file_text(f);
    for (const char* part : c.written) EXPECT_NE(text.find(part), std::string::npos) << part;
    // Only the mark states a subcategory: the ligature-named glyph stated none.
    EXPECT_EQ(count_of(text, "subCategory = "), 1u);
    EXPECT_EQ(text.find("e-"), std::string::npos);
    // A master without zones or stems gets none: its metric values are the
    // six metrics' own, without an overshoot, and it has no stem values.
    const std::string regular = master_text(text, "R");
    ASSERT_FALSE(regular.empty());
    EXPECT_EQ(regular.find("stemValues"), std::string::npos);
    EXPECT_EQ(regular.find("over = "), std::string::npos);
    EXPECT_EQ(count_of(regular.substr(regular.find("metricValues")), "{"), 6u);
    EXPECT_NE(master_text(text, "L").find("stemValues = (60,64,70);"), std::string::npos);
    expect_same_text_reopened(f, text);
  }
  // The Bold master of the format-2 file has a vertical stem and no
  // horizontal one: the two horizontal places hold 0, as the format's
  // positional list needs.
  const std::string text = glyphs_file_text(read_kept("Glyphs2Placed.glyphs"));
  EXPECT_NE(master_text(text, "B").find("stemValues = (0,0,90);"), std::string::npos);
}
