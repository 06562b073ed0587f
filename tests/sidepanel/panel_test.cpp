// The glyph inspector driven headless: frames of the dock with a pointer and
// typed characters, checking the font, the undo steps and the status line.
#include <cmath>
#include <functional>
#include <map>

#include <gtest/gtest.h>
#include <imgui.h>

#include "app/ui/side_panel/sections.h"
#include "core/model/glyph_set.h"
#include "core/model/outline.h"
#include "panel_fixture.h"
#include "core/model/kerning.h"
#include "core/outline/metric_keys.h"

using namespace quillora;
using namespace quillora::ui;

// Each change to a number field must end up as one undo step, however many frames it took. drag()
// presses, moves a point at a time and releases, so a step per frame would show here as about
// thirty steps instead of one.
TEST_F(SidePanel, WidthDragIsOneStepAndNegativeWidthStoresZero) {
  use_font({"n"}, {"n"});
  const size_t steps = doc(s()).undo.size();
  drag("Width", 30, 30);
  // The bound is loose on purpose: the width starts at 300 and the pointer travels 30 points, but
  // how much of that travel becomes units is the widget's business. The test asks for a clear
  // move, not an exact width.
  EXPECT_GT(layer_of("n").width, 310);
  ASSERT_EQ(doc(s()).undo.size(), steps + 1);
  EXPECT_EQ(doc(s()).undo.back().label, "Width \xC2\xB7 n");
  // A second drag of the same field is a step of its own.
  drag("Width", 10, 5);
  EXPECT_EQ(doc(s()).undo.size(), steps + 2);

  // The characters arrive one per frame, so the field sees "-" before it sees "-5". The advance
  // must end at 0, never below.
  type_into_number("Width", "-5");
  click_away();
  EXPECT_EQ(layer_of("n").width, 0);
}

// The square runs from 50 to 150 in an advance of 300, so its sidebearings are 50 and 150. Typing
// 60 on the left shifts each node by +10, and the advance must grow by the same 10 to 310, or the
// right side would shrink to 140.
TEST_F(SidePanel, LeftSidebearingMovesTheOutlineAndTheWidth) {
  use_font({"n"}, {"n"});
  type_into_number("Left", "60");
  click_away();
  const Layer& l = layer_of("n");
  EXPECT_DOUBLE_EQ(l.contours[0].nodes[0].x, 60);
  EXPECT_DOUBLE_EQ(l.contours[0].nodes[1].x, 160);
  EXPECT_DOUBLE_EQ(l.width, 310);  // the right sidebearing keeps its 150
  EXPECT_EQ(doc(s()).undo.back().label, "Left sidebearing \xC2\xB7 n");
  // Undo brings back the layer before the whole typing.
  undo_command(s());
  // The layer is looked up again through layer_of after the undo; the reference l taken before it
  // is not read any more.
  EXPECT_DOUBLE_EQ(layer_of("n").contours[0].nodes[0].x, 50);
  EXPECT_DOUBLE_EQ(layer_of("n").width, 300);
}

// Putting the focus in a key field and leaving it must cost nothing. If the step were recorded on
// focus, a mere click would throw away the redo list and mark the document as modified.
TEST_F(SidePanel, MetricKeyFieldRecordsItsStepWithTheFirstChange) {
  use_font({"H", "n"}, {"n"});
  // Something to redo, and a document that is not modified.
  type_into_number("Width", "400");
  click_away();
  undo_command(s());
  // The typing and its undo may have touched this flag, so it is reset by hand. After that, the
  // click in and out of the key field is the one thing that could set it again.
  doc(s()).modified = false;
  ASSERT_EQ(doc(s()).redo.size(), 1u);
  panel();
  click(at("Keys left"));
  click_away();
  EXPECT_EQ(doc(s()).redo.size(), 1u);
  EXPECT_FALSE(doc(s()).modified);

  click(at("Keys left"));
  // The spaces around the key are typed on purpose: the stored key is "=H" without them. This time
  // there is a real change, so the redo entry left by the width undo must disappear.
  type(" =H ");
  click_away();
  EXPECT_EQ(layer_of("n").lsb_key, std::string("=H"));
  EXPECT_TRUE(doc(s()).redo.empty());
  EXPECT_EQ(doc(s()).undo.back().label, "Metric key \xC2\xB7 n");
}

