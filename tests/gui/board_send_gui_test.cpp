// The board's drawings sent into a glyph in the real window: a rectangle sent
// by the scripted board command, an SVG file placed, the Object tab of a text
// line in the survey, the send window with its preview and the board options
// of the Staff tool in both themes, and the saved project.
#include <gtest/gtest.h>

#include "gui_harness.h"
#include "core/model/glyph_set.h"
#include "platform/files.h"
#include "core/project/project_file.h"

using namespace quillora;

namespace {

const std::string kSendMutator = std::string(QUILLORA_THIRD_PARTY_DATA) + "/mutatorsans/MutatorSansLightCondensed.ufo";

class BoardSendRun : public GuiRun {};

// Each theme gets one scripted run that draws, sends, places and saves. The checks then read the
// run's stderr, the screenshots and finally the project reopened from disk.
TEST_F(BoardSendRun, ARectangleBecomesAGlyphAndTheWindowsShow) {
  NEEDS_XVFB();
  const std::string svg = std::string(QUILLORA_TEST_DATA) + "/svg/two_squares.svg";
  for (const std::string theme : {"Dark", "Light"}) {
    SCOPED_TRACE(theme);
    ASSERT_TRUE(write_file_safely(config_dir() / "settings.json", "{\"theme\": \"" + theme + "\"}\n"));
    // The theme is part of each name, so the existence check in the Light pass can't be met by a
    // picture from the Dark one.
    const auto shot = [&](const std::string& name) { return (dir.path() / (name + "-" + theme + ".png")).string(); };
    const std::string saved = (dir.path() / ("out-" + theme + ".quillora")).string();
    // The order matters: the rectangle is selected before the send window is shot, and sent before
    // the SVG and the text exist, so the glyph can hold the rectangle alone. The survey runs
    // before the tool changes, and the save comes last.
    const std::string steps = "waitidle\naction board rect 100 0 300 700\naction board select 0\naction board sendwin\n"
                              "waitidle\naction shot " + shot("send") + "\nwaitidle\naction board send bartest asis\n"
                              "action board svg " + svg + "\naction board text HALL\nwaitidle\naction a11y\nwaitidle\n"
                              "action shot " + shot("text") + "\nwaitidle\naction board tool Portée\nwaitidle\n"
                              "action shot " + shot("staff") + "\nwaitidle\naction save " + saved + "\nwaitidle\n";
    GuiRunOptions o;
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the run reads it.
    std::ofstream(dir.path() / "case.scn") << steps;
    const auto r = run({kSendMutator, "--view=board", "--script=case.scn", "--screenshot=end.png"}, o);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("board send : Envoyé \xE2\x86\x92 bartest\n"), std::string::npos) << r.err;
    // The literal is split after \xA0 because a hex escape takes every hex digit that follows, and
    // the "c" of "contours" would join it.
    EXPECT_NE(r.err.find("board svg : two_squares.svg\xC2\xA0: 2\xC2\xA0" "contours posés au centre de la vue"),
              std::string::npos)
        << r.err;
    // The number of controls is left open, but the comma before the 0 keeps a count such as 10
    // from matching.
    EXPECT_NE(r.err.find(" contrôles, 0 sans nom"), std::string::npos) << r.err;
    for (const char* row : {"checkbox « Verrouillé »", "textfield « X »", "textfield « Y »", "textfield « Texte »",
                            "textfield « Corps »", "button « Convertir en dessin »",
                            "button « Envoyer vers le glyphe\xE2\x80\xA6 »", "button « Dupliquer »"})
      EXPECT_NE(r.err.find(row), std::string::npos) << row;
    for (const char* name : {"send", "text", "staff"}) EXPECT_TRUE(std::filesystem::exists(shot(name))) << name;

    auto font = open_project(saved, Lang::Fr);
    ASSERT_TRUE(font) << font.error();
    const auto bar = glyph_index(font.value(), "bartest");
    ASSERT_TRUE(bar);
    const Glyph& g = *font.value().glyphs[*bar];
    const Layer& layer = g.layers.at(font.value().masters[0].id);
    EXPECT_EQ(layer.width, 350);
    // One contour of four nodes is the rectangle; the two SVG contours stayed on the board.
    ASSERT_EQ(layer.contours.size(), 1u);
    EXPECT_EQ(layer.contours[0].nodes.size(), 4u);
    // Without overwrite_existing, copy_file would throw when an earlier run's picture is there.
    for (const char* name : {"send", "text", "staff"})
      std::filesystem::copy_file(shot(name), std::filesystem::current_path() / ("board-" + std::string(name) + "-" +
                                                                                 theme + ".png"),
                                 std::filesystem::copy_options::overwrite_existing);
  }
}

}  // namespace
