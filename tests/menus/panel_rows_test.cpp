// The side panel's rows and the history panel pieces, driven headless.
#include <gtest/gtest.h>

#include <cmath>

#include "app/shell/app_state.h"
#include "app/shell/last_action.h"
#include "app/ui/history_rows.h"
#include "commands/command_fixture.h"
#include "core/scan/scan_image.h"

namespace quillora {
namespace {

using PanelRowTest = CommandTest;

// A history step with an empty font behind it. It serves tests that look at labels and counts and
// never undo it.
HistoryEntry step(const std::string& label) { return HistoryEntry{WholeFontChange{std::make_shared<Font>()}, label, {}}; }

TEST_F(PanelRowTest, HistoryLinesRunFromTheFarthestRedoToTheOpenedState) {
  // A row's target is the number of steps applied once that state is reached. With two undo and
  // two redo steps, r2 is 4, r1 is 3, u2 (the present state) is 2, u1 is 1 and the opened state is
  // 0.
  doc(s()).undo = {step("u1"), step("u2")};
  doc(s()).redo = {step("r2"), step("r1")};  // r1 is redone next
  const auto rows = ui::history_panel_rows(s(), std::chrono::steady_clock::now());
  std::vector<std::size_t> targets;
  for (const auto& r : rows) targets.push_back(r.target);
  EXPECT_EQ(targets, (std::vector<std::size_t>{4, 3, 2, 1, 0}));
  // Only the redo rows count as undone; the third row is the present state.
  EXPECT_TRUE(rows[0].undone && rows[1].undone && !rows[2].undone);
  EXPECT_EQ(rows[4].label, "Ouverture");
  // The two languages differ at zero: English takes the plural ("0 undoable changes"), French the
  // singular ("0 modification annulable").
  const struct {
    std::size_t undo, redo;
    Lang lang;
    std::string line;
  } counts[] = {
      {0, 0, Lang::En, "0" + kNbsp + "undoable changes · 0" + kNbsp + "redoable"},
      {0, 0, Lang::Fr, "0" + kNbsp + "modification annulable · 0" + kNbsp + "rétablissable"},
      {1, 0, Lang::En, "1" + kNbsp + "undoable change · 0" + kNbsp + "redoable"},
      {2, 2, Lang::Fr, "2" + kNbsp + "modifications annulables · 2" + kNbsp + "rétablissables"},
  };
  for (const auto& c : counts) EXPECT_EQ(ui::history_count_line(c.undo, c.redo, c.lang), c.line);
}

TEST_F(PanelRowTest, Past200LinesTheOldestFoldUnderOneHeader) {
  doc(s()).undo.assign(200, step("u"));
  doc(s()).redo.assign(3, step("r"));
  const auto rows = ui::history_panel_rows(s(), std::chrono::steady_clock::now());
  // 3 redo steps, 200 undo steps and the opened state make 204 rows. The rows are all returned;
  // folding happens only when the list is drawn.
  ASSERT_EQ(rows.size(), 204u);
  std::optional<std::size_t> chosen;
  frame([&] { chosen = ui::history_list_body(s().palette, rows, doc(s()).undo.size(), Lang::En); });
  // Nothing was clicked in this frame, so no state is chosen.
  EXPECT_FALSE(chosen);
  std::size_t lines = 0;
  bool header = false;
  // Counts what the frame really drew: 200 lines, with the remaining 204 − 200 = 4 under the
  // header.
  for (const auto& w : ui::widget_record()) {
    if (w.label == "u" || w.label == "r" || w.label == "Ouverture") ++lines;
    if (w.label.find("4" + kNbsp + "older states") != std::string::npos) header = true;
  }
  EXPECT_EQ(lines, 200u);
  EXPECT_TRUE(header);
  EXPECT_EQ(ui::older_states_heading(4, Lang::Fr), "4" + kNbsp + "états plus anciens");
}

TEST_F(PanelRowTest, SlantMovesANodeAboveTheCentreByTheTangent) {
  add("a", layer_of({box_contour(0, 0, 100, 200)}));
  open(View::Edit, "a");
  PanelTransformValues v;
  // Without whole coordinates, results are rounded to tenths: 100 × tan 12° = 21.256 becomes 21.3.
  s().settings.int_coords = false;
  panel_transform(s(), PanelTransform::Slant, v, "Slant");
  // Box centre y = 100: the top nodes move by 100 × tan 12°, to tenths.
  EXPECT_NEAR(layer("a").contours[0].nodes[2].x, 100 + 21.3, 1e-9);
  EXPECT_NEAR(layer("a").contours[0].nodes[1].x, 100 - 21.3, 1e-9);
  EXPECT_EQ(last_action_text(), "panneau › Slant");
  EXPECT_EQ(doc(s()).undo.back().label, "Slant · a");  // the button's text names the step
  // Undone first, so that the second slant starts from the upright box and not from the slanted
  // one.
  undo_command(s());
  s().settings.int_coords = true;
  panel_transform(s(), PanelTransform::Slant, v, "Slant");
  // With whole coordinates the same move gives 121.256, rounded to 121.
  EXPECT_EQ(layer("a").contours[0].nodes[2].x, 121);
  // Rotate left by 90 about the centre, then right: back where it was, selection kept.
  undo_command(s());
  select({{0, 0}, {0, 1}, {0, 2}, {0, 3}});
  v.rotation = 90;
  // A copy, because the turns below change the layer itself.
  const std::vector<Node> before = layer("a").contours[0].nodes;
  panel_transform(s(), PanelTransform::RotateLeft, v, "Rotate left");
  EXPECT_EQ(layer("a").contours[0].nodes[0].x, 150);  // (0,0) turns to (150,50) about (50,100)
  EXPECT_EQ(layer("a").contours[0].nodes[0].y, 50);
  panel_transform(s(), PanelTransform::RotateRight, v, "Rotate right");
  // Compared exactly: a left turn followed by a right turn may leave no rounding residue in the
  // nodes.
  EXPECT_EQ(layer("a").contours[0].nodes, before);
  EXPECT_EQ(doc(s()).editor.node_selection.size(), 4u);
  // A layer of components only has no box: nothing changes, no step.
  fresh_font();
  Layer only_components;
  only_components.components.push_back(Component{});
  add("c", only_components);
  open(View::Edit, "c");
  // The values still ask for a transform; it is the missing box that must stop the command before
  // it records a step.
  expect_no_trace([&] { panel_transform(s(), PanelTransform::Scale, v, "Scale"); });
}

TEST_F(PanelRowTest, ANamedAnchorIsTrimmedAndCentredOnTheAdvance) {
  // The odd width is deliberate: half of 501 is 250.5, which rounds to 251 for the anchor's x.
  const std::size_t g = add("a", layer_of({box_contour(0, 0, 100, 100)}, 501));
  open(View::Edit, "a");
  add_named_anchor(s(), g, doc(s()).current_master, " top ");
  ASSERT_EQ(layer("a").anchors.size(), 1u);
  EXPECT_EQ(layer("a").anchors[0], (Anchor{"top", 251, 0}));
  ASSERT_EQ(doc(s()).undo.size(), 1u);
  // The step names the master whose layer it changed, so undoing it touches that layer alone.
  EXPECT_EQ(std::get<LayerChange>(doc(s()).undo[0].change).key, doc(s()).current_master);
  // Blank names and a layer that is gone take no step.
  expect_no_trace([&] { add_named_anchor(s(), g, doc(s()).current_master, "   "); });
  expect_no_trace([&] { add_named_anchor(s(), g, "gone", "top"); });
}

// A picture placed behind a glyph or on a board needs 4 pixels a side.
TEST(ImportPicture, FourPixelsASideAreEnough) {
  struct Case {
    std::uint32_t w, h;
    bool accepted;
  };
  // Each side is judged by itself: 3 x 100 is refused although it holds far more pixels than 4 x
  // 4.
  for (const Case& c : {Case{4, 4, true}, Case{7, 100, true}, Case{3, 100, false}, Case{100, 3, false}}) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    GreyImage picture;
    picture.width = c.w, picture.height = c.h;
    // The cast makes the product a std::size_t before multiplying, not a 32-bit value.
    picture.pixels.assign(std::size_t(c.w) * c.h, 128);
    // Encoded first because import_picture takes the bytes of an image file, not raw pixels.
    const auto png = encode_grey_png(picture);
    ASSERT_TRUE(png);
    const auto imported = import_picture(*png, Lang::En);
    EXPECT_EQ(bool(imported), c.accepted);
    if (!imported) {
      EXPECT_EQ(imported.error(), "Picture too small to serve as a background (at least 4 pixels a side).");
    }
  }
}

TEST_F(PanelRowTest, APlacedImageIsFittedOnTheLayerThatGotIt) {
  add("a", layer_of({box_contour(0, 0, 100, 100)}, 600));
  open(View::Edit, "a");
  GreyImage picture;
  picture.width = 100, picture.height = 400;
  picture.pixels.assign(100 * 400, 255);
  const auto png = encode_grey_png(picture);
  ASSERT_TRUE(png);
  place_image_bytes(s(), *png);
  ASSERT_TRUE(layer("a").image);
  EXPECT_EQ(doc(s()).undo.size(), 1u);  // the image and its first fit are one step
  // For 400 pixels to stand 700 units high the scale is 700 / 400 = 1.75. The picture is then 175
  // units wide, and (600 − 175) / 2 = 212.5 rounds to 213 for x.
  fit_background_image(s(), 1);
  const ScanImage& im = *layer("a").image;
  EXPECT_DOUBLE_EQ(im.scale, 1.75);
  EXPECT_DOUBLE_EQ(im.y, 700);
  EXPECT_DOUBLE_EQ(im.x, std::round((600 - 100 * 1.75) / 2));
  // Backgrounds: three selected glyphs report three, one step.
  fresh_font();
  for (const char* n : {"a", "b", "c"}) add(n, layer_of({box_contour(0, 0, 10, 10)}));
  open(View::Font);
  // The selection holds glyph indices, in the order the three glyphs were added to the fresh font.
  doc(s()).font_view.selection = {0, 1, 2};
  set_backgrounds(s(), 0);
  EXPECT_EQ(s().status_text, "3" + kNbsp + "arrière-plans modifiés");
  // One command over several glyphs is a single step, so one undo takes back all three.
  EXPECT_EQ(doc(s()).undo.size(), 1u);
}

}  // namespace
}  // namespace quillora