// An empty key field offers its examples on hover, never as a text that
// reads like a key; a field holding a key has no such hover text.
TEST_F(SidePanel, EmptyKeyFieldsGiveExamplesOnHover) {
  // The font is built by hand instead of with use_font because n needs a right key from the start.
  // That gives one panel with both cases: two empty key fields with examples and one filled field
  // without.
  auto f = std::make_shared<Font>();
  for (const char* name : {"H", "n"}) {
    Glyph g = new_glyph(name);
    g.layers[f->masters[0].id] = square_layer(50, 150, 300);
    if (g.name == "n") g.layers[f->masters[0].id].rsb_key = "=H";
    f->glyphs.push_back(std::move(g));
  }
  reindex_glyphs(*f);
  use(f, {"n"});
  panel();
  std::map<std::string, std::string> hover;
  for (const auto& w : ui::widget_record())
    if (w.label.rfind("Keys ", 0) == 0) hover[w.label] = w.tooltip;
  EXPECT_EQ(hover["Keys left"], "For example: =H \u00B7 =auto");
  EXPECT_EQ(hover["Keys width"], "For example: =H+10");
  EXPECT_EQ(hover["Keys right"], "");
}

// The new-anchor field never proposes a name the glyph already has: it moves
// on to the first usual anchor the glyph lacks, and keeps a free name.
TEST_F(SidePanel, NewAnchorFieldProposesAMissingUsualAnchor) {
  auto f = std::make_shared<Font>();
  Glyph a = new_glyph("a", 0x61);
  a.layers[f->masters[0].id] = square_layer(50, 150, 300);
  a.layers[f->masters[0].id].anchors = {{"top", 100, 500}};
  f->glyphs.push_back(std::move(a));
  reindex_glyphs(*f);
  use(f, {"a"});
  // The section has to be open for its field to be drawn, and the proposal is brought up to date
  // while drawing. That is why a plain frame, with no click, is enough to turn "top" into
  // "bottom".
  s().side_panel.open_anchors = true;
  s().side_panel.new_anchor_name = "top";
  panel();
  EXPECT_EQ(s().side_panel.new_anchor_name, "bottom");
  s().side_panel.new_anchor_name = "ogonek";
  panel();
  EXPECT_EQ(s().side_panel.new_anchor_name, "ogonek");
}

// A rename reaches further than the glyph: metric keys of other glyphs and the substitutions of
// rules follow the new name. Feature code is left as written, and the status line says that it
// still holds the old name.
TEST_F(SidePanel, RenameDeducesTheCodePointAndRewritesKeysAndRules) {
  use_font({"newglyph", "o"}, {"newglyph"}, View::Font);
  doc(s()).font_view.selection = {0};
  // The key of o refers to newglyph with a prefix sign and an offset around the name. The rewrite
  // must replace the name alone, giving "=|eacute+10" with the rest intact.
  font().glyphs[1].edit().layers.begin()->second.lsb_key = "=|newglyph+10";
  font().rules.push_back(Rule{"r", "wght", 0, 1, {{"newglyph", "o"}}});
  font().features = "feature liga { sub newglyph o by o; } liga;";
  panel();
  s().side_panel.name_text = "eacute";  // as typed
  // Setting the text buffer stands in for the keyboard. The click gives the field the focus and
  // click_away takes it off again, which is the moment the text is applied. at() needs the frame
  // drawn before, since it looks through the widgets that were recorded.
  click(at("Name"));
  click_away();
  const Glyph* g = glyph_by_name(font(), "eacute");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->unicodes, std::vector<uint32_t>{0xE9});
  EXPECT_EQ(s().status_text,
            "Unicode U+00E9 deduced from the name \xC2\xB7 the feature code still names newglyph");
  EXPECT_EQ(layer_of("o").lsb_key, std::string("=|eacute+10"));
  EXPECT_EQ(font().rules[0].subs[0].first, "eacute");
  EXPECT_EQ(doc(s()).undo.back().label, "Rename glyph");
  panel();
  EXPECT_EQ(s().side_panel.unicode_text, "00E9");

  // A taken name is refused and the field shows the glyph's name again.
  s().side_panel.name_text = " o ";
  // The spaces around " o " do not make it a free name: the glyph o exists, so the rename is
  // refused and the field goes back to "eacute".
  click(at("Name"));
  click_away();
  EXPECT_EQ(s().status_text, "Empty or already used name.");
  EXPECT_EQ(s().side_panel.name_text, "eacute");
}

