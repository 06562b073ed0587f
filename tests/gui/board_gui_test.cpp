// The Board view in the real window: a staff placed with M and a click,
// dragged, the rail's keys back to the Objects tool, the history, the
// accessibility survey and the screenshots of an empty board and a selection.
#include <cmath>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "gui_harness.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "core/project/project_file.h"
#include "platform/files.h"

using namespace quillora;

namespace {

const std::string kBoardMutator = std::string(QUILLORA_THIRD_PARTY_DATA) + "/mutatorsans/MutatorSansLightCondensed.ufo";

// The numbers after `prefix` on the report line that starts with it.
std::vector<double> board_report_numbers(const std::string& out, const std::string& prefix) {
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(prefix, 0) != 0) continue;
    std::vector<double> numbers;
    static const std::regex number(R"(-?\d+(\.\d+)?)");
    const std::string rest = line.substr(prefix.size());
    for (std::sregex_iterator it(rest.begin(), rest.end(), number), end; it != end; ++it)
      numbers.push_back(std::stod(it->str()));
    return numbers;
  }
  return {};
}

class BoardRun : public GuiRun {
 protected:
  GuiOutcome board(const std::string& steps, const std::string& lang, const std::string& theme) {
    EXPECT_TRUE(write_file_safely(config_dir() / "settings.json", "{\"theme\": \"" + theme + "\"}\n"));
    GuiRunOptions o;
    o.lang = lang;
    return run({kBoardMutator, "--view=board", script(steps), "--screenshot=end.png", "--dump"}, o);
  }
};

// The canvas of the default 1360 × 860 window runs from (40, 82) to (1076, 836).
constexpr const char* kPlaceAndDrag =
    "waitidle\nmove 558 459\nwaitidle\nkey M\nwaitidle\nclick 558 459\nwaitidle\ndrag 558 459 658 409\nwaitidle\n"
    "action history\nkey P\nwaitidle\nkey V\nwaitidle\nkey V\nwaitidle\naction a11y\nwaitidle\n";

