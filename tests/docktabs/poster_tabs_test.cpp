// The Poster view's Element rows, Page tab, Export tab and export window body
// drawn headless, with the edits behind them and the bar's pickers.
#include "app/dock/filter_rows.h"
#include "app/poster/poster_page_ops.h"
#include "app/ui/poster/poster_dock_tabs.h"
#include "app/ui/poster/poster_panels.h"
#include "docktabs_fixture.h"
#include "core/poster/poster_geometry.h"

namespace quillora {
namespace {

// Runs the dock bodies on the application state that the base fixture sets up, so the base SetUp
// has to come before ensure_poster_state. The tests pick an item by writing its index to the
// view's selection, draw a body, then read the poster back.
class PosterTabs : public DockTabs {
 protected:
  void SetUp() override {
    DockTabs::SetUp();
    ensure_poster_state(s());
  }
  void element() { ui::poster_element_body(s(), s().palette); }
  void page() { ui::poster_page_tab(s(), s().palette); }
  // Holds for text frames alone: std::get throws std::bad_variant_access when the item at i is a
  // shape.
  TextFrame& frame_at(std::size_t i) { return std::get<TextFrame>(poster().items[i]); }
  // Presses the field, drags it over a few frames, releases it: one gesture.
  void drag_field(const std::string& label, const std::function<void()>& body, float dx) {
    draw(body);
    ImGuiIO& io = ImGui::GetIO();
    // Measured once, before the press, so that the moves below are offsets from one fixed point.
    const ImVec2 at = control_centre(label);
    io.MousePos = at;
    // One frame with the pointer resting on the field before the button goes down, so that ImGui
    // already sees it hovered when the press arrives.
    draw(body);
    io.MouseDown[0] = true;
    draw(body);
    for (int i = 1; i <= 4; ++i) {
      // Four equal moves: a dx of 60 puts the pointer 15, 30, 45 and then 60 pixels to the right,
      // with a frame drawn at each, so the value changes several times within one press.
      io.MousePos = ImVec2(at.x + dx * float(i) / 4, at.y);
      draw(body);
    }
    io.MouseDown[0] = false;
    draw(body);
    io.MousePos = ImVec2(-1, -1);
    draw(body);
    // Closes the gesture once the release has been drawn. The size test counts on the whole drag
    // leaving a single undo step.
    end_poster_gesture(s());
  }
};

TEST_F(PosterTabs, NothingSelectedShowsTheEmptyState) {
  draw([&] { element(); });
  EXPECT_TRUE(widget_drawn("Nothing selected. Click a frame on the page, or drag one with the Text frame, Rectangle, "
                           "Ellipse or Rule tool."));
}

TEST_F(PosterTabs, ADragOnTheSizeIsOneStepAndTheSizeStaysInItsBounds) {
  add_text_frame(s(), "Titre", "", {}, 10, 10, 40, 20, 12);
  view().selection = 0;
  // Counted after the frame is added, so that the addition's own step stays out of the comparison.
  const std::size_t steps = doc(s()).undo.size();
  drag_field("Size", [&] { element(); }, 60);
  EXPECT_GT(frame_at(0).size, 12);
  EXPECT_EQ(doc(s()).undo.size(), steps + 1);
  // A single undo goes back to 12, the value before the press, and not to a size from the middle
  // of the drag.
  undo_command(s());
  EXPECT_EQ(frame_at(0).size, 12);
  // Out-of-range sizes are moved to the nearest bound and not refused: 1 becomes 2, and 900
  // becomes 600.
  set_frame_size(s(), 0, 1);
  EXPECT_EQ(frame_at(0).size, 2);
  set_frame_size(s(), 0, 900);
  EXPECT_EQ(frame_at(0).size, 600);
}

TEST_F(PosterTabs, LeadingZeroFollowsTheBaselineGrid) {
  add_text_frame(s(), "Titre", "", {}, 10, 10, 40, 20, 12);
  view().selection = 0;
  draw([&] { element(); });
  EXPECT_TRUE(widget_drawn("= baseline grid"));
  EXPECT_TRUE(widget_drawn("Text frame"));
  // Written straight into the item, without a command; the next draw reads it. Any leading other
  // than zero is the frame's own and takes the grid note away.
  frame_at(0).leading = 14;
  draw([&] { element(); });
  EXPECT_FALSE(widget_drawn("= baseline grid"));
}

TEST_F(PosterTabs, StrokeOffKeepsTheWidthAndAFrameKeepsOneMillimetre) {
  add_rectangle(s(), 10, 10, 40, 20);
  view().selection = 0;
  // A colour and a width that differ from what the box sets itself, so the clicks below show which
  // of the two survives.
  set_shape_stroke(s(), 0, Rgb{1, 2, 3}, 0.8);
  click("Stroke", [&] { element(); });
  // This reference is read before the next click and not after it; the item is then fetched again,
  // since the click edits the poster.
  const ShapeItem& shape = std::get<ShapeItem>(poster().items[0]);
  EXPECT_FALSE(shape.stroke);
  EXPECT_DOUBLE_EQ(shape.stroke_width, 0.8);
  click("Stroke", [&] { element(); });
  // Switching the stroke off drops the colour {1, 2, 3}, so switching it on again starts from {17,
  // 17, 17}, while the width had stayed at 0.8.
  EXPECT_EQ(std::get<ShapeItem>(poster().items[0]).stroke, std::optional<Rgb>(Rgb{17, 17, 17}));
  add_text_frame(s(), "Titre", "", {}, 0, 0, 40, 20, 12);
  // The asked width of 0.5 is raised to 1.
  set_poster_item_rect(s(), 1, 0, 0, 0.5, 20);
  EXPECT_DOUBLE_EQ(frame_at(1).w, 1);
}

TEST_F(PosterTabs, DuplicateGoesOnTopFiveMillimetresAwayAndDeleteClearsTheSelection) {
  add_rectangle(s(), 10, 10, 40, 20);
  // A second item above the first tells the two possible places apart: a copy on top gets index 2,
  // one placed right after its source would get 1.
  add_rectangle(s(), 0, 0, 5, 5);
  view().selection = 0;
  click("Duplicate", [&] { element(); });
  ASSERT_EQ(poster().items.size(), 3u);
  const Rect r = poster_item_rect(poster().items[2]);
  EXPECT_EQ(r.x_min, 15);
  EXPECT_EQ(r.y_min, 15);
  EXPECT_EQ(r.x_max - r.x_min, 40);
  EXPECT_EQ(r.y_max - r.y_min, 20);
  EXPECT_EQ(view().selection, std::optional<std::size_t>(2));
  // The copy became the selection, so this removes the copy and leaves the two original
  // rectangles.
  click("Delete", [&] { element(); });
  EXPECT_EQ(poster().items.size(), 2u);
  EXPECT_FALSE(view().selection);
}

TEST_F(PosterTabs, TheCanonAndTheSizeBoundsOfThePage) {
  poster().width = 210, poster().height = 297;
  view().fitted = true;
  // The canon works in ninths of the page. On 210 by 297 that is one ninth of the height (33), two
  // of the width (46.67), two of the height (66) and one of the width (23.33): top, right, bottom,
  // left.
  click("Van de Graaf canon", [&] { page(); });
  const auto m = poster().margins;
  EXPECT_DOUBLE_EQ(m[0], 297.0 / 9);
  EXPECT_DOUBLE_EQ(m[1], 420.0 / 9);
  EXPECT_DOUBLE_EQ(m[2], 594.0 / 9);
  EXPECT_DOUBLE_EQ(m[3], 210.0 / 9);
  EXPECT_TRUE(view().fitted);  // margins leave the view alone
  // Each margin is held between 0 and 200 by itself: -5 becomes 0, 300 becomes 200, and the 10
  // between them stays.
  set_poster_margins(s(), {-5, 10, 300, 0});
  EXPECT_EQ(poster().margins, (std::array<double, 4>{0, 10, 200, 0}));
  // The width is raised from 10 to 20, and unlike a margin edit a new page size clears the fitted
  // flag.
  set_poster_page_size(s(), 10, 297);
  EXPECT_EQ(poster().width, 20);
  EXPECT_FALSE(view().fitted);
  set_poster_page_size(s(), 3000, 297);
  EXPECT_EQ(poster().width, 2000);
}

TEST_F(PosterTabs, DuplicatingAndDeletingPosters) {
  poster().name = "Affiche";
  draw([&] { page(); });
  // A lone poster has no delete button.
  EXPECT_FALSE(widget_drawn("Delete poster"));
  s().lang = Lang::Fr;
  click("Dupliquer l'affiche", [&] { page(); });
  ASSERT_EQ(doc(s()).font->posters.size(), 2u);
  EXPECT_EQ(doc(s()).font->posters[1].name, "Affiche (copie)");
  EXPECT_EQ(view().current_poster, 1u);
  s().lang = Lang::En;
  // Duplicating moved the view to the copy, so the first poster is made current again.
  view().current_poster = 0;
  view().selection = 0;
  duplicate_current_poster(s());
  // The new copy goes to the end of the list, behind the French one, and its suffix follows the
  // interface language at the time of the call.
  EXPECT_EQ(doc(s()).font->posters.back().name, "Affiche (copy)");
  view().current_poster = 0;
  doc(s()).font->posters[1].name = "Second";
  // Removing index 0 of three moves the rest down by one: Second becomes the current poster while
  // the index stays 0.
  click("Delete poster", [&] { page(); });
  EXPECT_EQ(doc(s()).font->posters.size(), 2u);
  EXPECT_EQ(poster().name, "Second");
  EXPECT_EQ(view().current_poster, 0u);
}

TEST_F(PosterTabs, ExportTabRaisesTheWindowAndShowsTheLastMessage) {
  const auto tab = [&] { ui::poster_export_tab(s(), s().palette); };
  draw(tab);
  EXPECT_FALSE(widget_drawn("SVG written · 1 KB"));
  click("Export poster\u2026", tab);
  EXPECT_TRUE(view().export_open);
  view().export_message = "SVG written · 1 KB";
  draw(tab);
  EXPECT_TRUE(widget_drawn("SVG written · 1 KB"));
}

TEST_F(PosterTabs, ExportPanelBleedBoxAndTheEveryPosterBox) {
  std::optional<std::string> chosen;
  // Overwritten by each frame drawn. A click draws one more frame after the release frame, so what
  // remains here is the answer of that last frame.
  const auto panel = [&] { chosen = ui::poster_export_panel(s()); };
  draw(panel);
  EXPECT_FALSE(widget_drawn("PDF: every poster (1 pages)"));
  click("3 mm bleed and crop marks", panel);
  EXPECT_EQ(view().export_options.bleed, 3);
  EXPECT_TRUE(view().export_options.crop_marks);
  click("3 mm bleed and crop marks", panel);
  EXPECT_EQ(view().export_options.bleed, 0);
  EXPECT_FALSE(view().export_options.crop_marks);
  // Neither the box's own 3 mm nor its crop marks are set now, and the box still has to show as
  // ticked.
  view().export_options.bleed = 5;
  doc(s()).font->posters.push_back(Poster{});
  draw(panel);
  EXPECT_TRUE(widget_drawn("PDF: every poster (2 pages)"));
  for (const auto& w : ui::widget_record())
    if (w.label == "3 mm bleed and crop marks") { EXPECT_EQ(w.selected, std::optional<bool>(true)); }
  click("600 dpi", panel);
  EXPECT_EQ(view().png_dpi, 600);
  click("SVG", panel);
  EXPECT_FALSE(chosen);  // the frame after the click hands nothing back
}

TEST_F(PosterTabs, PageFormatsKeepTheOrientationAndEachClickIsAStep) {
  // Looks a format up by its exact name and gives a default PageFormat when none matches.
  const auto format = [](const char* name) {
    for (const PageFormat& f : page_formats())
      if (std::string(f.name) == name) return f;
    return PageFormat{};
  };
  poster().width = 297, poster().height = 210;
  set_page_format(s(), format("A4"));
  EXPECT_EQ(poster().width, 297);
  EXPECT_EQ(poster().height, 210);
  // A square page has no orientation to keep, so A4 comes out upright, 210 by 297.
  poster().width = 210, poster().height = 210;
  set_page_format(s(), format("A4"));
  EXPECT_EQ(poster().width, 210);
  EXPECT_EQ(poster().height, 297);
  const std::size_t steps = doc(s()).undo.size();
  set_page_format(s(), format("Carré 210"));
  // Choosing the same format again changes no size but still counts as a step.
  set_page_format(s(), format("Carré 210"));
  EXPECT_EQ(doc(s()).undo.size(), steps + 2);
  EXPECT_EQ(poster().width, 210);
  EXPECT_EQ(poster().height, 210);
  view().selection = 0;
  view().fitted = true;
  // Choosing the poster that is already current still clears the selection and the fitted flag.
  choose_poster(s(), view().current_poster);
  EXPECT_FALSE(view().selection);
  EXPECT_FALSE(view().fitted);
}

TEST_F(PosterTabs, LayerSizesRoundHalvesToTheEvenNeighbour) {
  // 120.5 goes down to 120 and 79.5 goes up to 80, the even number in both cases; rounding halves
  // up would give 121.
  add_rectangle(s(), 0, 0, 120.5, 79.5);
  EXPECT_EQ(ui::layer_row_detail(poster().items[0], Lang::Fr), "forme · 120 × 80");
}

TEST(ListedScripts, AnActiveFilterStaysListedWithoutGlyphs) {
  const CharScript order[] = {CharScript::Latin, CharScript::Greek, CharScript::Cyrillic};
  const std::map<CharScript, std::size_t> counts = {{CharScript::Latin, 3}};
  EXPECT_EQ(listed_scripts(order, counts, std::nullopt), (std::vector<CharScript>{CharScript::Latin}));
  // Cyrillic has no count but is the active filter, so it stays, in its place in the given order.
  // Greek has neither and is left out.
  EXPECT_EQ(listed_scripts(order, counts, CharScript::Cyrillic),
            (std::vector<CharScript>{CharScript::Latin, CharScript::Cyrillic}));
}

}  // namespace
}  // namespace quillora
