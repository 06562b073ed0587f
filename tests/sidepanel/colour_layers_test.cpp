// The Colour section: its texts, then the section driven headless in the
// dock's Glyph tab — the layer rows, Monochrome, the line of a layer glyph,
// the add menu's rules and the colour-glyph form.
#include <gtest/gtest.h>

#include "app/ui/side_panel/colour_layers.h"
#include "core/model/color.h"
#include "panel_fixture.h"

using namespace quillora;
using namespace quillora::ui;

namespace {

// Colour 0xFFFF reads as the text colour in either language without consulting the palette. A
// palette entry with alpha 0xff prints six hex digits (#4ade80), any other alpha is appended (0x40
// gives #10203040), and an index past the palette's end prints "?" in place of a colour.
TEST(ColourTexts, LayerLabelsAndOutlineCounts) {
  const quillora::Palette palette = {{0x4a, 0xde, 0x80, 0xff}, {0x10, 0x20, 0x30, 0x40}};
  EXPECT_EQ(color_layer_label(Lang::Fr, palette, 0xFFFF), "Texte");
  EXPECT_EQ(color_layer_label(Lang::En, palette, 0xFFFF), "Text");
  EXPECT_EQ(color_layer_label(Lang::En, palette, 0), "0 \xC2\xB7 #4ade80");
  EXPECT_EQ(color_layer_label(Lang::En, palette, 1), "1 \xC2\xB7 #10203040");
  EXPECT_EQ(color_layer_label(Lang::En, {}, 0), "0 \xC2\xB7 ?");

  struct Case {
    Lang lang;
    std::size_t contours, components;
    const char* text;
  };
  // French keeps the singular for zero ("0 contour") where English takes the plural ("0
  // contours"). A zero contour count is left out once there are components, and a zero component
  // count is left out too. The literals are split after \xA0 because the "c" that follows is a hex
  // digit and would be read into the escape.
  const Case cases[] = {
      {Lang::Fr, 1, 0, "1\xC2\xA0" "contour"},
      {Lang::En, 1, 0, "1\xC2\xA0" "contour"},
      {Lang::Fr, 0, 0, "0\xC2\xA0" "contour"},
      {Lang::En, 0, 0, "0\xC2\xA0" "contours"},
      {Lang::En, 2, 1, "2\xC2\xA0" "contours \xC2\xB7 1\xC2\xA0" "component"},
      {Lang::Fr, 3, 1, "3\xC2\xA0" "contours \xC2\xB7 1\xC2\xA0" "composant"},
      {Lang::Fr, 0, 2, "2\xC2\xA0" "composants"},
  };
  for (const Case& c : cases) EXPECT_EQ(outline_counts_text(c.lang, c.contours, c.components), c.text);
}

TEST(ColourTexts, TheFormAnnouncesTheNamesCreateWillUse) {
  Font font;
  font.glyphs.push_back(new_glyph("A", 'A'));
  reindex_glyphs(font);
  // The last three arguments are the selected contours, the contours in total and the components.
  // The rest is a difference: 2 - 0 leaves two contours here, and 3 - 3 leaves none in the French
  // call below.
  ColourGlyphPlan plan = colour_glyph_plan(Lang::En, font, 0, 0, 2, 1);
  EXPECT_EQ(plan.selection_line, "The selection (0\xC2\xA0" "contours)");
  EXPECT_EQ(plan.accent_line, "\xE2\x86\x92 A.accent \xC2\xB7 colour 0");
  EXPECT_EQ(plan.rest_line, "The rest (2\xC2\xA0" "contours, 1\xC2\xA0" "component)");
  EXPECT_EQ(plan.base_line, "\xE2\x86\x92 A.base \xC2\xB7 Text");
  // With A.base already taken, the plan must move to A.base2, so the name announced in the form
  // stays one that can be created.
  font.glyphs.push_back(new_glyph("A.base"));
  reindex_glyphs(font);
  plan = colour_glyph_plan(Lang::Fr, font, 0, 3, 3, 0);
  EXPECT_EQ(plan.base_name, "A.base2");
  EXPECT_EQ(plan.rest_line, "Le reste (0\xC2\xA0" "contour)");
}

// Gives the tests a small font with the Colour section unfolded, and finds rows by their label in
// the record of the widgets drawn.
class ColourSection : public SidePanel {
 protected:
  // A with a square, its layers A.base and A.accent named in `layers`.
  void colour_font(std::vector<ColorLayer> layers, View view = View::Edit) {
    // The order matters, as the tests address glyphs by number: A is 0, A.base 1, A.accent 2 and b
    // 3.
    use_font({"A", "A.base", "A.accent", "b"}, {"A"}, view);
    // An empty list leaves the font without palettes as well as without layers. Otherwise the
    // palette has a single colour, so index 0 resolves and any higher index but 0xFFFF does not.
    if (!layers.empty()) {
      font().palettes = {{{0x4a, 0xde, 0x80, 0xff}}};
      edit_glyph(font(), 0).color_layers = std::move(layers);
    }
    s().dock_top_tab[1] = 1;  // the Edit view's Glyph tab
    s().side_panel.open_colour = true;
    frames(2);
  }
  // Labels come back in the order the rows were drawn. "Layer colour" is excluded because those
  // buttons share the prefix of the rows.
  std::vector<std::string> row_labels() {
    std::vector<std::string> out;
    for (const auto& w : widget_record())
      if (w.role == WidgetRole::Button && w.label.rfind("Layer ", 0) == 0 && w.label.rfind("Layer colour", 0) != 0)
        out.push_back(w.label);
    return out;
  }
  // Null when no widget with this label was drawn. The pointer leads into the record of the drawn
  // widgets, so look the widget up again after another frame instead of keeping it.
  const RecordedWidget* widget(const std::string& label) {
    for (const auto& w : widget_record())
      if (w.label == label) return &w;
    return nullptr;
  }
};

TEST_F(ColourSection, RowsRunFromTheTopLayerAndMonochromeKeepsTheLayerGlyphs) {
  // Layers are stored from the bottom up while the rows run from the top down, so b, last in the
  // list, is the first row. Its colour 7 lies outside the one-colour palette and shows "?".
  colour_font({{"A.base", 0xFFFF}, {"A.accent", 0}, {"b", 7}});
  EXPECT_EQ(row_labels(), (std::vector<std::string>{"Layer b \xC2\xB7 7 \xC2\xB7 ?",
                                                    "Layer A.accent \xC2\xB7 0 \xC2\xB7 #4ade80",
                                                    "Layer A.base \xC2\xB7 Text"}));
  EXPECT_TRUE(drawn("1\xC2\xA0" "contour"));
  // A click on a row's name highlights it and lets "Open the layer" open it.
  const RecordedWidget* base = widget("Layer A.base \xC2\xB7 Text");
  ASSERT_NE(base, nullptr);
  // 45 pixels from the row's left edge lands on the name; the grip sits nearer the edge, at about
  // 10, and is what the drag test takes hold of.
  click(ImVec2(base->rect.min.x + 45, base->rect.centre().y));
  // The selection holds the index in the layer list, not the row: the bottom row is layer 0.
  EXPECT_EQ(s().side_panel.selected_color_layer, 0u);
  panel();
  ASSERT_NE(widget("Open the layer"), nullptr);
  EXPECT_TRUE(widget("Open the layer")->enabled);

  const std::size_t steps = doc(s()).undo.size();
  click(at("Monochrome", WidgetRole::Button));
  // Only the list of layers is emptied. The glyph A.accent stays in the font, and the selected
  // layer is reset because its index would no longer point at anything.
  EXPECT_TRUE(font().glyphs[0]->color_layers.empty());
  EXPECT_TRUE(glyph_index(font(), "A.accent"));
  ASSERT_EQ(doc(s()).undo.size(), steps + 1);
  EXPECT_EQ(doc(s()).undo.back().label, "Monochrome");
  EXPECT_FALSE(s().side_panel.selected_color_layer);
  panel();
  EXPECT_TRUE(drawn("Monochrome glyph."));
}

TEST_F(ColourSection, DraggingAGripMovesTheLayerAndADropOnItselfIsNoStep) {
  colour_font({{"A.base", 0xFFFF}, {"A.accent", 0}, {"b", 0}});
  // A missing row fails the expectation and yields a point outside the window, so the test goes on
  // without dereferencing null.
  auto grip_of = [&](const std::string& row) {
    const RecordedWidget* w = widget(row);
    EXPECT_NE(w, nullptr) << row;
    return w ? ImVec2(w->rect.min.x + 10, w->rect.centre().y) : ImVec2(-100, -100);
  };
  // Plays a whole drag: hover with the button up, press, six evenly spaced moves, a pause on the
  // target, then release. The moves in between let the section see a drag and not a jump.
  auto drag = [&](ImVec2 from, ImVec2 to) {
    press(from, false);
    press(from, true);
    for (int i = 1; i <= 6; ++i)
      press(ImVec2(from.x + (to.x - from.x) * float(i) / 6, from.y + (to.y - from.y) * float(i) / 6), true);
    press(to, true);
    press(to, false);
    frames(30);  // half a second: the next press is no double click
  };
  // Both positions are measured once. They still hold for the second drag because the first one
  // leaves the order of the rows unchanged.
  const ImVec2 bottom = grip_of("Layer A.base \xC2\xB7 Text");
  const ImVec2 top = grip_of("Layer b \xC2\xB7 0 \xC2\xB7 #4ade80");
  const std::size_t steps = doc(s()).undo.size();
  drag(bottom, ImVec2(bottom.x + 60, bottom.y - 2));  // onto its own row
  EXPECT_EQ(doc(s()).undo.size(), steps);
  drag(bottom, ImVec2(top.x + 60, top.y));
  ASSERT_EQ(font().glyphs[0]->color_layers.size(), 3u);
  // Moving layer 0 above the top row turns A.base, A.accent, b into A.accent, b, A.base. The
  // selection follows the moved layer to its new index 2.
  EXPECT_EQ(font().glyphs[0]->color_layers[2].glyph, "A.base");
  EXPECT_EQ(font().glyphs[0]->color_layers[0].glyph, "A.accent");
  EXPECT_EQ(s().side_panel.selected_color_layer, 2u);
  EXPECT_EQ(doc(s()).undo.size(), steps + 1);
  EXPECT_EQ(doc(s()).undo.back().label, "Colour");
}

TEST_F(ColourSection, ALayerGlyphNamesItsFirstParentAndOpensIt) {
  colour_font({{"A.base", 0xFFFF}});
  // The two parents give A.base different colours, so the label tells them apart: "Text" can only
  // come from A, whose layer has 0xFFFF, while b's has colour 0.
  edit_glyph(font(), 3).color_layers = {{"A.base", 0}};  // b uses it too, later in glyph order
  doc(s()).view = View::Font;
  doc(s()).font_view.selection = {1};
  s().dock_top_tab[0] = 0;  // the Font view's Glyph tab
  frames(2);
  EXPECT_TRUE(drawn("Layer of A \xC2\xB7 Text"));
  click(at("Open A", WidgetRole::Button));
  EXPECT_EQ(doc(s()).view, View::Edit);
  EXPECT_EQ(doc(s()).editor.tabs.at(doc(s()).editor.active_tab), "A");
}

TEST_F(ColourSection, AddTakesOnlyAnotherGlyphOfTheFont) {
  colour_font({{"A.base", 0xFFFF}});
  click(at("+ Layer", WidgetRole::Button));
  panel();
  auto add_enabled = [&] {
    const RecordedWidget* add = widget("Add");
    return add && add->enabled;
  };
  // Add stays disabled for an empty name, a blank one, the edited glyph itself and a name the font
  // does not have.
  for (const char* typed : {"", "   ", "A", "nothing"}) {
    s().side_panel.existing_layer_name = typed;
    panel();
    EXPECT_FALSE(add_enabled()) << "'" << typed << "'";
  }
  // Spaces around the name are ignored: "  b " finds the glyph b. The new layer goes on top with
  // colour 0, and the field is emptied for the next name.
  s().side_panel.existing_layer_name = "  b ";
  panel();
  ASSERT_TRUE(add_enabled());
  click(at("Add", WidgetRole::Button));
  ASSERT_EQ(font().glyphs[0]->color_layers.size(), 2u);
  EXPECT_EQ(font().glyphs[0]->color_layers.back().glyph, "b");
  EXPECT_EQ(font().glyphs[0]->color_layers.back().color, 0);
  EXPECT_TRUE(s().side_panel.existing_layer_name.empty());
  EXPECT_EQ(doc(s()).undo.back().label, "Colour");
}

TEST_F(ColourSection, TheFormMakesTheGlyphAColourGlyphAndCancelChangesNothing) {
  // Builds its own font with A alone, so that neither A.base, A.accent nor a palette exists before
  // the form is used.
  use_font({"A"}, {"A"});
  s().dock_top_tab[1] = 1;  // the Edit view's Glyph tab
  s().side_panel.open_colour = true;
  frames(2);
  ASSERT_TRUE(font().palettes.empty());
  click(at("Make a colour glyph\xE2\x80\xA6", WidgetRole::Button));
  panel();
  EXPECT_TRUE(drawn("The selection (0\xC2\xA0" "contours)"));
  EXPECT_TRUE(drawn("\xE2\x86\x92 A.base \xC2\xB7 Text"));
  // Counted after the form was opened: Cancel must add nothing to it, and the later Create exactly
  // one step.
  const std::size_t steps = doc(s()).undo.size();
  click(at("Cancel", WidgetRole::Button));
  EXPECT_EQ(doc(s()).undo.size(), steps);
  EXPECT_FALSE(s().side_panel.color_glyph_form_open);

  panel();
  click(at("Make a colour glyph\xE2\x80\xA6", WidgetRole::Button));
  panel();
  click(at("Create", WidgetRole::Button));
  EXPECT_EQ(s().status_text, "A: colour glyph, A.base + A.accent");
  EXPECT_FALSE(s().side_panel.color_glyph_form_open);
  ASSERT_EQ(font().palettes.size(), 1u);
  // Colour 0 of the accent needs a palette to point into, so Create adds one with the default
  // colour when the font has none. Palette, layers and new glyphs together make a single undo
  // step.
  EXPECT_EQ(font().palettes[0], (quillora::Palette{kDefaultPaletteColor}));
  ASSERT_EQ(font().glyphs[0]->color_layers.size(), 2u);
  EXPECT_EQ(doc(s()).undo.size(), steps + 1);
  EXPECT_EQ(doc(s()).undo.back().label, "Colour");
  panel();
  EXPECT_EQ(row_labels().size(), 2u);
}

}  // namespace
