// The guide editor popup: where it sits beside its guide, the italic angle
// it offers, the panel's fields and buttons, and how its answers are written
// back (one undo step per edit, a scope change as one whole-font step).
#include <imgui.h>

#include "app/imgui_fixture.h"
#include "app/theme/palette.h"
#include "app/ui/canvas/guide_editor.h"
#include "canvas_fixture.h"
#include "core/model/font.h"

namespace quillora {
namespace {

TEST(GuideEditorPlace, BesideTheGuideAndInsideTheArea) {
  const ui::Rect area{{100, 50}, {1100, 750}};
  struct Case {
    double angle;
    ui::Point2 at, corner;
  } cases[] = {
      {0, {500, 300}, {160, 310}},     // horizontal: from the area's left edge, below the line
      {90, {500, 300}, {510, 110}},    // vertical: right of the line, below the area's top
      {30, {500, 300}, {510, 310}},    // slanted: below and right of its point
      {30, {1000, 700}, {840, 580}},   // pulled back from the far edges
      {30, {0, 0}, {120, 70}},         // and from the near ones
  };
  for (const auto& c : cases) EXPECT_EQ(ui::guide_editor_corner(c.angle, c.at, area), c.corner) << c.angle;
  // Too small for the panel: at the near bounds, on both axes.
  EXPECT_EQ(ui::guide_editor_corner(30, {500, 300}, {{0, 0}, {270, 180}}), (ui::Point2{20, 20}));
}

TEST(GuideEditorPlace, ItalicOfferAndShownAngle) {
  EXPECT_NEAR(*ui::offered_italic_angle(12), 78, 1e-9);
  EXPECT_NEAR(*ui::offered_italic_angle(-12), 78, 1e-9);
  EXPECT_FALSE(ui::offered_italic_angle(0.01));
  EXPECT_FALSE(ui::offered_italic_angle(75));
  for (auto [in, out] : {std::pair{270.0, 90.0}, {-30.0, 150.0}, {180.0, 0.0}, {45.0, 45.0}})
    EXPECT_DOUBLE_EQ(ui::guide_angle_shown(in), out) << in;
}

struct GuidePanelTest : ImGuiTest {
  // One frame of the panel, with the pointer at `pointer` and the button down or not.
  void show(ui::GuidePanel& g, ImVec2 pointer = {-100, -100}, bool down = false) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = pointer;
    io.MouseDown[0] = down;
    frame([&] { ui::guide_editor_body(palette, g); });
  }
  void click(ui::GuidePanel& g, const std::string& label) {
    show(g);
    const ImVec2 at = widget_centre(label);
    show(g, at);
    show(g, at, true);
    show(g, at, false);
  }
  ui::Palette palette = ui::palette_for_theme(Theme::Dark);
};

TEST_F(GuidePanelTest, FieldsFollowTheAngle) {
  struct Case {
    double angle;
    bool y, x;
  } cases[] = {{0, true, false}, {90, false, true}, {45, true, true}, {270, false, true}};
  for (const auto& c : cases) {
    ui::GuidePanel g;
    g.angle = c.angle;
    g.lang = Lang::En;
    show(g);
    EXPECT_EQ(widget_drawn("Position y"), c.y) << c.angle;
    EXPECT_EQ(widget_drawn("Position x"), c.x) << c.angle;
    EXPECT_FALSE(widget_drawn("The master’s italic angle"));
    // Showing the angle modulo 180 writes nothing back.
    EXPECT_EQ(g.angle, c.angle);
    EXPECT_FALSE(g.edited);
  }
}

TEST_F(GuidePanelTest, ItalicScopeDeleteAndClose) {
  ui::GuidePanel g;
  g.lang = Lang::En;
  g.italic_angle = 12.345;
  click(g, "The master’s italic angle");
  EXPECT_DOUBLE_EQ(g.angle, 12.3);
  EXPECT_TRUE(g.edited);
  // The scope already held asks nothing; the other one is asked for.
  g.global = true;
  click(g, "Global");
  EXPECT_EQ(g.scope_request, ui::GuideScope::None);
  click(g, "This glyph");
  EXPECT_EQ(g.scope_request, ui::GuideScope::ThisGlyph);
  click(g, "Delete");
  EXPECT_TRUE(g.remove);
  click(g, "Close");
  EXPECT_TRUE(g.close);
}

struct GuideWriteTest : CanvasTest {
  GuideWriteTest() {
    Master m;
    m.id = "m01";
    m.guides = {{0, 300, 0, false}};
    font.masters = {m};
    edit_glyph(font, 0).layers.at("m01").guides = {{120, 0, 90, false}, {0, 0, 270, false}};
    editor.tabs = {"H"};
  }
  ui::GuidePanel panel_of(const Guide& g, bool global) { return {g.x, g.y, g.angle, g.locked, global}; }
  void apply(GuideRef ref, const ui::GuidePanel& p) {
    CanvasContext c = ctx();
    ui::apply_guide_panel(c, 0, ref, p, session);
  }
  std::vector<Guide>& layer_guides() { return edit_glyph(font, 0).layers.at("m01").guides; }
  GuideEditSession session;
};

TEST_F(GuideWriteTest, OneStepPerEditOnItsFirstChange) {
  const GuideRef ref{GuideKind::Glyph, 0};
  editor.guide_editor = ref;
  ui::GuidePanel p = panel_of(layer_guides()[0], false);
  // A focus alone records nothing.
  p.edited = true;
  apply(ref, p);
  EXPECT_TRUE(undo_labels.empty());
  // The first keystroke records the step, the later ones join it.
  p.edited = false;
  p.x = 130;
  apply(ref, p);
  p.x = 135;
  apply(ref, p);
  EXPECT_EQ(undo_labels, (std::vector<std::string>{"Guide"}));
  EXPECT_EQ(layer_guides()[0].x, 135);
  EXPECT_EQ(touches, 2);
  // A new edit (the lock clicked) is a step of its own.
  p.locked = p.edited = true;
  apply(ref, p);
  EXPECT_EQ(undo_labels.size(), 2u);
  // Moving x alone keeps a 270° guide's angle as it was.
  const GuideRef second{GuideKind::Glyph, 1};
  ui::GuidePanel q = panel_of(layer_guides()[1], false);
  q.x = 40;
  apply(second, q);
  EXPECT_EQ(layer_guides()[1].angle, 270);
  // A master guide's step is a whole-font one.
  const GuideRef master{GuideKind::Master, 0};
  ui::GuidePanel m = panel_of(font.masters[0].guides[0], true);
  m.y = 320;
  m.edited = true;
  apply(master, m);
  EXPECT_EQ(undo_labels.back(), "font:Master guide");
  EXPECT_EQ(font.masters[0].guides[0].y, 320);
}

TEST_F(GuideWriteTest, ScopeChangeDeleteAndAVanishedGuide) {
  const GuideRef master{GuideKind::Master, 0};
  editor.guide_editor = editor.guide_selection = master;
  ui::GuidePanel p = panel_of(font.masters[0].guides[0], true);
  p.scope_request = ui::GuideScope::ThisGlyph;
  apply(master, p);
  EXPECT_EQ(undo_labels, (std::vector<std::string>{"font:Master guide"}));
  EXPECT_TRUE(font.masters[0].guides.empty());
  ASSERT_EQ(layer_guides().size(), 3u);
  EXPECT_EQ(layer_guides()[2].y, 300);
  const GuideRef moved{GuideKind::Glyph, 2};
  EXPECT_EQ(editor.guide_editor, moved);
  EXPECT_EQ(editor.guide_selection, moved);
  // Deleting clears the selection too.
  ui::GuidePanel d = panel_of(layer_guides()[2], false);
  d.remove = true;
  apply(moved, d);
  EXPECT_EQ(layer_guides().size(), 2u);
  EXPECT_FALSE(editor.guide_selection);
  EXPECT_FALSE(editor.guide_editor);
  // A guide that is gone (after an undo) closes the editor and writes nothing.
  editor.guide_editor = GuideRef{GuideKind::Glyph, 5};
  const std::size_t steps = undo_labels.size();
  apply(*editor.guide_editor, d);
  EXPECT_FALSE(editor.guide_editor);
  EXPECT_EQ(undo_labels.size(), steps);
  // Without a master a glyph guide cannot go global: it stays where it is.
  font.masters.clear();
  ui::GuidePanel g = panel_of(layer_guides()[0], false);
  g.scope_request = ui::GuideScope::Global;
  apply({GuideKind::Glyph, 0}, g);
  EXPECT_EQ(layer_guides().size(), 2u);
  EXPECT_EQ(undo_labels.size(), steps);
}

}  // namespace
}  // namespace quillora
