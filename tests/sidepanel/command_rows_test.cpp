// The command rows of the inspector, clicked in the dock: each button changes
// the font as one undo step that one undo takes back whole, and a button with
// nothing to do records nothing.
#include <functional>

#include <gtest/gtest.h>

#include "app/commands/commands.h"
#include "app/commands/filters.h"
#include "app/services/reference_fonts.h"
#include "app/shell/undo.h"
#include "core/model/kerning.h"
#include "panel_fixture.h"

using namespace quillora;
using namespace quillora::ui;

namespace {

class CommandRows : public SidePanel {
 public:
  // The cases of the tables reach the fixture through it.
  using AppFixture::s;
  using SidePanel::drawn;
  using SidePanel::font;
  using SidePanel::layer_of;
  using SidePanel::panel;

  // The glyphs every case works on: a, A with a top anchor, acutecomb with
  // _top, and Aacute made of the two, all squares in a 300 advance.
  void components_font(const std::string& active, View view = View::Edit) {
    use_font({"a", "A", "acutecomb", "Aacute"}, active.empty() ? std::vector<std::string>{} : std::vector{active}, view);
    const std::string m = font().masters[0].id;
    font().glyphs[1].edit().layers[m].anchors = {{"top", 100, 700}};
    font().glyphs[2].edit().layers[m].anchors = {{"_top", 0, 0}};
    Layer& composite = font().glyphs[3].edit().layers[m];
    composite.contours.clear();
    composite.components = {new_component_at("A", 0, 0), new_component_at("acutecomb", 0, 0)};
    s().side_panel.open_metrics = s().side_panel.open_transform = false;
  }
  void show_only_transform() {
    s().side_panel.open_metrics = false;
    s().side_panel.open_transform = true;
  }
  // Clicks the button: true when it was drawn.
  bool click_button(const std::string& label) {
    panel();
    if (!drawn(label)) return false;
    click(at(label, WidgetRole::Button));
    return true;
  }
};

struct RowCase {
  const char* button;
  const char* glyph;                     // the glyph the Edit view shows
  std::function<void(CommandRows&)> setup;
  std::function<void(CommandRows&)> check;  // the font after the click
  std::size_t steps;                     // undo steps the click records
  const char* label;                     // the step's label, when there is one
};

Layer two_overlapping_squares() {
  Layer l = square_layer(50, 150, 300);
  l.contours.push_back(square_layer(100, 200, 300).contours[0]);
  return l;
}

TEST_F(CommandRows, EachPropertiesRowIsOneStepOrNone) {
  const RowCase cases[] = {
      {"Move", "a", [](CommandRows& t) { t.show_only_transform(); },
       [](CommandRows& t) { EXPECT_EQ(t.layer_of("a").contours[0].nodes[0], (Node{60, 0})); }, 1,
       "Move \xC2\xB7 a"},
      {"Scale", "a", [](CommandRows& t) { t.show_only_transform(); },
       [](CommandRows& t) {
         EXPECT_EQ(t.layer_of("a").contours[0].nodes[0], (Node{45, -5}));  // 110 % about (100, 50)
       },
       1, "Scale \xC2\xB7 a"},
      {"Rotate left", "a",
       [](CommandRows& t) {
         t.show_only_transform();
         t.s().side_panel.rotation_degrees = 90;
       },
       [](CommandRows& t) { EXPECT_EQ(t.layer_of("a").contours[0].nodes[0], (Node{150, 0})); }, 1,
       "Rotate left \xC2\xB7 a"},
      {"Slant", "a", [](CommandRows& t) { t.show_only_transform(); },
       [](CommandRows& t) {
         const auto& n = t.layer_of("a").contours[0].nodes;
         EXPECT_EQ(n[0].x, 39);  // 50 units under the centre line: 50 − 50 × tan 12°, whole units
         EXPECT_EQ(n[3].x, 61);
       },
       1, "Slant \xC2\xB7 a"},
      {"+ Horizontal", "a", [](CommandRows& t) { t.s().side_panel.open_guides = true; },
       [](CommandRows& t) {
         const auto& guides = t.layer_of("a").guides;
         ASSERT_EQ(guides.size(), 1u);
         // Nothing selected: the middle of the 300-unit advance at half the
         // 500-unit x-height, not the centre of the square's box (100, 50).
         EXPECT_EQ(guides[0].x, 150);
         EXPECT_EQ(guides[0].y, 250);
         EXPECT_EQ(guides[0].angle, 0);
         EXPECT_EQ(doc(t.s()).editor.guide_selection, (GuideRef{GuideKind::Glyph, 0}));
         EXPECT_TRUE(t.s().settings.show_guides);
       },
       1, nullptr},
      {"+ Vertical", "a",
       [](CommandRows& t) {
         t.s().side_panel.open_guides = true;
         t.s().settings.show_guides = false;
       },
       [](CommandRows& t) {
         ASSERT_EQ(t.layer_of("a").guides.size(), 1u);
         EXPECT_EQ(t.layer_of("a").guides[0].angle, 90);
         EXPECT_TRUE(t.s().settings.show_guides);  // a new guide is shown
       },
       1, nullptr},
      {"Merge", "a", [](CommandRows& t) { t.font().glyphs[0].edit().layers.begin()->second = two_overlapping_squares(); },
       [](CommandRows& t) { EXPECT_EQ(t.layer_of("a").contours.size(), 1u); }, 1, nullptr},
      {"Extremes", "a", {}, {}, 0, nullptr},  // a square has its extremes already
      {"Cap height", "a",
       [](CommandRows& t) { t.font().glyphs[0].edit().layers.begin()->second.image = ScanImage{1200, 800, {}, 0, 700, 0.5}; },
       [](CommandRows& t) {
         const ScanImage& im = *t.layer_of("a").image;
         const double cap = t.font().masters[0].cap_height;
         EXPECT_DOUBLE_EQ(im.scale, cap / 800);
         EXPECT_EQ(im.y, cap);
         EXPECT_EQ(im.x, std::round((300 - 1200 * im.scale) / 2));  // centred on the advance
       },
       1, nullptr},
      {"Remove", "a",
       [](CommandRows& t) { t.font().glyphs[0].edit().layers.begin()->second.image = ScanImage{1200, 800, {}, 0, 700, 0.5}; },
       [](CommandRows& t) {
         EXPECT_FALSE(t.layer_of("a").image);
         t.panel();
         EXPECT_FALSE(t.drawn("Background image"));
       },
       1, nullptr},
      {"Add the anchor with this name", "a", [](CommandRows& t) { t.s().side_panel.new_anchor_name = " top "; },
       [](CommandRows& t) {
         ASSERT_EQ(t.layer_of("a").anchors.size(), 1u);
         EXPECT_EQ(t.layer_of("a").anchors[0], (Anchor{"top", 150, 0}));
       },
       1, "Add anchor \xC2\xB7 a"},
      {"Add the anchor with this name", "a", [](CommandRows& t) { t.s().side_panel.new_anchor_name = "  "; }, {}, 0,
       nullptr},
      {"Defaults", "a", {}, [](CommandRows& t) { EXPECT_FALSE(t.layer_of("a").anchors.empty()); }, 1, nullptr},
      {"Snap to anchors", "Aacute", {},
       [](CommandRows& t) {
         const auto& c = t.layer_of("Aacute").components;
         EXPECT_EQ(c[1].xform.dx, 100);  // _top of the accent on top of A
         EXPECT_EQ(c[1].xform.dy, 700);
       },
       1, nullptr},
      {"Decompose", "Aacute", {},
       [](CommandRows& t) {
         EXPECT_TRUE(t.layer_of("Aacute").components.empty());
         EXPECT_EQ(t.layer_of("Aacute").contours.size(), 2u);
       },
       1, nullptr},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " on " + c.glyph);
    components_font(c.glyph);
    s().side_panel.open_metrics = s().side_panel.open_transform = false;
    if (c.setup) c.setup(*this);
    const Font before = font();
    const std::size_t steps = doc(s()).undo.size();
    ASSERT_TRUE(click_button(c.button));
    EXPECT_EQ(s().status_text.find("not available"), std::string::npos) << s().status_text;
    if (c.check) c.check(*this);
    ASSERT_EQ(doc(s()).undo.size(), steps + c.steps);
    if (c.label) EXPECT_EQ(doc(s()).undo.back().label, c.label);
    if (c.steps == 0) continue;
    undo_command(s());
    EXPECT_EQ(glyph_by_name(font(), c.glyph)->layers, glyph_by_name(before, c.glyph)->layers);
    EXPECT_EQ(font().masters, before.masters);
  }
}

