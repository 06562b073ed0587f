// Deriving, checking and shipping a font in the window: an SVG into a glyph,
// an automation applied, the font exported, the preview built.
#include <chrono>
#include <cmath>
#include <fstream>

#include <gtest/gtest.h>

#include "gui_harness.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "core/project/project_file.h"

using namespace quillora;

namespace {

using DeriveRun = GuiRun;

std::string light_condensed() {
  return (std::filesystem::path(QUILLORA_THIRD_PARTY_DATA) / "mutatorsans" / "MutatorSansLightCondensed.ufo").string();
}

TEST_F(DeriveRun, AnSvgInUnitsAddsItsContoursToTheGlyph) {
  NEEDS_XVFB();
  std::filesystem::copy_file(std::filesystem::path(QUILLORA_TEST_DATA) / "svg" / "two_squares.svg",
                             dir.path() / "two_squares.svg");
  const auto r = run({light_condensed(), script("action text A\nwaitidle\naction svg two_squares.svg units\nwaitidle\n"),
                      "--screenshot=out.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("svg two_squares.svg : 2 contours, ignoré []"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("fermé L0,0 L50,0 L50,80 L0,80"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("fermé L70,0 L120,0 L120,80 L70,80"), std::string::npos) << r.out;
}

// A drawing of `segments` segments in one path, as a file in the run's folder.
std::string write_large_svg(const std::filesystem::path& folder, const std::string& name, int segments) {
  std::ofstream out(folder / name);
  out << "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 1000 1000'><path d='M500 100";
  for (int i = 1; i < segments; ++i) {
    const double a = 2 * M_PI * i / segments, r = 400 + 20 * (i % 2);
    out << " L" << std::lround(500 + r * std::sin(a)) << ' ' << std::lround(500 - r * std::cos(a));
  }
  out << " Z'/></svg>";
  return name;
}

// A large drawing is read on a thread while the window goes on drawing: its
// window says so with a Stop button that ends the reading, and once read it
// shows the drawing's contour and pastes it.
TEST_F(DeriveRun, ALargeSvgIsReadOffTheWindowAndCanBeStopped) {
  NEEDS_XVFB();
  const std::string large = write_large_svg(dir.path(), "large.svg", 100000);
  const std::string huge = write_large_svg(dir.path(), "huge.svg", 3000000);
  const auto r = run({light_condensed(),
                      script("action text A\nwaitidle\naction svg window huge.svg\nwait 3\naction shot reading.png\n"
                             "wait 2\nclick \"Arrêter\"\nwaitidle\naction svg window " + large +
                             "\nwaitidle\naction shot window.png\nwait 2\nclick \"Coller\"\nwaitidle\n"),
                      "--screenshot=out.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(script_missed(r.err)) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "reading.png"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "window.png"));
  EXPECT_NE(r.out.find("large.svg\xC2\xA0: 1\xC2\xA0" "contour collé"), std::string::npos) << r.out;
}

// The window's save of a UFO copy is written on a thread and says so when done.
TEST_F(DeriveRun, AUfoCopyIsSavedOffTheWindow) {
  NEEDS_XVFB();
  const auto copy = dir.path() / "copie.ufo";
  const auto r = run({light_condensed(), script("action saveasync " + copy.string() + "\nwaitidle\n"),
                      "--screenshot=out.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("saveasync " + copy.string() + " : ok"), std::string::npos) << r.err;
  EXPECT_TRUE(std::filesystem::exists(copy / "glyphs" / "contents.plist"));
  EXPECT_NE(r.out.find("ligne d'état : Enregistré\xC2\xA0: " + copy.string()), std::string::npos) << r.out;
}

TEST_F(DeriveRun, SmallCapsAppliedFromTheDialog) {
  NEEDS_XVFB();
  const auto r = run({light_condensed(), script("action auto smallcaps\nwaitidle\nclick \"Appliquer\"\n"
                                                "waitfor \"29 petites capitales créées\" 300\nwaitidle\n"),
                      "--screenshot=out.png"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(script_missed(r.err)) << r.err;
}

TEST_F(DeriveRun, TheExportWordWritesTheMastersFont) {
  NEEDS_XVFB();
  const auto out = dir.path() / "fonts";
  std::filesystem::create_directories(out);
  const auto r = run({light_condensed(), script("action export " + out.string() + "\n"), "--screenshot=out.png"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("export : dossier " + out.string()), std::string::npos) << r.err;
  const auto ttf = out / "MutatorSans-LightCondensed.ttf";
  ASSERT_TRUE(std::filesystem::exists(ttf)) << r.err;
  std::ifstream in(ttf, std::ios::binary);
  char magic[4] = {};
  in.read(magic, 4);
  EXPECT_EQ(std::string(magic, 4), std::string("\0\1\0\0", 4));
  if (auto ots = find_program("ots-sanitize")) {
    ProcessRequest check{ots->string(), {ttf.string()}, {}, std::chrono::seconds(60), {}};
    auto done = run_process(check);
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->succeeded()) << done->out << done->err;
  }
}

// The run ends (at its screenshot) while the export of a large font is still
// compiling: the export stops and its thread is joined before the program
// ends, and no temporary file is left in the export folder.
TEST_F(DeriveRun, QuittingDuringAnExportLeavesNoTemporaryFile) {
  NEEDS_XVFB();
  Font font = new_font();
  font.info.family = "Grande";
  font.axes.push_back(new_axis("wght", "Weight", 100, 100, 900));
  for (const char* id : {"m02", "m03"}) {
    Master m = font.masters.front();
    m.id = id;
    m.name = id;
    font.masters.push_back(m);
  }
  for (std::size_t m = 0; m < font.masters.size(); ++m) font.masters[m].location["wght"] = 100.0 + 400.0 * double(m);
  for (int i = 0; i < 3000; ++i) {
    Glyph g = new_glyph("g" + std::to_string(i), static_cast<std::uint32_t>(0xE000 + i));
    for (const Master& m : font.masters) {
      Layer& layer = g.layers[m.id];
      layer.width = 500;
      Contour c;
      c.closed = true;
      for (int n = 0; n < 24; ++n)
        c.nodes.push_back({n * 10.0, 100.0 * std::sin(n / 4.0) + (i % 50), n % 3 == 0 ? NodeKind::Curve : NodeKind::Off});
      layer.contours.push_back(std::move(c));
    }
    font.glyphs.push_back(std::move(g));
  }
  reindex_glyphs(font);
  const auto project = dir.path() / "grande.quillora";
  ASSERT_TRUE(save_project(font, project, Lang::Fr));
  const auto out = dir.path() / "fonts";
  std::filesystem::create_directories(out);
  const auto started = std::chrono::steady_clock::now();
  const auto r = run({project.string(), script("action export " + out.string() + "\n"), "--screenshot=out.png"});
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("export : dossier " + out.string()), std::string::npos) << r.err;
  for (const auto& entry : std::filesystem::directory_iterator(out))
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path() << " (run of " << seconds << " s)";
}

TEST_F(DeriveRun, ThePreviewScreenshotWaitsForItsBuild) {
  NEEDS_XVFB();
  const auto r = run({light_condensed(), "--view=preview", "--text=HAVEN", "--screenshot=out.png"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "out.png"));
}

}  // namespace
