// The Preview view played by the real program: the options bar's toggles and
// instances, the Axes and features tab, the waterfall, the screen rendering
// switched from the bar, the specimen sheet of a Hebrew font, and a colour
// font's layers in their palette colours.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "app/shell/png_image.h"
#include "gui_harness.h"
#include "platform/files.h"
#include "core/project/project_file.h"
#include "support/colour_glyph_font.h"

using namespace quillora;

TEST_F(GuiRun, PreviewBarInstancesFeaturesAndWaterfall) {
  NEEDS_XVFB();
  const auto r = run({script("waitidle\n"
                             "action a11y\n"
                             "click \"Bold\"\n"
                             "waitidle\n"
                             "click \"Axes et features\"\n"
                             "waitidle\n"
                             "click \"liga\"\n"
                             "waitidle\n"
                             "click \"Cascade\"\n"
                             "waitidle\n"
                             "action a11y\n"
                             "waitidle\n"),
                      "--demo", "--view=preview", "--text=HHno", "--screenshot=waterfall.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (const char* name : {"Regular", "Medium", "Bold"})
    EXPECT_NE(r.err.find(std::string("checkbox « ") + name + " »"), std::string::npos) << name << "\n" << r.err;
  EXPECT_NE(r.err.find("checkbox « liga » [non sélectionné]"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("checkbox « Bold » [sélectionné]"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(" 1 sans nom"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("0 sans nom"), std::string::npos) << r.err;
  for (const char* line : {"aperçu mode cascade corps 72 interlettrage 0 direction auto", "aperçu position wght=700",
                           "aperçu ligne 1 : H H n o", "aperçu cascade wght 400 450 500 550 600 650 700"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

TEST_F(GuiRun, PreviewLigaturesTwiceAndScreenRenderingFromTheBar) {
  NEEDS_XVFB();
  const auto r = run({script("waitidle\n"
                             "click \"Axes et features\"\n"
                             "waitidle\n"
                             "click \"liga\"\n"
                             "waitidle\n"
                             "click \"liga\"\n"
                             "waitidle\n"
                             "click \"Rendu écran\"\n"
                             "waitfor \"1 pixel de la fonte = 1 pixel de l’écran.\" 60\n"
                             "waitidle\n"
                             "action a11y\n"
                             "waitidle\n"),
                      "--demo", "--view=preview", "--text=HHno", "--screenshot=screen.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("checkbox « liga » [sélectionné]"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("9\xC2\xA0px · sans hinting"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("aperçu ligne 1 : O n o"), std::string::npos) << r.out;
}

TEST_F(GuiRun, PreviewSpecimenSheetOfAHebrewFont) {
  NEEDS_XVFB();
  const std::filesystem::path hebrew = "/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf";
  if (!std::filesystem::exists(hebrew)) GTEST_SKIP() << "fonts-noto-core is not installed";
  const auto r = run({hebrew.string(), script("waitidle\n"
                                              "click \"Spécimen\"\n"
                                              "waitidle\n"),
                      "--view=preview", "--screenshot=hebrew.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("aperçu mode spécimen"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("aperçu échantillon Écriture hébraïque"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("aperçu spécimen page "), std::string::npos) << r.out;
}

namespace {

// The pixels of a screenshot within a few levels of a colour.
std::size_t pixels_of_colour(const std::filesystem::path& png, uint8_t r, uint8_t g, uint8_t b) {
  auto bytes = read_file(png);
  if (!bytes) return 0;
  auto img = decode_png_rgba8(*bytes);
  if (!img) return 0;
  std::size_t n = 0;
  for (std::size_t i = 0; i + 3 < img->rgba.size(); i += 4)
    n += std::abs(img->rgba[i] - r) + std::abs(img->rgba[i + 1] - g) + std::abs(img->rgba[i + 2] - b) < 24;
  return n;
}

}  // namespace

// The screen rendering's black and grey rasters lie on a light paper, not on
// the dark interface ground, and its black ink shows on it.
TEST_F(GuiRun, PreviewScreenRenderingOnPaper) {
  NEEDS_XVFB();
  const auto r = run({script("waitidle\n"
                             "click \"Rendu écran\"\n"
                             "waitfor \"1 pixel de la fonte = 1 pixel de l’écran.\" 60\n"
                             "waitidle\n"),
                      "--demo", "--view=preview", "--text=HHno", "--screenshot=paper.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto shot = dir.path() / "paper.png";
  EXPECT_GT(pixels_of_colour(shot, 245, 242, 235), 100000u);
  EXPECT_GT(pixels_of_colour(shot, 0, 0, 0), 40u);
}

// Chinese, Japanese and Arabic letters that the embedded interface faces lack
// are drawn from the system's Noto faces in the preview text's field: the
// field then differs from the same count of replacement marks.
TEST_F(GuiRun, PreviewTextFieldShowsCjkAndArabicLetters) {
  NEEDS_XVFB();
  if (!std::filesystem::exists("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc") ||
      !std::filesystem::exists("/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf"))
    GTEST_SKIP() << "fonts-noto-cjk or fonts-noto-core is not installed";
  auto field = [&](const std::string& text, const std::string& name) {
    const auto r = run({script("waitidle\n"), "--demo", "--view=preview", "--text=" + text, "--screenshot=" + name});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<uint8_t> out;
    auto bytes = read_file(dir.path() / name);
    if (!bytes) return out;
    auto img = decode_png_rgba8(*bytes);
    if (!img || img->width < 1360 || img->height < 260) return out;
    for (uint32_t y = 83; y < 223; ++y)
      out.insert(out.end(), img->rgba.begin() + (size_t(y) * img->width + 1080) * 4,
                 img->rgba.begin() + (size_t(y) * img->width + 1360) * 4);
    return out;
  };
  const std::string marks = "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD";
  for (const std::string& letters : {std::string("\xE5\xAD\x97\xE4\xBD\x93\xE3\x81\x82"),  // 字体あ
                                     std::string("\xDB\x80\xDB\x91\xDD\x90")}) {         // ۀۑݐ
    const auto shown = field(letters, "letters.png"), replaced = field(marks, "marks.png");
    ASSERT_FALSE(shown.empty());
    ASSERT_EQ(shown.size(), replaced.size());
    EXPECT_NE(shown, replaced) << letters;
  }
}

// A glyph of two colour layers, palette pure red and pure blue: the text
// mode, the waterfall and the specimen sheet paint both colours.
TEST_F(GuiRun, PreviewPaintsColourLayersInTheirPaletteColours) {
  NEEDS_XVFB();
  const auto project = dir.path() / "colour.quillora";
  ASSERT_TRUE(save_project(testing_colour::two_colour_font(true), project, Lang::Fr));
  const std::string text = (dir.path() / "text.png").string(), waterfall = (dir.path() / "waterfall.png").string();
  const auto r = run({project.string(),
                      script("waitidle\n"
                             "action shot " + text + "\n"
                             "waitidle\n"
                             "click \"Cascade\"\n"
                             "waitidle\n"
                             "action shot " + waterfall + "\n"
                             "waitidle\n"
                             "click \"Spécimen\"\n"
                             "waitidle\n"),
                      "--view=preview", "--text=AA", "--screenshot=sheet.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("aperçu mode spécimen"), std::string::npos) << r.out;
  for (const std::filesystem::path& shot : {dir.path() / "text.png", dir.path() / "waterfall.png", dir.path() / "sheet.png"}) {
    EXPECT_GT(pixels_of_colour(shot, 255, 0, 0), 400u) << shot;
    EXPECT_GT(pixels_of_colour(shot, 0, 0, 255), 400u) << shot;
  }
}

// The preview text's field wraps a long text at its width (the preview,
// set small, keeps it on one line); copying it all, pasting it at its end
// and typing there leave the places where the field wraps spaces: the
// preview still shows one line.
TEST_F(GuiRun, PreviewTextFieldWrapsAndKeepsTheSpaces) {
  NEEDS_XVFB();
  std::string sample;
  for (int i = 0; i < 20; ++i) sample += "Hon ";
  ASSERT_TRUE(write_file_safely(config_dir() / "settings.json",
                                "{\"sample\": \"" + sample + "\", \"preview_size\": 8}\n"));
  const auto r = run({script("waitidle\n"
                             "click \"Texte de l’aperçu\"\n"
                             "waitidle\n"
                             "key A cmd\n"
                             "key C cmd\n"
                             "key End cmd\n"
                             "key V cmd\n"
                             "waitidle\n"
                             "type Ho\n"
                             "waitidle\n"),
                      "--demo", "--view=preview", "--screenshot=field.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string glyphs;
  for (int i = 0; i < 40; ++i) glyphs += "H o n space ";
  EXPECT_NE(r.out.find("aperçu ligne 1 : " + glyphs + "H o\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("aperçu ligne 2 :"), std::string::npos) << r.out;
}

namespace {

constexpr int kPreviewInk = 0xe8;  // grey level of the dark theme's strong text, the preview's ink

// The pixels of the preview's ink left of the screen rendering's paper (left
// of `dock_edge` when there is no paper), and the paper's edge.
std::pair<std::size_t, uint32_t> ink_left_of_paper(const std::filesystem::path& shot, uint32_t dock_edge) {
  auto bytes = read_file(shot);
  EXPECT_TRUE(bytes) << shot;
  if (!bytes) return {0, 0};
  auto img = decode_png_rgba8(*bytes);
  EXPECT_TRUE(img) << shot;
  if (!img) return {0, 0};
  auto at = [&](uint32_t x, uint32_t y) { return img->rgba.data() + (std::size_t(y) * img->width + x) * 4; };
  uint32_t edge = dock_edge;
  for (uint32_t x = 0; x < edge; ++x)
    if (const uint8_t* p = at(x, img->height / 2); p[0] == 245 && p[1] == 242 && p[2] == 235) edge = x;
  std::size_t n = 0;
  for (int y = 0; y < img->height; ++y)
    for (uint32_t x = 0; x < edge; ++x) {
      const uint8_t* p = at(x, y);
      n += std::abs(p[0] - kPreviewInk) + std::abs(p[1] - kPreviewInk) + std::abs(p[2] - kPreviewInk) <= 3;
    }
  return {n, edge};
}

constexpr const char* kShowScreenRendering =
    "waitidle\naction show screen\nwaitfor \"1 pixel de la fonte = 1 pixel de l’écran.\" 60\nwaitidle\n";

}  // namespace

// Beside the screen rendering, the text mode keeps the room of its widest
// word at 72 px: the first line is drawn whole, as without the panel, not cut
// at the panel's edge.
TEST_F(GuiRun, PreviewScreenRenderingLeavesTheFirstLineWhole) {
  NEEDS_XVFB();
  const std::vector<std::string> font = {
      std::string(QUILLORA_THIRD_PARTY_DATA) + "/mutatorsans/MutatorSans-weight-only.designspace", "--view=preview",
      "--text=HAMBURGEFONSTIV"};
  auto with = [&](const std::string& steps, const std::string& name) {
    std::vector<std::string> args = font;
    args.insert(args.end(), {script(steps, name + ".scn"), "--screenshot=" + name});
    const auto r = run(args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
  };
  with("waitidle\n", "alone.png");
  with(kShowScreenRendering, "beside.png");
  const auto [alone, whole] = ink_left_of_paper(dir.path() / "alone.png", 1076);
  const auto [beside, edge] = ink_left_of_paper(dir.path() / "beside.png", 1076);
  EXPECT_EQ(whole, 1076u);
  EXPECT_LT(edge, 1076u);  // the paper is there
  EXPECT_GT(alone, 1000u);
  EXPECT_EQ(beside, alone) << "paper from x = " << edge;
}

// In the smallest window the screen rendering leaves the text mode less room
// than its widest word at 72 px: the word goes on over the next line, cut
// where a letter ends, so that every letter shows at its size and none is
// cut at the pane's edge; without the panel the word stays whole on one line.
TEST_F(GuiRun, PreviewCutsAWordWiderThanItsPaneAcrossLines) {
  NEEDS_XVFB();
  ASSERT_TRUE(write_file_safely(config_dir() / "settings.json", "{\"window_w\": 1100, \"window_h\": 680}\n"));
  const std::string word = "H A M B U R G E F O N S T I V";
  std::map<std::string, std::pair<std::size_t, std::string>> seen;  // the ink and the dump of each run
  for (const auto& [name, steps] : {std::pair<std::string, std::string>{"alone.png", "waitidle\n"},
                                    {"beside.png", kShowScreenRendering}}) {
    const auto r = run({std::string(QUILLORA_THIRD_PARTY_DATA) + "/mutatorsans/MutatorSans-weight-only.designspace",
                        "--view=preview", "--text=HAMBURGEFONSTIV", script(steps, name + ".scn"),
                        "--screenshot=" + name, "--dump"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    seen[name] = {ink_left_of_paper(dir.path() / name, 816).first, r.out};
  }
  EXPECT_NE(seen["alone.png"].second.find("aperçu ligne 1 : " + word + "\n"), std::string::npos) << seen["alone.png"].second;
  const std::string& beside = seen["beside.png"].second;
  const auto first = beside.find("aperçu ligne 1 : "), second = beside.find("aperçu ligne 2 : ");
  ASSERT_NE(first, std::string::npos) << beside;
  ASSERT_NE(second, std::string::npos) << beside;
  auto line_at = [&](std::size_t at) {
    at = beside.find(" : ", at) + 3;
    return beside.substr(at, beside.find('\n', at) - at);
  };
  EXPECT_EQ(line_at(first) + " " + line_at(second), word) << beside;
  EXPECT_EQ(beside.find("aperçu ligne 3 : "), std::string::npos) << beside;
  // The same letters at the same size: as much ink on two lines as on one.
  const double alone = double(seen["alone.png"].first), cut = double(seen["beside.png"].first);
  EXPECT_GT(alone, 1000);
  EXPECT_NEAR(cut, alone, 0.03 * alone);
}

// The screen rendering is laid out to its pane: the rasters start at the
// pane's left margin (their captions stand above them, not beside them), and
// no raster runs under the scroll bar at the pane's right edge, at the
// default window and at the smallest one, in either language.
TEST_F(GuiRun, PreviewScreenRenderingFitsItsPane) {
  NEEDS_XVFB();
  struct Case {
    const char *lang, *button;
    bool small;
  };
  for (const Case& c : {Case{"fr_FR.UTF-8", "Rendu écran", false}, Case{"en_US.UTF-8", "Screen rendering", true}}) {
    if (c.small)
      ASSERT_TRUE(write_file_safely(config_dir() / "settings.json", "{\"window_w\": 1100, \"window_h\": 680}\n"));
    GuiRunOptions o;
    o.lang = c.lang;
    const auto r = run({script(std::string("waitidle\nclick \"") + c.button + "\"\nwaitidle\n"), "--demo",
                        "--view=preview", "--screenshot=screen.png"},
                       o);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto bytes = read_file(dir.path() / "screen.png");
    ASSERT_TRUE(bytes);
    auto img = decode_png_rgba8(*bytes);
    ASSERT_TRUE(img);
    auto at = [&](int x, int y) { return img->rgba.data() + (std::size_t(y) * img->width + x) * 4; };
    auto paper = [&](int x, int y) {
      const uint8_t* p = at(x, y);
      return p[0] == 245 && p[1] == 242 && p[2] == 235;
    };
    const int mid = img->height / 2;
    int left = -1, right = -1;
    for (int x = 0; x < img->width; ++x)
      if (paper(x, mid)) {
        if (left < 0) left = x;
        right = x;
      }
    ASSERT_GT(left, 0) << c.lang;
    // The scroll bar runs down the right edge of the rasters' area, which
    // keeps 16 points from the paper's edge; the bar is 14 wide.
    const int bar = right - 16 - 14;
    // Ink of the rasters: the black copy (near black, darker than the
    // captions) and every mark on the paper.
    int black_left = img->width, ink_right = 0;
    for (int y = 0; y + 40 < img->height; ++y)
      for (int x = left; x < bar - 1 && paper(left, y); ++x) {
        const uint8_t* p = at(x, y);
        const int sum = p[0] + p[1] + p[2];
        if (sum < 150) black_left = std::min(black_left, x);
        if (sum < 600) ink_right = std::max(ink_right, x);
      }
    EXPECT_LT(black_left - left, 48) << c.lang << ": rasters from x = " << black_left << ", pane from " << left;
    EXPECT_LT(ink_right, bar - 8) << c.lang << ": ink to x = " << ink_right << ", scroll bar at " << bar;
  }
}
