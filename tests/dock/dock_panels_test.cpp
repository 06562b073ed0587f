// The Masters, Font info and Categories tabs, the count pass behind them, the
// rows the dock lends to other panels and the Font view's options.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "app/app_fixture.h"
#include "app/shell/documents.h"
#include "app/dock/filter_rows.h"
#include "app/dock/master_rows.h"
#include "app/fontview/options.h"
#include "app/shell/touch.h"
#include "app/ui/dock/dock_panels.h"
#include "app/ui/dock/lent_rows.h"
#include "app/ui/fontview/font_grid.h"
#include "app/ui/fontview/font_view_options.h"
#include "platform/files.h"

namespace quillora {
namespace {

// No-break space as its two UTF-8 bytes. It is kept apart and concatenated so that the expected
// texts show where a plain space would not match.
const std::string nb = "\xC2\xA0";

// One closed contour with corners at 0 and size. The layer width stays 500 whatever the size, so
// squares of different sizes differ in their nodes alone.
Layer square(double size) {
  Layer layer;
  layer.width = 500;
  Contour c;
  c.closed = true;
  // The first element spells out std::pair because the type of the braced list is deduced from it;
  // the bare braces after it are converted to that type.
  for (auto [x, y] : {std::pair{0.0, 0.0}, {size, 0.0}, {size, size}, {0.0, size}}) c.nodes.push_back(Node{x, y});
  layer.contours.push_back(c);
  return layer;
}

// The texts follow the axis list, not the master's own map: wght comes before wdth although the
// location names wdth first. 99.6 becomes 100, and a master without coordinates gives an empty
// text.
TEST(MasterRows, LocationsFollowTheAxesToTheNearestWholeNumber) {
  std::vector<Master> masters(3);
  masters[0].name = "Light";
  masters[0].location = Location{{"wdth", 99.6}, {"wght", 300.0}, {"slnt", -4.0}};
  masters[1].name = "Empty";
  masters[2].name = "Bold";
  masters[2].location = Location{{"wght", -0.4}};
  const std::vector<Axis> axes = {Axis{"wght", "Weight"}, Axis{"wdth", "Width"}};
  const auto rows = master_rows(masters, axes);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].location_text, "wght 300 \xC2\xB7 wdth 100");  // axis order; slnt is no axis
  EXPECT_EQ(rows[1].location_text, "");
  // -0.4 rounds to negative zero and the sign stays in the text.
  EXPECT_EQ(rows[2].location_text, "wght -0");
  // Without axes nothing is listed, even for a master that has three coordinates.
  EXPECT_EQ(master_rows(masters, {}).front().location_text, "");
  // The shortcut counts from 1, so row 1 answers Ctrl+2. An empty location leaves no second
  // separator between the name and the shortcut.
  EXPECT_EQ(master_row_description(rows[1]), "Empty \xC2\xB7 Ctrl+2");
  // Ties go to the even neighbour: 2.5 gives 2 while 3.5 gives 4.
  EXPECT_EQ(whole_number_text(2.5), "2");
  EXPECT_EQ(whole_number_text(3.5), "4");
}

// Exact wording in both languages. French puts a no-break space before the colon where English has
// none, and zero incompatible glyphs selects a different sentence rather than a count of 0.
TEST(MasterRows, FooterTexts) {
  EXPECT_EQ(masters_footer_note(1, Lang::En), "A single master. Axes and masters are created in Font info.");
  EXPECT_EQ(masters_footer_note(2, Lang::Fr), "Ctrl+1, Ctrl+2…" + nb + ": changer de master.");
  EXPECT_EQ(masters_footer_note(2, Lang::En), "Ctrl+1, Ctrl+2…: switch master.");
  EXPECT_EQ(masters_compatibility_line(3, Lang::En), "3" + nb + "glyphs not interpolable.");
  EXPECT_EQ(masters_compatibility_line(1, Lang::Fr), "1" + nb + "glyphe non interpolable.");
  EXPECT_EQ(masters_compatibility_line(0, Lang::En), "All glyphs are compatible.");
  // Counts of a thousand and more are grouped, with a comma in English.
  EXPECT_EQ(masters_compatibility_line(1234, Lang::En), "1,234" + nb + "glyphs not interpolable.");
}

