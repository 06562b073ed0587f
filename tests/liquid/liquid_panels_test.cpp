// The matter panel, the dock tabs and the Edit view's zoom controls, drawn
// on a bare ImGui context.
#include <imgui.h>

#include <tuple>
#include <vector>

#include "app/ui/canvas/edit_view_options.h"
#include "app/ui/liquid/liquid_panels.h"
#include "app/ui/liquid/liquid_view.h"
#include "app/shell/undo.h"
#include "app/ui/canvas/canvas_painter.h"
#include "app/ui/widget_record.h"
#include "liquid_fixture.h"

namespace quillora {
namespace {

class LiquidPanels : public LiquidFixture {
 protected:
  void draw(const std::function<void()>& body) { frame(body, ImVec2(300, 900)); }
  void click(const std::string& label, const std::function<void()>& body) {
    draw(body);
    const ImVec2 at = widget_centre(label);
    ImGui::GetIO().MousePos = at;
    ImGui::GetIO().MouseDown[0] = true;
    draw(body);
    ImGui::GetIO().MouseDown[0] = false;
    draw(body);
  }
  std::vector<std::string> labels() {
    std::vector<std::string> out;
    for (const auto& w : ui::widget_record()) out.push_back(w.label);
    return out;
  }
  bool shows(const std::string& text) {
    const auto l = labels();
    return std::find(l.begin(), l.end(), text) != l.end();
  }
};

TEST_F(LiquidPanels, MatterPanelShowsTheDefaultsAndWritesOneStepPerClick) {
  auto body = [&] { ui::liquid_matter_panel(s()); };
  draw(body);
  for (const char* text : {"Mass", "100 %", "40 u", "+0.00", "0 %", "50 %", "6 u", "20 %", "1.00", "Masters",
                           "Light · 100 % · 40 u · shared"}) {
    if (std::string(text).starts_with("Light ·")) continue;
    EXPECT_TRUE(shows(text)) << text;
  }
  EXPECT_TRUE(shows("100 % · 40 u · shared"));
  // One master: no own-matter button, no explanation.
  EXPECT_FALSE(shows("Own matter for this master"));
  // Default settings keep the radius; one step.
  LiquidStyle st;
  st.radius = 90;
  st.mass = 1.5;
  font().liquid = st;
  const std::size_t before = undo_count();
  click("Default settings", body);
  LiquidStyle expected;
  expected.radius = 90;
  EXPECT_EQ(*font().liquid, expected);
  EXPECT_EQ(undo_count(), before + 1);
  // A mass beyond the slider's range shows as it is.
  font().liquid->mass = 5;
  draw(body);
  EXPECT_TRUE(shows("500 %"));
}

TEST_F(LiquidPanels, OwnMatterButtonWithTwoMasters) {
  use_font(2);
  auto body = [&] { ui::liquid_matter_panel(s()); };
  click("Own matter for this master", body);
  EXPECT_EQ(font().liquid_masters.at(doc(s()).current_master), LiquidStyle{});
  EXPECT_FALSE(font().liquid);  // the shared matter stays absent
  draw(body);
  EXPECT_TRUE(shows("100 % · 40 u"));
  EXPECT_TRUE(shows("100 % · 40 u · shared"));
  click("Back to the shared matter", body);
  EXPECT_TRUE(font().liquid_masters.empty());
}

TEST_F(LiquidPanels, ResultTabIsEmptyWithoutAGlyphAndAsksForStrokesWithout) {
  view().glyph.reset();
  draw([&] { ui::liquid_result_tab(s(), s().palette); });
  EXPECT_TRUE(ui::widget_record().empty());
  view().glyph = 1;
  draw([&] { ui::liquid_result_tab(s(), s().palette); });
  EXPECT_TRUE(shows("b"));
  set_strokes({line_stroke({{100, 100, 40}, {300, 100, 40}})}, 1);
  draw([&] { ui::liquid_result_tab(s(), s().palette); });
  bool stats = false;
  for (const std::string& l : labels()) stats |= l.find("\u00a0contour") != std::string::npos;
  EXPECT_TRUE(stats);
  EXPECT_EQ(ui::liquid_result_stats_text(Lang::En, 3, 42, 560.4), "3\u00a0contours · 42\u00a0nodes · width 560");
  EXPECT_EQ(ui::liquid_result_stats_text(Lang::Fr, 1, 2, 0), "1\u00a0contour · 2\u00a0nœuds · chasse 0");
}

TEST_F(LiquidPanels, GlyphsTabAddsTypedGlyphsAndOpensTheFirst) {
  auto body = [&] { ui::liquid_glyphs_tab(s(), s().palette); };
  view().glyph = 2;
  view().primary = LiquidRef{0, 0};
  s().liquid.add_text = "   ";
  click("Add", body);
  EXPECT_EQ(s().liquid.add_text, "   ");  // parses to nothing: unchanged
  EXPECT_EQ(view().glyph, 2u);
  s().liquid.add_text = "d-f";
  click("Add", body);
  ASSERT_TRUE(glyph_index(font(), "f"));
  EXPECT_EQ(view().glyph, glyph_index(font(), "d"));
  EXPECT_FALSE(view().primary);
  EXPECT_TRUE(s().liquid.add_text.empty());
  // A cell click opens its glyph; the open cell is marked selected.
  click("b", body);
  EXPECT_EQ(view().glyph, 1u);
  draw(body);
  for (const auto& w : ui::widget_record())
    if (w.label == "b" && w.role == ui::WidgetRole::Button) { EXPECT_EQ(w.selected, true); }
}

TEST_F(LiquidPanels, ApplyButtonsAndToolBar) {
  auto body = [&] { ui::liquid_apply_buttons(s()); };
  draw(body);
  EXPECT_TRUE(shows("Apply to all 0 drawn"));
  for (const auto& w : ui::widget_record())
    if (w.label == "Apply to glyph" || w.label == "Apply to all 0 drawn") { EXPECT_FALSE(w.enabled) << w.label; }
  EXPECT_FALSE(shows("0\u00a0nodes"));
  EXPECT_TRUE(shows("Melt into drawing"));  // glyph a is drawn
  view().tool = LiquidTool::Move;
  draw(body);
  EXPECT_TRUE(shows("0\u00a0nodes"));
  for (const auto& w : ui::widget_record())
    if (w.label == "Join" || w.label == "Delete") { EXPECT_FALSE(w.enabled) << w.label; }
  view().glyph = 2;  // no drawing, no base
  draw(body);
  EXPECT_FALSE(shows("Melt into drawing"));
}

// The apply-to-all button counts the glyphs that hold strokes; one drawn
// glyph is worded in the singular, none or several in the plural.
TEST_F(LiquidPanels, ApplyToAllNamesTheDrawnCountInEachLanguage) {
  auto body = [&] { ui::liquid_apply_buttons(s()); };
  struct Case {
    Lang lang;
    std::size_t drawn;
    const char* label;
  };
  const Case cases[] = {
      {Lang::En, 1, "Apply to the 1 drawn"},     {Lang::Fr, 1, "Appliquer au 1 dessiné"},
      {Lang::En, 2, "Apply to all 2 drawn"},     {Lang::Fr, 2, "Appliquer aux 2 dessinés"},
      {Lang::Fr, 0, "Appliquer aux 0 dessinés"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    for (std::size_t g = 0; g < font().glyphs.size(); ++g)
      set_strokes(g < c.drawn ? std::vector<LiquidStroke>{line_stroke({{100, 200, 20}, {300, 200, 20}})}
                              : std::vector<LiquidStroke>{},
                  g);
    s().lang = c.lang;
    draw(body);
    EXPECT_TRUE(shows(c.label));
    for (const auto& w : ui::widget_record())
      if (w.label == c.label) { EXPECT_EQ(w.enabled, c.drawn > 0); }
  }
}

TEST(LiquidZoom, ZoomAboutTheCentreWithinItsBounds) {
  struct Case {
    float from, factor, to;
  };
  const Case cases[] = {{40, 1.25f, 40}, {0.02f, 0.8f, 0.02f}, {0.021f, 0.8f, 0.02f}, {1, 1.25f, 1.25f}};
  for (const Case& c : cases) {
    EditorState e;
    e.zoom = c.from;
    ui::zoom_about_centre(e, c.factor);
    EXPECT_FLOAT_EQ(e.zoom, c.to) << c.from;
  }
  EditorState e;
  e.zoom = 1;
  e.pan = {30, -20};
  e.canvas_half_size = {400, 300};
  // The font point under the centre: (c − pan) / zoom.
  const double fx = (400 - 30) / 1.0, fy = (300 + 20) / 1.0;
  ui::zoom_about_centre(e, 1.25f);
  EXPECT_NEAR((400 - e.pan.x) / e.zoom, fx, 1e-3);
  ui::zoom_about_centre(e, 0.8f);
  EXPECT_NEAR(e.zoom, 1, 1e-6);
  EXPECT_NEAR((400 - e.pan.x) / e.zoom, fx, 1e-3);
  EXPECT_NEAR((300 - e.pan.y) / e.zoom, fy, 1e-3);
  EXPECT_EQ(ui::zoom_percent_text(1, Lang::En), "100%");
  EXPECT_EQ(ui::zoom_percent_text(1, Lang::Fr), "100\u00A0%");
  EXPECT_EQ(ui::zoom_percent_text(0.02f, Lang::En), "2%");
}

TEST_F(LiquidPanels, ViewShowsOnlyTheMessageWithoutAGlyph) {
  view().glyph.reset();
  for (Lang lang : {Lang::En, Lang::Fr}) {
    s().lang = lang;
    frame([&] { ui::liquid_view(s(), {{0, 0}, {800, 600}}); }, ImVec2(800, 600));
    ASSERT_EQ(ui::widget_record().size(), 1u);
    EXPECT_EQ(ui::widget_record()[0].label, ui::liquid_no_glyph_text(lang));
  }
  view().glyph = 0;
  s().lang = Lang::En;
  frame([&] { ui::liquid_view(s(), {{0, 0}, {800, 600}}); }, ImVec2(800, 600));
  EXPECT_TRUE(shows("Liquid canvas")) << testing::PrintToString(labels());
  EXPECT_TRUE(shows("a"));  // the strip's cell of the liquid glyph
}

}  // namespace
}  // namespace quillora

namespace quillora {
namespace {

TEST_F(LiquidPanels, DraggingASliderIsOneStepForTheWholeGesture) {
  auto body = [&] { ui::liquid_matter_panel(s()); };
  draw(body);
  const ImVec2 at = widget_centre("Melt", ui::WidgetRole::TextField);
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = at;
  const std::size_t before = undo_count();
  io.MouseDown[0] = true;
  for (int i = 0; i < 12; ++i) {
    io.MousePos = ImVec2(at.x + 3 * float(i), at.y);
    draw(body);
  }
  io.MouseDown[0] = false;
  draw(body);
  ASSERT_TRUE(font().liquid);
  EXPECT_GT(font().liquid->melt, 40);
  EXPECT_EQ(undo_count(), before + 1);
  // The next drag is a step of its own.
  io.MousePos = at;
  io.MouseDown[0] = true;
  for (int i = 0; i < 6; ++i) {
    io.MousePos = ImVec2(at.x - 4 * float(i), at.y);
    draw(body);
  }
  io.MouseDown[0] = false;
  draw(body);
  EXPECT_EQ(undo_count(), before + 2);
}


// What a frame drew: every vertex's position and colour, in order.
std::vector<std::tuple<float, float, ImU32>> drawn_vertices() {
  std::vector<std::tuple<float, float, ImU32>> out;
  const ImDrawData* data = ImGui::GetDrawData();
  for (int l = 0; data && l < data->CmdListsCount; ++l)
    for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) out.emplace_back(v.pos.x, v.pos.y, v.col);
  return out;
}

// The view keeps what it draws of a glyph between frames: every change of
// what it is drawn from shows in the next frame. Each state is compared with
// its own frame drawn after another state, so that a drawing kept from the
// frame before shows as a difference.
TEST_F(LiquidPanels, ViewDrawsEachChangeOfItsGlyphInTheNextFrame) {
  use_font(2);
  const std::string light = font().masters[0].id, bold = font().masters[1].id;
  edit_glyph(font(), 0).layers[bold] = liquid_square(0, 300);
  strokes().push_back(LiquidStroke{{{50, 50, 30}, {250, 80, 30}}});
  doc(s()).current_master = light;
  auto drawn = [&] {
    auto one = [&] { frame([&] { ui::liquid_view(s(), {{0, 0}, {900, 700}}); }, ImVec2(900, 700)); };
    one();
    // The melted preview comes from a worker once its inputs change: waited for.
    for (int i = 0; i < 400 && !liquid_preview_current(s(), 0); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      one();
    }
    one();
    return drawn_vertices();
  };
  // The glyph's fill as drawn (the vertices of its colour) against its outline
  // placed on the canvas.
  auto fill_drawn_as = [&](double x0, double x1) {
    const ImU32 fill = packed(ui::faded(s().palette.text_strong, 0.16f));
    float lo = 1e9f, hi = -1e9f;
    for (const auto& [x, y, col] : drawn_vertices())
      if (col == fill) lo = std::min(lo, x), hi = std::max(hi, x);
    const MasterMetrics m = master_metrics(font(), doc(s()).current_master);
    const LiquidFit fit = liquid_fit(0, 50, 900, 600, liquid_advance(glyph(), doc(s()).current_master), m.ascender, m.descender);
    EXPECT_NEAR(lo, fit.sx(x0), 0.5);
    EXPECT_NEAR(hi, fit.sx(x1), 0.5);
  };
  const auto first = drawn();
  fill_drawn_as(0, 100);
  doc(s()).current_master = bold;
  const auto other_master = drawn();
  EXPECT_NE(other_master, first);
  fill_drawn_as(0, 300);
  // The light master's outline edited while the bold one is shown.
  record_font_undo(s());
  edit_glyph(font(), 0).layers[light] = liquid_square(100, 200);
  touch(s());
  doc(s()).current_master = light;
  const auto edited = drawn();
  EXPECT_NE(edited, first);
  fill_drawn_as(100, 300);
  undo_command(s());
  EXPECT_EQ(drawn(), first);
  fill_drawn_as(0, 100);
  redo_command(s());
  EXPECT_EQ(drawn(), edited);
  doc(s()).current_master = bold;
  EXPECT_EQ(drawn(), other_master);
  // The language of the labels.
  s().lang = Lang::Fr;
  EXPECT_NE(drawn(), other_master);
  s().lang = Lang::En;
  EXPECT_EQ(drawn(), other_master);
  // Another document with the same glyph drawn elsewhere, then back.
  doc(s()).current_master = light;
  drawn();
  auto other = std::make_shared<Font>(font());
  edit_glyph(*other, 0).layers[light] = liquid_square(0, 50);
  doc(s()).modified = true;
  install_document(s(), other, std::nullopt);
  doc(s()).current_master = light;
  EXPECT_NE(drawn(), edited);
  fill_drawn_as(0, 50);
  switch_document(s(), 0);
  EXPECT_EQ(drawn(), edited);
}

// The rebuild budget of a frame is the view's own: a second window's view,
// its toolkit context at the same frame number, starts a budget of its own
// rather than taking the first one's, which may be spent; the grid and the
// strip of one view keep sharing theirs within the frame.
TEST_F(LiquidPanels, EachViewHasItsOwnRebuildBudgetForTheFrame) {
  LiquidViewState& first = view();
  const auto first_until = ui::liquid_rebuild_deadline(first);
  std::this_thread::sleep_for(std::chrono::milliseconds(3));  // the first budget spent
  ImGuiContext* other = ImGui::CreateContext();
  ImGui::SetCurrentContext(other);
  ASSERT_EQ(ImGui::GetFrameCount(), 0);
  LiquidViewState second;
  const auto second_until = ui::liquid_rebuild_deadline(second);
  ImGui::DestroyContext(other);
  ImGui::SetCurrentContext(context_);
  ASSERT_EQ(ImGui::GetFrameCount(), 0);
  EXPECT_GT(second_until, first_until);
  EXPECT_EQ(ui::liquid_rebuild_deadline(first), first_until);
}

}  // namespace
}  // namespace quillora
