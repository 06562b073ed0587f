// The small rules of the tool rail and the options bar, and the read-outs
// painted over the canvas: button sides, key names in hints, read-out
// texts, cut angles, ruler steps and ticks, comb teeth, the brush helpers and
// the Text tool's direction button.
#include <cmath>

#include "app/theme/theme.h"
#include "app/ui/canvas/canvas_overlays.h"
#include "app/ui/canvas/canvas_rulers.h"
#include "app/ui/canvas/text_options.h"
#include "app/ui/canvas/tool_options.h"
#include "app/ui/canvas/tool_rail.h"
#include "canvas_fixture.h"
#include "core/stroke/skeletonize.h"

namespace quillora {
namespace {

using ui::PaintPrimitive;

TEST(ToolRail, ButtonSidesShareTheHeightBetween24And30) {
  // The side is held at both ends: 2000 gives no more than 30 and 300 no less than 24. Only 650
  // lands between, at 27.
  const std::pair<float, float> cases[] = {{702, 30}, {2000, 30}, {650, 27}, {570, 24}, {300, 24}};
  for (const auto& [height, side] : cases) EXPECT_EQ(ui::tool_rail_button_side(height, 2), side) << height;
}

TEST(ToolRail, TooltipsAndHeadings) {
  EXPECT_EQ(ui::tool_rail_tooltip(ui::tool_rail_row(Tool::Pen), Lang::Fr), "Plume (P)");
  EXPECT_EQ(ui::tool_rail_tooltip(ui::tool_rail_row(Tool::Pen), Lang::En), "Pen (P)");
  EXPECT_EQ(ui::tool_rail_tooltip(ui::tool_rail_row(Tool::Liquid), Lang::En), "Liquid (Shift+L)");
  // The Note tool is "Annotation" in both languages.
  EXPECT_STREQ(ui::tool_rail_row(Tool::Note).fr, "Annotation");
  EXPECT_STREQ(ui::tool_rail_row(Tool::Note).en, "Annotation");
}

TEST(ToolOptions, KeyPlaceholdersAreNamed) {
  EXPECT_EQ(ui::replace_key_placeholders("no keys here"), "no keys here");
  EXPECT_EQ(ui::replace_key_placeholders("{alt} + click, {alt} again"), "Alt + click, Alt again");
  // Both {cmd} and {ctrl} come out as Ctrl, so a hint naming the two repeats the word.
  EXPECT_EQ(ui::replace_key_placeholders("{cmd}/{ctrl} {shift}"), "Ctrl/Ctrl Shift");
  EXPECT_EQ(ui::key_label("Alt"), "Alt");
  EXPECT_EQ(ui::tool_hint(Tool::Zoom, Lang::En),
            "Click: zoom in · Alt + click: zoom out · pinch or Ctrl + wheel: continuous zoom");
  // The flag selects the hint for the second step, once a first end has been picked.
  EXPECT_EQ(ui::tool_hint(Tool::Seam, Lang::En, true),
            "Then: another open end (Bridge) or another path (Tangent) · Esc: cancel");
  EXPECT_EQ(ui::tool_hint(Tool::Select, Lang::Fr), "");
  EXPECT_EQ(ui::tool_hint(Tool::Brush, Lang::Fr), "");
}

TEST(ToolOptions, ReadoutTexts) {
  // The number is rounded and filled with spaces to five characters, so short values keep one
  // length; a longer one such as 123456 is left whole.
  EXPECT_EQ(ui::padded_readout(12.4), "12   ");
  EXPECT_EQ(ui::padded_readout(-3), "-3   ");
  EXPECT_EQ(ui::padded_readout(123456), "123456");
  EXPECT_EQ(ui::rotation_readout(-90), "-90.0°");
  // Zero takes a plus sign too, so the text always begins with a sign.
  EXPECT_EQ(ui::rotation_readout(0), "+0.0°");
  EXPECT_EQ(ui::rotation_readout(12.46), "+12.5°");
  EXPECT_EQ(ui::scale_readout(1.2, 1.2, Lang::Fr), "120.0\u00A0% × 120.0\u00A0%");
  EXPECT_EQ(ui::scale_readout(1.2, 0.5, Lang::En), "120.0% × 50.0%");
  EXPECT_EQ(ui::star_caption(0, Lang::Fr), "non");
  EXPECT_EQ(ui::star_caption(0, Lang::En), "off");
  // Only an exact 0 reads as off. 0.004 rounds to 0 % but is still shown as a percentage.
  EXPECT_EQ(ui::star_caption(0.004, Lang::Fr), "0\u00A0%");
  EXPECT_EQ(ui::star_caption(0.45, Lang::En), "45%");
  EXPECT_EQ(ui::measure_readout({0, 0}, {0, 100}), "100.0\u00A0u · Δx 0 · Δy 100 · 90.0°");
  // This line is about 0.42 units long, too short to be worth a read-out, and the text is empty.
  EXPECT_EQ(ui::measure_readout({0, 0}, {0.3, 0.3}), "");
}

TEST(ToolOptions, CutAnglesAndAlignForms) {
  // A cut is a line without direction, so angles half a turn apart are the same: values are
  // brought into 0 up to but not including 180, as -30 + 180 = 150 and 200 - 180 = 20.
  const std::pair<double, double> angles[] = {{-30, 150}, {200, 20}, {180, 0}, {0, 0}, {360, 0}, {-180, 0}, {90, 90}};
  for (const auto& [typed, stored] : angles) EXPECT_DOUBLE_EQ(ui::cut_angle_degrees(typed), stored) << typed;
  // The width needed grows with the second argument: 400 is enough for 2 but not for 3, which fits
  // at 471.
  EXPECT_TRUE(ui::align_buttons_inline(400, 2));
  EXPECT_FALSE(ui::align_buttons_inline(400, 3));
  EXPECT_TRUE(ui::align_buttons_inline(471, 3));
  EXPECT_FALSE(ui::align_buttons_inline(310, 2));
}

// With the origin at (100, 500) and a zoom of 1, font point (x, y) lands on screen at (100 + x,
// 500 - y). The expected positions in the tests below rest on this.
struct ReadoutTest : ::testing::Test {
  ReadoutTest() {
    view.origin = {100, 500};
    view.zoom = 1;
  }
  // Runs both painters into one record with no draw list behind it, so a test that counts
  // primitives first switches off the read-outs it does not want.
  std::vector<PaintPrimitive> paint(Tool tool = Tool::Select) {
    ui::CanvasPainter p(nullptr, area);
    const ReadoutContext c{settings, editor, palette, view, area, &layer, tool};
    paint_node_coordinates(c, p);
    paint_measure_and_rulers(c, p);
    return p.record();
  }
  // Colour is what separates the labels of one read-out from other texts in the same record.
  std::vector<std::string> texts(const std::vector<PaintPrimitive>& r, ui::Rgba colour) {
    std::vector<std::string> out;
    for (const auto& p : r)
      if (p.kind == PaintPrimitive::Kind::Text && p.colour == colour) out.push_back(p.text);
    return out;
  }
  Settings settings;
  EditorState editor;
  ui::Palette palette = ui::palette_for_theme(Theme::Dark);
  CanvasView view;
  ui::Rect area{{0, 0}, {600, 600}};
  Layer layer;
};

TEST_F(ReadoutTest, RulerStepsFollowTheScale) {
  // Four of the cases put majors 100 points apart, such as 0.02 × 5000 and 10 × 10. At 0.005 the
  // step is 10000, which leaves only 50 points between them.
  const std::pair<double, double> steps[] = {{1, 100}, {0.02, 5000}, {0.005, 10000}, {10, 10}, {0.5, 200}};
  for (const auto& [scale, step] : steps) EXPECT_EQ(ruler_major_step(scale), step) << scale;
}

TEST_F(ReadoutTest, RulerLabelsSkipTheCornerAndKeepTheirSign) {
  settings.show_coords = false;
  const auto r = paint();
  // Origin at (100, 500), 1 point per unit: majors every 100. On the top
  // ruler −100 would sit at x = 0 and on the left one 500 at y = 0, both
  // under the corner; the top ruler's 500, at x = 600, would run past its end.
  const std::vector<std::string> labels = texts(r, palette.text_muted);
  auto count = [&](const char* t) { return std::count(labels.begin(), labels.end(), std::string(t)); };
  EXPECT_EQ(count("-100"), 1);  // the left ruler's, at y = 600
  EXPECT_EQ(count("500"), 0);
  EXPECT_EQ(count("0"), 2);
  EXPECT_EQ(count("400"), 2);
  // Five on the top ruler, 0 to 400, and six on the left one, 400 down to -100.
  EXPECT_EQ(labels.size(), 11u);
  for (const auto& p : r)
    if (p.kind == PaintPrimitive::Kind::Line && p.colour == palette.text_faint) {
      // A line may start within 16 points of one edge but not of both, which keeps the corner
      // square free of ticks.
      EXPECT_TRUE(p.points[0].x >= 16 || p.points[0].y >= 16) << p.points[0].x << "," << p.points[0].y;
    }
  settings.show_rulers = false;
  EXPECT_TRUE(paint().empty());
}

TEST_F(ReadoutTest, CoordinatesOfOneNodeAndTheMeasureLine) {
  settings.show_rulers = false;
  Contour c = rect_contour(10.4, 20.6, 200, 300);
  layer.contours = {c};
  editor.node_selection = {{0, 0}};
  auto r = paint();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].text, "10, 21");
  // The label is set 10 points right of the node's true position, 10.4, although its text shows
  // the rounded 10.
  EXPECT_FLOAT_EQ(r[0].rect.min.x, 100 + 10.4f + 10);
  editor.node_selection = {{0, 0}, {0, 1}};
  EXPECT_TRUE(paint().empty());
  // The layer has a single contour, so this selection points at one that does not exist; nothing
  // is painted for it.
  editor.node_selection = {{3, 0}};
  EXPECT_TRUE(paint().empty());
  editor.node_selection.clear();
  editor.line_active = true;
  editor.line_start = {0, 0};
  editor.line_end = {0, 100};
  // An active line shows only while the Measure tool is in hand. It then gives two primitives, the
  // text coming second.
  EXPECT_TRUE(paint(Tool::Select).empty());
  r = paint(Tool::Measure);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1].text, "100.0  (Δx 0, Δy 100, 90.0°)");
  editor.line_end = {0.4, 0.2};
  EXPECT_TRUE(paint(Tool::Measure).empty());
}

