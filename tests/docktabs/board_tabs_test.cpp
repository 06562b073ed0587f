// The Board view's Objects list, Board tab, export block and the board
// menu's prompts, drawn headless; the exports and copies behind them.
#include <fstream>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/board/board_export.h"
#include "app/board/board_panel_ops.h"
#include "app/shell/undo.h"
#include "app/ui/board/board_dock_tabs.h"
#include "app/ui/board/board_options.h"
#include "core/board/board_page.h"
#include "docktabs_fixture.h"
#include "platform/clipboard_image.h"
#include "platform/file_dialog.h"
#include "platform/files.h"

namespace quillora {
namespace {

// No-break space in UTF-8, used in the expected texts between a number and its word and in French
// before some punctuation.
const std::string nb = "\xC2\xA0";

// A board item with one closed square, its lower corner at the origin. On the board 100 units are
// 10 mm, so the default side is 1 cm.
Drawing named_square(std::string name, double side = 100) {
  Drawing d;
  d.name = std::move(name);
  Contour c;
  c.closed = true;
  for (auto [x, y] : {std::pair{0.0, 0.0}, {side, 0.0}, {side, side}, {0.0, side}}) c.nodes.push_back(Node{x, y});
  d.layer.contours.push_back(c);
  return d;
}

// The base sets up the application state and the helpers that draw, click and read widgets; this
// class adds a board to work on. Items are pushed straight into the board, so they record no undo
// step.
class BoardTabs : public DockTabs {
 protected:
  void SetUp() override {
    // The base comes first, since ensure_board needs the state it prepares.
    DockTabs::SetUp();
    ensure_board(s());
  }
  void objects() { ui::board_objects_list(s(), s().palette); }
  // A, B and C get the indices 0, 1 and 2, which the selections below refer to.
  void fill_abc() {
    for (const char* n : {"A", "B", "C"}) board().items.push_back(named_square(n));
  }
  // Tells the rows from other buttons by their short labels, at most 6 bytes. A one-letter name
  // with the lock still fits: 1 for the letter, 1 for the space and 4 for the sign. Longer item
  // names would be missed.
  std::vector<std::string> row_labels() {
    std::vector<std::string> rows;
    for (const std::string& b : button_labels())
      if (b.size() <= 6) rows.push_back(b);
    return rows;
  }
};

TEST_F(BoardTabs, ObjectsListTheTopItemFirstAndShiftTogglesTheSelection) {
  fill_abc();
  draw([&] { objects(); });
  // The last item of the board lies on top and is listed first, so row order and index order run
  // opposite ways.
  EXPECT_EQ(row_labels(), (std::vector<std::string>{"C", "B", "A"}));
  // Nodes and canvases are selected beforehand to see what a click on a row takes along: the nodes
  // are cleared, the canvases stay.
  doc(s()).board.board_node_selection = {{0, 1}};
  doc(s()).board.board_canvas_selection = {3};
  click("A", [&] { objects(); });
  EXPECT_EQ(doc(s()).board.board_selection, (std::set<std::size_t>{0}));
  EXPECT_TRUE(doc(s()).board.board_node_selection.empty());
  EXPECT_EQ(doc(s()).board.board_canvas_selection, (std::set<std::size_t>{3}));
  // With Shift, C (index 2) joins A; the same click on a row already selected takes it out again,
  // which leaves {2}.
  click("C", [&] { objects(); }, 0, true);
  EXPECT_EQ(doc(s()).board.board_selection, (std::set<std::size_t>{0, 2}));
  click("A", [&] { objects(); }, 0, true);
  EXPECT_EQ(doc(s()).board.board_selection, (std::set<std::size_t>{2}));
  // Without Shift the row replaces whatever was selected.
  click("B", [&] { objects(); });
  EXPECT_EQ(doc(s()).board.board_selection, (std::set<std::size_t>{1}));
}

TEST_F(BoardTabs, ARightClickLocksAndUnlocksWithoutTouchingTheSelection) {
  fill_abc();
  doc(s()).board.board_selection = {2};
  // The step count is compared with this base and not with a fixed number.
  const std::size_t steps = doc(s()).undo.size();
  // Mouse button 1 is the right one.
  click("B", [&] { objects(); }, 1);
  EXPECT_TRUE(std::get<Drawing>(board().items[1]).locked);
  EXPECT_EQ(doc(s()).undo.size(), steps + 1);
  EXPECT_EQ(last_step(), "Lock");
  EXPECT_EQ(doc(s()).board.board_selection, (std::set<std::size_t>{2}));
  // The lock is part of the row's label, so a new frame is needed before the row can be found
  // under its new name.
  draw([&] { objects(); });
  EXPECT_TRUE(widget_drawn("B \xF0\x9F\x94\x92"));
  click("B \xF0\x9F\x94\x92", [&] { objects(); }, 1);
  EXPECT_FALSE(std::get<Drawing>(board().items[1]).locked);
  EXPECT_EQ(last_step(), "Unlock");  // Each step holds the board as it was: undoing gives back the lock, then
  // takes it away.
  ASSERT_TRUE(undo(s()));
  EXPECT_TRUE(std::get<Drawing>(board().items[1]).locked);
  ASSERT_TRUE(undo(s()));
  EXPECT_FALSE(std::get<Drawing>(board().items[1]).locked);
}

TEST_F(BoardTabs, AnEmptyBoardSaysNoObjects) {
  draw([&] { objects(); });
  EXPECT_TRUE(widget_drawn("No objects."));
  // The note is plain text and not a button, so the list of rows stays empty.
  EXPECT_TRUE(row_labels().empty());
  s().lang = Lang::Fr;
  draw([&] { objects(); });
  EXPECT_TRUE(widget_drawn("Aucun objet."));
}

// The rows scroll in an area of their own, inside the panel that holds the
// list; an empty board draws its note without one.
TEST_F(BoardTabs, ObjectsScrollInAnAreaOfTheirOwn) {
  // Draws the list and looks, in the same frame, for child windows opened under the window that
  // holds it. Returns how many there are and whether one of them is tall enough for all the rows.
  const auto inner_areas = [&] {
    std::size_t areas = 0;
    bool rows_inside = false;
    draw([&] {
      ImGuiWindow* outer = ImGui::GetCurrentWindow();
      objects();
      // ImGui keeps windows from earlier frames in this list. The test on LastFrameActive leaves
      // out those that were not opened in the current frame.
      for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
        if (w->ParentWindow == outer && (w->Flags & ImGuiWindowFlags_ChildWindow) &&
            w->LastFrameActive == ImGui::GetFrameCount()) {
          ++areas;
          // 40 rows of at least 20 pixels make 800. The height is taken from the extent of the
          // content, which does not depend on how much of it is visible.
          rows_inside = w->DC.CursorMaxPos.y - w->DC.CursorStartPos.y >= 40 * 20;  // every row is in it
        }
    });
    return std::pair(areas, rows_inside);
  };
  EXPECT_EQ(inner_areas(), std::pair(std::size_t(0), false));
  for (int i = 0; i < 40; ++i) board().items.push_back(named_square("D" + std::to_string(i)));
  EXPECT_EQ(inner_areas(), std::pair(std::size_t(1), true));
  EXPECT_EQ(row_labels().front(), "D39");
}

TEST_F(BoardTabs, BoardTabCountsRenamesWithoutAStepAndPlacesAStaffAtTheOrigin) {
  const auto tab = [&] { ui::board_tab(s(), s().palette); };
  draw(tab);
  // English takes the plural for 0, and the board that SetUp ensures is counted.
  EXPECT_TRUE(widget_drawn("0" + nb + "objects · 1" + nb + "board"));
  EXPECT_EQ(board_counts_caption(1, 1, Lang::Fr), "1" + nb + "objet · 1" + nb + "planche");
  EXPECT_EQ(board_counts_caption(2, 3, Lang::Fr), "2" + nb + "objets · 3" + nb + "planches");
  // The pointer over the dock: the staff goes to x = 0.
  doc(s()).board.board_hovered = false;
  // A position left from an earlier move over the board. As the board is not hovered, it must not
  // be used, or the staff would land near 250.
  doc(s()).board.board_pointer = Point{250.6, 10};
  click("Staff from master", tab);
  ASSERT_EQ(board().items.size(), 1u);
  EXPECT_EQ(std::get<Staff>(board().items[0]).x, 0);
  // Typing a name renames at every letter, marks the document changed and
  // records no undo step.
  const std::size_t steps = doc(s()).undo.size();
  // Reset after the staff was placed, so that the typing alone can set it again.
  doc(s()).modified = false;
  click("Name", tab);
  ImGuiIO& io = ImGui::GetIO();
  for (const char* c : {"X", "Y"}) {
    // One letter and one frame at a time, so the name changes at each of them as it would while
    // typing.
    io.AddInputCharactersUTF8(c);
    draw(tab);
  }
  // The click put the caret at the end, so the letters follow the existing name.
  EXPECT_EQ(board().name, "Board 1XY");
  EXPECT_EQ(doc(s()).undo.size(), steps);
  EXPECT_TRUE(doc(s()).modified);
}

TEST_F(BoardTabs, DeletingTheLastBoardLeavesAFreshOneAndCancelChangesNothing) {
  board().items.push_back(named_square("A"));
  doc(s()).board.board_delete_open = true;
  // The buttons are drawn by themselves, without the prompt around them; board_delete_open is the
  // flag they close it with.
  const auto buttons = [&] { ui::board_delete_buttons(s(), s().palette); };
  click("Cancel", buttons);
  EXPECT_FALSE(doc(s()).board.board_delete_open);
  EXPECT_EQ(board().items.size(), 1u);
  // Cancel has cleared the flag, so the prompt is opened again for the second answer.
  doc(s()).board.board_delete_open = true;
  click("Delete", buttons);
  // A font is not left without a board: the deleted one is replaced by an empty one that takes the
  // first default name again.
  ASSERT_EQ(doc(s()).font->boards.size(), 1u);
  EXPECT_EQ(board().name, "Board 1");
  EXPECT_TRUE(board().items.empty());
  EXPECT_EQ(last_step(), "Delete board");
}

TEST_F(BoardTabs, DeleteQuestionsAndTheSelectionRowHandBackTheirWords) {
  EXPECT_EQ(ui::board_delete_question("Board 1", 1, Lang::En), "Delete \u201CBoard 1\u201D (1" + nb + "object)?");
  // French sets no-break spaces inside the quotation marks and before the question mark, where
  // English has none.
  EXPECT_EQ(ui::board_delete_question("Planche 1", 1, Lang::Fr),
            "Supprimer \u00AB" + nb + "Planche 1" + nb + "\u00BB (1" + nb + "objet)" + nb + "?");
  EXPECT_EQ(board_object_count(0, Lang::En), "0" + nb + "objects");
  // Zero is singular in French and plural in English.
  EXPECT_EQ(board_object_count(0, Lang::Fr), "0" + nb + "objet");
  // The row does not export by itself. It puts the chosen format into this slot for its caller,
  // and a frame without a click leaves the slot empty.
  std::optional<std::string> slot;
  const auto row = [&] { ui::board_export_formats(s().palette, Lang::En, slot); };
  draw(row);
  EXPECT_FALSE(slot);
  click("Transparent PNG", row);
  EXPECT_EQ(slot, std::optional<std::string>("png"));
}

TEST_F(BoardTabs, ZoomInStopsAt40AndZoomOutAt002) {
  const auto bar = [&] { ui::board_options(s()); };
  // The options form a wide, low bar, so these frames are 1360 by 60 rather than the size of a
  // dock.
  const auto wide = [&](const std::function<void()>& body) { frame(body, ImVec2(1360, 60)); };
  wide(bar);
  ImGuiIO& io = ImGui::GetIO();
  // Hover, press and release, one frame each. The place comes from the last record, so the bar
  // must have been drawn once before the first press.
  const auto press = [&](const char* label) {
    io.MousePos = control_centre(label);
    wide(bar);
    io.MouseDown[0] = true;
    wide(bar);
    io.MouseDown[0] = false;
    wide(bar);
  };
  // The zoom buttons go by their accessible names; Fit tells its shortcut.
  doc(s()).board.board_zoom = 32;
  press("Zoom in");
  EXPECT_FLOAT_EQ(doc(s()).board.board_zoom, 40);
  // Already at the lower limit, so the press must leave it as it is.
  doc(s()).board.board_zoom = 0.02f;
  press("Zoom out");
  EXPECT_FLOAT_EQ(doc(s()).board.board_zoom, 0.02f);
  // Looks for the button under either language's label. The fallback text makes a missing button
  // show up in the failure message.
  const auto fit_tooltip = [&] {
    for (const auto& w : ui::widget_record())
      if (w.label == "Fit" || w.label == "Ajuster") return w.tooltip;
    return std::string("(none)");
  };
  EXPECT_EQ(fit_tooltip(), "Ctrl+0");
  s().lang = Lang::Fr;
  wide(bar);
  EXPECT_TRUE(control_centre("Agrandir").x > 0 && control_centre("Réduire").x > 0);
  EXPECT_EQ(fit_tooltip(), "Ctrl+0");
}

TEST_F(BoardTabs, TheExportBlockShowsTheSelectionPartOnlyWithASelection) {
  const auto block = [&] { ui::board_export_menu(s()); };
  board().items.push_back(named_square("A"));
  draw(block);
  // The copy button belongs to the selection part, while the resolution is offered without a
  // selection too.
  EXPECT_FALSE(widget_drawn("Copy as PNG"));
  EXPECT_TRUE(widget_drawn("300 dpi"));
  doc(s()).board.board_selection = {0};
  draw(block);
  EXPECT_TRUE(widget_drawn("Selection · 1" + nb + "element"));
  EXPECT_TRUE(widget_drawn("Whole board"));
  click("600 dpi", block);
  // The resolution is kept in the document's board state and not in the block, so it holds over
  // the next frames.
  EXPECT_EQ(doc(s()).board.board_png_dpi, 600);
}

// Each of the three characters is replaced one for one, so that a board's name cannot be read as a
// path. The selection's mark goes before the extension.
TEST(BoardExportNames, SlashesBackslashesAndColonsBecomeDashes) {
  EXPECT_EQ(whole_board_file_name("A/B:C", "pdf"), "A-B-C.pdf");
  EXPECT_EQ(board_selection_file_name("A\\B:C", "pdf"), "A-B-C-selection.pdf");
  EXPECT_EQ(board_selection_heading(2, Lang::Fr), "Sélection · 2\u00A0éléments");
}

// The resolution asked for is raised until the long side has 1600 pixels: 50 mm need 1600 × 25.4 /
// 50 = 812.8 dpi, so 300 is not enough while 1000 stays as asked.
TEST(BoardExportResolution, AtLeast1600PixelsOnTheLongSideAndAt2400DpiAtMost) {
  Poster page;
  page.width = 50, page.height = 20;
  EXPECT_DOUBLE_EQ(selection_png_dpi(page, 300), 812.8);
  EXPECT_DOUBLE_EQ(selection_png_dpi(page, 1000), 1000);
  page.width = 5, page.height = 2;
  // 5 mm would need 8128 dpi, which the upper limit cuts to 2400.
  EXPECT_DOUBLE_EQ(selection_png_dpi(page, 300), 2400);
  // A page without size has no long side to divide by; it gets the upper limit too.
  page.width = 0, page.height = 0;
  EXPECT_DOUBLE_EQ(selection_png_dpi(page, 300), 2400);
}

class BoardExports : public BoardTabs {
 protected:
  TempDir dir;
  // A file that cannot be read gives an empty string.
  std::string read(const std::string& name) {
    auto bytes = read_file(dir.path() / name);
    return bytes ? bytes.value() : std::string();
  }
};

TEST_F(BoardExports, WholeBoardSvgHasItsWhitePageAndTheSelectionNone) {
  board().items.push_back(named_square("A"));
  board().items.push_back(named_square("B", 300));
  // A alone is selected, so the whole board and its selection are two different exports.
  doc(s()).board.board_selection = {0};
  ASSERT_TRUE(export_whole_board(s(), "svg", dir.path() / "whole.svg"));
  EXPECT_EQ(doc(s()).board.board_export_message, "SVG written · 1 KB");
  // The same sentence goes to the export block and to the status line.
  EXPECT_EQ(s().status_text, doc(s()).board.board_export_message);
  ASSERT_TRUE(export_board_selection(s(), "svg", dir.path() / "part.svg"));
  EXPECT_EQ(doc(s()).board.board_export_message, "SVG of the selection written · 1 KB");
  EXPECT_NE(read("whole.svg").find("fill=\"#ffffff\""), std::string::npos) << read("whole.svg");
  EXPECT_EQ(read("part.svg").find("#ffffff"), std::string::npos);
  const auto page = board_selection_poster(s());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->name, "Board 1 · selection");
  // The page of 100 units is 10 mm inside two 10 mm margins.
  EXPECT_NEAR(page->width, 30, 1e-9);
  // Without a selection there is no page to build, so the export fails before a file appears.
  doc(s()).board.board_selection.clear();
  EXPECT_FALSE(board_selection_poster(s()));
  EXPECT_FALSE(export_board_selection(s(), "pdf", dir.path() / "none.pdf"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "none.pdf"));
}

TEST_F(BoardExports, FailuresAreReportedWithTheSystemsReasonAndKeepTheOldFile) {
  board().items.push_back(named_square("A"));
  // A folder that does not exist.
  const auto missing = dir.path() / "no-such-folder" / "b.pdf";
  EXPECT_FALSE(export_whole_board(s(), "pdf", missing));
  const std::string& m = doc(s()).board.board_export_message;
  // rfind with position 0 tests the beginning of the text. The reason in the brackets comes from
  // the system and differs between machines, so it is not compared.
  EXPECT_EQ(m.rfind("Write failed: " + missing.string() + " (", 0), 0u) << m;
  // Longer than the same message with empty brackets, which proves that some reason is given.
  EXPECT_GT(m.size(), ("Write failed: " + missing.string() + " ()").size());
  // An oversized whole-board PNG is refused, not written.
  std::ofstream(dir.path() / "big.png") << "old";
  Staff wide;
  // So wide that the picture at 600 dpi goes beyond the limit of 200 million pixels.
  wide.width = 3e6;
  board().items.push_back(wide);
  doc(s()).board.board_png_dpi = 600;
  EXPECT_FALSE(export_whole_board(s(), "png", dir.path() / "big.png"));
  EXPECT_NE(doc(s()).board.board_export_message.find("200 Mpx"), std::string::npos) << doc(s()).board.board_export_message;
  // The refusal must come before the existing file is touched.
  EXPECT_EQ(read("big.png"), "old");
}

TEST_F(BoardExports, CopiesSayWhatHappenedAndAMissingToolIsNoSuccess) {
  board().items.push_back(named_square("A", 300));
  doc(s()).board.board_selection = {0};
  std::string pasted;
  // Stands in for the clipboard: it keeps the text and reports success. The function below reports
  // failure, and the copy must then fail as well.
  ASSERT_TRUE(copy_board_selection(s(), "svg", [&](const std::string& t) {
    pasted = t;
    return true;
  }));
  EXPECT_EQ(doc(s()).board.board_export_message, "SVG of the selection copied: paste it into an editor or a page.");
  EXPECT_NE(pasted.find("<svg"), std::string::npos);
  EXPECT_EQ(pasted.find("#ffffff"), std::string::npos);
  EXPECT_FALSE(copy_board_selection(s(), "svg", [](const std::string&) { return false; }));
  {
    // An empty PATH leaves no program to be found for copying an image. The block ends the life of
    // both settings before the French part sets PATH again.
    EnvVar no_path("PATH", "");
    EnvVar no_wayland("WAYLAND_DISPLAY", nullptr);
    EXPECT_TRUE(image_copy_tool().program.empty());
    // A picture goes through the outside program and not through the text function, so none is
    // given.
    EXPECT_FALSE(copy_board_selection(s(), "png", nullptr));
    EXPECT_EQ(doc(s()).board.board_export_message, "Cannot copy the image: install xclip or wl-clipboard");
  }
  s().lang = Lang::Fr;
  EnvVar no_path("PATH", "");
  EXPECT_FALSE(copy_board_selection(s(), "png", nullptr));
  EXPECT_EQ(doc(s()).board.board_export_message, "Copie d'image impossible\u00A0: installez xclip ou wl-clipboard");
}

TEST_F(BoardExports, TheWholeBoardsButtonsAnswerBesideTheSelectionsOfTheSameName) {
  board().items.push_back(named_square("A"));
  doc(s()).board.board_selection = {0};
  const auto block = [&] { ui::board_export_menu(s()); };
  draw(block);
  // The last "PDF" is the whole board's; the dialog answers a file of the test's folder.
  std::vector<std::string> asked;
  // Answers in place of the system's file dialog and keeps the arguments, among which the proposed
  // file name is looked for at the end.
  set_file_dialog_responder([&](const std::vector<std::string>& args) -> std::optional<std::filesystem::path> {
    for (const std::string& a : args) asked.push_back(a);
    return dir.path() / "whole.pdf";
  });
  ImVec2 last{-1, -1};
  // The loop runs on after a match so that the last button of this name wins. The starting point
  // of -1, -1 lies outside the window.
  for (const auto& w : ui::widget_record())
    if (w.label == "PDF") last = ImVec2(w.rect.centre().x, w.rect.centre().y);
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = last;
  draw(block);
  io.MouseDown[0] = true;
  draw(block);
  io.MouseDown[0] = false;
  draw(block);
  // The responder refers to local variables of this test, so it is removed before they go out of
  // scope.
  set_file_dialog_responder({});
  EXPECT_EQ(doc(s()).board.board_export_message, "PDF written · 1 KB");
  // The file must begin with the PDF signature, which shows that it was written in the format of
  // the button.
  EXPECT_EQ(read("whole.pdf").rfind("%PDF", 0), 0u);
  bool proposed = false;
  for (const std::string& a : asked) proposed |= a.find("Board 1.pdf") != std::string::npos;
  EXPECT_TRUE(proposed);
}

TEST_F(BoardExports, ReportLinesNameTheBoardItsItemsAndTheLastMessage) {
  board().items.push_back(named_square("A"));
  board().items.push_back(named_square("B"));
  std::get<Drawing>(board().items[1]).locked = true;
  doc(s()).board.board_selection = {0, 1};
  doc(s()).board.board_export_message = "PDF written · 1 KB";
  // Boards are numbered from 1, items and the selection from 0: "board 1/1" stands beside
  // "selection 0,1". A locked item gets its mark after the name.
  const std::vector<std::string> want = {
      "board 1/1 \u201CBoard 1\u201D items 2 · selection 0,1",
      "item 0 A",
      "item 1 B locked",
      "board export: PDF written · 1 KB",
  };
  EXPECT_EQ(board_export_report_lines(s()), want);
  // An empty selection is written out as "none" and not left blank.
  doc(s()).board.board_selection.clear();
  EXPECT_EQ(board_export_report_lines(s())[0], "board 1/1 \u201CBoard 1\u201D items 2 · selection none");
}

}  // namespace
}  // namespace quillora