TEST_F(BoardRun, AStaffPlacedByKeyAndClickMovesWithTheDrag) {
  NEEDS_XVFB();
  const auto r = board(kPlaceAndDrag, "fr_FR.UTF-8", "Dark");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("planche vue 40 82 1076 836 zoom "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("planche outil objets\n"), std::string::npos) << r.out;
  const auto view = board_report_numbers(r.out, "planche vue ");
  const auto staff = board_report_numbers(r.out, "objet 0 portée ");
  ASSERT_EQ(view.size(), 7u) << r.out;
  ASSERT_EQ(staff.size(), 3u) << r.out;
  const double zoom = view[4], ox = view[5], oy = view[6];
  // Placed under the click, then moved by the drag divided by the zoom.
  const double want_x = (658 - ox) / zoom, want_y = (oy - 409) / zoom;
  EXPECT_NEAR(staff[0], want_x, std::abs(want_x) * 0.02 + 1) << r.out;
  EXPECT_NEAR(staff[1], want_y, std::abs(want_y) * 0.02 + 1) << r.out;
  const auto staff_line = r.err.find("historique 1 : Portée");
  const auto move_line = r.err.find("historique 2 (courant) : Déplacer");
  EXPECT_NE(staff_line, std::string::npos) << r.err;
  EXPECT_NE(move_line, std::string::npos) << r.err;
  EXPECT_NE(r.err.find("relevé a11y (Planche) : "), std::string::npos);
  EXPECT_NE(r.err.find(" contrôles, 0 sans nom"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("button « Zone de dessin de la planche »"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("button « Objets (V deux fois depuis un outil de tracé) (V V) » [sélectionné]"),
            std::string::npos)
      << r.err;
  std::size_t rail = 0;
  static const std::regex rail_button(R"(button « .* \((V V|[A-Z]|Shift\+[A-Z])\) »)");
  for (std::sregex_iterator it(r.err.begin(), r.err.end(), rail_button), end; it != end; ++it) ++rail;
  EXPECT_EQ(rail, 24u) << r.err;
}

// Twenty staves fill the Objects list past the lower dock's height: the list
// scrolls in its own area, the top item first.
TEST_F(BoardRun, AFullObjectsListScrollsInItsOwnArea) {
  NEEDS_XVFB();
  std::string steps = "waitidle\n";
  for (int i = 0; i < 20; ++i) {
    const std::string at = std::to_string(200 + 30 * i) + " " + std::to_string(300 + 10 * i);
    steps += "move " + at + "\nwaitidle\nkey M\nwaitidle\nclick " + at + "\nwaitidle\n";
  }
  steps += "waitidle\n";
  const auto r = board(steps, "en_GB.UTF-8", "Light");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("item 19 staff "), std::string::npos) << r.out;
}

// A finger held still on a row of the Objects list locks its item, as a
// right click does; a tap, or a finger that slides away, does not. The
// touches come as the window layer gives them, with no pointer events.
TEST_F(BoardRun, ALongPressOnAnObjectsRowLocksItsItem) {
  NEEDS_XVFB();
  const std::string setup = "waitidle\naction board rect 100 0 300 700\nwaitidle\n";
  const auto measured = board(setup + "action a11y\nwaitidle\n", "en_US.UTF-8", "Dark");
  ASSERT_EQ(measured.exit_code, 0) << measured.err;
  // The row's rectangle: "button \u201CRectangle\u201D [selected] x,y w×h".
  static const std::regex row(R"(button “Rectangle” \[selected\] (\d+),(\d+) (\d+)×(\d+))");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(measured.err, m, row)) << measured.err;
  const int x = std::stoi(m[1]) + std::stoi(m[3]) / 2, y = std::stoi(m[2]) + std::stoi(m[4]) / 2;
  const std::string at = std::to_string(x) + " " + std::to_string(y);
  struct Case {
    const char* what;
    std::string touches;
    bool locked;
    const char* step;  // the history's current step
  };
  const std::string hold = "touch down " + at + "\nwait 20\ntouch up\n";
  const Case cases[] = {
      {"held for 20 frames", hold, true, "history 2 (current): Lock\n"},
      {"a tap of 5 frames", "touch down " + at + "\nwait 5\ntouch up\n", false, "history 1 (current): Rectangle\n"},
      {"slid away",
       "touch down " + at + "\ntouch move " + std::to_string(x) + " " + std::to_string(y + 40) + "\nwait 20\ntouch up\n",
       false, "history 1 (current): Rectangle\n"},
      {"held twice", hold + "wait 2\n" + hold, false, "history 3 (current): Unlock\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = board(setup + c.touches + "waitidle\naction history\nwaitidle\n", "en_US.UTF-8", "Dark");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out.find("item 0 Rectangle locked\n") != std::string::npos, c.locked) << r.out;
    EXPECT_NE(r.err.find(c.step), std::string::npos) << r.err;
  }
}

TEST_F(BoardRun, TheEmptyBoardAndASelectionFrameInBothThemes) {
  NEEDS_XVFB();
  for (const std::string theme : {"Dark", "Light"}) {
    SCOPED_TRACE(theme);
    const std::string empty = (dir.path() / ("empty-" + theme + ".png")).string();
    const std::string selected = (dir.path() / ("selected-" + theme + ".png")).string();
    const auto r = board("waitidle\naction shot " + empty + "\nwaitidle\nmove 558 459\nwaitidle\nkey M\nwaitidle\n"
                         "click 558 459\nwaitidle\ndrag 558 459 600 440\nwaitidle\naction history\naction shot " + selected +
                             "\nwaitidle\n",
                         "en_US.UTF-8", theme);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(empty));
    EXPECT_TRUE(std::filesystem::exists(selected));
    EXPECT_NE(r.err.find("history 2 (current): Move\nhistory 1: Staff"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("board selection 1 item \u00B7 0 paths \u00B7 0 nodes"), std::string::npos) << r.out;
    // Kept beside the build for a look.
    std::filesystem::copy_file(empty, std::filesystem::current_path() / ("board-empty-" + theme + ".png"),
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(selected, std::filesystem::current_path() / ("board-selected-" + theme + ".png"),
                               std::filesystem::copy_options::overwrite_existing);
  }
}

}  // namespace

// On the board G picks the Guide and Shift+G the Polygon, each named with its
// key in the rail, in both languages.
TEST_F(GuiRun, BoardGuideAndPolygonHaveAKeyEach) {
  NEEDS_XVFB();
  const struct {
    const char* lang;
    const char* guide;
    const char* polygon;
  } cases[] = {
      {"fr_FR.UTF-8", "« Repère (Alt\u00a0: vertical) (G) »", "« Polygone (Shift+G) »"},
      {"en_US.UTF-8", "\u201CGuide (Alt: vertical) (G)\u201D", "\u201CPolygon (Shift+G)\u201D"},
  };
  for (const auto& c : cases) {
    for (const auto& [keys, tool] : {std::pair{"key G\n", report_text(c.lang, "planche outil repère\n", "board tool guide\n")},
                                     std::pair{"key G shift\n", report_text(c.lang, "planche outil tracé Polygone\n",
                                                                            "board tool drawing Polygon\n")}}) {
      const auto r = run({script(std::string("action view board\nwaitidle\nmove 700 400\nwaitidle\n") + keys +
                                 "waitidle\naction a11y\nwaitidle\n"),
                          "--demo", "--screenshot=out.png", "--dump"},
                         {.lang = c.lang});
      ASSERT_EQ(r.exit_code, 0) << r.err;
      EXPECT_NE(r.out.find(tool), std::string::npos) << keys << r.out;
      EXPECT_NE(r.err.find(c.guide), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(c.polygon), std::string::npos) << r.err;
    }
  }
}

// The Place window's button is dimmed while the text names no glyph of the
// font, and live once it does.
TEST_F(BoardRun, PlaceIsDimmedForAGlyphNotInTheFont) {
  NEEDS_XVFB();
  const std::string open = "waitidle\nclick 1161 95\nwaitidle\nclick \"Un glyphe sur la planche…\"\nwaitidle\n";
  const auto absent = board(open + "type zzz\nwaitidle\naction a11y\nwaitidle\n", "fr_FR.UTF-8", "Dark");
  ASSERT_EQ(absent.exit_code, 0) << absent.err;
  EXPECT_NE(absent.err.find("label « zzz · absent de la fonte »"), std::string::npos) << absent.err;
  EXPECT_NE(absent.err.find("button « Poser » [inactif]"), std::string::npos) << absent.err;
  const auto present = board(open + "type A\nwaitidle\naction a11y\nwaitidle\n", "fr_FR.UTF-8", "Dark");
  ASSERT_EQ(present.exit_code, 0) << present.err;
  EXPECT_NE(present.err.find("button « Poser » "), std::string::npos) << present.err;
  EXPECT_EQ(present.err.find("button « Poser » [inactif]"), std::string::npos) << present.err;
}

// A glyph placed from the Place window at its own size is taken in whole by
// the view: a capital 1,490 units tall of a 2048-unit font, in the smallest
// window, where the zoom of the empty board would show its lower half only.
TEST_F(GuiRun, AGlyphPlacedFromTheWindowIsTakenInWholeByTheView) {
  NEEDS_XVFB();
  ASSERT_TRUE(write_file_safely(config_dir() / "settings.json", "{\"window_w\": 1100, \"window_h\": 680}\n"));
  Font font;
  font.info.upm = 2048;
  font.masters = {Master{}};
  Glyph r = new_glyph("R", 0x52);
  Layer layer;
  layer.width = 1400;
  Contour box;
  box.closed = true;
  box.nodes = {{100, 0, NodeKind::Line}, {1300, 0, NodeKind::Line}, {1300, 1490, NodeKind::Line}, {100, 1490, NodeKind::Line}};
  layer.contours = {box};
  r.layers[font.masters[0].id] = layer;
  font.glyphs.push_back(std::move(r));
  reindex_glyphs(font);
  const auto path = dir.path() / "tall.quillora";
  ASSERT_TRUE(save_project(font, path, Lang::Fr));
  struct Case {
    const char *lang, *open, *place, *view;
  };
  for (const Case& c : {Case{"fr_FR.UTF-8", "Un glyphe sur la planche…", "Poser", "planche vue "},
                        Case{"en_US.UTF-8", "A glyph on the board…", "Place", "board view "}}) {
    SCOPED_TRACE(c.lang);
    // The board's dock tab holds the Place entry.
    const auto out = run({path.string(), "--view=board",
                          script(std::string("waitidle\naction dock 1\nwaitidle\nclick \"") + c.open +
                                 "\"\nwaitidle\ntype R\nwaitidle\nclick \"" + c.place + "\"\nwaitidle\n"),
                          std::string("--screenshot=placed-") + c.lang + ".png", "--dump"},
                         {.lang = c.lang});
    ASSERT_EQ(out.exit_code, 0) << out.err;
    EXPECT_FALSE(script_missed(out.err)) << out.err;
    const auto view = board_report_numbers(out.out, c.view);  // x0 y0 x1 y1 zoom ox oy
    ASSERT_EQ(view.size(), 7u) << out.out;
    const double zoom = view[4], ox = view[5], oy = view[6];
    EXPECT_GE(oy - 1490 * zoom, view[1]) << "top cut: " << out.out;
    EXPECT_LE(oy, view[3]) << "baseline below the view: " << out.out;
    EXPECT_GE(ox + 100 * zoom, view[0]) << out.out;
    EXPECT_LE(ox + 1300 * zoom, view[2]) << out.out;
  }
}
