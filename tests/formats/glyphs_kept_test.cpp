// A Glyphs family saved in its own format gives back what it held: custom
// parameters, zones, guides, metric keys, colours, backgrounds, backup
// layers, userData, instances with their style linking and family names,
// feature flags, the file's date and the masters' order; components keep
// their whole transform and propagated anchors stay computed. The italic
// angle keeps its lean in every format.
#include <gtest/gtest.h>

#include "core/binary/sfnt.h"
#include "core/fontbuild/font_build.h"
#include "core/formats/glyphs/glyphs_file.h"
#include "core/formats/ufo/ufo_sources.h"
#include "core/model/glyph_set.h"
#include "core/project/project_file.h"
#include "glyphs_reopened.h"
#include "test_support.h"
#include "ufo/designspace.h"
#include "ufo/ufo.h"

using namespace quillora;
namespace fs = std::filesystem;

namespace {

// Input only: the tests save what they write into a TempDir.
const fs::path kFamily = fs::path(QUILLORA_TEST_DATA) / "glyphs" / "KeptFamily.glyphs";

// EXPECT is used because ASSERT can only return from a void function. On a failed read the caller
// gets an empty Font, which is why the first test checks the number of masters before it indexes
// them.
Font read_family() {
  auto font = read_glyphs_file(kFamily, Lang::Fr);
  EXPECT_TRUE(font) << font.error();
  return font ? std::move(*font) : Font{};
}

// The name must exist, since the index is dereferenced unchecked. The reference points into the
// font, which has to outlive it.
const Glyph& glyph(const Font& f, std::string_view name) { return *f.glyphs[*glyph_index(f, name)]; }

TEST(GlyphsKept, TheModelReadsWhatItHolds) {
  const Font f = read_family();
  ASSERT_EQ(f.masters.size(), 2u);
  EXPECT_EQ(f.masters[0].name, "Regular");  // the default master leads in the model
  const Master& bold = f.masters[1];
  // The model holds a lean to the right as a positive angle; the UFO and the post table state the
  // same lean as -7.1.
  EXPECT_DOUBLE_EQ(bold.italic_angle, 7.1);
  ASSERT_EQ(bold.guides.size(), 2u);
  EXPECT_EQ(bold.guides[1].angle, 90);
  EXPECT_TRUE(bold.guides[1].locked);
  EXPECT_EQ(bold.line_gap, 200);

  const Glyph& n = glyph(f, "n");
  // The label number is the model's own: 3 here is written to the file as color = 4.
  EXPECT_EQ(n.mark, std::optional<std::uint8_t>(3));  // Glyphs' light green: the green label
  for (const char* id : {"m1", "m2"}) {
    const Layer& l = n.layers.at(id);
    EXPECT_EQ(l.lsb_key, std::optional<std::string>("=H")) << id;
    EXPECT_EQ(l.rsb_key, std::optional<std::string>("=|n")) << id;  // the glyph's own key
  }
  EXPECT_EQ(n.layers.at("m2").guides.size(), 1u);
  EXPECT_EQ(n.layers.at("m2").background.size(), 1u);
  EXPECT_EQ(glyph(f, "o").layers.at("m1").width_key, std::optional<std::string>("=n"));
  // The second component. The saved text states it as {1, 0, 0.2, 1, 250, 0}, whose third number
  // is yx and fifth dx.
  const Component& slanted = glyph(f, "oslash").layers.at("m2").components.at(1);
  EXPECT_DOUBLE_EQ(slanted.xform.yx, 0.2);
  EXPECT_DOUBLE_EQ(slanted.xform.dx, 250);

  // Static instances in the model; the one not exported is kept aside.
  ASSERT_EQ(f.instances.size(), 3u);
  EXPECT_EQ(f.instances[1].name, "Bold");
}

TEST(GlyphsKept, SavedAndReopenedItWritesTheSameFile) {
  const Font f = read_family();
  const std::string text = glyphs_file_text(f);
  // Each fragment is looked up anywhere in the text, so this shows that a value survived, not
  // which owner holds it. The reopening below compares the whole text.
  for (const char* kept : {"\"Use Typo Metrics\"", "glyphOrder", "panose", "codePageRanges", "date = ",
                           "DisplayStrings", "automatic = 1;", "disabled = 1;", "over = 16;", "over = -15;",
                           "typoAscender", "winDescent", "underlinePosition", "com.example.note", "BACKUP-1",
                           "annotations", "com.example.layer", "lastChange", "production = uni006E",
                           "metricRight = \"=|n\";", "metricWidth = \"=n\";", "metricLeft = \"=H\";",
                           "transform = \"{1, 0, 0.2, 1, 250, 0}\";", "isBold = 1;", "linkStyle = Regular;",
                           "Kept Family Text", "exports = 0;", "isItalic = 1;", "Urheberrecht", "sampleTexts",
                           "com.example.font", "color = 4;", "color = (10,200,30,255);", "locked = 1;"})
    EXPECT_NE(text.find(kept), std::string::npos) << kept;
  // Masters in the file's order: Bold first.
  EXPECT_LT(text.find("name = Bold;\n"), text.find("name = Regular;\n"));

  // The helper's ASSERTs return only from the helper, so nothing that depends on its success may
  // follow it here.
  expect_same_text_reopened(f, text);
}

// Values kept from the file are written only while they agree with the model; an edit makes the
// model's value win.
TEST(GlyphsKept, ChangedValuesWinOverKeptOnes) {
  Font f = read_family();
  Master& bold = f.masters[1];
  bold.ascender = 760;  // its stated typo and win ascents no longer hold
  bold.line_gap = 150;
  // glyph() gives a const reference, so the change goes through edit_glyph.
  edit_glyph(f, *glyph_index(f, "n")).mark = 5;
  const std::string text = glyphs_file_text(f);
  // The search covers the whole file, so 780 and 1000 must occur as values nowhere else in the
  // fixture.
  EXPECT_EQ(text.find("value = 780;"), std::string::npos);
  EXPECT_EQ(text.find("value = 1000;"), std::string::npos);
  EXPECT_NE(text.find("value = -220;"), std::string::npos);  // the descender still holds
  EXPECT_NE(text.find("name = typoLineGap;\nvalue = 150;"), std::string::npos);
  EXPECT_EQ(text.find("color = 4;"), std::string::npos);
}

TEST(GlyphsKept, TheItalicAngleLeansRightInEveryFormat) {
  const Font f = read_family();
  TempDir dir;
  auto written = write_ufo_sources(f, dir.path() / "ufo");
  ASSERT_TRUE(written) << written.error();
  // The iterator does not descend into the .ufo directories, and the extension test passes over
  // the designspace beside them.
  for (const auto& e : fs::directory_iterator(dir.path() / "ufo")) {
    if (e.path().extension() != ".ufo") continue;
    auto u = ufo::read_ufo(e.path(), Lang::Fr);
    ASSERT_TRUE(u) << u.error();
    // An exact comparison: the negated angle has to come through the decimal text of the UFO
    // without rounding.
    EXPECT_EQ(u->info.italicAngle, -7.1) << e.path();
  }
  auto back = read_ufo_or_designspace(*written, Lang::Fr);
  ASSERT_TRUE(back) << back.error();
  EXPECT_DOUBLE_EQ(back->masters[0].italic_angle, 7.1);

  auto built = compile_master_ttf(f, f.masters[0].id);
  ASSERT_TRUE(built) << built.error().message;
  auto post = find_sfnt_table(built->bytes, {'p', 'o', 's', 't'});
  // The angle takes bytes 4 to 7 of the table, so at least 8 must be there.
  ASSERT_TRUE(post && post->size() >= 8);
  const auto* b = post->data();
  // Big-endian 16.16 fixed point. The bytes are joined as unsigned, so that the top one does not
  // shift into a sign bit, then cast to recover the sign: FFF8E666 is -8 + 0.9, that is -7.1.
  const int32_t fixed = int32_t(uint32_t(b[4]) << 24 | uint32_t(b[5]) << 16 | uint32_t(b[6]) << 8 | b[7]);
  EXPECT_NEAR(fixed / 65536.0, -7.1, 1e-3);
}

TEST(GlyphsKept, ExportedSourcesCarryWhatTheFileStates) {
  const Font f = read_family();
  TempDir dir;
  auto written = write_ufo_sources(f, dir.path() / "ufo");
  ASSERT_TRUE(written) << written.error();
  auto doc = ufo::read_designspace(*written, Lang::Fr);
  ASSERT_TRUE(doc);
  std::optional<ufo::UfoFont> bold;
  // Sources are picked by style name, not position, and their file names are relative to the
  // designspace's folder.
  for (const auto& source : doc->sources)
    if (source.stylename == "Bold") bold = *ufo::read_ufo(written->parent_path() / source.filename, Lang::Fr);
  ASSERT_TRUE(bold);
  const ufo::FontInfo& i = bold->info;
  EXPECT_EQ(i.openTypeOS2TypoAscender, 780);
  EXPECT_EQ(i.openTypeOS2TypoDescender, -220);
  EXPECT_EQ(i.openTypeOS2TypoLineGap, 200);
  EXPECT_EQ(i.openTypeOS2WinAscent, 1000);
  EXPECT_EQ(i.openTypeOS2WinDescent, 300);
  EXPECT_EQ(i.postscriptUnderlinePosition, -110);
  // UFO lists bit numbers here: bit 7 of fsSelection is the one that "Use Typo Metrics" sets.
  EXPECT_EQ(i.openTypeOS2Selection, std::vector<int64_t>{7});
  EXPECT_EQ(i.openTypeOS2Panose, (std::vector<int64_t>{2, 11, 5, 3, 3, 4, 3, 9, 2, 4}));
  EXPECT_EQ(i.openTypeOS2CodePageRanges, (std::vector<int64_t>{0, 1}));
  // Zones become pairs of bottom and top, in rising order. A zone at 750 with an overshoot of 16
  // gives 750, 766; one at -250 with -15 gives -265, -250 and goes to the other blues, being below
  // the baseline.
  EXPECT_EQ(i.postscriptBlueValues, (std::vector<double>{-16, 0, 520, 532, 700, 714, 750, 766}));
  EXPECT_EQ(i.postscriptOtherBlues, (std::vector<double>{-265, -250}));
  const auto names = ufo::lib_string_map(bold->lib, "public.postscriptNames");
  ASSERT_TRUE(names);
  // Equality with the whole map also shows that no glyph without a stated production name gets an
  // entry.
  EXPECT_EQ(*names, (std::vector<std::pair<std::string, std::string>>{{"n", "uni006E"}}));
  ASSERT_EQ(doc->instances.size(), 3u);  // the one not exported stays out
  const ufo::DsInstance& linked = doc->instances[1];
  EXPECT_EQ(linked.familyname, "Kept Family Text");
  EXPECT_EQ(linked.stylemapstylename, "bold");
  // This instance has a family name of its own and is linked within it; the italic below is linked
  // within "Kept Family".
  EXPECT_EQ(linked.stylemapfamilyname, "Kept Family Text");
  EXPECT_EQ(doc->instances[2].stylemapstylename, "italic");
  EXPECT_EQ(doc->instances[2].stylemapfamilyname, "Kept Family");
}

}  // namespace
