// Font-wide commands: connection anchors, component alignment, metric keys,
// vertical metrics over the open documents, the weight axis.
#include "command_fixture.h"

namespace quillora {
namespace {

class FontWide : public CommandTest {
 protected:
  void lower(const char* name, uint32_t cp) {
    const std::size_t g = add(name, layer_of({box_contour(0, 0, 100, 500)}));
    // The code point is set after add, through the index it returned; edit() gives write access to
    // the stored glyph.
    font_->glyphs[g].edit().unicodes = {cp};
  }
};

TEST_F(FontWide, ConnectionAnchorsSitOnTheFirstHorizontalGuideElseHalfTheXHeight) {
  struct Case {
    std::vector<Guide> guides;
    std::string height;
  };
  // With no guides the height is half of 500, so 250. In the second case the guide at 90 degrees
  // is passed over and the first one at angle 0 wins: 300, not the later 420. In the third, 312.6
  // is reported rounded as 313.
  for (const Case& k : {Case{{}, "250"}, Case{{{0, 0, 90}, {0, 300, 0}, {0, 420, 0}}, "300"},
                        Case{{{0, 312.6, 0}}, "313"}}) {
    fresh_font();
    font_->masters[0].x_height = 500;
    font_->masters[0].guides = k.guides;
    lower("a", 'a');
    lower("b", 'b');
    open(View::Font);
    english();
    expect_one_undoable_step([&] { add_connection_anchors(s()); });
    EXPECT_EQ(s().status_text, "2" + kNbsp + "glyphs with entry and exit anchors at height " + k.height);
  }
  // This runs on the font left by the last round of the loop, where both glyphs still carry their
  // anchors, so the count is 2 again.
  expect_one_undoable_step([&] { remove_connection_anchors(s()); });
  EXPECT_EQ(s().status_text, "2" + kNbsp + "glyphs without connection anchors");
  s().lang = Lang::Fr;
  // The anchors are gone by now, so the command must add no undo step. French puts zero in the
  // singular, hence "glyphe".
  expect_no_trace([&] { remove_connection_anchors(s()); });
  EXPECT_EQ(s().status_text, "0" + kNbsp + "glyphe sans ancres de liaison");
}

TEST_F(FontWide, ComponentAlignmentChangesOnlyWhatDiffers) {
  add("base", layer_of({box_contour(0, 0, 100, 100)}));
  Layer l = layer_of({});
  // The layer ends with three components on the same base, aligned, not aligned, aligned, so that
  // a change to all of them meets both states.
  for (bool aligned : {true, false, true}) {
    l.components.push_back(new_component_at("base", 0, 0));
    l.components.back().aligned = aligned;
  }
  const std::size_t g = add("comp", l);
  // This second layer has no components, which matters once it becomes the selected layer below.
  font_->glyphs[g].edit().layers["m01{300}"] = layer_of({});
  open(View::Edit, "comp");
  english();
  // Component 0 is already aligned, so the count is 0 and no step is recorded.
  expect_no_trace([&] { EXPECT_EQ(set_component_alignment(s(), g, 0, true), 0u); });
  // Index 7 is past the three components and changes nothing.
  expect_no_trace([&] { EXPECT_EQ(set_component_alignment(s(), g, 7, true), 0u); });
  // Without an index the call covers all three components. Component 1 is already unaligned, so
  // only 0 and 2 count.
  expect_one_undoable_step([&] { EXPECT_EQ(set_component_alignment(s(), g, std::nullopt, false), 2u); });
  EXPECT_EQ(doc(s()).undo.back().label, "Unalign component \xC2\xB7 comp");
  doc(s()).selected_layer = "m01{300}";
  // The selected layer has no component 1, yet one change is counted and it is found in the layer
  // checked below. The undo label then comes without the glyph name.
  expect_one_undoable_step([&] { EXPECT_EQ(set_component_alignment(s(), g, 1, true), 1u); });
  EXPECT_EQ(doc(s()).undo.back().label, "Align component");
  EXPECT_TRUE(layer("comp").components[1].aligned);
}

TEST_F(FontWide, MetricKeysReportWhatTheyUpdated) {
  add("H", layer_of({box_contour(50, 0, 550, 700)}, 600));
  open(View::Font);
  english();
  // H has no key at all. This gets a help text of its own, unlike the later run where a key exists
  // but changes nothing.
  expect_no_trace([&] { apply_metric_keys_command(s(), true); });
  EXPECT_EQ(s().status_text,
            "No metric key: type =H, =|H or =H+10 in the Keys fields of the Properties panel.");
  s().lang = Lang::Fr;
  fresh_font();
  add("H", layer_of({box_contour(50, 0, 550, 700)}, 600));
  add("n", layer_of({box_contour(50, 0, 450, 500)}, 500));
  // The key ties the advance of n to that of H, so applying it takes the width from 500 to 600.
  font_->glyphs[1].edit().layers.begin()->second.width_key = "=H";
  open(View::Font);
  // (Undo is followed by touch, which applies the keys again: no round trip here.)
  apply_metric_keys_command(s(), true);
  EXPECT_EQ(doc(s()).undo.size(), 1u);
  EXPECT_EQ(layer("n").width, 600);
  EXPECT_EQ(s().status_text, "1" + kNbsp + "métrique mise à jour d\xE2\x80\x99" "après les clés");
  english();
  // n already stands at 600, so the keys still resolve but nothing is updated and the undo list
  // stays as it was.
  expect_no_trace([&] { apply_metric_keys_command(s(), true); });
  EXPECT_EQ(s().status_text, "0" + kNbsp + "metrics updated from keys");
}

TEST_F(FontWide, VerticalMetricsReachTheOpenDocumentsOfTheFamily) {
  // Builds a one-master font of the family "Sans"; the ascender is what tells the documents apart.
  const auto sans = [](double ascender) {
    auto f = drawn_font(1, "Sans");
    f->masters[0].ascender = ascender;
    return f;
  };
  install_document(s(), sans(800), std::nullopt);
  install_document(s(), sans(750), std::nullopt);  // already has the values
  // The family name differs only in case. It counts as another family, so this document must keep
  // its ascender of 800 and an empty undo list.
  install_document(s(), drawn_font(1, "sans"), std::nullopt);
  install_document(s(), sans(800), std::nullopt);
  const VerticalMetrics v{750, -200, 0};
  // One value that is not a number refuses the whole set: the valid -200 and 0 are not applied
  // either.
  EXPECT_EQ(apply_vertical_metrics(s(), {NAN, -200, 0}), 0u);
  EXPECT_TRUE(doc(s()).undo.empty());
  english();
  // Of the four documents the second already has these values and the third is of another family,
  // so the first and the fourth make 2.
  EXPECT_EQ(apply_vertical_metrics(s(), v), 2u);
  EXPECT_EQ(doc(s()).font->masters[0].ascender, 750);
  ASSERT_EQ(s().documents.size(), 4u);
  const Document& changed = s().documents[0];
  // A document changed this way gets its own undo step and its own modified flag, so it can be
  // undone separately.
  ASSERT_EQ(changed.undo.size(), 1u);
  EXPECT_EQ(changed.undo.back().label, "Vertical metrics");
  EXPECT_TRUE(changed.modified);
  EXPECT_EQ(changed.font->masters[0].ascender, 750);
  EXPECT_TRUE(s().documents[1].undo.empty());
  EXPECT_FALSE(s().documents[1].modified);
  EXPECT_TRUE(s().documents[2].undo.empty());
  EXPECT_EQ(s().documents[2].font->masters[0].ascender, 800);
}

TEST_F(FontWide, AWeightAxisIsInstalledOnlyWhenItCouldBeBuilt) {
  add("a", layer_of({box_contour(0, 0, 100, 100)}));
  open(View::Font);
  english();
  expect_no_trace([&] {
    // The builder is passed in, so failure and success can be tested without real drawings. This
    // one alters the font it receives before failing, to prove that the document's font is not
    // touched.
    create_weight_axis_with(s(), [](Font& font, std::string_view, double, double) -> Result<std::vector<std::string>> {
      font.masters.push_back(Master{});  // a partial change, thrown away
      return fail("no inked layer");
    });
  });
  EXPECT_EQ(s().status_text, "no inked layer");
  // The refusal is told twice, in the status text and in a message box, whose title is recorded
  // here.
  EXPECT_EQ(ctx.boxes, std::vector<std::string>{"Quillora"});
  // The real axis needs brush drawings: refused the same way.
  expect_no_trace([&] { create_weight_axis(s()); });
  EXPECT_EQ(ctx.boxes.size(), 2u);
  EXPECT_FALSE(s().status_text.empty());
  // Still one master after two refusals: the one pushed by the failing builder did not reach the
  // document.
  EXPECT_EQ(doc(s()).font->masters.size(), 1u);
  double light = 0, bold = 0;
  expect_one_undoable_step([&] {
    create_weight_axis_with(s(), [&](Font& font, std::string_view, double l, double b) -> Result<std::vector<std::string>> {
      // Keeps the two weights the command hands to its builder, checked below as 0.6 and 1.6.
      light = l, bold = b;
      font.masters.push_back(Master{"m02", "Light"});
      font.masters.push_back(Master{"m03", "Bold"});
      // The names returned here are the ones listed in the status text.
      return std::vector<std::string>{"Light", "Bold"};
    });
  });
  EXPECT_EQ(light, 0.6);
  EXPECT_EQ(bold, 1.6);
  EXPECT_EQ(s().status_text, "Weight axis: masters Light, Bold \xC2\xB7 the font compiles as variable; Preview \xE2\x80\xBA "
                             "Axes and features for the weight");
}

TEST_F(FontWide, AWeightAxisFromBrushDrawingsAddsLightAndBold) {
  Layer l = layer_of({open_stroke({{100, 0}, {100, 700}})});
  // The ink makes this open stroke a brush drawing, which the real axis builder requires.
  l.ink = Brush{};
  add("l", l);
  open(View::Font);
  english();
  expect_one_undoable_step([&] { create_weight_axis(s()); });
  // The original master stays and two are added, 1 + 2 = 3.
  ASSERT_EQ(doc(s()).font->masters.size(), 3u);
  EXPECT_EQ(s().status_text, "Weight axis: masters Light, Bold \xC2\xB7 the font compiles as variable; Preview "
                             "\xE2\x80\xBA Axes and features for the weight");
}

}  // namespace
}  // namespace quillora
