// A UFO opened and saved unedited gives back what it held: every font
// information key, lib key, glyph lib key, guideline, layer and image, with
// equal values, through the model and through a project file; a value changed
// in the program wins over the kept one.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/formats/ufo/ufo_convert.h"
#include "core/formats/ufo/ufo_sources.h"
#include "core/model/glyph_set.h"
#include "core/project/project_file.h"
#include "test_support.h"
#include "ufo/ufo.h"

using namespace quillora;
namespace fs = std::filesystem;

namespace {

ufo::GlifContour square(double x0, double y0, double x1, double y1) {
  ufo::GlifContour c;
  for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}})
    c.points.push_back({.x = x, .y = y, .type = ufo::PointType::Line});
  return c;
}

// A right-leaning italic master as other tools write it: stated vertical
// metrics, zones, style-map names, guidelines with names and colours, mark
// colours, lib keys of other applications, a layer of its own, an image, a
// background glyph with an anchor, and a composite whose mark the file places
// off its anchor.
ufo::UfoFont source_package() {
  ufo::UfoFont u;
  ufo::FontInfo& i = u.info;
  i.familyName = "Kept Sans";
  i.styleName = "Italic";
  i.styleMapFamilyName = "Kept Sans";
  i.styleMapStyleName = "italic";
  i.unitsPerEm = 1000;
  i.ascender = 750;
  i.descender = -250;
  i.xHeight = 500;
  i.capHeight = 700;
  i.italicAngle = -7.1;
  i.openTypeHheaAscender = 728;
  i.openTypeHheaDescender = -272;
  i.openTypeHheaLineGap = 218;
  i.openTypeOS2TypoAscender = 728;
  i.openTypeOS2TypoDescender = -272;
  i.openTypeOS2TypoLineGap = 218;
  i.openTypeOS2WinAscent = 971;
  i.openTypeOS2WinDescent = 423;
  i.openTypeOS2Selection = std::vector<int64_t>{8};
  i.openTypeOS2Panose = std::vector<int64_t>{2, 11, 5, 3, 3, 4, 3, 9, 2, 4};
  i.openTypeOS2CodePageRanges = std::vector<int64_t>{0, 1};
  i.openTypeOS2UnicodeRanges = std::vector<int64_t>{0, 1, 2};
  i.openTypeHeadCreated = "2019/03/04 05:06:07";
  i.postscriptBlueValues = std::vector<double>{-12, 0, 500, 512};
  i.postscriptOtherBlues = std::vector<double>{-262, -250};
  i.postscriptStemSnapH = std::vector<double>{78};
  i.postscriptStemSnapV = std::vector<double>{88, 92};
  i.postscriptUnderlinePosition = -120;
  i.postscriptUnderlineThickness = 48;
  i.postscriptSlantAngle = -7.1;
  i.guidelines = std::vector<ufo::GlifGuideline>{{.x = 120, .name = "stem", .color = "1,0,0,1"}, {.y = 520}};

  u.lib.set("public.glyphOrder", ufo::PlistArray{"a", "tildecomb", "atilde"});
  u.lib.set("public.postscriptNames", ufo::PlistDict{{{"atilde", ufo::PlistValue("uni00E3")}}});
  ufo::PlistDict filter;
  filter.set("name", "decomposeTransformedComponents");
  filter.set("pre", true);
  u.lib.set("com.github.googlei18n.ufo2ft.filters", ufo::PlistArray{ufo::PlistValue(filter)});
  u.lib.set("com.example.editor.settings", ufo::PlistDict{{{"zoom", ufo::PlistValue(1.5)}}});

  ufo::UfoLayer glyphs{.name = std::string(ufo::kDefaultLayerName)};
  ufo::Glif a;
  a.name = "a";
  a.width = 520;
  a.unicodes = {0x61};
  a.contours = {square(60, 0, 460, 500)};
  a.anchors = {{.name = "top", .x = 260, .y = 500, .color = "0,0,1,1"}};
  a.guidelines = {{.x = 260, .name = "middle", .color = "0,1,0,1"}};
  a.image = ufo::GlifImage{.fileName = "sketch.png", .xScale = 0.5, .yScale = 0.5};
  a.lib.set("public.markColor", "1,0,0,1");
  a.lib.set("com.example.editor.glyph", ufo::PlistDict{{{"locked", ufo::PlistValue(true)}}});
  ufo::Glif tilde;
  tilde.name = "tildecomb";
  tilde.unicodes = {0x303};
  tilde.contours = {square(-100, 520, 100, 600)};
  tilde.anchors = {{.name = "_top", .x = 0, .y = 500}};
  ufo::Glif atilde;
  atilde.name = "atilde";
  atilde.width = 520;
  atilde.unicodes = {0xE3};
  atilde.components = {{.base = "a"}, {.base = "tildecomb", .xOffset = 260, .yOffset = 16}};
  // Alignment stated for the base only, as glyphsLib writes it.
  ufo::PlistDict info;
  info.set("alignment", int64_t(-1));
  info.set("index", int64_t(0));
  info.set("name", "a");
  atilde.lib.set("com.schriftgestaltung.Glyphs.ComponentInfo", ufo::PlistArray{ufo::PlistValue(info)});
  glyphs.glyphs = {{"a", a}, {"tildecomb", tilde}, {"atilde", atilde}};

  ufo::UfoLayer background{.name = "public.background"};
  ufo::Glif a_bg;
  a_bg.name = "a";
  a_bg.width = 520;
  a_bg.contours = {square(0, 0, 10, 10)};
  a_bg.anchors = {{.name = "top", .x = 250, .y = 490}};
  background.glyphs = {{"a", a_bg}};

  ufo::UfoLayer sketch{.name = "com.example.sketch", .color = std::string("0,1,0,0.5")};
  ufo::Glif a_sketch;
  a_sketch.name = "a";
  a_sketch.width = 500;
  a_sketch.contours = {square(1, 2, 3, 4)};
  sketch.glyphs = {{"a", a_sketch}};

  u.layers = {glyphs, background, sketch};
  u.images = {{"sketch.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)}};
  return u;
}

ufo::PlistDict info_plist(const ufo::UfoFont& u) {
  auto p = ufo::fontinfo_to_plist(u.info, Lang::Fr);
  EXPECT_TRUE(p) << p.error();
  return p ? *p : ufo::PlistDict{};
}

std::string glif_text(const ufo::Glif& g) {
  auto t = ufo::write_glif(g, Lang::Fr);
  EXPECT_TRUE(t) << t.error();
  return t ? *t : std::string();
}

// Every key and layer of `before` stands in `after` with an equal value
// (`after` may hold more: what the program writes of its own).
void expect_kept(const ufo::UfoFont& before, const ufo::UfoFont& after) {
  const ufo::PlistDict info_after = info_plist(after);
  for (const auto& e : info_plist(before).entries) {
    const ufo::PlistValue* v = info_after.find(e.key);
    ASSERT_TRUE(v) << "fontinfo key lost: " << e.key;
    EXPECT_TRUE(*v == e.value) << "fontinfo key changed: " << e.key;
  }
  for (const auto& e : before.lib.entries) {
    const ufo::PlistValue* v = after.lib.find(e.key);
    ASSERT_TRUE(v) << "lib key lost: " << e.key;
    EXPECT_TRUE(*v == e.value) << "lib key changed: " << e.key;
  }
  for (const auto& layer : before.layers) {
    const ufo::UfoLayer* out = ufo::find_layer(after, layer.name);
    ASSERT_TRUE(out) << "layer lost: " << layer.name;
    EXPECT_EQ(out->color, layer.color) << layer.name;
    for (const auto& [name, glif] : layer.glyphs) {
      const ufo::Glif* g = ufo::find_glyph(*out, name);
      ASSERT_TRUE(g) << layer.name << " lost " << name;
      for (const auto& e : glif.lib.entries) {
        const ufo::PlistValue* v = g->lib.find(e.key);
        ASSERT_TRUE(v) << name << ": glyph lib key lost: " << e.key;
        // The program states every component's alignment where the file stated some.
        if (e.key != "com.schriftgestaltung.Glyphs.ComponentInfo") EXPECT_TRUE(*v == e.value) << name << ": " << e.key;
      }
      ufo::Glif expected = glif, written = *g;
      expected.lib = written.lib = {};
      EXPECT_EQ(glif_text(written), glif_text(expected)) << layer.name << " / " << name;
    }
  }
  EXPECT_EQ(after.images, before.images);
}

ufo::UfoFont saved_again(const Font& font, const fs::path& folder) {
  auto written = write_ufo_sources(font, folder);
  EXPECT_TRUE(written) << written.error();
  auto u = ufo::read_ufo(*written, Lang::Fr);
  EXPECT_TRUE(u) << u.error();
  return u ? std::move(*u) : ufo::UfoFont{};
}

TEST(UfoKept, SavedUneditedItGivesBackWhatItHeld) {
  TempDir dir;
  const ufo::UfoFont before = source_package();
  ASSERT_TRUE(ufo::write_ufo(dir.path() / "in.ufo", before, Lang::Fr));
  auto font = read_single_ufo(dir.path() / "in.ufo", Lang::Fr);
  ASSERT_TRUE(font) << font.error();

  // What the model holds of it: a right-leaning italic is positive in the
  // model, guides and the mark label are read, the mark stays where the file
  // put it.
  const Master& m = font->masters.front();
  EXPECT_DOUBLE_EQ(m.italic_angle, 7.1);
  ASSERT_EQ(m.guides.size(), 2u);
  EXPECT_EQ(m.guides[0].angle, 90);
  const Glyph& a = *font->glyphs[*glyph_index(*font, "a")];
  EXPECT_EQ(a.mark, std::optional<std::uint8_t>(0));
  EXPECT_EQ(a.layers.at("m01").guides.size(), 1u);
  const Layer& atilde = font->glyphs[*glyph_index(*font, "atilde")]->layers.at("m01");
  EXPECT_EQ(atilde.components.at(1).xform.dy, 16);
  EXPECT_FALSE(atilde.components.at(1).aligned);

  expect_kept(before, saved_again(*font, dir.path() / "out"));

  // Through a project file.
  ASSERT_TRUE(save_project(*font, dir.path() / "kept.quillora", Lang::Fr));
  auto reopened = open_project(dir.path() / "kept.quillora", Lang::Fr);
  ASSERT_TRUE(reopened) << reopened.error();
  EXPECT_TRUE(same_saved_fields(*font, *reopened));
  expect_kept(before, saved_again(*reopened, dir.path() / "again"));
}

TEST(UfoKept, ValuesChangedInTheProgramWin) {
  TempDir dir;
  ASSERT_TRUE(ufo::write_ufo(dir.path() / "in.ufo", source_package(), Lang::Fr));
  auto font = read_single_ufo(dir.path() / "in.ufo", Lang::Fr);
  ASSERT_TRUE(font) << font.error();
  Master& m = font->masters.front();
  m.ascender = 800;   // the stated hhea and typo ascenders follow it now
  m.name = "Bold";    // the stated style-map names no longer hold
  m.guides.pop_back();
  Glyph& a = edit_glyph(*font, *glyph_index(*font, "a"));
  a.mark = 5;
  const ufo::UfoFont after = saved_again(*font, dir.path() / "out");
  EXPECT_EQ(after.info.openTypeHheaAscender, 800);
  EXPECT_EQ(after.info.openTypeOS2TypoAscender, 800);
  EXPECT_EQ(after.info.openTypeHheaDescender, -272);  // its own basis still holds
  EXPECT_EQ(after.info.styleMapStyleName, "bold");
  EXPECT_EQ(after.info.italicAngle, -7.1);
  ASSERT_TRUE(after.info.guidelines);
  ASSERT_EQ(after.info.guidelines->size(), 1u);
  EXPECT_FALSE(after.info.guidelines->front().name);  // the model's guides, not the kept list
  const ufo::Glif* glif = ufo::find_glyph(after.layers.front(), "a");
  ASSERT_TRUE(glif);
  const ufo::PlistValue* color = glif->lib.find("public.markColor");
  ASSERT_TRUE(color && color->string());
  EXPECT_NE(*color->string(), "1,0,0,1");
}

// Two quadratic masters whose groups, code points and mark colours differ,
// with file names of their own, saved unedited: every glyph file, group and
// kerning pair of each package comes back as it was, directly and through a
// project file. Edited in the program, the glyph's outline, code points and
// colour are the program's again.
const fs::path kQuadratic = fs::path(QUILLORA_TEST_DATA) / "quadratic_family";

std::map<std::string, std::string> glyph_texts(const ufo::UfoFont& u) {
  std::map<std::string, std::string> out;
  for (const auto& layer : u.layers)
    for (const auto& [name, glif] : layer.glyphs) out[layer.name + "/" + name] = *ufo::write_glif(glif, Lang::Fr);
  return out;
}

// Each package of the family's designspace, written back from the font read
// and from it saved as a project and reopened, comes back as it was.
void expect_written_back_as_read(const fs::path& folder, const char* designspace,
                                 std::initializer_list<const char*> packages) {
  TempDir dir;
  auto font = read_ufo_or_designspace(folder / designspace, Lang::Fr);
  ASSERT_TRUE(font) << font.error();
  ASSERT_TRUE(save_project(*font, dir.path() / "q.quillora", Lang::Fr));
  auto reopened = open_project(dir.path() / "q.quillora", Lang::Fr);
  ASSERT_TRUE(reopened) << reopened.error();
  for (const Font* source : {&*font, &*reopened}) {
    const fs::path out = dir.path() / (source == &*font ? "direct" : "project");
    ASSERT_TRUE(write_ufo_sources(*source, out));
    for (const char* name : packages) {
      auto before = ufo::read_ufo(folder / name, Lang::Fr);
      auto after = ufo::read_ufo(out / name, Lang::Fr);
      ASSERT_TRUE(before && after) << name;
      EXPECT_EQ(glyph_texts(*after), glyph_texts(*before)) << name;
      EXPECT_EQ(after->groups, before->groups) << name;
      EXPECT_EQ(after->kerning, before->kerning) << name;
      EXPECT_EQ(after->info.styleName, before->info.styleName) << name;
    }
  }
}

// Loops of off-curve points alone are raised to cubics in the model, so that
// they draw, and written back as the files drew them.
TEST(UfoKept, OffCurveLoopsComeBackAsDrawn) {
  const fs::path folder = fs::path(QUILLORA_TEST_DATA) / "quadratic_outlines";
  auto font = read_ufo_or_designspace(folder / "QuadOutlines.designspace", Lang::Fr);
  ASSERT_TRUE(font) << font.error();
  const Layer& period = font->glyphs[*glyph_index(*font, "period")]->layers.begin()->second;
  ASSERT_EQ(period.contours.size(), 1u);
  EXPECT_EQ(std::count_if(period.contours[0].nodes.begin(), period.contours[0].nodes.end(),
                          [](const Node& n) { return is_on_curve(n.kind); }),
            4);
  expect_written_back_as_read(folder, "QuadOutlines.designspace", {"QuadOutlines-Light.ufo", "QuadOutlines-Bold.ufo"});
}

TEST(UfoKept, EachQuadraticMasterComesBackAsItWas) {
  expect_written_back_as_read(kQuadratic, "QuadSans.designspace", {"QuadSans_Thin.ufo", "QuadSans_Black.ufo"});
  TempDir dir;
  auto font = read_ufo_or_designspace(kQuadratic / "QuadSans.designspace", Lang::Fr);
  ASSERT_TRUE(font) << font.error();

  Font edited = *font;
  Glyph& a = edit_glyph(edited, *glyph_index(edited, "a"));
  a.mark = 3;
  for (auto& [key, layer] : a.layers) layer.contours.front().nodes.front().x += 1;
  Glyph& b = edit_glyph(edited, *glyph_index(edited, "b"));
  b.unicodes = {0x62, 0x44};
  for (auto& [key, layer] : b.layers) layer.components.front().xform.dx = 5;
  ASSERT_TRUE(write_ufo_sources(edited, dir.path() / "edited"));
  auto black = ufo::read_ufo(dir.path() / "edited" / "QuadSans_Black.ufo", Lang::Fr);
  ASSERT_TRUE(black) << black.error();
  const ufo::Glif& ga = *ufo::find_glyph(black->layers.front(), "a");
  const ufo::Glif& gb = *ufo::find_glyph(black->layers.front(), "b");
  EXPECT_TRUE(std::none_of(ga.contours.front().points.begin(), ga.contours.front().points.end(),
                           [](const ufo::GlifPoint& p) { return p.type == ufo::PointType::QCurve; }));
  EXPECT_NE(ga.lib.find("public.markColor")->string(), nullptr);
  EXPECT_NE(*ga.lib.find("public.markColor")->string(), "0,0,1,1");
  EXPECT_EQ(gb.unicodes, (std::vector<std::uint32_t>{0x62, 0x44}));
  // The component info is the program's: one record per component.
  EXPECT_EQ(gb.lib.find(kComponentInfoKey)->array()->size(), 2u);
  // The background, not edited, keeps its quadratic outline.
  const ufo::Glif& bg = *ufo::find_glyph(*ufo::find_layer(*black, "public.background"), "a");
  EXPECT_TRUE(std::any_of(bg.contours.front().points.begin(), bg.contours.front().points.end(),
                          [](const ufo::GlifPoint& p) { return p.type == ufo::PointType::QCurve; }));
}

}  // namespace