TEST_F(SidePanel, UnicodeFieldStoresTheTypedCodePointsInCanonicalForm) {
  use_font({"a"}, {"a"}, View::Font);
  doc(s()).font_view.selection = {0};
  panel();
  // Three ways of writing a code point, split by a comma and a semicolon. Plain 41 is read as
  // hexadecimal, the piece with the 0x prefix yields nothing, and the character é stands for
  // itself, so U+0041 and U+00E9 remain. The next frame writes them back with four digits and a
  // space.
  s().side_panel.unicode_text = "41, 0x42;\xC3\xA9";
  click(at("Unicode"));
  click_away();
  EXPECT_EQ(font().glyphs[0]->unicodes, (std::vector<uint32_t>{0x41, 0xE9}));
  panel();
  EXPECT_EQ(s().side_panel.unicode_text, "0041 00E9");
}

TEST_F(SidePanel, GroupFieldJoinsAndLeavesGroupsInOneStep) {
  use_font({"o"}, {"o"}, View::Font);
  doc(s()).font_view.selection = {0};
  panel();
  const size_t steps = doc(s()).undo.size();
  s().side_panel.left_group_text = "round";
  click(at("Left grp"));
  click_away();
  // The left group is stored under the second-side prefix: the left edge of a glyph faces the
  // glyph before it, so in a pair it is the second member. Mixing up the two prefixes would kern
  // the wrong side, hence the check that the first side stays empty.
  EXPECT_EQ(kerning_group_of(font(), "o", kKern2Prefix), "public.kern2.round");
  EXPECT_FALSE(kerning_group_of(font(), "o", kKern1Prefix));
  EXPECT_EQ(doc(s()).undo.size(), steps + 1);
  EXPECT_EQ(doc(s()).undo.back().label, "Kerning group");
  // Only spaces: the glyph leaves the group; leaving again changes nothing.
  s().side_panel.left_group_text = "  ";
  click(at("Left grp"));
  click_away();
  EXPECT_FALSE(kerning_group_of(font(), "o", kKern2Prefix));
  click(at("Left grp"));
  click_away();
  // Joining was the first step and leaving the second. The last click in and out finds the glyph
  // already without a group, so it must not add a third.
  EXPECT_EQ(doc(s()).undo.size(), steps + 2);
}

namespace {

// A, V with V in a second-side group: the master kerns the group pair -20
// and holds the exception A V -50.
std::shared_ptr<Font> kerned_font() {
  auto f = std::make_shared<Font>();
  for (const char* n : {"A", "V"}) {
    Glyph g = new_glyph(n);
    g.layers[f->masters[0].id] = square_layer(50, 150, 300);
    f->glyphs.push_back(std::move(g));
  }
  reindex_glyphs(*f);
  // V joins the group before the pairs are set. The pair A V then has two possible sources, the
  // group value -20 and its own exception -50, and the exception wins as long as it exists.
  set_kern_group(*f, "V", kKern2Prefix, "V");
  set_kerning_pair(*f, f->masters[0].id, "A", "public.kern2.V", -20);
  set_kerning_pair(*f, f->masters[0].id, "A", "V", -50);
  return f;
}

}  // namespace

// The field edits the exception A V, not the group pair. A value of 0 at the end removes the
// exception, but a 0 met on the way to another number must not, or the next digit would be written
// to the group pair and change the kerning of every glyph in it.
TEST_F(SidePanel, PairFieldKeepsItsKeysThroughZeroAndRemovesTheEntryEndingAtZero) {
  use(kerned_font(), {"A", "V"});
  // The pair shown is made of the active tab and the one before it, so tab 1, the V, gives "A ·
  // V".
  doc(s()).editor.active_tab = 1;
  s().side_panel.open_kerning = true;
  const std::string m = font().masters[0].id;
  const size_t steps = doc(s()).undo.size();
  // The first frame of typing makes the value 0 and the second makes it 7. The exception must end
  // at 7, with the group still at -20 and a single undo step for both digits.
  type_into_number("Kerning A \xC2\xB7 V", "07");  // passes through 0
  click_away();
  EXPECT_EQ(font().masters[0].kerning.at("A").at("V"), 7);
  EXPECT_EQ(font().masters[0].kerning.at("A").at("public.kern2.V"), -20);
  EXPECT_EQ(doc(s()).undo.size(), steps + 1);
  EXPECT_EQ(doc(s()).undo.back().label, "Kerning AV");

  type_into_number("Kerning A \xC2\xB7 V", "0");
  click_away();
  EXPECT_FALSE(font().masters[0].kerning.at("A").count("V"));
  // With the exception gone the pair does not become 0: it falls back on the group value of -20.
  EXPECT_EQ(pair_kerning(font(), m, "A", "V"), -20);
}

