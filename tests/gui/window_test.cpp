// The real program in a window under Xvfb with Mesa's software OpenGL.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "app/shell/png_image.h"
#include "app/shell/settings.h"
#include "app/theme/palette.h"
#include "platform/files.h"
#include "platform/process.h"
#include "gui_harness.h"
#include "test_support.h"

using namespace quillora;
using namespace quillora::ui;

namespace {

using WindowRun = GuiRun;

ui::Rgba pixel(const CapturedImage& img, int x, int y) {
  const uint8_t* p = img.rgba.data() + (size_t(y) * img.width + x) * 4;
  return ui::Rgba{p[0], p[1], p[2], p[3]};
}

}  // namespace

TEST_F(WindowRun, ScreenshotShowsTheThemedFrame) {
  NEEDS_XVFB();
  auto r = run({"--screenshot=out.png"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto bytes = read_file(dir.path() / "out.png");
  ASSERT_TRUE(bytes) << r.err;
  auto img = decode_png_rgba8(*bytes);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->width, 1360);
  EXPECT_EQ(img->height, 860);
  // The untitled font in the Font view: top bar, welcome area, status line.
  const ui::Palette p = palette_for_theme(Theme::Dark);
  struct Probe { int x, y; ui::Rgba colour; const char* where; };
  const Probe probes[] = {
      {680, 20, p.panel_alt, "top bar"},          {5, 45, p.panel_alt, "top bar, left"},
      {680, 49, p.border, "line under the top bar"}, {1350, 49, p.border, "line under the top bar, right"},
      {680, 400, p.panel, "central area"},         {20, 800, p.panel, "central area, no rail"},
      {1300, 300, p.panel, "central area, no dock"}, {680, 836, p.border, "line over the status line"},
      {680, 850, p.background, "status line"},
  };
  for (const auto& probe : probes)
    EXPECT_EQ(pixel(*img, probe.x, probe.y), probe.colour) << probe.where << " at " << probe.x << "," << probe.y;
  // Scripted runs write no settings.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "config" / "Quillora" / "settings.json"));
}

TEST_F(WindowRun, WindowStaysOpenUntilAskedToClose) {
  NEEDS_XVFB();
  auto timeout = find_program("timeout");
  if (!timeout) GTEST_SKIP() << "timeout (coreutils) is not installed";
  // SDL turns the termination signal into a request to close the window; the
  // signal must come once the window is open, which takes longer when sanitized.
#ifdef __SANITIZE_ADDRESS__
  const int seconds = 15;
#else
  const int seconds = 3;
#endif
  const auto start = std::chrono::steady_clock::now();
  GuiRunOptions o;
  o.wrapper = {timeout->string(), "--preserve-status", "-s", "TERM", std::to_string(seconds)};
  auto r = run({}, o);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(seconds));
  // An ordinary run saves its settings on the way out.
  auto saved = read_file(config_dir() / "settings.json");
  ASSERT_TRUE(saved);
  auto settings = settings_from_json(*saved);
  ASSERT_TRUE(settings) << settings.error();
  EXPECT_EQ(settings->window_w, 1360);
  EXPECT_EQ(settings->window_h, 860);
}

TEST_F(WindowRun, WindowOpensWithTheSavedSizeAndTheme) {
  NEEDS_XVFB();
  const std::string text = R"({"theme": "Light", "window_w": 1500, "window_h": 900})";
  ASSERT_TRUE(write_file_safely(config_dir() / "settings.json", text));
  auto r = run({"--screenshot=out.png"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto bytes = read_file(dir.path() / "out.png");
  ASSERT_TRUE(bytes);
  auto img = decode_png_rgba8(*bytes);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->width, 1500);
  EXPECT_EQ(img->height, 900);
  EXPECT_EQ(pixel(*img, 750, 450), palette_for_theme(Theme::Light).panel);
  EXPECT_EQ(*read_file(config_dir() / "settings.json"), text);  // untouched by the scripted run
}

// The reason is the run's own words for the file-system error, not the
// system's English text.
TEST_F(WindowRun, UnwritableScreenshotEndsWithAnError) {
  NEEDS_XVFB();
  const std::pair<const char*, const char*> cases[] = {
      {"fr_FR.UTF-8", "erreur : capture d’écran non écrite dans missing/out.png : dossier ou fichier introuvable\n"},
      {"en_US.UTF-8", "error: screenshot not written to missing/out.png: "},
  };
  for (const auto& [lang, message] : cases) {
    auto r = run({"--screenshot=missing/out.png"}, {.lang = lang});
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("No such file"), std::string::npos) << r.err;
  }
}