// Each number agrees with its own word. In French 0 takes the singular "échangé" and 2 the plural,
// while "sans équivalent" does not change; thousands are split by a no-break space instead of a
// comma.
TEST(LentTexts, CrossingCountsAndModuleCaption) {
  EXPECT_EQ(crossing_counts_text(1, 1, 1, Lang::En), "1 glyph · 1 swapped · 1 without counterpart");
  EXPECT_EQ(crossing_counts_text(2, 0, 2, Lang::En), "2 glyphs · 0 swapped · 2 without counterpart");
  EXPECT_EQ(crossing_counts_text(1234, 2, 0, Lang::En), "1,234 glyphs · 2 swapped · 0 without counterpart");
  EXPECT_EQ(crossing_counts_text(1, 0, 2, Lang::Fr), "1 glyphe · 0 échangé · 2 sans équivalent");
  EXPECT_EQ(crossing_counts_text(1234, 2, 0, Lang::Fr), "1\u00a0234 glyphes · 2 échangés · 0 sans équivalent");
  // 0.375 is 37.5 % and shows as 38 %. The last argument decides the ending: false adds "commun",
  // true leaves it out.
  EXPECT_EQ(module_style_caption_text(Lang::Fr, 1, 12, 0.375, false), "Losange → Carré · 38 % · commun");
  // A value within a hair of a named style still gets the name, so 1.0000004 reads Diamond. 3 has
  // no name and is written as a number with one decimal.
  EXPECT_EQ(module_style_caption_text(Lang::En, 1.0000004, 3, 0.5, true), "Diamond → 3.0 · 50 %");
}

TEST(FontViewOptions, PresetsAndSelectionCaption) {
  // Joins the labels of all matching presets, so an expected "M" also proves that no second preset
  // is lit at that size.
  auto chosen = [](float cell) {
    std::string out;
    for (const CellPreset& p : kCellPresets)
      if (cell_preset_chosen(cell, p)) out += p.label;
    return out;
  };
  EXPECT_EQ(chosen(92.5f), "M");
  EXPECT_EQ(chosen(93), "");
  // A preset matches within a tolerance: S sets a cell of 64, and 63.2 is 0.8 away from it. Above,
  // 92.5 still counts as M while 93 is already outside.
  EXPECT_EQ(chosen(63.2f), "S");
  EXPECT_EQ(chosen(128), "L");
  EXPECT_EQ(selection_caption(1, Lang::Fr), "1" + nb + "sélectionné");
  EXPECT_EQ(selection_caption(2, Lang::Fr), "2" + nb + "sélectionnés");
  EXPECT_EQ(selection_caption(1, Lang::En), "1" + nb + "selected");
  EXPECT_EQ(selection_caption(2, Lang::En), "2" + nb + "selected");
}