// Kerning belongs to masters, so with an intermediate layer selected the field is still drawn but
// does not react. The drag is made on a real field, as at() would report a failure if it were
// missing.
TEST_F(SidePanel, KerningOnAnIntermediateLayerIsReadOnly) {
  auto f = kerned_font();
  f->glyphs[1].edit().layers["{wght=500}"] = square_layer(50, 150, 300);
  use(f, {"A", "V"});
  doc(s()).editor.active_tab = 1;
  doc(s()).selected_layer = "{wght=500}";
  s().side_panel.open_kerning = true;
  const size_t steps = doc(s()).undo.size();
  panel();
  EXPECT_TRUE(drawn("Kerning is set in a master."));
  // The generation is read after a first frame, so that anything drawing itself may count is
  // already in it. The drag must then leave it unchanged, which also rules out an edit that
  // bypasses the undo list.
  const uint64_t generation = s().edit_generation;
  drag("Kerning A \xC2\xB7 V", 20, 10);
  EXPECT_EQ(doc(s()).undo.size(), steps);
  EXPECT_EQ(s().edit_generation, generation);
  EXPECT_EQ(font().masters[0].kerning.at("A").at("V"), -50);
}

TEST_F(SidePanel, EmptyStatesAndSeveralGlyphs) {
  use_font({"a", "b", "c"}, {}, View::Edit);
  panel();
  EXPECT_TRUE(drawn("No active glyph: open one from the Font view, or type text with the Text tool."));
  doc(s()).view = View::Font;
  panel();
  EXPECT_TRUE(drawn("No glyph selected: click a cell in the grid."));
  // With several glyphs selected, the fields that belong to a single glyph give way to a count; a
  // Name field here would have no single glyph to rename.
  doc(s()).font_view.selection = {0, 1, 2};
  panel();
  EXPECT_TRUE(drawn("3 glyphs selected"));
  EXPECT_FALSE(drawn("Name"));
}

TEST_F(SidePanel, AnchorDragIsOneStepAndDeletionKeepsTheOthersInOrder) {
  use_font({"a"}, {"a"});
  // The anchors are written straight into the layer, which records no undo step. The step count is
  // taken afterwards, so the drag is measured from this state and its undo leads back to x = 100.
  Layer& l = font().glyphs[0].edit().layers.begin()->second;
  l.anchors = {{"top", 100, 700}, {"bottom", 100, 0}, {"ogonek", 150, 0}};
  const size_t steps = doc(s()).undo.size();
  drag("top x", 20, 12);
  EXPECT_GT(layer_of("a").anchors[0].x, 110);
  ASSERT_EQ(doc(s()).undo.size(), steps + 1);
  EXPECT_EQ(doc(s()).undo.back().label, "Anchor \xC2\xB7 a");
  undo_command(s());
  EXPECT_EQ(layer_of("a").anchors[0].x, 100);

  panel();
  // The middle anchor is deleted: top stays at index 0 and ogonek moves from 2 to 1.
  click(at("Delete the anchor bottom", WidgetRole::Button));
  const auto& anchors = layer_of("a").anchors;
  ASSERT_EQ(anchors.size(), 2u);
  EXPECT_EQ(anchors[0].name, "top");
  EXPECT_EQ(anchors[1].name, "ogonek");
  undo_command(s());
  EXPECT_EQ(layer_of("a").anchors.size(), 3u);
}

TEST_F(SidePanel, ComponentsShowOnlyWhenThereAreSome) {
  use_font({"A", "acutecomb", "Aacute"}, {"Aacute"});
  Layer& l = font().glyphs[2].edit().layers.begin()->second;
  l.contours.clear();
  // The offset 12.6 is there to show rounding: the row reads "13, 120" while the component keeps
  // its own position.
  l.components = {new_component_at("A", 0, 0), new_component_at("acutecomb", 12.6, 120)};
  l.components[1].aligned = true;
  panel();
  EXPECT_TRUE(drawn("13, 120"));
  click(at("Aligned acutecomb", WidgetRole::CheckBox));
  EXPECT_FALSE(layer_of("Aacute").components[1].aligned);
  EXPECT_EQ(doc(s()).undo.back().label, "Unalign component \xC2\xB7 Aacute");
  panel();
  click(at("Remove the component A", WidgetRole::Button));
  click(at("Remove the component acutecomb", WidgetRole::Button));
  panel();
  // The two empty sections behave differently: Components vanishes with its last component,
  // whereas Anchors stays with a count of 0, since it is also the place where a first anchor is
  // added.
  EXPECT_FALSE(drawn("Components (0)"));
  EXPECT_TRUE(drawn("Anchors (0)"));
}

