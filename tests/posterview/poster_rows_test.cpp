// The Element and Layers rows of the Poster view in headless frames.
#include <imgui.h>

#include "app/ui/poster/poster_panels.h"
#include "app/ui/widget_record.h"
#include "poster_fixture.h"

namespace quillora {
namespace {

// Runs the panel bodies in ImGui frames and looks up widgets by label, so a test can press a row
// and then check the poster, selection or undo steps. The click here hides the fixture's click on
// a page point.
class PosterRows : public PosterFixture {
 protected:
  void draw(const std::function<void()>& body) { frame(body, ImVec2(360, 600)); }
  // Draws once to find the widget, then presses and releases the button over it.
  void click(const std::string& label, const std::function<void()>& body) {
    draw(body);
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = widget_centre(label);
    // One frame with the pointer over the widget and the button still up, so that the press lands
    // on an item already hovered.
    draw(body);
    io.MouseDown[0] = true;
    draw(body);
    io.MouseDown[0] = false;
    draw(body);
    // The pointer stays in ImGui's state between frames; moved off, it hovers nothing in later
    // draws.
    io.MousePos = ImVec2(-1, -1);
  }
};

TEST_F(PosterRows, FillRowTicksTheDefaultInkAndIsAbsentForRules) {
  s().lang = Lang::En;
  ensure_poster_state(s());
  add_rectangle(s(), 10, 10, 20, 20);
  set_shape_fill(s(), 0, std::nullopt);
  const auto body = [&] { ui::poster_element_body(s(), s().palette); };
  view().selection = 0;
  // Counted after the setup, so the difference below is the click's alone.
  const std::size_t steps = doc(s()).undo.size();
  click("Fill", body);
  EXPECT_EQ(std::get<ShapeItem>(poster().items[0]).fill, std::optional<Rgb>(Rgb{17, 17, 17}));
  EXPECT_EQ(doc(s()).undo.size(), steps + 1);
  poster().items.push_back(ShapeItem{.kind = ShapeKind::Line});
  view().selection = 1;
  draw(body);
  EXPECT_FALSE(widget_drawn("Fill"));
  EXPECT_FALSE(widget_drawn("Fill colour"));
}

TEST_F(PosterRows, AlignmentButtonsSetTheFrameAndStackingMovesTheSelection) {
  s().lang = Lang::En;
  ensure_poster_state(s());
  // Each x equals the starting index, so x_min still identifies a rectangle after reordering.
  for (int i = 0; i < 5; ++i) add_rectangle(s(), i, 0, 1, 1);
  view().selection = 2;
  const auto layers = [&] { ui::poster_layers_body(s(), s().palette); };
  click("Bring forward", layers);
  EXPECT_EQ(poster_item_rect(poster().items[3]).x_min, 2);
  EXPECT_EQ(view().selection, std::optional<std::size_t>(3));
  // The top object can only go down, the bottom one only up.
  view().selection = 4;
  draw(layers);
  EXPECT_FALSE(widget_drawn("Bring forward"));
  EXPECT_TRUE(widget_drawn("Send backward"));
  view().selection = 0;
  draw(layers);
  EXPECT_TRUE(widget_drawn("Bring forward"));
  EXPECT_FALSE(widget_drawn("Send backward"));

  // Lands at index 5, after the five rectangles; 120.4 shows as 120 and 39.6 as 40, so sizes are
  // rounded, not cut.
  add_text_frame(s(), "Titre", "", {}, 0, 0, 120.4, 39.6, 12);
  EXPECT_EQ(ui::layer_row_detail(poster().items[5], Lang::Fr), "texte · 120 × 40");
  view().selection = 5;
  const auto element = [&] { ui::poster_element_body(s(), s().palette); };
  click("Justify all", element);
  EXPECT_EQ(std::get<TextFrame>(poster().items[5]).align, Align::JustifyAll);
}

}  // namespace
}  // namespace quillora
