// The canvas view: fitting, zoom bounds, panels above the canvas, the Zoom and
// Hand tools, the pressure wheel and the coordinate step.
#include <cmath>

#include "canvas_fixture.h"

namespace quillora {
namespace {

TEST(CanvasFit, SingleGlyphTable) {
  struct Case {
    std::optional<double> advance;
    // The width the fit must count with: an advance under 200 is raised to 200, so a narrow glyph
    // isn't blown up, and a missing advance counts as 600.
    double fitted_as;
  } cases[] = {{120.0, 200}, {200.0, 200}, {450.0, 450}, {std::nullopt, 600}};
  for (const auto& c : cases) {
    EditorState e;
    FitInput in;
    in.width = 1000, in.height = 700, in.advance = c.advance;
    fit_view(e, in);
    // The smaller of the height and width ratios wins. Here that is the height in all four rows,
    // 700 / 1500 ≈ 0.467 against 1000 / 960 ≈ 1.04 at the widest, so the pan check below is what
    // tells the fitted widths apart.
    const double expected = std::min(700 / (1000 * 1.5), 1000 / (c.fitted_as * 1.6));
    EXPECT_NEAR(e.zoom, expected, 1e-5) << c.fitted_as;
    // The advance's middle and the metrics' middle land at the area's centre.
    EXPECT_NEAR(e.pan.x + e.zoom * c.fitted_as / 2, 500, 1e-3);
    // Screen y grows downwards and glyph y upwards, hence the minus: at zoom 0.467 the baseline
    // lies at 490, 140 pixels below the centre.
    EXPECT_NEAR(e.pan.y - e.zoom * 300, 350, 1e-3);
    EXPECT_FALSE(e.fit_requested);
  }
}

TEST(CanvasFit, ZoomStaysInBounds) {
  for (double advance : {1e-9, 1e9}) {
    EditorState e;
    FitInput in;
    in.width = 1000, in.height = 700, in.advance = advance;
    // The ascender shrinks and grows with the advance because the smaller ratio decides. With
    // ordinary metrics the height alone would hold the tiny glyph's zoom near 0.467; at 1e9 both
    // ratios fall below one millionth.
    in.metrics.ascender = advance > 1 ? 1e9 : 0.001, in.metrics.descender = 0;
    fit_view(e, in);
    EXPECT_GE(e.zoom, kMinZoom);
    EXPECT_LE(e.zoom, kMaxZoom);
  }
  EditorState e;
  zoom_at(e, 1e9f, {10, 10});
  EXPECT_EQ(e.zoom, kMaxZoom);
  zoom_at(e, 1e-12f, {10, 10});
  EXPECT_EQ(e.zoom, kMinZoom);
  // NaN compares false with both bounds, so clamping alone can't catch it. It and an infinite pan
  // must leave the view as it was, or no later zoom or pan could bring it back.
  zoom_at(e, NAN, {10, 10});
  pan_by(e, {INFINITY, 0});
  EXPECT_EQ(e.zoom, kMinZoom);
  EXPECT_TRUE(std::isfinite(e.pan.x));
}

TEST(CanvasFit, CellBoxesWithoutMargin) {
  EditorState e;
  FitInput in;
  in.width = 1048, in.height = 548, in.cells = true;
  in.boxes = {{0, -300, 500, 900}, {500, -300, 1000, 900}};
  fit_view(e, in);
  // The area gives up 48 pixels each way, leaving 1000 by 500, and the two boxes together span
  // 1000 by 1200. The height decides: 500 / 1200 ≈ 0.417.
  EXPECT_NEAR(e.zoom, std::min(1000.0 / 1000, 500.0 / 1200), 1e-6);
}

TEST_F(CanvasTest, PanelAboveMovingKeepsTheDrawingInPlace) {
  editor.tabs = {"H"};
  frame({}, {{0, 100}, {1000, 864}});
  const CanvasView before = make_view(editor, canvas_area(editor, {{0, 100}, {1000, 864}}), {});
  const ui::Point2 a = before.to_screen(80, 700);
  // The pan is counted from the area's corner, so when the top goes from 100 to 130 the frame has
  // to take 30 off `pan.y` for the drawing to stay where it was on screen.
  frame({}, {{0, 130}, {1000, 864}});
  const CanvasView after = make_view(editor, {{0, 130}, {1000, 800}}, {});
  const ui::Point2 b = after.to_screen(80, 700);
  EXPECT_FLOAT_EQ(a.x, b.x);
  EXPECT_FLOAT_EQ(a.y, b.y);
}

TEST_F(CanvasTest, AreaKeepsTheStripAndAMinimumHeight) {
  const ui::Rect r = canvas_area(editor, {{0, 50}, {800, 600}});
  EXPECT_EQ(r.max.y, 600 - kReadingStripHeight);
  const ui::Rect small = canvas_area(editor, {{0, 50}, {800, 160}});
  // The minimum height is 100 pixels and beats the strip: 50 + 100 = 150, although only 10 pixels
  // are then left below the canvas.
  EXPECT_EQ(small.max.y, 150);
  editor.board_drawing = true;
  EXPECT_EQ(canvas_area(editor, {{0, 50}, {800, 600}}).max.y, 600);
}

TEST_F(CanvasTest, ZoomToolKeepsThePointUnderThePointer) {
  editor.tabs = {"H"};
  editor.tool = Tool::Zoom;
  CanvasFrame f0 = frame({});
  const float z0 = editor.zoom;
  CanvasInput click;
  click.pointer = ui::Point2{400, 300};
  click.pressed = click.down = true;
  const Point under = f0.view.to_line(*click.pointer);
  CanvasFrame f1 = frame(click);
  EXPECT_NEAR(editor.zoom, z0 * 1.6f, 1e-5);
  const Point still = f1.view.to_line(*click.pointer);
  EXPECT_NEAR(still.x, under.x, 1e-3);
  EXPECT_NEAR(still.y, under.y, 1e-3);
  click.alt = true;
  frame(click);
  // 0.625 is 1 / 1.6, so an Alt click undoes a plain one and the zoom is back at `z0`.
  EXPECT_NEAR(editor.zoom, z0 * 1.6f * 0.625f, 1e-5);
}

TEST_F(CanvasTest, SpaceDragPansExceptWithTheTextTool) {
  editor.tabs = {"H"};
  frame({});
  const ui::Point2 pan = editor.pan;
  CanvasInput press;
  press.pointer = ui::Point2{400, 300};
  press.pressed = press.down = press.space_held = true;
  frame(press);
  EXPECT_EQ(editor.drag_mode, DragMode::Panning);
  CanvasInput move = press;
  // `pressed` holds only for the frame in which the button goes down, while `down` lasts through
  // the drag. The delta matches the pointer's move from (400, 300) to (430, 280).
  move.pressed = false;
  move.pointer = ui::Point2{430, 280};
  move.pointer_delta = {30, -20};
  frame(move);
  EXPECT_FLOAT_EQ(editor.pan.x, pan.x + 30);
  EXPECT_FLOAT_EQ(editor.pan.y, pan.y - 20);
  CanvasInput up = move;
  // The delta is cleared so that the release frame doesn't pan by the same 30 and -20 again.
  up.down = false, up.released = true, up.pointer_delta = {};
  frame(up);
  EXPECT_EQ(editor.drag_mode, DragMode::Idle);
  EXPECT_EQ(effective_tool(Tool::Text, true), Tool::Text);
  EXPECT_EQ(effective_tool(Tool::Pen, true), Tool::Hand);
}

TEST_F(CanvasTest, WheelPansAndCtrlWheelZooms) {
  editor.tabs = {"H"};
  frame({});
  const ui::Point2 pan = editor.pan;
  CanvasInput wheel;
  wheel.pointer = ui::Point2{300, 300};
  wheel.scroll = {0, 50};
  frame(wheel);
  EXPECT_FLOAT_EQ(editor.pan.y, pan.y + 50);
  // Alt + wheel over a layer without a brush pans too.
  wheel.alt = true;
  // With a node selected, the missing brush is the only thing that keeps Alt + wheel from changing
  // pressure. The scroll is still 50, which makes 100 with the first turn.
  editor.node_selection = {{0, 0}};
  frame(wheel);
  EXPECT_FLOAT_EQ(editor.pan.y, pan.y + 100);
  EXPECT_TRUE(undo_labels.empty());
  const float z = editor.zoom;
  CanvasInput pinch;
  pinch.pointer = ui::Point2{300, 300};
  pinch.zoom_factor = 1.1f;
  frame(pinch);
  EXPECT_NEAR(editor.zoom, z * 1.1f, 1e-6);
}

TEST_F(CanvasTest, PressureBurstsMakeOneStepAndStayInBounds) {
  edit_glyph(font, 0).layers["m01"].ink = default_brush();
  editor.tabs = {"H"};
  editor.node_selection = {{0, 0}};
  CanvasContext c = ctx();
  // The clock is handed in through the context, so the test can space the notches exactly without
  // waiting.
  const auto t0 = std::chrono::steady_clock::now();
  // Turning up from full pressure changes nothing and records nothing.
  c.now = t0;
  pressure_step(c, 0, 60);
  EXPECT_TRUE(undo_labels.empty());
  // A node without a `w` has full pressure; the value stays unset until a notch really lowers it.
  EXPECT_FALSE(layer("H").contours[0].nodes[0].w());
  // Twelve quick notches down: one step.
  for (int i = 0; i < 12; ++i) {
    // The twelve notches span 1.1 seconds and still make one step, so the pause is measured from
    // the last notch and not from the first.
    c.now = t0 + std::chrono::milliseconds(100 * i);
    pressure_step(c, 0, -60);
  }
  EXPECT_EQ(undo_labels, std::vector<std::string>{"Pressure"});
  // Each notch of 60 takes off 0.04, so twelve lead from 1 to 0.52.
  EXPECT_NEAR(*layer("H").contours[0].nodes[0].w(), 1 - 12 * 0.04, 1e-9);
  // After a pause of more than a second, another; it stops at 0.
  for (int i = 0; i < 40; ++i) {
    // The second burst starts 1.9 seconds after the last notch of the first, which opens a new
    // undo step.
    c.now = t0 + std::chrono::seconds(3) + std::chrono::milliseconds(10 * i);
    pressure_step(c, 0, -300);
  }
  EXPECT_EQ(undo_labels.size(), 2u);
  EXPECT_EQ(*layer("H").contours[0].nodes[0].w(), 0);
  EXPECT_NE(status.find("(1\u00A0node)"), std::string::npos) << status;
  editor.node_selection.insert({0, 1});
  pressure_step(c, 0, 60);
  EXPECT_NE(status.find("(2\u00A0nodes)"), std::string::npos) << status;
}

TEST(CanvasView, CoordinateStep) {
  EXPECT_EQ(coordinate_step(true, false), 1);
  EXPECT_EQ(coordinate_step(true, true), 0.1);
  EXPECT_EQ(coordinate_step(false, false), 0.1);
  // 12.46 is 124.6 steps and goes up to 125; -3.04 is -30.4 steps and goes to -30. The checks
  // allow a tolerance because 0.1 has no exact binary form.
  const Point p = round_to_step({12.46, -3.04}, 0.1);
  EXPECT_NEAR(p.x, 12.5, 1e-9);
  EXPECT_NEAR(p.y, -3.0, 1e-9);
}

TEST(CanvasView, ReportLine) {
  EditorState e;
  e.zoom = 0.3f, e.pan = {12.5f, 400};
  // The origin is printed in window coordinates, the area's corner plus the pan: 38 + 12.5 = 50.50
  // and 82 + 400 = 482.00.
  EXPECT_EQ(canvas_report_line(e, {{38, 82}, {1076, 772}}, Lang::Fr),
            "canevas zoom 0.30 origine 50.50,482.00 zone 38.00,82.00 1076.00,772.00");
}

}  // namespace
}  // namespace quillora