TEST_F(SidePanel, GlyphCardShowsTheGhostOfAnEmptyGlyphAndOpensItInEdit) {
  use_font({"n", "u"}, {}, View::Font);
  font().glyphs[1].edit().layers.begin()->second = Layer{};
  doc(s()).font_view.selection = {1};
  // A proposer of the test's own replaces the usual one, so the ghost does not depend on how
  // proposals are worked out. Its width of 640 and its source n are what the two texts below must
  // show.
  s().ghosts.proposer = [](const Font&, std::string_view, std::string_view, const ReferenceProfile*, StemArgument,
                           bool) -> std::optional<GlyphProposal> {
    GlyphProposal p;
    p.layer = square_layer(50, 150, 640);
    p.source = {GhostSource::Kind::Rotated, "n"};
    return p;
  };
  panel();
  EXPECT_TRUE(drawn("empty \xC2\xB7 n rotated"));
  EXPECT_TRUE(drawn("Ghost: n rotated \xC2\xB7 640 advance width. A starting point to rework."));
  click(at("Open in edit", WidgetRole::Button));
  EXPECT_EQ(doc(s()).view, View::Edit);
  EXPECT_EQ(doc(s()).editor.tabs.at(doc(s()).editor.active_tab), "u");
}

TEST_F(SidePanel, ExportAndLabelClicksAreOneStepEach) {
  use_font({"a"}, {}, View::Font);
  doc(s()).font_view.selection = {0};
  const size_t steps = doc(s()).undo.size();
  panel();
  click(at("Label Red", WidgetRole::Button));
  EXPECT_EQ(font().glyphs[0]->mark, 0);
  click(at("Label Red", WidgetRole::Button));
  // The label is an optional index and red is index 0. A check for presence is needed to tell red
  // from no label, because 0 is a valid label here.
  EXPECT_FALSE(font().glyphs[0]->mark);
  EXPECT_EQ(doc(s()).undo.back().label, "Label");
  click(at("Export", WidgetRole::CheckBox));
  EXPECT_FALSE(font().glyphs[0]->export_);
  EXPECT_EQ(doc(s()).undo.back().label, "Export glyph");
  EXPECT_EQ(doc(s()).undo.size(), steps + 3);
}

// Masters sit at weights 300 and 700, with advances 300 and 400. Weight 500 is (500 - 300) / (700
// - 300) = 0.5 of the way, so the new layer starts with an advance of 300 + 0.5 × 100 = 350.
TEST_F(SidePanel, IntermediateLayerIsAddedWhereNoMasterSits) {
  auto f = std::make_shared<Font>();
  f->axes.push_back(new_axis("wght", "Weight", 300, 300, 700));
  f->masters[0].location["wght"] = 300;
  create_master(*f, "Bold", f->masters[0].id);
  f->masters[1].location["wght"] = 700;
  Glyph g = new_glyph("e");
  g.layers[f->masters[0].id] = square_layer(50, 150, 300);
  g.layers[f->masters[1].id] = square_layer(50, 250, 400);
  f->glyphs.push_back(g);
  reindex_glyphs(*f);
  use(f, {"e"});
  // The section sits in the canvas layers tab of the lower dock.
  auto layers_tab = [this] { frame([&] { ui::canvas_layers_panel(s()); }, ImVec2(284, 900)); };
  s().side_panel.new_layer_location["wght"] = 300;
  layers_tab();
  EXPECT_TRUE(drawn("A master or a layer already sits at this position: change an axis value."));
  s().side_panel.new_layer_location["wght"] = 500;
  layers_tab();
  const ImVec2 add = at("Add {wght=500}", WidgetRole::Button);
  // The press and the release are written out because click() draws the dock column, while this
  // button lives in the panel drawn by layers_tab. Both frames are needed for one click.
  for (bool down : {true, false}) {
    ImGui::GetIO().MousePos = add;
    ImGui::GetIO().MouseDown[0] = down;
    layers_tab();
  }
  const auto& layers = glyph_by_name(font(), "e")->layers;
  ASSERT_TRUE(layers.count("{wght=500}"));
  EXPECT_DOUBLE_EQ(layers.at("{wght=500}").width, 350);  // halfway between the masters
  EXPECT_EQ(doc(s()).selected_layer, "{wght=500}");
  EXPECT_EQ(doc(s()).undo.back().label, "Intermediate layer");
  // The axis value is still 500, but the layer just added now occupies that position, so the
  // notice replaces the add button again.
  layers_tab();
  EXPECT_TRUE(drawn("A master or a layer already sits at this position: change an axis value."));
  // Deleting the selected layer brings the master's layer back into the editor.
  const ImVec2 del = at("Delete the layer {wght=500}", WidgetRole::Button);
  for (bool down : {true, false}) {
    ImGui::GetIO().MousePos = del;
    ImGui::GetIO().MouseDown[0] = down;
    layers_tab();
  }
  EXPECT_FALSE(glyph_by_name(font(), "e")->layers.count("{wght=500}"));
  EXPECT_FALSE(doc(s()).selected_layer);
}

