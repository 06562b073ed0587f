// The Lab played by the real program on a two-master family: a modular H
// built from the console and written into its layer and into the project
// file, then the Generative mode applying Stripes to A from its preview.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include <fmt/format.h>

#include "app/shell/png_image.h"
#include "app/theme/palette.h"
#include "gui_harness.h"
#include "platform/files.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "core/project/project_file.h"
#include "python_oracle.h"

using namespace quillora;

namespace {

const std::string kWeightOnly =
    std::string(QUILLORA_THIRD_PARTY_DATA) + "/mutatorsans/MutatorSans-weight-only.designspace";

// The Lab's survey, in either language.
std::string lab_survey(const std::string& err) {
  std::size_t at = err.find("relevé a11y (Labo)");
  if (at == std::string::npos) at = err.find("a11y survey (lab)");
  return at == std::string::npos ? std::string() : err.substr(at);
}

// The rectangle of the survey's control line that starts with `control`.
struct SurveyedBox {
  float x = 0, y = 0, w = 0, h = 0;
};
std::optional<SurveyedBox> surveyed_rect(const std::string& survey, const std::string& control) {
  const std::size_t at = survey.find("  " + control);
  if (at == std::string::npos) return std::nullopt;
  const std::string line = survey.substr(at, survey.find('\n', at) - at);
  int x = 0, y = 0, w = 0, h = 0;
  // The line ends with "x,y w×h".
  if (std::sscanf(line.c_str() + line.rfind(' ', line.rfind(' ') - 1) + 1, "%d,%d %d\xC3\x97%d", &x, &y, &w, &h) != 4) return std::nullopt;
  return SurveyedBox{float(x), float(y), float(w), float(h)};
}

}  // namespace