// Shared steps for the panel tests: use_font makes a document, draw runs one frame of a panel, and
// find reads what that frame recorded. The panels and counts() work on the same s().dock_counts,
// whose rebuilt number tells how many passes over the font were made.
class DockPanels : public AppFixture {
 protected:
  // Glyphs A, B, Alpha (Greek) and one, drawn in every master; `masters` masters.
  void use_font(std::size_t masters) {
    auto f = std::make_shared<Font>();
    // The font starts with one master, so the loop adds masters - 1 more, each created from the
    // first. They must exist before the glyphs below, which get a layer for each master present at
    // that time.
    for (std::size_t m = 1; m < masters; ++m) create_master(*f, "M" + std::to_string(m), f->masters[0].id);
    for (auto [name, cp] : {std::pair{"A", 0x41u}, {"B", 0x42u}, {"Alpha", 0x391u}, {"one", 0x31u}}) {
      Glyph g = new_glyph(name, cp);
      for (const Master& m : f->masters) g.layers[m.id] = square(100);
      f->glyphs.push_back(std::move(g));
    }
    // The glyphs were pushed straight into the list, so the index is rebuilt before the tests look
    // glyphs up by name. The tests that insert or erase glyphs do the same.
    reindex_glyphs(*f);
    make_active_document(s(), f, std::nullopt);
    s().show_welcome = false;
    // The labels the tests search for are mostly English, so the language is fixed here instead of
    // left to the settings.
    s().lang = Lang::En;
  }
  // Makes the glyph's second master layer incompatible (two contours).
  void break_glyph(const std::string& name) {
    // The name must exist, as the result is dereferenced unchecked, and the font needs at least
    // two masters for masters[1] below.
    const std::size_t g = *glyph_index(*doc(s()).font, name);
    Layer& layer = edit_glyph(*doc(s()).font, g).layers[doc(s()).font->masters[1].id];
    // The first master keeps one contour and this one now has two, so the glyph cannot be
    // interpolated.
    layer.contours.push_back(square(50).contours[0]);
    // Marks the edit, so that counts kept for the earlier generation are made again at the next
    // frame.
    touch(s());
  }
  // The body is a plain function pointer: panel functions and lambdas without captures fit,
  // lambdas with captures must call frame themselves. The area is 284 by 800, narrow and tall like
  // a dock.
  void draw(void (*body)(AppState&, const ui::Palette&)) {
    frame([&] { body(s(), s().palette); }, ImVec2(284, 800));
  }
  // Gives the first widget with exactly this label, or nullptr. The pointer leads into the record
  // of the last frame, so take what you need from it before drawing again.
  const ui::RecordedWidget* find(const std::string& label) {
    for (const auto& w : ui::widget_record())
      if (w.label == label) return &w;
    return nullptr;
  }
  // Press and release need a frame each, because an ImGui button by default answers when the mouse
  // is released over it. The pointer stays at p afterwards, and the record is that of the release
  // frame.
  void click_at(ImVec2 p, void (*body)(AppState&, const ui::Palette&)) {
    ImGui::GetIO().MousePos = p;
    ImGui::GetIO().MouseDown[0] = true;
    draw(body);
    ImGui::GetIO().MouseDown[0] = false;
    draw(body);
  }
  // Refreshes the panels' own counts with the document, edit generation and master as they are
  // now. If these are unchanged since the last pass, rebuilt stays as it was; otherwise this call
  // makes the pass that a later draw would have made.
  const FilterCounts& counts() {
    return refresh_filter_counts(s().dock_counts, doc(s()).font_view.memberships, *doc(s()).font, s().edit_generation, doc(s()).id,
                                 doc(s()).current_master);
  }
};

TEST_F(DockPanels, OneMasterShowsItsRowAndTheNoteOnly) {
  use_font(1);
  draw(ui::masters_panel);
  const auto* row = find(doc(s()).font->masters[0].name + " \xC2\xB7 Ctrl+1");
  ASSERT_TRUE(row);
  // A new document has its first master current, so the single row is drawn as selected.
  EXPECT_EQ(row->selected, true);
  EXPECT_TRUE(find("A single master. Axes and masters are created in Font info."));
  EXPECT_FALSE(find("All glyphs are compatible."));
  EXPECT_EQ(s().dock_counts.rebuilt, 0u);  // no compatibility pass for one master
}