TEST(FlowOverlays, CombTeethAndMarks) {
  // The length is curvature × size × size × 0.006, which would be 120 here, but it is held to 100
  // either way and keeps the sign of the curvature.
  EXPECT_DOUBLE_EQ(comb_tooth_length(0.02, 1000, 1), 100);
  EXPECT_DOUBLE_EQ(comb_tooth_length(-0.02, 1000, 1), -100);
  EXPECT_NEAR(comb_tooth_length(0.001, 1000, 1), 6, 1e-9);
  // A size of 8 is counted as 16, so a tiny em still gets a tooth of some length.
  EXPECT_NEAR(comb_tooth_length(0.001, 8, 1), 0.001 * 16 * 16 * 0.006, 1e-12);
  // A cusp between two curves is never marked, a straight layer has no comb.
  Layer layer;
  Contour cusp;
  cusp.closed = false;
  // Two arches that meet at (150, 0), one arriving downwards and the other leaving upwards, which
  // makes the joint a sharp corner.
  cusp.nodes = {{0, 0, NodeKind::Move}, {50, 100, NodeKind::Off}, {100, 100, NodeKind::Off}, {150, 0, NodeKind::Curve},
                {200, 100, NodeKind::Off}, {250, 100, NodeKind::Off}, {300, 0, NodeKind::Curve}};
  layer.contours = {cusp, rect_contour(0, 0, 100, 100)};
  Settings settings;
  settings.show_comb = true;
  settings.comb_marks = true;
  settings.show_tunni = true;
  EditorState editor;
  const ui::Palette palette = ui::palette_for_theme(Theme::Dark);
  CanvasView view;
  view.origin = {0, 500};
  view.zoom = 1;
  ui::CanvasPainter p(nullptr, {{0, 0}, {1000, 1000}});
  paint_flow_overlays({layer, editor, settings, palette, view, 1000, Lang::Fr, {}, std::nullopt}, p);
  std::size_t outlines = 0, rings = 0, tunni = 0;
  // The record does not say which overlay drew a primitive, so each is told by its kind and colour
  // together. A change of either in the painter makes these counts wrong.
  for (const auto& prim : p.record()) {
    outlines += prim.kind == PaintPrimitive::Kind::Polyline && prim.colour == palette.accent;
    rings += prim.kind == PaintPrimitive::Kind::Circle && prim.colour == palette.warning;
    tunni += prim.kind == PaintPrimitive::Kind::FilledRect && prim.colour == palette.panel;
  }
  EXPECT_EQ(outlines, 2u);  // one comb per curved segment, none for the square
  EXPECT_EQ(rings, 0u);
  // One for each of the two arches; the square has no handles and gets none.
  EXPECT_EQ(tunni, 2u);
}

