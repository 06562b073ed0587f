// The scenario word `board`: its sub-commands and their check lines.
#include <sstream>

#include <gtest/gtest.h>

#include "app/board/board_actions.h"
#include "app/board/board_command.h"
#include "tests/board/board_fixture.h"

namespace quillora {
namespace {

// Feeds word lists to run_board_scenario_command on the fixture's state and compares both the text
// written to the stream and the state left behind. State carries over between calls within a test,
// so later expectations lean on the items, selection and settings that earlier runs produced.
class BoardCommand : public BoardTest {
 protected:
  // The stream is new on each call, so the result holds the output of this one command and ""
  // means that it printed nothing.
  std::string run(std::vector<std::string> words) {
    std::ostringstream err;
    run_board_scenario_command(s, words, err);
    return err.str();
  }
};

TEST_F(BoardCommand, ItemsFromWords) {
  EXPECT_EQ(run({}), "");
  EXPECT_EQ(board().items.size(), 0u);
  // With no words after it, `text` still adds a line, empty and of size 1000, and selects it.
  EXPECT_EQ(run({"text"}), "");
  ASSERT_EQ(board().items.size(), 1u);
  EXPECT_EQ(std::get<TextLine>(board().items[0]).text, "");
  EXPECT_EQ(std::get<TextLine>(board().items[0]).size, 1000);
  EXPECT_EQ(doc(s).board.board_selection, (std::set<std::size_t>{0}));

  // A number without h or v is not used as a position: the guide lands at 0, 0 with angle 0. With
  // h the number becomes y, with v it becomes x and the angle 90.
  run({"guide", "120"});
  EXPECT_EQ(std::get<Guide>(board().items.back()), (Guide{0, 0, 0, false}));
  run({"guide", "h", "120"});
  EXPECT_EQ(std::get<Guide>(board().items.back()), (Guide{0, 120, 0, false}));
  run({"guide", "v", "120"});
  EXPECT_EQ(std::get<Guide>(board().items.back()), (Guide{120, 0, 90, false}));
  // The items are now one text line and three guides, so {3} shows that the newest item replaces
  // the selection instead of joining it.
  EXPECT_EQ(doc(s).board.board_selection, (std::set<std::size_t>{3}));

  const std::size_t n = board().items.size();
  // Three numbers, or a fourth word that is no number, must add nothing.
  run({"rect", "0", "0", "10"});
  run({"rect", "0", "0", "10", "x"});
  EXPECT_EQ(board().items.size(), n);
  run({"rect", "100", "0", "300", "700"});
  ASSERT_EQ(board().items.size(), n + 1);
  EXPECT_EQ(std::get<Drawing>(board().items.back()).name, "Rectangle");
  EXPECT_EQ(doc(s).undo.back().label, "Rectangle");

  // A text line goes 1400 below the selection's bounds.
  run({"text", "Hello", "world"});
  // This reference points into the items vector, so a command that adds an item has to come after
  // its last use.
  const auto& line = std::get<TextLine>(board().items.back());
  EXPECT_EQ(line.text, "Hello world");
  EXPECT_EQ(line.x, 100);
  // The rectangle just added is the selection: its left edge gives x 100 and its bottom edge 0
  // gives y 0 - 1400.
  EXPECT_EQ(line.y, -1400);
}

TEST_F(BoardCommand, SelectToolsAndDissolve) {
  for (int i = 0; i < 3; ++i) add(board_drawing(board_square(0, 0, 10, 10)));
  // The repeated 2 counts once, and neither 99 nor -1 may leave an index outside the three items.
  run({"select", "2", "0", "2", "99", "-1", "+1"});
  EXPECT_EQ(doc(s).board.board_selection, (std::set<std::size_t>{0, 1, 2}));
  // Words that are not whole numbers select nothing, and the old selection is dropped, not kept.
  run({"select", "+", "1x"});
  EXPECT_TRUE(doc(s).board.board_selection.empty());

  for (auto [word, tool] : {std::pair{"Texte", BoardTool::Text}, {"text", BoardTool::Text},
                            {"STAFF", BoardTool::Staff}, {"main", BoardTool::Hand}}) {
    // Starts from a tool that none of these words expects, so a word without effect fails the
    // check.
    doc(s).board.board_tool = BoardTool::Objects;
    run({"tool", word});
    EXPECT_EQ(doc(s).board.board_tool, tool) << word;
  }
  for (const char* none : {"zoom", "objets"}) {
    doc(s).board.board_tool = BoardTool::Guide;
    run({"tool", none});
    EXPECT_EQ(doc(s).board.board_tool, BoardTool::Guide) << none;
  }

  doc(s).board.board_selection = {1};
  run({"etool", "pen"});
  EXPECT_EQ(doc(s).board.board_draw_tool, Tool::Pen);
  EXPECT_TRUE(doc(s).board.board_selection.empty());
  doc(s).board.board_selection = {1};
  // A missing or unknown tool name leaves drawing mode: no draw tool, the Objects tool, and the
  // selection kept, whereas `etool pen` clears it.
  for (std::vector<std::string> words : {std::vector<std::string>{"etool"}, {"etool", "lasso"}}) {
    doc(s).board.board_draw_tool = Tool::Pen;
    run(words);
    EXPECT_FALSE(doc(s).board.board_draw_tool);
    EXPECT_EQ(doc(s).board.board_tool, BoardTool::Objects);
    EXPECT_EQ(doc(s).board.board_selection.size(), 1u);
  }

  // A word that is no number dissolves nothing. -3 is accepted and moves one drawing's contour to
  // the canvas, hence 2 items and 1 contour in the line below.
  run({"dissolve", "x"});
  EXPECT_EQ(board().items.size(), 3u);
  run({"dissolve", "-3"});
  EXPECT_EQ(board().items.size(), 2u);
  EXPECT_EQ(board().canvas.contours.size(), 1u);
  EXPECT_EQ(run({"canvas"}),
            "planche Planche 1 : 2 objets, dessin libre 1 contour · choisis 0 objet, 0 tracé · premier "
            "tracé x 0 y 0\n");
}

TEST_F(BoardCommand, SendApplyAndExportLines) {
  run({"rect", "100", "0", "300", "700"});
  EXPECT_EQ(run({"send", "bartest", "asis"}), "board send : Envoyé \xE2\x86\x92 bartest\n");
  EXPECT_FALSE(doc(s).board.board_send_on_staff);
  EXPECT_TRUE(doc(s).board.board_send_replace);
  EXPECT_EQ(run({"send", "x", "add"}), "board send : Envoyé \xE2\x86\x92 x\n");
  EXPECT_FALSE(doc(s).board.board_send_replace);
  EXPECT_TRUE(doc(s).board.board_send_on_staff);
  // A lone `add` is taken as the name to send to; replace stays false, as the send before left it.
  run({"send", "add"});
  EXPECT_EQ(doc(s).board.board_send_name, "add");
  EXPECT_FALSE(doc(s).board.board_send_replace);

  // apply without a staff prints nothing and records nothing.
  run({"guide", "h", "120"});
  // Counted after the guide is added, so that only a step recorded by `apply` could change it.
  const std::size_t steps = doc(s).undo.size();
  EXPECT_EQ(run({"apply"}), "");
  EXPECT_EQ(doc(s).undo.size(), steps);
  run({"staff", "0", "0"});
  // Item 0 is the rectangle, 1 the guide and 2 the staff. The staff gives `apply` its reference
  // and is not counted among the guides reported.
  run({"select", "1", "2"});
  EXPECT_EQ(run({"apply", "a"}), "board apply : 1 repères · 1\xC2\xA0repère posé \xE2\x86\x92 a\n");
  EXPECT_EQ(run({"apply", "master"}), "board apply : 1 repères · 1\xC2\xA0repère global posé\n");

  // The process id keeps test processes running at the same time out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("board66_cmd_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "out dir");
  const std::string target = (dir / "out").string();
  // The words after the format are joined with a space, so the file is written to "out
  // dir/file.pdf", while the printed line shows just the first of them.
  EXPECT_EQ(run({"exportsel", "pdf", target, "dir/file.pdf"}),
            "export de la sélection pdf " + target + " : ok\n");
  EXPECT_TRUE(std::filesystem::exists(dir / "out dir" / "file.pdf"));
  EXPECT_EQ(run({"exportsel", "tiff", target}), "export de la sélection tiff " + target + " : échec\n");
  EXPECT_EQ(run({"export", "svg", (dir / "whole.svg").string()}), "");
  EXPECT_TRUE(std::filesystem::exists(dir / "whole.svg"));
  std::filesystem::remove_all(dir);
}

TEST_F(BoardCommand, SvgLineAndDuplicate) {
  doc(s).board.board_view_centre = {0, 0};
  const std::string path = std::string(QUILLORA_TEST_DATA) + "/svg/two_squares.svg";
  // The literal is split before "contours" because a hex escape takes in every hex digit that
  // follows, and c is one.
  EXPECT_EQ(run({"svg", path}),
            "board svg : two_squares.svg\xC2\xA0: 2\xC2\xA0" "contours posés au centre de la vue, 1 unité = 1 unité\n");
  EXPECT_TRUE(doc(s).board.board_fit_request);
  EXPECT_EQ(run({"svg", "/nonexistent/x.svg"}), "board svg : échec\n");
  // A file that is not UTF-8 is refused, the board left as it was.
  EXPECT_EQ(run({"svg", std::string(QUILLORA_TEST_DATA) + "/svg/latin1_bytes.svg"}), "board svg : échec\n");
  EXPECT_NE(s.status_text.find("pas un fichier texte (UTF-8)"), std::string::npos) << s.status_text;
  // Both squares of the file went into one item, and the two refused files added none.
  EXPECT_EQ(board().items.size(), 1u);
  run({"select", "0"});
  run({"duplicate"});
  EXPECT_EQ(board().items.size(), 2u);
  // The copy is appended as item 1 and takes over the selection.
  EXPECT_EQ(doc(s).board.board_selection, (std::set<std::size_t>{1}));
  run({"new", "Second", "board"});
  EXPECT_EQ(doc(s).font->boards.size(), 2u);
  // The words form one name, and board() reads the current index, so this also shows that the new
  // board became the current one.
  EXPECT_EQ(board().name, "Second board");
  run({"sendwin", "zz"});
  EXPECT_TRUE(doc(s).board.board_send_open);
  EXPECT_EQ(doc(s).board.board_send_name, "zz");
}

}  // namespace
}  // namespace quillora