TEST_F(SidePanel, BackgroundImageMovesAndScalesAloneInOneStepPerField) {
  use_font({"a"}, {"a"});
  Layer& l = font().glyphs[0].edit().layers.begin()->second;
  l.image = ScanImage{1200, 800, {}, 0, 700, 0.5};
  // at() takes the first field recorded under a label. Folding these sections keeps their fields
  // from being found ahead of the image's X and Scale.
  s().side_panel.open_metrics = s().side_panel.open_transform = false;
  panel();
  EXPECT_TRUE(drawn("1200 \xC3\x97 800 px \xC2\xB7 shown behind the drawing, never exported"));
  const size_t steps = doc(s()).undo.size();
  drag("X", 20, 10);
  EXPECT_GT(layer_of("a").image->x, 10);
  EXPECT_DOUBLE_EQ(layer_of("a").contours[0].nodes[0].x, 50);  // the outline stays
  EXPECT_EQ(doc(s()).undo.size(), steps + 1);
  EXPECT_EQ(doc(s()).undo.back().label, "Transform \xC2\xB7 a");
  // The field is in percent, so 0.5 means a scale of 0.005, which is raised to the lower limit of
  // 0.01.
  type_into_number("Scale", "0.5");
  click_away();
  EXPECT_DOUBLE_EQ(layer_of("a").image->scale, 0.01);  // the lower limit, 1 %
}

TEST_F(SidePanel, PaletteEntryRemovalMovesTheLayersAndHexTextIsReadOnLeaving) {
  use_font({"a", "l0", "l1", "l2"}, {}, View::Font);
  font().palettes = {{{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}}};
  font().glyphs[0].edit().color_layers = {{"l0", 0}, {"l1", 1}, {"l2", 2}, {"l2", 0}};
  doc(s()).font_view.selection = {0};
  panel();
  // Usage counts glyphs: two layers of entry 0 in one glyph count once.
  EXPECT_FALSE(drawn("2 gl."));
  EXPECT_TRUE(drawn("1 gl."));
  const std::string remove = "Remove this colour from every palette; its layers switch to the text colour";
  // Each palette entry has a button with this same label, so the 1 picks the second, green. Layers
  // of entry 0 keep their index, the layer of entry 1 falls back to the text colour, and the layer
  // of entry 2 moves down to 1 so that it stays blue.
  click(at(remove, WidgetRole::Button, 1));
  ASSERT_EQ(font().palettes[0].size(), 2u);
  const auto& layers = font().glyphs[0]->color_layers;
  EXPECT_EQ(layers[0].color, 0);
  EXPECT_EQ(layers[1].color, kTextColorEntry);
  EXPECT_EQ(layers[2].color, 1);
  EXPECT_EQ(layers[3].color, 0);
  EXPECT_EQ(doc(s()).undo.back().label, "Palette");

  const size_t steps = doc(s()).undo.size();
  panel();
  s().side_panel.hex_edit = SidePanelState::HexEdit{0, 0, "12345"};  // as typed: five digits
  click(at("Hex colour 1"));
  click_away();
  // Five digits do not make a colour, so leaving the field drops the text: entry 0 keeps its red
  // and no step is recorded. The six digits that follow are accepted, and the alpha stays 255.
  EXPECT_EQ(font().palettes[0][0], (quillora::Rgba{255, 0, 0, 255}));
  EXPECT_EQ(doc(s()).undo.size(), steps);
  s().side_panel.hex_edit = SidePanelState::HexEdit{0, 0, "#4ADE80"};
  click(at("Hex colour 1"));
  click_away();
  EXPECT_EQ(font().palettes[0][0], (quillora::Rgba{0x4a, 0xde, 0x80, 255}));
  EXPECT_EQ(doc(s()).undo.size(), steps + 1);
  EXPECT_FALSE(s().side_panel.hex_edit);
}