TEST_F(CommandRows, TheSameRowsWithNothingToDoRecordNothing) {
  // A layer of components has no outline box to transform; a layer with the
  // default anchors already gets none.
  // Defaults and Snap to anchors are clicked twice: the second finds them done.
  const std::pair<const char*, bool> cases[] = {
      {"Move", false}, {"Scale", false}, {"Slant", false}, {"Defaults", true}, {"Snap to anchors", true}};
  for (const auto& c : cases) {
    const char* button = c.first;
    SCOPED_TRACE(button);
    components_font("Aacute");
    show_only_transform();
    if (c.second) ASSERT_TRUE(click_button(button));
    const std::size_t steps = doc(s()).undo.size();
    const uint64_t generation = s().edit_generation;
    ASSERT_TRUE(click_button(button));
    EXPECT_EQ(doc(s()).undo.size(), steps);
    EXPECT_EQ(s().edit_generation, generation);
  }
}

// Trace… opens the Filters dialog on its vectorising filter and records nothing.
TEST_F(CommandRows, TracingOpensTheVectorisingFilter) {
  components_font("a");
  font().glyphs[0].edit().layers.begin()->second.image = ScanImage{1200, 800, {}, 0, 700, 0.5};
  const std::size_t steps = doc(s()).undo.size();
  ASSERT_TRUE(click_button("Trace\xE2\x80\xA6"));
  EXPECT_EQ(s().filters.kind, FilterKind::BgVectorize);
  EXPECT_EQ(doc(s()).undo.size(), steps);
}