TEST_F(WindowRun, DisplayFailureIsReportedInTheInterfaceLanguage) {
  EnvVar display("DISPLAY", nullptr);
  EnvVar wayland("WAYLAND_DISPLAY", nullptr);
  // The reason follows in a sentence of the run's language, SDL's English
  // text kept as its detail.
  struct Case { const char* lang; const char* driver; const char* message; const char* reason; };
  const Case cases[] = {
      {"fr_FR.UTF-8", "x11", "Impossible d’initialiser l’affichage (ce programme a besoin d’OpenGL 3.3 par SDL2).\n\n",
       "le système d'affichage n'a pas pu démarrer (SDL : "},
      {"en_GB.UTF-8", "x11", "Could not initialise the display (this program needs OpenGL 3.3 through SDL2).\n\n",
       "the display system could not start (SDL: "},
      // SDL's own choice, which falls back to drawing nowhere.
      {"fr_FR.UTF-8", nullptr, "Impossible d’initialiser l’affichage", "aucun affichage disponible (pilote vidéo "},
  };
  for (const auto& c : cases) {
    EnvVar driver("SDL_VIDEODRIVER", c.driver);
    EnvVar runtime("XDG_RUNTIME_DIR", nullptr);
    // Scripted, so that no message box waits for an answer.
    GuiRunOptions o;
    o.lang = c.lang;
    o.under_xvfb = false;
    auto r = run({"--screenshot=out.png"}, o);
    EXPECT_EQ(r.exit_code, 1) << c.lang;
    // Display libraries may print their own lines first.
    const size_t at = r.err.find(c.message);
    ASSERT_NE(at, std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.reason, at), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.png"));
  }
}

// The Font, Edit and Preview views start right under the tab bar: the first
// control of the central area lies within a few pixels of the bar's foot
// (50), with no empty band between them, in both languages.
TEST_F(WindowRun, FontEditAndPreviewStartUnderTheTabBar) {
  NEEDS_XVFB();
  for (const char* lang : {"fr_FR.UTF-8", "en_US.UTF-8"})
    for (const char* view : {"font", "edit", "preview"}) {
      GuiRunOptions o;
      o.lang = lang;
      const auto r = run({"--demo", std::string("--view=") + view, "--text=H", script("waitidle\naction a11y\nwaitidle\n"),
                          "--screenshot=out.png"},
                         o);
      ASSERT_EQ(r.exit_code, 0) << r.err;
      // The highest control under the tab bar, left of the dock.
      int top = 10000;
      std::istringstream lines(r.err);
      for (std::string line; std::getline(lines, line);) {
        int x = 0, y = 0, w = 0, h = 0;
        const std::size_t space = line.rfind(' ');
        if (line.rfind("  ", 0) != 0 || space == std::string::npos || space == 0) continue;
        const std::size_t before = line.rfind(' ', space - 1);
        if (std::sscanf(line.c_str() + before + 1, "%d,%d %d\xC3\x97%d", &x, &y, &w, &h) != 4) continue;
        if (y >= 50 && x + w <= 1076 && y < 800) top = std::min(top, y);
      }
      EXPECT_LE(top, 60) << lang << " " << view << "\n" << r.err;
    }
}