TEST_F(SidePanel, SeamSliderDragIsOneStepReachingEveryLayer) {
  auto f = std::make_shared<Font>();
  create_master(*f, "Bold", f->masters[0].id);
  Glyph g = new_glyph("s");
  for (const Master& m : f->masters) {
    Layer l = square_layer(50, 150, 300);
    // A seam is tied to the outline by its number: the node carries the mark 5 and the layer's
    // seam list has an entry 5. Both masters get the same number, which lets one slider reach the
    // seam in each of them.
    l.contours[0].nodes[0].set_seam(5);
    l.seams.push_back(Seam{5, SeamKind::Bridge, {Continuity::Tangent, 0.4, 0.2, true}});
    g.layers[m.id] = l;
  }
  f->glyphs.push_back(g);
  reindex_glyphs(*f);
  use(f, {"s"});
  doc(s()).editor.node_selection = {NodeRef{0, 0}};
  s().side_panel.open_seam = true;
  s().side_panel.open_metrics = s().side_panel.open_transform = false;
  s().side_panel.open_anchors = false;
  const size_t steps = doc(s()).undo.size();
  panel();
  EXPECT_TRUE(drawn("Seam \xC2\xB7 Bridge"));
  drag("Ease", 40, 12);
  EXPECT_EQ(doc(s()).undo.size(), steps + 1);
  EXPECT_EQ(doc(s()).undo.back().label, "Seam setting");
  const double ease = glyph_by_name(font(), "s")->layers.begin()->second.seams[0].params.ease;
  EXPECT_GT(ease, 0.25);
  // The first layer's value serves as the reference. If the slider changed just the layer on
  // screen, the other master would still hold its old ease and fail here.
  for (const auto& [key, layer] : glyph_by_name(font(), "s")->layers) EXPECT_DOUBLE_EQ(layer.seams[0].params.ease, ease) << key;

  // Without a seam the sliders set the options of the next one, with no step.
  doc(s()).editor.node_selection.clear();
  panel();
  EXPECT_TRUE(drawn("Next seam"));
  drag("Tension", 30, 6);
  // The options of the next seam are settings of the application and not part of the font, which
  // is why the undo list does not grow.
  EXPECT_GT(s().settings.seam_tension, 45);
  EXPECT_EQ(doc(s()).undo.size(), steps + 1);
}

TEST_F(SidePanel, SewAndUnsewRowsAndAContinuityChangeResolvesTheSeamInEveryMaster) {
  auto f = std::make_shared<Font>();
  create_master(*f, "Bold", f->masters[0].id);
  Glyph g = new_glyph("j");
  for (const Master& m : f->masters) {
    Layer l;
    l.width = 400;
    Contour a, b;  // a stroke going right, another going up, their ends apart
    a.nodes = {{0, 0, NodeKind::Move}, {100, 0, NodeKind::Line}};
    b.nodes = {{200, 100, NodeKind::Move}, {200, 200, NodeKind::Line}};
    l.contours = {a, b};
    g.layers[m.id] = l;
  }
  f->glyphs.push_back(g);
  reindex_glyphs(*f);
  use(f, {"j"});
  // The first number is the contour and the second the node: the end of the first stroke at (100,
  // 0) and the start of the second at (200, 100). The sewing has to bridge that gap.
  doc(s()).editor.node_selection = {NodeRef{0, 1}, NodeRef{1, 0}};
  s().side_panel.open_seam = true;
  s().side_panel.open_metrics = s().side_panel.open_transform = false;
  s().side_panel.open_anchors = false;
  s().settings.seam_continuity = 1;
  const size_t steps = doc(s()).undo.size();
  panel();
  EXPECT_FALSE(drawn("Unsew"));  // no seam yet
  click(at("Sew", WidgetRole::Button));
  ASSERT_EQ(doc(s()).undo.size(), steps + 1);
  EXPECT_EQ(doc(s()).undo.back().label, "Sew (Bridge)");
  // Returns a copy of the contours of each layer, in the order of the layer map, and checks on the
  // way that each layer has exactly one seam. Being copies, they can be compared after later
  // edits, and an index means the same layer from one call to the next.
  const auto outlines = [&] {
    std::vector<std::vector<Contour>> out;
    for (const auto& entry : glyph_by_name(font(), "j")->layers) {
      EXPECT_EQ(entry.second.seams.size(), 1u) << entry.first;
      out.push_back(entry.second.contours);
    }
    return out;
  };
  const auto tangent = outlines();
  // The sewn node is selected: the panel shows the seam. A corner join is
  // solved again at once, in both masters, in one step.
  panel();
  ASSERT_TRUE(drawn("Seam \xC2\xB7 Bridge"));
  click(at("Corner", WidgetRole::CheckBox));
  EXPECT_EQ(doc(s()).undo.size(), steps + 2);
  EXPECT_EQ(doc(s()).undo.back().label, "Seam setting");
  const auto corner = outlines();
  for (std::size_t m = 0; m < corner.size(); ++m) EXPECT_NE(corner[m], tangent[m]) << m;
  for (const auto& entry : glyph_by_name(font(), "j")->layers)
    EXPECT_EQ(entry.second.seams[0].params.continuity, Continuity::Angle);
  panel();
  click(at("Unsew", WidgetRole::Button));
  EXPECT_EQ(doc(s()).undo.size(), steps + 3);
  EXPECT_EQ(doc(s()).undo.back().label, "Unsew");
  // The outline stays as the seam left it; only the seam and its node marks go.
  std::size_t m = 0;
  for (const auto& entry : glyph_by_name(font(), "j")->layers) {
    EXPECT_TRUE(entry.second.seams.empty());
    // The seam marks are part of what node equality compares. They are taken off the saved corner
    // outline first, so the comparison shows whether any point moved and not merely that the marks
    // are gone.
    std::vector<Contour> unmarked = corner[m++];
    for (Contour& c : unmarked)
      for (Node& n : c.nodes) n.set_seam(std::nullopt);
    EXPECT_EQ(entry.second.contours, unmarked) << entry.first;
  }
}