TEST_F(DockPanels, FooterCountsExportedGlyphsThatCannotBeInterpolated) {
  use_font(2);
  draw(ui::masters_panel);
  EXPECT_TRUE(find("All glyphs are compatible."));
  // All four glyphs are broken, so the two numbers checked below can differ only through the
  // export flag.
  for (const char* name : {"A", "B", "one", "Alpha"}) break_glyph(name);
  // Alpha stays incompatible but is no longer exported: the footer says 4 - 1 = 3 while the filter
  // keeps counting 4.
  edit_glyph(*doc(s()).font, *glyph_index(*doc(s()).font, "Alpha")).export_ = false;
  touch(s());
  draw(ui::masters_panel);
  EXPECT_TRUE(find("3" + nb + "glyphs not interpolable."));
  EXPECT_EQ(counts().not_interpolable, 4u);  // the filter counts every glyph
}

TEST_F(DockPanels, ARowClickSwitchesTheMasterAndClearsTheNodeSelection) {
  use_font(3);
  doc(s()).current_master = "gone";  // a deleted master: no row is current
  // Gives the click something to clear; an empty selection would prove nothing.
  doc(s()).editor.node_selection.insert(NodeRef{0, 0});
  draw(ui::masters_panel);
  // Master rows are recognised as buttons whose label holds a shortcut, which leaves the other
  // widgets of the panel out of the check.
  for (const auto& w : ui::widget_record())
    if (w.role == ui::WidgetRole::Button && w.label.find("Ctrl+") != std::string::npos) { EXPECT_EQ(w.selected, false) << w.label; }
  const auto* second = find(doc(s()).font->masters[1].name + " \xC2\xB7 Ctrl+2");
  ASSERT_TRUE(second);
  // The centre is computed before click_at draws, while the pointer into the record still holds.
  click_at(ImVec2(second->rect.centre().x, second->rect.centre().y), ui::masters_panel);
  EXPECT_EQ(doc(s()).current_master, doc(s()).font->masters[1].id);
  EXPECT_TRUE(doc(s()).editor.node_selection.empty());
  EXPECT_TRUE(doc(s()).undo.empty());  // view state, not font data
}

TEST_F(DockPanels, CountsComeFromOnePassPerGenerationAndMatchTheFilters) {
  use_font(2);
  break_glyph("B");
  // Glyph 0 is A, the first that use_font adds. With a broken glyph, a colour glyph and an undrawn
  // one, the filters for these cases have members to compare.
  edit_glyph(*doc(s()).font, 0).color_layers = {{"B", 0}};
  Glyph empty = new_glyph("space", 0x20);
  // The glyph is moved into the font inside the callback, and the index is rebuilt before the edit
  // ends.
  recorded_font_edit(s(), [&](Font& f) {
    insert_glyph(f, std::move(empty));
    reindex_glyphs(f);
  });
  const FilterCounts& c = counts();
  // The first call has made its pass by now, so this number is the base for the steps checked
  // below. It is copied because c follows later passes.
  const uint64_t passes = c.rebuilt;
  // Memberships built apart from those of the document, so that the counts are compared with a
  // second computation and not with themselves.
  FilterMemberships fresh;
  refresh_filter_memberships(fresh, *doc(s()).font, s().edit_generation, doc(s()).id, doc(s()).current_master);
  const FilterContext ctx{*doc(s()).font, doc(s()).current_master, fresh};
  const GlyphFilter colour{7, 0};
  // Each row's count must equal the number of glyphs its own filter keeps, for the glyph filters
  // and the scripts alike.
  for (const auto& rows : {glyph_filter_rows(c, colour, Lang::En), script_filter_rows(c, colour, Lang::En)})
    for (const FilterRow& row : rows) EXPECT_EQ(row.count, filter_member_count(ctx, row.filter)) << row.label;
  counts();
  draw(ui::glyph_filter_panel);
  EXPECT_EQ(s().dock_counts.rebuilt, passes);  // steady frames reuse the pass
  // The edit generation does not change here. The counts also depend on the current master, so the
  // switch alone calls for a new pass.
  doc(s()).current_master = doc(s()).font->masters[1].id;
  draw(ui::glyph_filter_panel);
  EXPECT_EQ(s().dock_counts.rebuilt, passes + 1);  // a master switch
  break_glyph("one");
  draw(ui::glyph_filter_panel);
  EXPECT_EQ(s().dock_counts.rebuilt, passes + 2);  // an edit
  // B from the start of the test and one from the last edit make the 2.
  EXPECT_TRUE(find("Not interpolable 2"));
}