TEST_F(GuiRun, LabBuildsAModularHAndSavesItsCells) {
  NEEDS_XVFB();
  const auto project = dir.path() / "modules.quillora";
  const auto r = run({kWeightOnly,
                      script("waitidle\n"
                             "action view lab\n"
                             "action lab glyph H\n"
                             "action lab grid 5 8 2\n"
                             "action lab cells #...#|#...#|#...#|#####|#...#|#...#|#...#|#...#\n"
                             "action lab apply\n"
                             "action history\n"
                             "action save " + project.string() + "\n"
                             "waitidle\n"
                             "action a11y\n"
                             "waitidle\n"),
                      "--screenshot=modules.png", "--dump"},
                     {.lang = "en_US.UTF-8"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("lab modules glyph H effect Inflate seed 7\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("lab grid 5×8+2 cell 87.5 bridge 1 diagonals yes fillet 0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("lab layer H cells 19 contours 1 background 0 components 0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("status H: module outline written to the layer\n"), std::string::npos) << r.out;
  // The step is named after the command.
  EXPECT_NE(r.err.find("(current): Module outline\nhistory 2: Lab cells\n"), std::string::npos) << r.err;
  const std::string survey = lab_survey(r.err);
  EXPECT_NE(survey.find(", 0 unnamed"), std::string::npos) << survey;
  EXPECT_NE(survey.find("\u201CModule grid\u201D"), std::string::npos) << survey;
  EXPECT_NE(survey.find("\u201CColumns −1\u201D"), std::string::npos) << survey;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "modules.png"));

  const auto python = python_with("json");
  if (!python) GTEST_SKIP() << "python3 is not installed";
  const auto check = dir.path() / "check.py";
  std::ofstream(check) << "import json, sys\n"
                          "font = json.load(open(sys.argv[1]))\n"
                          "grid = font['modules']\n"
                          "print(list(grid.keys()))\n"
                          "print(grid['cols'], grid['rows'], grid['below'], grid['diagonals'])\n"
                          "h = [g for g in font['glyphs'] if g['name'] == 'H'][0]\n"
                          "print(len(h['modules']), h['modules'][:5])\n";
  auto out = run_process({.program = *python, .args = {check.string(), project.string()},
                          .time_limit = std::chrono::seconds(60)});
  ASSERT_TRUE(out && out->succeeded()) << (out ? out->err : std::string());
  EXPECT_EQ(out->out,
            "['cols', 'rows', 'below', 'cell', 'bridge', 'diagonals', 'fillet', 'style', 'per_master']\n"
            "5 8 2 True\n"
            "19 [[0, 0], [4, 0], [0, 1], [4, 1], [0, 2]]\n");
}

TEST_F(GuiRun, LabAppliesStripesToAFromItsPreview) {
  NEEDS_XVFB();
  const auto r = run({kWeightOnly,
                      script("waitidle\n"
                             "action view lab\n"
                             "action lab mode gen\n"
                             "action lab glyph A\n"
                             "action lab gen model Stripes\n"
                             "waitidle\n"
                             "action lab gen apply\n"
                             "waitidle\n"
                             "action history\n"
                             "action a11y\n"
                             "waitidle\n"),
                      "--screenshot=generative.png", "--dump"},
                     {.lang = "en_US.UTF-8"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("lab generative glyph A effect Stripes seed 7\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("status A: Stripes applied, the original is in the background\n"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("(current): Lab effect\n"), std::string::npos) << r.err;
  // A's original went to its background; the screenshot waited for every preview.
  const std::size_t layer = r.out.find("lab layer A cells 0 contours ");
  ASSERT_NE(layer, std::string::npos) << r.out;
  const std::size_t back = r.out.find("background ", layer);
  ASSERT_NE(back, std::string::npos) << r.out;
  EXPECT_GT(std::stoi(r.out.substr(back + std::string("background ").size())), 0) << r.out;
  const std::string previews_word = "lab previews ";
  const std::size_t previews = r.out.find(previews_word);
  ASSERT_NE(previews, std::string::npos) << r.out;
  const std::string line = r.out.substr(previews, r.out.find('\n', previews) - previews);
  const std::string counts = line.substr(previews_word.size(), line.find(' ', previews_word.size()) - previews_word.size());
  const std::size_t slash = counts.find('/');
  EXPECT_EQ(counts.substr(0, slash), counts.substr(slash + 1)) << line;
  EXPECT_NE(line.find("work none"), std::string::npos) << line;
  const std::string survey = lab_survey(r.err);
  EXPECT_NE(survey.find(", 0 unnamed"), std::string::npos) << survey;
  for (const char* name : {"Inflate", "Stripes", "Cross-hatch", "Halftone", "Echoes", "Neon", "Wire", "Slices", "Shards",
                           "Voronoi", "Extrude", "Shadow", "Stencil", "Rough", "Teeth", "Truchet", "Mosaic"})
    EXPECT_NE(survey.find(std::string("button \u201C") + name + "\u201D"), std::string::npos) << name << "\n" << survey;
  EXPECT_NE(survey.find("button \u201CStripes\u201D [selected]"), std::string::npos) << survey;
}

// A font as imported ones come: `.notdef` drawn first, then a blank space and
// a drawn A. The Generative mode, with nothing picked, takes A: its models'
// thumbnails are drawn on a letter, not on `.notdef`.
TEST_F(GuiRun, LabGenerativeThumbnailsTakeALetterNotTheNotdef) {
  NEEDS_XVFB();
  Font font;
  font.masters = {Master{}};
  auto boxed = [&](const std::string& name, std::optional<uint32_t> cp, bool drawn) {
    Glyph g = new_glyph(name, cp);
    Layer layer;
    layer.width = 600;
    if (drawn) {
      Contour box;
      box.closed = true;
      box.nodes = {{50, 0, NodeKind::Line}, {550, 0, NodeKind::Line}, {300, 700, NodeKind::Line}};
      layer.contours = {box};
    }
    g.layers[font.masters[0].id] = layer;
    font.glyphs.push_back(std::move(g));
  };
  boxed(".notdef", std::nullopt, true);
  boxed("space", 0x20, false);
  boxed("A", 0x41, true);
  reindex_glyphs(font);
  const auto project = dir.path() / "letters.quillora";
  ASSERT_TRUE(save_project(font, project, Lang::Fr));
  const auto r = run({project.string(), script("waitidle\n"
                                              "action view lab\n"
                                              "action lab mode gen\n"
                                              "waitidle\n"),
                      "--screenshot=models.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("labo génératif glyphe A "), std::string::npos) << r.out;
}

// On a font just opened (no stepper of the grid touched), the Lab opens on
// the glyph being edited, and Apply to glyph writes its module outline.
TEST_F(GuiRun, LabOpensOnTheEditedGlyphAndAppliesItsModulesOnAFreshFont) {
  NEEDS_XVFB();
  const auto r = run({kWeightOnly, "--view=edit", "--text=H",
                      script("waitidle\n"
                             "action view lab\n"
                             "waitidle\n"
                             "action lab cells #...#|#...#|#####|#...#|#...#\n"
                             "waitidle\n"
                             "click \"Appliquer au glyphe\"\n"
                             "waitidle\n"),
                      "--screenshot=out.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(script_missed(r.err)) << r.err;
  EXPECT_NE(r.out.find("labo modules glyphe H "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("labo calque H cellules 13 contours 1 "), std::string::npos) << r.out;
}

// With no cell lit, "Apply to glyph" is disabled and drawn as the disabled
// "Apply to all 0 drawn" beside it, without the accent fill it has once cells
// are lit.
TEST_F(GuiRun, TheDisabledApplyToGlyphLooksDisabled) {
  NEEDS_XVFB();
  const ui::Palette palette = ui::palette_for_theme(Theme::Dark);
  struct Case {
    const char* lang;
    const char* cells;  // the glyph's cells, none when empty
    const char* glyph_button;
    const char* all_button;
    bool enabled;
  };
  const Case cases[] = {
      {"en_US.UTF-8", "", "button \u201CApply to glyph\u201D [disabled]", "button \u201CApply to all 0 drawn\u201D [disabled]", false},
      {"fr_FR.UTF-8", "", "button « Appliquer au glyphe » [inactif]", "button « Appliquer aux 0 dessinés » [inactif]",
       false},
      {"en_US.UTF-8", "action lab cells #...#|#####|#...#\n", "button \u201CApply to glyph\u201D ",
       "button \u201CApply to the 1 drawn\u201D ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lang) + " " + c.glyph_button);
    const auto r = run({kWeightOnly,
                        script(std::string("waitidle\naction view lab\naction lab glyph H\n") + c.cells +
                               "waitidle\naction a11y\nwaitidle\n"),
                        "--screenshot=apply.png", "--dump"},
                       {.lang = c.lang});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string survey = lab_survey(r.err);
    const auto glyph = surveyed_rect(survey, c.glyph_button);
    const auto all = surveyed_rect(survey, c.all_button);
    ASSERT_TRUE(glyph && all) << survey;
    auto bytes = read_file(dir.path() / "apply.png");
    ASSERT_TRUE(bytes);
    auto img = decode_png_rgba8(*bytes);
    ASSERT_TRUE(img);
    auto pixel = [&](float x, float y) {
      const uint8_t* p = img->rgba.data() + (std::size_t(y) * img->width + std::size_t(x)) * 4;
      return ui::Rgba{p[0], p[1], p[2], 255};
    };
    // The ground inside each button, clear of its text: 3 px in from the left
    // edge and from the top edge.
    for (const auto& [dx, dy] : {std::pair{3.0f, 11.0f}, std::pair{30.0f, 3.0f}}) {
      const ui::Rgba own = pixel(glyph->x + dx, glyph->y + dy);
      const ui::Rgba beside = pixel(all->x + dx, all->y + dy);
      if (c.enabled) {
        EXPECT_EQ(own, palette.accent) << dx << "," << dy;
      } else {
        EXPECT_EQ(own, beside) << dx << "," << dy;
      }
    }
  }
}

// A quick stroke down the right column of a 5 × 8 + 2 grid, eight frames
// from the top cell to the bottom one, lights every cell it passes over:
// the pointer moves more than a cell a frame, and the cells between two
// frames' places are lit too.
TEST_F(GuiRun, AFastPaintStrokeLightsEveryCellItCrosses) {
  NEEDS_XVFB();
  const std::string setup = "waitidle\naction view lab\naction lab glyph H\naction lab grid 5 8 2\naction lab cells .\n";
  const auto measured = run({kWeightOnly, script(setup + "waitidle\naction a11y\nwaitidle\n"), "--screenshot=grid.png"},
                            {.lang = "en_US.UTF-8"});
  ASSERT_EQ(measured.exit_code, 0) << measured.err;
  const auto grid = surveyed_rect(lab_survey(measured.err), "button \u201CModule grid\u201D");
  ASSERT_TRUE(grid) << lab_survey(measured.err);
  const float cell = grid->h / 10;
  const int x = int(grid->x + grid->w - cell / 2);
  const int top = int(grid->y + cell / 2), bottom = int(grid->y + grid->h - cell / 2);
  const auto r = run({kWeightOnly,
                      script(setup + "waitidle\n" + fmt::format("move {} {}\ndown\nglide {} {} 8\nup\n", x, top, x, bottom) +
                             "waitidle\n"),
                      "--screenshot=stroke.png", "--dump"},
                     {.lang = "en_US.UTF-8"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("lab layer H cells 10 "), std::string::npos) << r.out;
}

// An effect applied to all drawn glyphs reshapes the drawn outlines and leaves
// the composites composite: Aacute keeps its components, which follow the
// effect on A, and Q, a tail drawn beside a component of O, has its tail
// reshaped and keeps its component. The button counts the glyphs it reshapes.
TEST_F(GuiRun, LabApplyToAllDrawnLeavesCompositesComposite) {
  NEEDS_XVFB();
  const std::string font = std::string(QUILLORA_THIRD_PARTY_DATA) + "/mutatorsans/MutatorSansLightCondensed.ufo";
  const auto saved = dir.path() / "applied.ufo";
  // The 48 drawn glyphs less the 9 made of components alone.
  const auto r = run({font,
                      script("waitidle\naction view lab\naction lab mode gen\naction lab glyph Q\n"
                             "action lab gen model Stripes\nwaitidle\nwaitfor \"Apply to all 39 drawn\"\n"
                             "click \"Apply to all 39 drawn\"\nwaitidle\naction history\naction savefont " +
                             saved.string() + "\nwaitidle\n"),
                      "--screenshot=applied.png", "--dump"},
                     {.lang = "en_US.UTF-8"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(script_missed(r.err)) << r.err;
  EXPECT_NE(r.err.find("(current): Lab effect \u00B7 39\u00A0glyphs\n"), std::string::npos) << r.err;
  // Q: the tail's original alone in the background, its stripes, and O still a component.
  EXPECT_NE(r.out.find("lab layer Q cells 0 contours "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" background 1 components 1\n"), std::string::npos) << r.out;
  const auto q = read_file(saved / "glyphs" / "Q_.glif");
  ASSERT_TRUE(q) << r.err;
  EXPECT_NE(q->find("<component base=\"O\""), std::string::npos) << *q;
  const auto aacute = read_file(saved / "glyphs" / "A_acute.glif");
  ASSERT_TRUE(aacute) << r.err;
  EXPECT_EQ(aacute->find("<contour"), std::string::npos) << *aacute;
  EXPECT_NE(aacute->find("<component base=\"A\""), std::string::npos) << *aacute;
}