namespace quillora {
namespace {

struct PressTest : CanvasTest {
  void SetUp() override {
    editor.tabs = {"H"};
    frame({});
  }
  // A press and its release, there or at `release` (a guide pulled out of a
  // ruler is dropped on the canvas, as one dropped on a ruler is removed).
  void press(float x, float y, bool alt = false, std::optional<ui::Point2> release = {}) {
    // Plays the gesture as separate frames: button down, an optional move with the button still
    // held, then the release. The release copies the last input, so it happens at `release` when
    // one is given, and `alt` holds throughout.
    CanvasInput in;
    in.pointer = ui::Point2{x, y};
    in.pressed = in.down = true;
    in.alt = alt;
    frame(in);
    if (release) {
      in.pressed = false;
      in.pointer = release;
      frame(in);
    }
    CanvasInput up = in;
    up.pressed = up.down = false;
    up.released = true;
    frame(up);
  }
};

TEST_F(PressTest, GuidesFromTheRulers) {
  // Guides start hidden, to show that pulling one out turns them on again.
  settings.show_guides = false;
  press(500, 8, false, ui::Point2{500, 300});
  ASSERT_EQ(layer("H").guides.size(), 1u);
  EXPECT_EQ(layer("H").guides[0].angle, 0);
  EXPECT_TRUE(settings.show_guides);
  EXPECT_EQ(undo_labels, std::vector<std::string>{"Guide"});
  press(8, 8);  // the corner makes none
  // The left ruler gives an upright guide (90), the top one a level guide (0). With Alt it goes to
  // the font's master instead of the layer, and the undo step is the font's.
  press(8, 300, true, ui::Point2{300, 300});
  ASSERT_EQ(font.masters[0].guides.size(), 1u);
  EXPECT_EQ(font.masters[0].guides[0].angle, 90);
  EXPECT_EQ(undo_labels.back(), "font:Master guide");
  // Without a master an Alt press records nothing and adds nothing.
  font.masters[0].id = "m09";
  press(8, 300, true);
  // The two steps are the layer guide and the master guide; the press in the corner added none
  // either.
  EXPECT_EQ(undo_labels.size(), 2u);
  settings.show_rulers = false;
  // With the rulers hidden, the same spot that gave the first guide is plain canvas.
  press(500, 8);
  EXPECT_EQ(layer("H").guides.size(), 1u);
}

TEST_F(PressTest, NoteToolPicksUpOrPlaces) {
  editor.tool = Tool::Note;
  press(500, 300);
  ASSERT_EQ(layer("H").notes.size(), 1u);
  EXPECT_EQ(layer("H").notes[0].text, "note");
  const CanvasView v = make_view(editor, {{0, 0}, {1000, 700}}, {});
  // The note's place is turned back into screen pixels, so the second press hits it at whatever
  // zoom and pan the view has.
  const ui::Point2 at = v.to_screen(layer("H").notes[0].x, layer("H").notes[0].y);
  // Three pixels off is still within reach: the press selects note 0 instead of placing a second
  // one.
  press(at.x + 3, at.y);
  EXPECT_EQ(layer("H").notes.size(), 1u);
  EXPECT_EQ(editor.note_selection, std::optional<std::size_t>(0));
}

TEST_F(PressTest, SolidPreviewSwallowsThePress) {
  // The Note tool would place a note at this spot, as the test above shows, so an empty list
  // proves that the press only ended the preview.
  editor.tool = Tool::Note;
  editor.solid_preview = true;
  press(500, 300);
  EXPECT_TRUE(layer("H").notes.empty());
  EXPECT_FALSE(editor.solid_preview);
}

}  // namespace
}  // namespace quillora
