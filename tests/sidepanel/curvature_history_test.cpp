// The Curvature section's texts, counts and settings, and the history in the
// Edit view's lower dock, driven headless.
#include <filesystem>

#include <gtest/gtest.h>
#include <imgui.h>

#include "app/app_fixture.h"
#include "app/shell/documents.h"
#include "app/shell/settings.h"
#include "app/ui/dock/dock_frame.h"
#include "app/ui/side_panel/curvature_section.h"
#include "app/ui/side_panel/side_panel.h"
#include "app/shell/undo.h"
#include "platform/files.h"

using namespace quillora;
using namespace quillora::ui;

namespace {

// A no-break space in UTF-8. Being a std::string it lets the literals around it be joined with +,
// and it keeps the letters that follow out of the hex escape.
const std::string nb = "\xC2\xA0";

// Makes up a list of joins without any outline: kinks on contour 0, line → curve joins on contour
// 1. The last field is what tells the two kinds apart; the measurements stay zero.
std::vector<ContinuityJump> joins(std::size_t kinks, std::size_t line_joins) {
  std::vector<ContinuityJump> out;
  for (std::size_t i = 0; i < kinks; ++i) out.push_back({0, i, 0, 0, 0, 0, false});
  for (std::size_t i = 0; i < line_joins; ++i) out.push_back({1, i, 0, 0, 0, 0, true});
  return out;
}

TEST(CurvatureTexts, SummaryButtonsAndCaption) {
  struct Case {
    std::size_t kinks, line_joins;
    Lang lang;
    std::string summary;
  };
  // With no join of either kind a sentence replaces the counts. As soon as one kind is present
  // both are printed, and zero is singular in French ("0 à-coup") but plural in English ("0 line →
  // curve joins").
  const Case cases[] = {
      {0, 0, Lang::En, "Continuous curvature everywhere."},
      {0, 0, Lang::Fr, "Courbure continue partout."},
      {1, 0, Lang::En, "1" + nb + "curvature kink · 0" + nb + "line → curve joins"},
      {1, 0, Lang::Fr, "1" + nb + "à-coup de courbure · 0" + nb + "jonction droite → courbe"},
      {3, 2, Lang::En, "3" + nb + "curvature kinks · 2" + nb + "line → curve joins"},
      {0, 2, Lang::Fr, "0" + nb + "à-coup de courbure · 2" + nb + "jonctions droite → courbe"},
      {2, 1, Lang::Fr, "2" + nb + "à-coups de courbure · 1" + nb + "jonction droite → courbe"},
  };
  for (const Case& c : cases) EXPECT_EQ(curvature_summary(joins(c.kinks, c.line_joins), c.lang), c.summary);

  // A count of zero drops the parentheses from the button. The fidelity is rounded to the nearest
  // whole percent, 35.4 to 35 and 99.6 to 100, and French puts a no-break space before the sign.
  EXPECT_EQ(harmonize_button_text(0, Lang::En), "Harmonize");
  EXPECT_EQ(harmonize_button_text(1, Lang::En), "Harmonize (1" + nb + "kink)");
  EXPECT_EQ(harmonize_button_text(2, Lang::Fr), "Harmoniser (2" + nb + "à-coups)");
  EXPECT_EQ(smooth_joins_button_text(0, Lang::En), "Curve to line without a kink");
  EXPECT_EQ(smooth_joins_button_text(3, Lang::Fr), "Courbe vers droite sans à-coup (3)");
  EXPECT_EQ(fidelity_caption(35.4f, Lang::En), "35%");
  EXPECT_EQ(fidelity_caption(35.4f, Lang::Fr), "35" + nb + "%");
  EXPECT_EQ(fidelity_caption(99.6f, Lang::En), "100%");
}

// A layer whose joins the analysis finds: three kinks on one contour (a
// straight stretch running into curves gives line → curve joins on another).
class CurvatureSection : public AppFixture {
 protected:
  // The language is set after the base set-up because the tests look widgets up by their English
  // text.
  void SetUp() override {
    AppFixture::SetUp();
    s().lang = Lang::En;
  }
  // Makes a one-glyph font active, with the layer on its first master and the glyph open in the
  // Edit view. The glyph list is reindexed before the document takes the font.
  void open(const Layer& layer) {
    auto f = std::make_shared<Font>();
    Glyph g = new_glyph("o");
    g.layers[f->masters[0].id] = layer;
    f->glyphs.push_back(std::move(g));
    reindex_glyphs(*f);
    make_active_document(s(), f, std::nullopt);
    doc(s()).view = View::Edit;
    open_glyph_tab(doc(s()).editor, {"o"});
    s().show_welcome = false;
  }
  void section(const CurvatureInputs& in) { frame([&] { curvature_section(s(), in); }, ImVec2(284, 700)); }
  // Reads the settings back from disk on each call, which separates what was written from what has
  // only changed in memory. A missing or unreadable file gives nullopt.
  std::optional<Settings> saved() {
    const auto bytes = read_file(settings_folder() / "settings.json");
    if (!bytes) return std::nullopt;
    auto parsed = settings_from_json(*bytes);
    if (!parsed) return std::nullopt;
    return *parsed;
  }
  // One call is one frame with the pointer in the given state, so a click takes two calls: button
  // down, then up.
  void pointer(ImVec2 p, bool down, const CurvatureInputs& in) {
    ImGui::GetIO().MousePos = p;
    ImGui::GetIO().MouseDown[0] = down;
    section(in);
  }
};

TEST_F(CurvatureSection, CountsOnTheSelectionTitleTheHarmonizeRow) {
  // Three kinks, one on a selected node: the summary counts all three, the
  // button only the selected one.
  CurvatureInputs in;
  // The summary counts the list of joins, the button the separate kinks field. That is why 3 and 1
  // can stand side by side, and why the line → curve button, whose count is left at zero, shows no
  // number.
  in.joins = joins(3, 0);
  in.nodes_selected = true;
  in.kinks = 1;
  section(in);
  EXPECT_TRUE(widget_drawn("3" + nb + "curvature kinks · 0" + nb + "line → curve joins"));
  EXPECT_TRUE(widget_drawn("Harmonize the selection"));
  EXPECT_TRUE(widget_drawn("Harmonize (1" + nb + "kink)"));
  EXPECT_TRUE(widget_drawn("Curve to line without a kink"));
  section(CurvatureInputs{});
  EXPECT_TRUE(widget_drawn("Continuous curvature everywhere."));
  EXPECT_TRUE(widget_drawn("Harmonize the glyph"));
  EXPECT_TRUE(widget_drawn("Harmonize"));
}

TEST_F(CurvatureSection, InputsCountTheSelectedNodesOnly) {
  // A square with one side curved: the joins where the line meets the curve.
  Layer layer;
  Contour c;
  c.closed = true;
  // Two handles bend the stretch from (100, 0) to (200, 100); the remaining sides are straight.
  c.nodes = {Node{0, 0}, Node{100, 0}, Node{150, 0, NodeKind::Off}, Node{200, 50, NodeKind::Off},
             Node{200, 100, NodeKind::Curve, true}, Node{0, 100}};
  layer.contours.push_back(c);
  open(layer);
  const CurvatureInputs whole = curvature_inputs(s(), layer);
  ASSERT_FALSE(whole.joins.empty());
  EXPECT_FALSE(whole.nodes_selected);
  EXPECT_EQ(whole.kinks + whole.line_joins, whole.joins.size());
  // Node 5 is the corner (0, 100) between two straight sides, so it touches no curve: both
  // selected counts fall to zero while the list of joins keeps its full length.
  doc(s()).editor.node_selection = {NodeRef{0, 5}};
  const CurvatureInputs some = curvature_inputs(s(), layer);
  EXPECT_TRUE(some.nodes_selected);
  EXPECT_EQ(some.joins.size(), whole.joins.size());
  EXPECT_EQ(some.kinks + some.line_joins, 0u);
}

TEST_F(CurvatureSection, ChoicesSaveAtOnceAndASliderWhenItsDragEnds) {
  open(Layer{});
  const CurvatureInputs in;
  section(in);
  // Choosing the mode already chosen still writes the settings.
  pointer(widget_centre("By nodes"), true, in);
  pointer(widget_centre("By nodes"), false, in);
  ASSERT_TRUE(saved());
  EXPECT_FALSE(saved()->harmonize_handles);
  pointer(widget_centre("By handles"), true, in);
  pointer(widget_centre("By handles"), false, in);
  EXPECT_TRUE(saved()->harmonize_handles);

  // A fidelity drag changes the setting live, writes it once it is let go.
  ImVec2 p = widget_centre("Shape fidelity", WidgetRole::TextField);
  pointer(p, true, in);
  // 1000 pixels to the right goes well past the slider's end, so the value must stop at 100.
  for (int i = 0; i < 5; ++i) {
    p.x += 200;
    pointer(p, true, in);
  }
  EXPECT_FLOAT_EQ(s().settings.harmonize_fidelity, 100);
  // The button is still down: the file keeps the 50 written along with the mode clicks, although
  // the setting in memory is already 100.
  EXPECT_FLOAT_EQ(saved()->harmonize_fidelity, 50);
  pointer(p, false, in);
  section(in);
  EXPECT_FLOAT_EQ(saved()->harmonize_fidelity, 100);
  EXPECT_TRUE(widget_drawn("100%"));

  // The comb scale stops at its ends.
  p = widget_centre("Comb scale", WidgetRole::TextField);
  pointer(p, true, in);
  for (int i = 0; i < 5; ++i) {
    p.x -= 200;
    pointer(p, true, in);
  }
  pointer(p, false, in);
  section(in);
  EXPECT_FLOAT_EQ(s().settings.comb_scale, 0.2f);
  EXPECT_FLOAT_EQ(saved()->comb_scale, 0.2f);
}

TEST_F(CurvatureSection, HistoryTabOfTheLowerDockReturnsToAState) {
  Layer layer;
  layer.width = 500;
  open(layer);
  // Two steps: widths 510 and 520.
  for (double w : {510.0, 520.0}) {
    // The step is recorded before the edit, so it keeps the width to return to: 500 for the first
    // step, 510 for the second.
    record_font_undo_labelled(s(), "Width " + std::to_string(int(w)));
    edit_glyph(*doc(s()).font, 0).layers.begin()->second.width = w;
  }
  auto dock = [&] { frame([&] { ui::dock_column(s()); }, ImVec2(284, 860)); };
  // Draws the dock first so that the label's position is current, then presses and releases in
  // separate frames.
  auto click = [&](const std::string& label) {
    dock();
    const ImVec2 p = widget_centre(label);
    ImGui::GetIO().MousePos = p;
    ImGui::GetIO().MouseDown[0] = true;
    dock();
    ImGui::GetIO().MouseDown[0] = false;
    dock();
  };
  dock();
  EXPECT_TRUE(widget_drawn("Layers"));
  EXPECT_FALSE(widget_drawn("Opened"));
  click("History");
  // Index 1 of the array is the Edit view, and the value 1 is its History tab. Each view keeps its
  // own choice, which is what the visit to the Font view below relies on.
  EXPECT_EQ(s().dock_bottom_tab[1], 1u);
  EXPECT_TRUE(widget_drawn("2" + nb + "undoable changes · 0" + nb + "redoable"));
  click("Opened");
  // "Opened" is the state before both steps, so returning to it moves the two of them to redo and
  // brings back the width 500.
  EXPECT_TRUE(doc(s()).undo.empty());
  EXPECT_EQ(doc(s()).redo.size(), 2u);
  EXPECT_EQ(doc(s()).font->glyphs[0]->layers.begin()->second.width, 500);
  // The tab stays chosen through a visit to the Font view.
  doc(s()).view = View::Font;
  dock();
  doc(s()).view = View::Edit;
  dock();
  EXPECT_TRUE(widget_drawn("Opened"));
}

}  // namespace