TEST(BrushHelpers, SkeletonBrushAndPresetsByName) {
  const Brush one = skeleton_brush_from_widths({6});
  EXPECT_EQ(one.min, 6);
  // The maximum is kept at least 2 above the minimum, so a single width still gives a brush with
  // some contrast: 6 and 8, or 1 and 3 when there are no widths at all.
  EXPECT_EQ(one.max, 8);
  EXPECT_EQ(one.name, "Squelette");
  const Brush none = skeleton_brush_from_widths({});
  EXPECT_EQ(none.min, 1);
  EXPECT_EQ(none.max, 3);
  std::vector<double> widths;
  // Given from largest to smallest, so the result cannot rest on the order of the list. The
  // minimum comes out as 2, not the smallest width 1, while the maximum is the largest.
  for (int i = 100; i >= 1; --i) widths.push_back(i);
  const Brush many = skeleton_brush_from_widths(widths);
  EXPECT_EQ(many.min, 2);
  EXPECT_EQ(many.max, 100);
  EXPECT_EQ(many.gamma, 1);
  EXPECT_EQ(many.taper, 0);
  const auto presets = brush_presets();
  // Lookup ignores the case of plain letters and returns the preset under its own spelling.
  EXPECT_EQ(find_brush_preset(presets, "FEUTRE")->name, "Feutre");
  EXPECT_EQ(find_brush_preset(presets, "pinceau")->name, "Pinceau");
  EXPECT_FALSE(find_brush_preset(presets, "PLUME BISEAUTÉE"));  // accents match exactly
  EXPECT_FALSE(find_brush_preset(presets, ""));
  Brush renamed = presets[2];
  renamed.name = "autre";
  renamed.smoothing = 0;
  // Name and smoothing are no part of the shape; a maximum width that differs by 1 is.
  EXPECT_TRUE(same_brush_shape(renamed, presets[2]));
  renamed.max += 1;
  EXPECT_FALSE(same_brush_shape(renamed, presets[2]));
}