TEST_F(CommandRows, SeveralSelectedGlyphsRunTheSectionCommandsAsOneStep) {
  struct Case {
    const char* button;
    std::function<void(CommandRows&)> setup;
    std::function<void(CommandRows&)> check;
  };
  const Case cases[] = {
      {"Round coordinates",
       [](CommandRows& t) { t.font().glyphs[0].edit().layers.begin()->second.contours[0].nodes[0] = Node{50.4, 0.6}; },
       [](CommandRows& t) { EXPECT_EQ(t.layer_of("a").contours[0].nodes[0], (Node{50, 1})); }},
      {"Correct contour direction",
       [](CommandRows& t) {
         Layer& l = t.font().glyphs[0].edit().layers.begin()->second;
         l.contours.push_back(square_layer(80, 120, 300).contours[0]);  // a counter turning like its outline
       },
       [](CommandRows& t) {
         EXPECT_NE(t.layer_of("a").contours[1], square_layer(80, 120, 300).contours[0]);
       }},
      {"Build composites", [](CommandRows& t) { t.font().glyphs[3].edit().layers.begin()->second = Layer{}; },
       [](CommandRows& t) { EXPECT_EQ(t.layer_of("Aacute").components.size(), 2u); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    components_font("", View::Font);
    doc(s()).font_view.selection = {0, 1, 3};
    c.setup(*this);
    const Font before = font();
    const std::size_t steps = doc(s()).undo.size();
    ASSERT_TRUE(click_button(c.button));
    c.check(*this);
    ASSERT_EQ(doc(s()).undo.size(), steps + 1);
    EXPECT_TRUE(std::holds_alternative<WholeFontChange>(doc(s()).undo.back().change));
    undo_command(s());
    for (const char* name : {"a", "A", "Aacute"})
      EXPECT_EQ(glyph_by_name(font(), name)->layers, glyph_by_name(before, name)->layers) << name;
    // Done once, the same button has nothing left to do.
    ASSERT_TRUE(click_button(c.button));
    const std::size_t after = doc(s()).undo.size();
    ASSERT_TRUE(click_button(c.button));
    EXPECT_EQ(doc(s()).undo.size(), after);
  }
}

// A proposer standing for the glyph repertoire: a square for every glyph not
// drawn yet, from the reference font when one is handed over.
std::optional<GlyphProposal> square_proposal(const Font& font, std::string_view master, std::string_view name,
                                             const ReferenceProfile* reference, StemArgument, bool) {
  const Glyph* g = glyph_by_name(font, name);
  if (!g || (g->layers.count(std::string(master)) && !g->layers.at(std::string(master)).contours.empty())) return std::nullopt;
  GlyphProposal p;
  p.layer = square_layer(20, 220, 640);
  p.source = reference ? GhostSource{GhostSource::Kind::Reference, "", 400} : GhostSource{GhostSource::Kind::Rotated, "n"};
  return p;
}

TEST_F(CommandRows, AdoptingTheGhostShownTakesItsProposalAndItsReference) {
  for (const bool with_reference : {false, true}) {
    SCOPED_TRACE(with_reference ? "reference font" : "the font itself");
    use_font({"n", "u"}, {}, View::Font);
    font().glyphs[1].edit().layers.begin()->second = Layer{};
    doc(s()).font_view.selection = {1};
    s().ghosts.proposer = square_proposal;
    if (with_reference) {
      load_reference_font(s(), std::nullopt);  // the built-in one
      ASSERT_TRUE(s().reference_profile);
    }
    const std::size_t steps = doc(s()).undo.size();
    ASSERT_TRUE(click_button("Adopt the ghost"));
    EXPECT_EQ(layer_of("u"), square_layer(20, 220, 640));
    EXPECT_EQ(s().status_text, "1\xC2\xA0ghost adopted");
    ASSERT_EQ(doc(s()).undo.size(), steps + 1);
    const std::string note = glyph_by_name(font(), "u")->note;
    if (with_reference)
      EXPECT_EQ(note, ghost_source_note(s().reference_profile->family,
                                        reference_licence_note(s().reference_profile->licence), Lang::En));
    else
      EXPECT_EQ(note, "");
    panel();
    EXPECT_FALSE(drawn("Adopt the ghost"));  // drawn now: no ghost left to adopt
  }
}

}  // namespace