// The Font view's filter line counts its filter from the same pass: steady
// frames and a change of filter reuse it, an edit renews it, and the count
// stays the glyphs the filter keeps.
TEST_F(DockPanels, FilterLineCountFollowsEditsWithoutAScanPerFrame) {
  use_font(1);
  s().lang = Lang::En;
  // Fits font_view_body, which takes no palette, to the shape draw expects. It captures nothing,
  // so it converts to a function pointer.
  const auto body = [](AppState& st, const ui::Palette&) { ui::font_view_body(st); };
  // Builds the whole expected line, with the singular for one glyph: 4 gives "4 glyphs" and 1
  // gives "1 glyph".
  const auto line = [](GlyphFilterKind kind, std::size_t n) {
    return "Filter: " + std::string(glyph_filter_name(GlyphFilter{uint8_t(kind), 0}, Lang::En)) + " \xC2\xB7 " +
           std::to_string(n) + nb + (n == 1 ? "glyph" : "glyphs");
  };
  draw(body);  // the view takes the document (and drops any filter)
  doc(s()).font_view.filter = GlyphFilter{uint8_t(GlyphFilterKind::Drawn), 0};
  draw(body);
  EXPECT_TRUE(find(line(GlyphFilterKind::Drawn, 4))) << line(GlyphFilterKind::Drawn, 4);
  // Read after the first frame with the filter, so that a pass made by that frame is not taken for
  // one of a steady frame.
  const uint64_t passes = s().dock_counts.rebuilt;
  draw(body);
  EXPECT_EQ(s().dock_counts.rebuilt, passes);  // steady frames reuse the pass
  // An edit that empties a glyph: the next frame counts one drawn glyph less.
  edit_glyph(*doc(s()).font, *glyph_index(*doc(s()).font, "B")).layers[doc(s()).font->masters[0].id].contours.clear();
  touch(s());
  draw(body);
  EXPECT_TRUE(find(line(GlyphFilterKind::Drawn, 3)));
  EXPECT_EQ(s().dock_counts.rebuilt, passes + 1);
  // Another filter takes its count from the same pass.
  doc(s()).font_view.filter = GlyphFilter{uint8_t(GlyphFilterKind::GhostsAndEmpty), 0};
  draw(body);
  // B, emptied above, is the one member, and this needed no further pass.
  EXPECT_TRUE(find(line(GlyphFilterKind::GhostsAndEmpty, 1)));
  EXPECT_EQ(s().dock_counts.rebuilt, passes + 1);
}