class TextOptionsTest : public CanvasTest {};

TEST_F(TextOptionsTest, DirectionButtonCyclesBackToAutomatic) {
  editor.tabs = {"alef", "bet"};
  const bool automatic = ui::automatic_line_rtl(editor, font, "m01");
  EXPECT_TRUE(automatic);
  // The first press forces the direction opposite to the automatic one, and the next clears the
  // forcing instead of storing true, so the line follows its text again.
  ui::toggle_line_direction(editor, automatic);
  EXPECT_EQ(editor.line_rtl, std::optional<bool>(false));
  EXPECT_TRUE(editor.fit_requested);
  ui::toggle_line_direction(editor, automatic);
  EXPECT_EQ(editor.line_rtl, std::nullopt);
  // Forced either way, the automatic reading ignores the forcing.
  editor.line_rtl = false;
  EXPECT_TRUE(ui::automatic_line_rtl(editor, font, "m01"));
  // Asking for the automatic direction must leave the user's forced one in place.
  EXPECT_EQ(editor.line_rtl, std::optional<bool>(false));
  editor.tabs = {"H", "n"};
  EXPECT_FALSE(ui::automatic_line_rtl(editor, font, "m01"));
}

TEST_F(TextOptionsTest, TestSentenceKeepsTheFontsCharacters) {
  ui::set_test_sentence(editor, font, "Hon, HAV!");
  // The comma, the space and the exclamation mark have no glyph in this font and are dropped,
  // while the second H is kept. The cursor then stands after the sixth glyph and the active tab is
  // the last one, 5.
  EXPECT_EQ(editor.tabs, (std::vector<std::string>{"H", "o", "n", "H", "A", "V"}));
  EXPECT_EQ(editor.tool, Tool::Text);
  EXPECT_EQ(editor.text_cursor, 6u);
  EXPECT_EQ(editor.active_tab, 5u);
  ui::set_test_sentence(editor, font, "xyz");
  EXPECT_TRUE(editor.tabs.empty());
  EXPECT_EQ(editor.text_cursor, 0u);
  // With no glyph left the active tab is 0; taking one from an unsigned count of zero would wrap
  // round to a huge index.
  EXPECT_EQ(editor.active_tab, 0u);
}

}  // namespace
}  // namespace quillora
