// The Automations dialog's start values and its live spacing update.
#include <gtest/gtest.h>

#include "app/services/automations.h"
#include "app_fixture.h"
#include "core/interpolation/auto_spacing.h"

namespace quillora {
namespace {

// Tests drive the dialog through the state s(): they set fields of s().automation, call
// begin_automation, apply_automation or live_spacing_update, then read the result back from s().
// Those settings outlast a change of document within a test, so a value left by one case is still
// there when the next opens.
class Automations : public AppFixture {};

TEST_F(Automations, OpeningAMasterKindProposesItsStyleWord) {
  make_active_document(s(), drawn_font(2), std::nullopt);
  struct Case {
    AutomationKind kind;
    double offset_x, width_percent;
    const char* name;
  };
  // The ties are what matter here: an offset of 0 already counts as Bold and a width of 100 as
  // Extended, so only a negative offset gives Light and only a width below 100 gives Condensed.
  const Case cases[] = {
      {AutomationKind::BolderOrLighter, -10, 100, "Light"},
      {AutomationKind::BolderOrLighter, 0, 100, "Bold"},
      {AutomationKind::Width, 0, 99, "Condensed"},
      {AutomationKind::Width, 0, 100, "Extended"},
      {AutomationKind::Italic, 0, 100, "Italic"},
  };
  for (const Case& c : cases) {
    s().automation.offset_x = c.offset_x;
    s().automation.width_percent = c.width_percent;
    s().lang = Lang::Fr;  // the words are English in both languages
    begin_automation(s(), c.kind);
    EXPECT_EQ(s().automation.name, c.name);
    EXPECT_EQ(s().automation.source_master, doc(s()).font->masters[0].id);
  }
}

TEST_F(Automations, SpacingOpensOnTheFontsParametersElseOnDefaultsOfItsEm) {
  struct Case {
    std::uint16_t upm;
    std::optional<SpacingParams> stored;
    double white, depth;
  };
  // 60 × 2.048 is 122.88, so 123 also shows rounding rather than cutting. The depth stays 15 on
  // any em, and an em of 0 gets the same values as 1000.
  const Case cases[] = {
      {1000, std::nullopt, 60, 15},
      {2048, std::nullopt, 123, 15},  // 60 × 2.048, whole units
      {2048, SpacingParams{45, 20}, 45, 20},  // what the user set stays
      {0, std::nullopt, 60, 15},
  };
  for (const Case& c : cases) {
    auto font = drawn_font(1);
    font->info.upm = c.upm;
    font->spacing = c.stored;
    make_active_document(s(), font, std::nullopt);
    // A leftover that no case expects: unlike a weight offset set by the user, it must be
    // overwritten on opening.
    s().automation.spacing_white = 7;
    begin_automation(s(), AutomationKind::AutoSpacing);
    EXPECT_EQ(s().automation.spacing_white, c.white) << c.upm;
    EXPECT_EQ(s().automation.spacing_depth, c.depth) << c.upm;
  }
}

TEST_F(Automations, KeepingSpacingUpToDateCountsItsGlyphsInWords) {
  struct Case { std::size_t glyphs; Lang lang; const char* text; };
  // 1 checks the singular, and 1234 the thousands separator, a comma in English and a no-break
  // space in French.
  const Case cases[] = {
      {1, Lang::En, "1 glyph kept up to date by the =auto key"},
      {2, Lang::En, "2 glyphs kept up to date by the =auto key"},
      {1234, Lang::En, "1,234 glyphs kept up to date by the =auto key"},
      {1, Lang::Fr, "1 glyphe gardé à jour par la clé =auto"},
      {1234, Lang::Fr, "1\u00a0234 glyphes gardés à jour par la clé =auto"},
  };
  for (const Case& c : cases) {
    auto font = drawn_font(c.glyphs);
    // Letters alike (CJK ideographs), none a mark or a space the spacing leaves alone.
    for (std::size_t i = 0; i < c.glyphs; ++i) edit_glyph(*font, i).unicodes = {uint32_t(0x4E00 + i)};
    // The code points were changed after the font was made, so the index is rebuilt before the
    // document takes the font.
    reindex_glyphs(*font);
    make_active_document(s(), font, std::nullopt);
    s().lang = c.lang;
    // The kind is set directly, without begin_automation, because only the status text is checked
    // here.
    s().automation.kind = AutomationKind::AutoSpacing;
    s().automation.keep_updated = true;
    apply_automation(s());
    EXPECT_EQ(s().status_text, c.text);
    // EXPECT_EQ does not stop the test, so if the whole text differs, these checks still tell
    // whether French words or a bracketed plural got in.
    if (c.lang == Lang::En) {
      for (const char* french : {"glyphe", "gardé", "clé", "(s)"}) EXPECT_EQ(s().status_text.find(french), std::string::npos);
    }
  }
}

TEST_F(Automations, WeightOffsetsTheUserHasNotSetFollowTheEm) {
  // A reference, so each check below reads the settings as the latest open_on left them.
  const AutomationSettings& a = s().automation;
  const auto open_on = [&](std::uint16_t upm) {
    auto font = drawn_font(1);
    font->info.upm = upm;
    make_active_document(s(), font, std::nullopt);
    begin_automation(s(), AutomationKind::BolderOrLighter);
  };
  open_on(2000);
  EXPECT_EQ(a.offset_x, 60);
  EXPECT_EQ(a.offset_y, 40);
  s().automation.offset_x = -10;  // set by the user: kept on any em
  open_on(1000);
  EXPECT_EQ(a.offset_x, -10);
  // The two offsets are treated separately: the untouched one goes from 40 to 20, 2% of the em
  // both times, while the other keeps the user's -10.
  EXPECT_EQ(a.offset_y, 20);
  EXPECT_EQ(a.name, "Light");
}

TEST_F(Automations, ATenFrameSliderDragIsOneStepAndRespacesEachFrame) {
  install_auto_spacing_measure();  // as the program does at start
  auto font = drawn_font(3);
  font->spacing = SpacingParams{60, 15};
  for (std::size_t i = 0; i < font->glyphs.size(); ++i) {
    Layer& layer = edit_glyph(*font, i).layers.begin()->second;
    // Without this key the sliders would leave the glyphs as they are, as the last test shows.
    layer.lsb_key = layer.rsb_key = "=auto";
  }
  make_active_document(s(), font, std::nullopt);
  const std::size_t steps = doc(s()).undo.size();
  // Starting at -1 lets frame 0 count as a change too, so ten is reached only if every frame moves
  // the outline.
  double last_lsb = -1;
  int respaced = 0;
  for (int frame = 0; frame < 10; ++frame) {
    // The space runs from 60 to 150. The last argument is true on the first frame only, and the
    // whole drag adds a single undo step.
    live_spacing_update(s(), 60 + 10 * frame, 15, frame == 0);
    EXPECT_EQ(doc(s()).font->spacing->space, 60 + 10 * frame);
    const Layer& layer = doc(s()).font->glyphs[0]->layers.begin()->second;
    const double lsb = layer.contours[0].nodes[0].x;
    if (lsb != last_lsb) ++respaced;
    last_lsb = lsb;
  }
  EXPECT_EQ(doc(s()).undo.size(), steps + 1);
  EXPECT_EQ(respaced, 10);
  undo(s());
  // One undo goes from 150 straight back to the value before the drag.
  EXPECT_EQ(doc(s()).font->spacing->space, 60);
}

TEST_F(Automations, WithoutSpacingParamsOrAutoKeysTheSlidersChangeNothing) {
  // Each font has half of what respacing needs: this one has keys but no stored parameters, the
  // other parameters but no keys.
  auto keyed = drawn_font(2);
  for (std::size_t i = 0; i < keyed->glyphs.size(); ++i) edit_glyph(*keyed, i).layers.begin()->second.lsb_key = "=auto";
  auto plain = drawn_font(2);
  plain->spacing = SpacingParams{60, 15};
  for (const auto& font : {keyed, plain}) {
    make_active_document(s(), font, std::nullopt);
    const auto spacing = doc(s()).font->spacing;
    // A copy, not a reference, so the later comparison would show a change made in place.
    const Layer before = doc(s()).font->glyphs[0]->layers.begin()->second;
    const std::size_t steps = doc(s()).undo.size();
    live_spacing_update(s(), 120, 40, true);
    EXPECT_EQ(doc(s()).font->spacing, spacing);
    EXPECT_EQ(doc(s()).font->glyphs[0]->layers.begin()->second, before);
    EXPECT_EQ(doc(s()).undo.size(), steps);
  }
}

}  // namespace
}  // namespace quillora