TEST_F(DockPanels, ConditionalRowsAndTheScriptsKeptWhileChosen) {
  use_font(1);
  // Flattens both lists for one active filter: glyph filters as bare labels, scripts as label and
  // count. "Greek 0" therefore means a row that is listed with no member.
  auto shown = [&](GlyphFilter current) {
    std::vector<std::string> out;
    for (const FilterRow& r : glyph_filter_rows(counts(), current, Lang::En)) out.emplace_back(r.label);
    for (const FilterRow& r : script_filter_rows(counts(), current, Lang::En)) out.push_back(std::string(r.label) + " " + std::to_string(r.count));
    return out;
  };
  auto has = [](const std::vector<std::string>& v, const std::string& x) { return std::find(v.begin(), v.end(), x) != v.end(); };
  auto rows = shown({});
  EXPECT_EQ(rows.front(), "All");
  // With a single master there is nothing to interpolate between, so the row is left out.
  EXPECT_FALSE(has(rows, "Not interpolable"));
  EXPECT_FALSE(has(rows, "Colour"));
  // A and B are the two Latin glyphs, Alpha the Greek one, and the digit counts among the common
  // signs. Cyrillic has no glyph and is not listed.
  EXPECT_TRUE(has(rows, "Latin 2"));
  EXPECT_TRUE(has(rows, "Greek 1"));
  EXPECT_TRUE(has(rows, "Common signs 1"));
  EXPECT_FALSE(has(rows, "Cyrillic 0"));
  rows = shown({8, 0});  // Colour layers chosen in a font without any
  EXPECT_TRUE(has(rows, "Colour") && has(rows, "Colour layers"));
  // The last Greek glyph deleted while the Greek filter is active.
  doc(s()).font_view.filter = GlyphFilter{2, uint8_t(CharScript::Greek)};
  // Index 2 is Alpha, third in the order of use_font.
  recorded_font_edit(s(), [&](Font& f) {
    f.glyphs.erase(f.glyphs.begin() + 2);
    reindex_glyphs(f);
  });
  EXPECT_TRUE(has(shown(doc(s()).font_view.filter), "Greek 0"));
  // The same font without the Greek filter: the empty row was kept for the active filter's sake
  // alone.
  EXPECT_FALSE(has(shown({}), "Greek 0"));
  // A click on a row makes it the filter.
  draw(ui::glyph_filter_panel);
  const auto* upper = find("Uppercase 2");
  ASSERT_TRUE(upper);
  click_at(ImVec2(upper->rect.centre().x, upper->rect.centre().y), ui::glyph_filter_panel);
  EXPECT_EQ(doc(s()).font_view.filter, (GlyphFilter{1, 0}));
  // One more frame, so that the record read below was drawn with the new filter already in place.
  draw(ui::glyph_filter_panel);
  EXPECT_EQ(find("Uppercase 2")->selected, true);
  EXPECT_TRUE(find("An amber dot marks a ghost: the drawing proposed for a still empty glyph."));
  const std::vector<CharScript> codes = {CharScript::Latin, CharScript::Greek};
  // The order is that of the codes. Greek has no count at all here, yet it is listed because it is
  // the chosen script.
  EXPECT_EQ(listed_scripts(codes, {{CharScript::Latin, 3}}, CharScript::Greek), codes);
  // A count of 0 and a missing count are treated alike when nothing is chosen: both scripts drop
  // out.
  EXPECT_EQ(listed_scripts(codes, {{CharScript::Greek, 0}}, std::nullopt), std::vector<CharScript>{});
}

