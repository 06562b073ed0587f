// The glyph canvas in the real window: keys that move nodes and type into the
// text line, the Zoom tool, Space and drag, what the pixels show, a brush
// stroke, and a run on a large project.
#include <cmath>
#include <cstdio>
#include <regex>
#include <sstream>

#include <fmt/format.h>

#include <gtest/gtest.h>

#include "app/shell/png_image.h"
#include "app/theme/palette.h"
#include "core/formats/ufo/ufo_sources.h"
#include "gui_harness.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "platform/files.h"
#include "core/project/project_file.h"

using namespace quillora;

namespace {

struct CanvasView {
  double zoom = 0, ox = 0, oy = 0;
};

std::optional<CanvasView> canvas_line(const std::string& report) {
  std::smatch m;
  static const std::regex re(R"(canevas zoom ([-0-9.]+) origine ([-0-9.]+),([-0-9.]+) zone)");
  if (!std::regex_search(report, m, re)) return std::nullopt;
  return CanvasView{std::stod(m[1]), std::stod(m[2]), std::stod(m[3])};
}

ui::Rgba pixel(const CapturedImage& img, int x, int y) {
  const uint8_t* p = img.rgba.data() + (size_t(y) * img.width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

class CanvasRun : public GuiRun {
 protected:
  GuiOutcome edit(const std::string& steps, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--demo", "--view=edit", "--text=Hno", script(steps), "--screenshot=out.png",
                                     "--dump"};
    args.insert(args.begin(), extra.begin(), extra.end());
    return run(args);
  }
  // The view of the fitted canvas, read from the `canevas` line of a run that only waits.
  std::optional<CanvasView> fitted_view() {
    auto r = edit("waitidle\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return canvas_line(r.out);
  }
};

TEST_F(CanvasRun, SelectAllShiftArrowThenTypeInTheLine) {
  NEEDS_XVFB();
  auto r = edit("key A cmd\nkey ArrowRight shift\nwaitidle\nkey T\ntype e\nkey ArrowLeft\nwaitidle\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("fermé L90,0 L170,0 L170,700 L90,700\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("texte [\"H\", \"e\", \"n\", \"o\"]"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("glyphe actif H (0)"), std::string::npos) << r.out;
}

TEST_F(CanvasRun, ZoomToolClickAndSpaceDrag) {
  NEEDS_XVFB();
  auto before = edit("waitidle\n");
  ASSERT_EQ(before.exit_code, 0) << before.err;
  auto fitted = canvas_line(before.out);
  ASSERT_TRUE(fitted) << before.out;
  auto zoomed = edit("key Z\nclick 500 400\nwaitidle\n");
  auto z = canvas_line(zoomed.out);
  ASSERT_TRUE(z) << zoomed.out;
  EXPECT_NEAR(z->zoom / fitted->zoom, 1.6, 0.02);
  // The point under the pointer stays there.
  // (within what the report's two decimals of zoom allow)
  EXPECT_NEAR((500 - z->ox) / z->zoom, (500 - fitted->ox) / fitted->zoom, 3.0);
  auto panned = edit("keydown Space\ndrag 500 400 560 430\nkeyup Space\nwaitidle\n");
  auto p = canvas_line(panned.out);
  ASSERT_TRUE(p) << panned.out;
  EXPECT_NEAR(p->ox - fitted->ox, 60, 0.01);
  EXPECT_NEAR(p->oy - fitted->oy, 30, 0.01);
  EXPECT_EQ(p->zoom, fitted->zoom);
}

TEST_F(CanvasRun, ThePixelsShowTheFillAndTheStrip) {
  NEEDS_XVFB();
  auto view = fitted_view();
  ASSERT_TRUE(view);
  auto bytes = read_file(dir.path() / "out.png");
  ASSERT_TRUE(bytes);
  auto img = decode_png_rgba8(*bytes);
  ASSERT_TRUE(img);
  const ui::Palette pal = ui::palette_for_theme(Theme::Dark);
  // The middle of the H's left stem (80 to 160 units, 0 to 700) is filled:
  // lighter than the canvas ground.
  const int sx = int(view->ox + view->zoom * 120), sy = int(view->oy - view->zoom * 350);
  const ui::Rgba stem = pixel(*img, sx, sy);
  EXPECT_GT(int(stem.r) + stem.g + stem.b, int(pal.panel.r) + pal.panel.g + pal.panel.b) << sx << "," << sy;
  // Beside the stem, the ground; below the canvas, the strip in panel_alt.
  EXPECT_EQ(pixel(*img, int(view->ox - view->zoom * 200), sy), pal.panel);
  EXPECT_EQ(pixel(*img, 900, 800), pal.panel_alt);
}

TEST_F(CanvasRun, DraggingANodeWithTheMouse) {
  NEEDS_XVFB();
  auto before = edit("waitidle\n");
  ASSERT_EQ(before.exit_code, 0) << before.err;
  ASSERT_NE(before.out.find("fermé L80,0 L160,0 L160,700 L80,700\n"), std::string::npos) << before.out;
  auto v = canvas_line(before.out);
  ASSERT_TRUE(v);
  // The H's first node, (80, 0), dragged by 100 units right and 100 up.
  const double x0 = v->ox + v->zoom * 80, y0 = v->oy, d = v->zoom * 100;
  char steps[160];
  std::snprintf(steps, sizeof steps, "drag %.1f %.1f %.1f %.1f\nwaitidle\naction history\n", x0, y0, x0 + d, y0 - d);
  auto r = edit(steps);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::smatch m;
  const std::regex first(R"(fermé L(-?[0-9]+),(-?[0-9]+) L160,0 L160,700 L80,700\n)");
  ASSERT_TRUE(std::regex_search(r.out, m, first)) << r.out;
  EXPECT_NEAR(std::stod(m[1]), 180, 2);
  EXPECT_NEAR(std::stod(m[2]), 100, 2);
  // One step in the history, the move.
  EXPECT_NE(r.err.find("historique 1 (courant) : Déplacer · H\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("historique 2"), std::string::npos) << r.err;
  // The node, still selected, is drawn as an accent marker where it now is.
  auto bytes = read_file(dir.path() / "out.png");
  ASSERT_TRUE(bytes);
  auto img = decode_png_rgba8(*bytes);
  ASSERT_TRUE(img);
  const ui::Palette pal = ui::palette_for_theme(Theme::Dark);
  const int nx = int(std::lround(v->ox + v->zoom * std::stod(m[1])));
  const int ny = int(std::lround(v->oy - v->zoom * std::stod(m[2])));
  EXPECT_EQ(pixel(*img, nx, ny), pal.accent) << nx << "," << ny;
}

TEST_F(CanvasRun, TheRectToolDrawsAClosedContour) {
  NEEDS_XVFB();
  auto v = fitted_view();
  ASSERT_TRUE(v);
  // From (300, 100) to (500, 300) in the H's units, right of its stems.
  const double x0 = v->ox + v->zoom * 300, y0 = v->oy - v->zoom * 100, d = v->zoom * 200;
  char steps[160];
  std::snprintf(steps, sizeof steps, "key F\ndrag %.1f %.1f %.1f %.1f\nwaitidle\naction history\n", x0, y0, x0 + d,
                y0 - d);
  auto r = edit(steps);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::regex rect(R"(fermé L(-?[0-9]+),(-?[0-9]+) L(-?[0-9]+),(-?[0-9]+) L(-?[0-9]+),(-?[0-9]+) L(-?[0-9]+),(-?[0-9]+)\n)");
  std::vector<std::smatch> found;
  for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), rect); it != std::sregex_iterator(); ++it)
    found.push_back(*it);
  ASSERT_EQ(found.size(), 4u) << r.out;  // the demo H's three contours and the new rectangle
  const std::smatch& m = found.back();
  // The report gives the zoom with two decimals: up to 1 % of error at this
  // zoom, 6 units at 500.
  EXPECT_NEAR(std::stod(m[1]), 300, 6);
  EXPECT_NEAR(std::stod(m[2]), 100, 6);
  EXPECT_NEAR(std::stod(m[5]), 500, 6);
  EXPECT_NEAR(std::stod(m[6]), 300, 6);
  EXPECT_NE(r.err.find("historique 1 (courant) : Rectangle · H\n"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("sélection [(3, 0), (3, 1), (3, 2), (3, 3)]"), std::string::npos) << r.out;
}

// Arabic letters typed with the Text tool take their joined forms once the
// preview font is built; Glyph › Next glyph and Previous glyph then step the
// active glyph through the font's order.
TEST_F(CanvasRun, ArabicLettersJoinAndTheGlyphMenuStepsTheActiveGlyph) {
  NEEDS_XVFB();
  const std::string ufo = std::string(QUILLORA_TEST_DATA) + "/ArabicForms.ufo";
  const auto font = read_single_ufo(ufo, Lang::Fr);
  ASSERT_TRUE(font) << font.error();
  const auto fina = glyph_index(*font, "noon.fina");
  ASSERT_TRUE(fina);
  const std::size_t n = font->glyphs.size();
  auto typed = run({ufo, "--view=edit", script("key T\ntype \u0628\u0645\u0646\nwaitidle\n"), "--screenshot=out.png",
                    "--dump"});
  ASSERT_EQ(typed.exit_code, 0) << typed.err;
  EXPECT_NE(typed.out.find("texte [\"beh.init\", \"meem.medi\", \"noon.fina\"]"), std::string::npos) << typed.out;
  const std::string menu = "click \"Glyphe\"#1\nwaitfor \"Glyphe suivant\" 60\n";
  auto stepped = run({ufo, "--view=edit",
                      script("key T\ntype \u0628\u0645\u0646\nwaitidle\n" + menu + "click \"Glyphe suivant\"\nwaitidle\n" +
                             menu + "click \"Glyphe précédent\"\nwaitidle\n" + menu +
                             "click \"Glyphe précédent\"\nwaitidle\n"),
                      "--screenshot=out.png", "--dump"});
  ASSERT_EQ(stepped.exit_code, 0) << stepped.err;
  EXPECT_FALSE(script_missed(stepped.err)) << stepped.err;
  const std::string before = font->glyphs[(*fina + n - 1) % n]->name;
  EXPECT_NE(stepped.out.find("glyphe actif " + before + " (2)"), std::string::npos) << stepped.out;
}

TEST_F(CanvasRun, ABrushStrokeAddsItsOutlineInOneStep) {
  NEEDS_XVFB();
  auto v = fitted_view();
  ASSERT_TRUE(v);
  auto contour_lines = [](const std::string& report) {
    std::vector<std::string> lines;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("fermé", 0) == 0 || line.rfind("ouvert", 0) == 0) lines.push_back(line);
    return lines;
  };
  // Under the H's bar, clear of its stems: from (260, 100) to (460, 180) in ten frames.
  auto screen = [&](double x, double y) { return std::pair{v->ox + v->zoom * x, v->oy - v->zoom * y}; };
  const auto [x0, y0] = screen(260, 100);
  const auto [x1, y1] = screen(460, 180);
  auto r = edit(fmt::format("key B\nmove {:.1f} {:.1f}\ndown\nglide {:.1f} {:.1f} 10\nup\nwaitidle\naction history\n",
                            x0, y0, x1, y1));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto lines = contour_lines(r.out);
  // The demo H's three rectangles stay as they were, the stroke follows them.
  ASSERT_GT(lines.size(), 3u) << r.out;
  EXPECT_EQ(lines[0], "fermé L80,0 L160,0 L160,700 L80,700") << r.out;
  EXPECT_EQ(lines[3].rfind("fermé", 0), 0u) << r.out;
  EXPECT_NE(lines[3].find('C'), std::string::npos) << lines[3];
  EXPECT_NE(r.err.find("historique 1 (courant) : Pinceau · H\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("historique 2"), std::string::npos) << r.err;
  // A dab leaves the glyph and the history alone.
  auto dab = edit(fmt::format("key B\nclick {:.1f} {:.1f}\nwaitidle\naction history\n", x0, y0));
  ASSERT_EQ(dab.exit_code, 0) << dab.err;
  EXPECT_EQ(contour_lines(dab.out).size(), 3u) << dab.out;
  EXPECT_EQ(dab.err.find("historique 1"), std::string::npos) << dab.err;
}

TEST_F(CanvasRun, LargeProjectLogsItsSlowestFrame) {
  NEEDS_XVFB();
  Font font;
  font.masters = {Master{}, Master{}, Master{}};
  font.masters[1].id = "m02", font.masters[2].id = "m03";
  for (int i = 0; i < 3000; ++i) {
    Glyph g = new_glyph(i < 26 ? std::string(1, char('a' + i)) : "g" + std::to_string(i), 0xE000 + i);
    if (i < 26) g.unicodes = {uint32_t('a' + i)};
    for (const auto& m : font.masters) {
      Layer l;
      l.width = 500;
      Contour c;
      c.closed = true;
      c.nodes = {{50, 0, NodeKind::Line}, {450, 0, NodeKind::Line}, {450, 600, NodeKind::Line}, {50, 600, NodeKind::Line}};
      l.contours = {c};
      g.layers[m.id] = l;
    }
    font.glyphs.push_back(std::move(g));
  }
  reindex_glyphs(font);
  const auto path = dir.path() / "big.quillora";
  ASSERT_TRUE(save_project(font, path, Lang::Fr));
  auto r = run({path.string(), "--view=edit", "--text=abcdefghijklmnopqrstuvwxyzabcd",
                script("key A cmd\nkey ArrowRight shift\nkey ArrowRight shift\nkey ArrowRight shift\nwaitidle\n"),
                "--screenshot=out.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("fermé L80,0 L480,0"), std::string::npos) << r.out;
  const auto at = r.out.find("image la plus lente pendant le scénario : ");
  ASSERT_NE(at, std::string::npos) << r.out;
  std::printf("%s", r.out.substr(at).c_str());
}

}  // namespace