namespace {

Contour box_contour(double x0, double y0, double x1, double y1) {
  Contour c;
  c.closed = true;
  c.nodes = {{x0, y0, NodeKind::Line}, {x1, y0, NodeKind::Line}, {x1, y1, NodeKind::Line}, {x0, y1, NodeKind::Line}};
  return c;
}

}  // namespace

// The Metrics rows' bounds kept contour by contour are decomposed_bounds
// after every change, the components' base glyph edited included, and a
// change measures again only the contours it touched.
TEST(KeptLayerBoundsTest, FollowEveryChange) {
  Font font;
  Glyph base = new_glyph("base", 'b');
  base.layers["m01"].contours = {box_contour(0, 0, 100, 100)};
  font.glyphs.push_back(std::move(base));
  Glyph g = new_glyph("g", 'g');
  Contour curve;
  curve.closed = true;
  curve.nodes = {{50, 0, NodeKind::Line}, {130, -40, NodeKind::Off}, {130, 240, NodeKind::Off}, {50, 200, NodeKind::Curve}};
  g.layers["m01"].contours = {box_contour(20, 0, 40, 300), curve};
  font.glyphs.push_back(std::move(g));
  reindex_glyphs(font);
  // The layer is fetched anew at each use, so a change is made to the glyph as the font holds it
  // at that moment.
  auto layer = [&]() -> Layer& { return edit_glyph(font, 1).layers.at("m01"); };
  const Layer original = layer();
  KeptLayerBounds kept;
  struct Step {
    const char* what;
    std::function<void()> change;
    std::size_t measured;
  };
  // The steps build on one another, so their order matters. The last number is how many contours
  // the cache had to measure. Removing the first of three contours costs 2 because the other two
  // move up and no longer match what was kept at their positions. Components do not count, even
  // when their base changes.
  const Step steps[] = {
      {"first", [] {}, 2},
      {"nothing changed", [] {}, 0},
      {"a handle moved out", [&] { layer().contours[1].nodes[1].x = 180; }, 1},
      {"undone", [&] { layer() = original; }, 1},
      {"a contour added", [&] { layer().contours.push_back(box_contour(-30, 10, -10, 20)); }, 1},
      {"a contour removed", [&] { layer().contours.erase(layer().contours.begin()); }, 2},
      {"a component added", [&] { layer().components.push_back(new_component_at("base", 200, 50)); }, 0},
      {"its base glyph edited", [&] { edit_glyph(font, 0).layers.at("m01").contours[0].nodes[1].x = 400; }, 0},
      {"no contour left", [&] { layer().contours.clear(); }, 0},
  };
  for (const Step& s : steps) {
    s.change();
    const Layer& now = font.glyphs[1]->layers.at("m01");
    // The full computation is the reference at each step. In the last one no contour is left, but
    // the component still gives bounds: the base, now reaching x = 400 and placed at (200, 50),
    // spans 200 to 600 and 50 to 150.
    const auto want = decomposed_bounds(font, now, "m01");
    const auto got = kept.of(font, now, "m01");
    ASSERT_EQ(got.has_value(), want.has_value()) << s.what;
    if (want) {
      EXPECT_EQ(got->x_min, want->x_min) << s.what;
      EXPECT_EQ(got->y_min, want->y_min) << s.what;
      EXPECT_EQ(got->x_max, want->x_max) << s.what;
      EXPECT_EQ(got->y_max, want->y_max) << s.what;
    }
    EXPECT_EQ(kept.contours_measured(), s.measured) << s.what;
  }
}