// The rows of a Categories list the pointer and the keyboard are off are
// painted again from the frame before: the same vertices as the rows drawn
// as items, also where what comes before them moved their vertices in the
// draw list; recorded as before (left out of a record nobody reads whole),
// what follows them where it was; a row the pointer comes onto is an item
// again.
TEST_F(DockPanels, CategoriesRowsAtRestArePaintedAgainAsTheyWere) {
  use_font(1);
  // Copies of one frame's vertices and record, which must outlast the frames drawn after it.
  struct Drawn {
    std::vector<ImDrawVert> vertices;
    std::vector<ui::RecordedWidget> record;
  };
  auto draw_list = [&](bool mark_before) {
    frame([&] {
      // The small square comes first in the draw list and pushes the rows' vertices to later
      // positions, while the rows stay where they are on screen.
      if (mark_before) ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(0, 0), ImVec2(4, 4), 0xff0000ffu);
      ui::glyph_filter_panel(s(), s().palette);
    }, ImVec2(284, 800));
    Drawn d{frame_vertices(), ui::widget_record()};
    // The mark is taken out by its colour, so frames with and without it can be compared vertex by
    // vertex.
    std::erase_if(d.vertices, [](const ImDrawVert& v) { return v.col == 0xff0000ffu; });  // the mark
    return d;
  };
  // Compares labels, roles, selection and exact rectangles in order. The hover state and the ids
  // are not part of it.
  auto same_entries = [](const std::vector<ui::RecordedWidget>& a, const std::vector<ui::RecordedWidget>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i].label != b[i].label || a[i].role != b[i].role || a[i].selected != b[i].selected ||
          a[i].rect.min.x != b[i].rect.min.x || a[i].rect.min.y != b[i].rect.min.y ||
          a[i].rect.max.x != b[i].rect.max.x || a[i].rect.max.y != b[i].rect.max.y)
        return false;
    return true;
  };
  // Outside the window, so that no row is under the pointer.
  ImGui::GetIO().MousePos = ImVec2(-100, -100);
  const Drawn items = draw_list(false);  // the rows' first frame makes them items
  const Drawn painted = draw_list(false);
  const Drawn again = draw_list(false);
  const Drawn moved = draw_list(true);
  // Drawn once with the mark and once without, the rows' vertices shift forward and then back
  // again; both must give the first frame's picture.
  const Drawn after_move = draw_list(false);
  for (const Drawn* d : {&painted, &again, &moved, &after_move}) {
    EXPECT_TRUE(same_vertices(d->vertices, items.vertices));
    EXPECT_TRUE(same_entries(d->record, items.record));
  }
  ui::set_full_widget_record(false);
  const Drawn unread = draw_list(false);
  // Switched back before any check runs, as the rest of the test and its helpers read the full
  // record.
  ui::set_full_widget_record(true);
  EXPECT_TRUE(same_vertices(unread.vertices, items.vertices));
  const std::string note = "An amber dot marks a ghost: the drawing proposed for a still empty glyph.";
  std::vector<ui::RecordedWidget> kept;
  // The note and the heading are not rows. They follow rows in the panel, so their recorded places
  // show whether painted rows still take up their space.
  for (const auto& w : items.record)
    if (w.label == note || w.label == "SCRIPTS") kept.push_back(w);
  ASSERT_EQ(kept.size(), 2u);
  // Only the row the keyboard is on (the window's first item) is an item and
  // recorded with its texts.
  std::vector<ui::RecordedWidget> unread_kept;
  std::size_t rows = 0;
  for (const auto& w : unread.record) {
    if (w.label == note || w.label == "SCRIPTS") unread_kept.push_back(w);
    if (w.role == ui::WidgetRole::Button) {
      ++rows;
      EXPECT_EQ(w.id, ImGui::GetCurrentContext()->NavId);
    }
  }
  EXPECT_LE(rows, 1u);
  // Beyond the two kept texts, an item row may add at most three entries: 2 in total without such
  // a row, 5 with one.
  EXPECT_LE(unread.record.size(), kept.size() + 3 * rows);
  EXPECT_TRUE(same_entries(unread_kept, kept));
  const ui::RecordedWidget* upper = nullptr;
  // The label also carries the count, hence the search by its beginning. The pointer leads into
  // the copied record and stays good over the next frame.
  for (const auto& w : items.record)
    if (w.role == ui::WidgetRole::Button && w.label.starts_with("Uppercase")) upper = &w;
  ASSERT_TRUE(upper);
  ImGui::GetIO().MousePos = ImVec2(upper->rect.centre().x, upper->rect.centre().y);
  draw_list(false);
  ASSERT_TRUE(find(upper->label));
  EXPECT_TRUE(find(upper->label)->hovered);
}

TEST_F(DockPanels, FontInfoTabFoldsItsColours) {
  use_font(1);
  draw(ui::font_info_tab);
  EXPECT_TRUE(find("Open font info…"));
  const auto* header = find("Colours");
  ASSERT_TRUE(header);
  // The header's selected state tells whether the section is open; it starts closed.
  EXPECT_EQ(header->selected, false);
  click_at(ImVec2(header->rect.centre().x, header->rect.centre().y), ui::font_info_tab);
  EXPECT_TRUE(s().font_info_colours_open);
}

