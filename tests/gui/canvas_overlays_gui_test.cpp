// What the canvas draws over the glyph while working, in the real window: the
// outline of a polygon being dragged out, and the guide editor opened by a
// double-click on a guide, whose Global button moves the guide to the master,
// and no guide at all over a view without a glyph.
#include <gtest/gtest.h>

#include "app/shell/png_image.h"
#include "app/theme/palette.h"
#include "canvas_pixels.h"
#include "gui_harness.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "platform/files.h"
#include "core/project/project_file.h"
#include "core/scan/scan_image.h"

using namespace quillora;

namespace {

class OverlayRun : public GuiRun {
 protected:
  GuiOutcome edit(const std::string& steps) {
    GuiRunOptions o;
    o.lang = "en_US.UTF-8";
    return run({"--demo", "--view=edit", "--text=n", script(steps), "--screenshot=out.png", "--dump"}, o);
  }
  std::size_t pixels_near(const ui::Rgba& c) { return canvas_pixels_near(dir.path() / "out.png", c); }
};

TEST_F(OverlayRun, PolygonOutlineFollowsTheDrag) {
  NEEDS_XVFB();
  const ui::Rgba accent = ui::palette_for_theme(Theme::Dark).accent;
  auto idle = edit("waitidle\nkey G\nmove 700 450\nwaitidle\n");
  ASSERT_EQ(idle.exit_code, 0) << idle.err;
  const std::size_t before = pixels_near(accent);
  // Pressed and dragged, not released: the outline shows, no contour is added yet.
  auto dragging = edit("waitidle\nkey G\nmove 700 450\ndown\nmove 740 400\nmove 790 350\nwaitidle\n");
  ASSERT_EQ(dragging.exit_code, 0) << dragging.err;
  EXPECT_GT(pixels_near(accent), before + 60);
  std::size_t contours = 0;
  for (std::size_t at = dragging.out.find("closed L"); at != std::string::npos; at = dragging.out.find("closed L", at + 1))
    ++contours;
  EXPECT_EQ(contours, 3u) << dragging.out;
}

TEST_F(OverlayRun, GuideEditorOpensAndMovesTheGuideToTheMaster) {
  NEEDS_XVFB();
  // A guide pulled from the top ruler, double-clicked, made global.
  auto r = edit("waitidle\ndrag 700 92 700 300\nwaitidle\ndbl 900 300\nwaitidle\nclick \"Global\"\nwaitidle\naction a11y\n"
                "waitidle\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("textfield \u201CPosition y\u201D"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("textfield \u201CPosition x\u201D"), std::string::npos);
  EXPECT_NE(r.err.find("radio \u201CGlobal\u201D [selected]"), std::string::npos);
  EXPECT_NE(r.err.find("header \u201CGuides (1 + 0)\u201D"), std::string::npos);
}

// A master guide is drawn across the glyph it measures; once the view holds
// no glyph it is drawn no more, and the view's message stands alone.
TEST_F(OverlayRun, AnEmptyViewDrawsNoGuides) {
  NEEDS_XVFB();
  struct Case {
    const char *lang, *guide, *message;
  };
  for (const Case& c : {Case{"en_US.UTF-8", "text \u201Cguide 250\u201D", "text \u201CDouble-click a glyph"},
                        Case{"fr_FR.UTF-8", "text « repère 250 »", "text « Double-cliquez un glyphe"}}) {
    GuiRunOptions o;
    o.lang = c.lang;
    const std::string steps = "waitidle\naction guide global\nwaitidle\naction a11y\naction text\nwaitidle\n"
                              "action a11y\n";
    auto r = run({"--demo", "--view=edit", "--text=n", script(steps), "--screenshot=out.png"}, o);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string survey = run_words(c.lang).survey;
    const std::size_t second = r.err.find(survey, r.err.find(survey) + 1);
    ASSERT_NE(second, std::string::npos) << r.err;
    EXPECT_LT(r.err.find(c.guide), second) << c.lang << "\n" << r.err;
    EXPECT_EQ(r.err.find(c.guide, second), std::string::npos) << c.lang << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message, second), std::string::npos) << c.lang << "\n" << r.err;
  }
}

TEST_F(OverlayRun, BackgroundImageShowsBehindTheGlyph) {
  NEEDS_XVFB();
  // A white picture 400 units square behind "a", drawn at alpha 110 over the canvas.
  auto project = [&](bool with_image) {
    Font font;
    font.masters = {Master{}};
    Glyph g = new_glyph("a", 'a');
    Layer l;
    l.width = 500;
    l.contours = {};
    if (with_image) {
      ScanImage image;
      image.w = image.h = 40;
      image.scale = 10;
      image.x = 50, image.y = 600;
      image.png = *encode_grey_png({40, 40, std::vector<uint8_t>(1600, 255)});
      l.image = image;
    }
    g.layers[font.masters[0].id] = l;
    font.glyphs.push_back(std::move(g));
    reindex_glyphs(font);
    const auto path = dir.path() / (with_image ? "image.quillora" : "plain.quillora");
    EXPECT_TRUE(save_project(font, path, Lang::Fr));
    GuiRunOptions o;
    o.lang = "en_US.UTF-8";
    auto r = run({path.string(), "--view=edit", "--text=a", script("waitidle\n"), "--screenshot=out.png", "--dump"}, o);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // The picture's grey: between the canvas and white.
    std::size_t n = 0;
    for (int v = 100; v <= 170; v += 10) n += pixels_near({uint8_t(v), uint8_t(v), uint8_t(v), 255});
    return n;
  };
  const std::size_t plain = project(false);
  EXPECT_GT(project(true), plain + 10000);
}

TEST_F(OverlayRun, AReferenceFontGhostShowsUnderAnEmptyGlyph) {
  NEEDS_XVFB();
  // An empty Q, with and without a reference font: its ghost covers the canvas.
  const ui::Rgba ground = ui::palette_for_theme(Theme::Dark).panel;
  const std::string reference = std::string(QUILLORA_THIRD_PARTY_DATA) + "/mutatorsans/MutatorSans.ttf";
  auto plain = edit("action addglyph Q\naction text Q\nwaitidle\n");
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  const std::size_t bare = pixels_near(ground);
  auto ghosted = edit("action ghostfont " + reference + "\nwaitidle\naction addglyph Q\naction text Q\nwaitidle\n");
  ASSERT_EQ(ghosted.exit_code, 0) << ghosted.err;
  EXPECT_LT(pixels_near(ground) + 20000, bare);
}

}  // namespace