TEST_F(DockPanels, LentFieldsShowTheirValues) {
  double width = 12.6;
  frame([&] { ui::labelled_number_field(s().palette, "Width", width, 1, 80); });
  const auto* field = find("Width");
  ASSERT_TRUE(field);
  // The field shows whole numbers: 12.6 reads 13.
  for (const auto& w : ui::widget_record())
    if (w.role == ui::WidgetRole::TextField) { EXPECT_EQ(w.value, "13"); }
  double stored = 0;
  // A stored 0 stands for no choice, and the field then shows 1.25 em.
  frame([&] { ui::target_line_height_field(Lang::En, s().palette.text_muted, stored); });
  for (const auto& w : ui::widget_record())
    if (w.role == ui::WidgetRole::TextField) { EXPECT_EQ(w.value, "1.25 em"); }
  // A second frame, to see that showing the default does not write it into the stored value.
  frame([&] { ui::target_line_height_field(Lang::En, s().palette.text_muted, stored); });
  EXPECT_EQ(stored, 0);  // untouched
  stored = 1.4;
  frame([&] { ui::target_line_height_field(Lang::En, s().palette.text_muted, stored); });
  for (const auto& w : ui::widget_record())
    if (w.role == ui::WidgetRole::TextField) { EXPECT_EQ(w.value, "1.40 em"); }
}

TEST_F(DockPanels, ProofHeaderClosesTheBandAndKeepsTheTableChoice) {
  bool shown = true, table = true, repaint = false;
  // The lambda captures the three flags by reference, so it goes through frame and not draw; the
  // header changes them in place.
  auto header = [&] { frame([&] { ui::proof_band_header(s().palette, Lang::En, shown, table, repaint); }); };
  header();
  const auto* close = find("Close the proofs");
  ASSERT_TRUE(close);
  // The centre is copied because the next header() replaces the record that close points into.
  const ImVec2 at(close->rect.centre().x, close->rect.centre().y);
  ImGui::GetIO().MousePos = at;
  ImGui::GetIO().MouseDown[0] = true;
  header();
  ImGui::GetIO().MouseDown[0] = false;
  header();
  EXPECT_FALSE(shown);
  // Closing the band hides it and asks for a repaint, but the choice of the table survives for the
  // next opening.
  EXPECT_TRUE(table);
  EXPECT_TRUE(repaint);
}

TEST_F(DockPanels, APresetOfTheCellSizeIsSaved) {
  use_font(1);
  // Two selected glyphs bring up the caption and the Open and Delete buttons checked below.
  doc(s()).font_view.selection = {0, 1};
  auto bar = [&] { frame([&] { ui::font_view_options(s()); }, ImVec2(1400, 60)); };
  bar();
  EXPECT_TRUE(find("2" + nb + "selected"));
  EXPECT_TRUE(find("Open") && find("Delete"));
  const auto* small = find("S");
  ASSERT_TRUE(small);
  EXPECT_EQ(small->selected, false);
  ImGui::GetIO().MousePos = ImVec2(small->rect.centre().x, small->rect.centre().y);
  ImGui::GetIO().MouseDown[0] = true;
  bar();
  ImGui::GetIO().MouseDown[0] = false;
  bar();
  EXPECT_EQ(s().settings.cell, 64);
  // The click itself must have written the file: nothing in the test asks for a save.
  const auto bytes = read_file(settings_folder() / "settings.json");
  ASSERT_TRUE(bytes);
  const auto saved = settings_from_json(*bytes);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->cell, 64);
  // The button was last recorded during the click, so a new frame is drawn to see it as chosen.
  bar();
  EXPECT_EQ(find("S")->selected, true);
  EXPECT_TRUE(find("Search glyphs"));
}

}  // namespace
}  // namespace quillora
