// The Filters dialog and the font brush window drawn headless: each filter's
// captions and help in the interface language and none of the other one; the
// font brush window follows its draft in the frame that draws it.
#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "app/filters/filters_dialog.h"
#include "app/fontbrush/font_brush.h"
#include "app/ui/filters_dialog.h"
#include "app/ui/fontbrush_window.h"
#include "core/model/glyph_set.h"
#include "core/scan/scan_image.h"

namespace quillora {
namespace {

// Both helpers read the widget record, so a test draws a frame first and asks about its text
// afterwards. Absence checks count on the record holding the latest frame alone.
class FilterWindows : public AppFixture {
 protected:
  std::vector<std::string> labels() {
    std::vector<std::string> out;
    for (const auto& w : ui::widget_record()) out.push_back(w.label);
    return out;
  }
  // Compares whole labels, byte for byte: a caption has to be given with its unit and accents, and
  // part of a longer sentence does not match.
  bool shows(const std::string& text) {
    const auto all = labels();
    return std::find(all.begin(), all.end(), text) != all.end();
  }
};

TEST_F(FilterWindows, EachKindShowsItsCaptionsAndHelpInTheInterfaceLanguage) {
  make_active_document(s(), drawn_font(1), std::nullopt);
  // Work handed to this runner is finished before the call returns, so a single frame is enough
  // and no test waits on a worker thread.
  s().filters.job.runner = synchronous_runner();
  // A selected glyph with a background image, for the vectorising filter.
  doc(s()).font_view.selection = {0};
  // Without an image here BgVectorize would show a notice in place of its settings, as the next
  // test checks, and the rows "Gap closing (px)" and "Classic" would not be found.
  edit_glyph(*doc(s()).font, 0).layers.begin()->second.image = ScanImage{4, 4, {}, 0, 0, 1, std::nullopt};
  struct Caption {
    FilterKind kind;
    const char *fr, *en;
  };
  // A kind listed twice has two separate rows checked, each in an opening of its own. The loops
  // below open the dialog 26 times, 13 captions in two languages, with no cancel in between, so an
  // opening must also work over a dialog that is still open.
  const Caption captions[] = {
      {FilterKind::RoundCorners, "Rayon (unités)", "Radius (units)"},
      {FilterKind::Offset, "Décalage vertical", "Vertical offset"},
      {FilterKind::Offset, "Amincir", "Contract"},
      {FilterKind::FitCurve, "Longueur des poignées (%)", "Handle length (%)"},
      {FilterKind::Simplify, "Garder les courbes", "Keep curves"},
      {FilterKind::Redraw, "Écart toléré à l'encre (unités pour 1000)", "Tolerance to the ink (units per 1000)"},
      {FilterKind::Transform, "Inclinaison (°)", "Slant (°)"},
      {FilterKind::Interpolate, "Position (%)", "Position (%)"},
      {FilterKind::BgVectorize, "Bouchage des fentes (px)", "Gap closing (px)"},
      {FilterKind::BgVectorize, "Classique", "Classic"},
      {FilterKind::Warp, "Drapeau", "Flag"},
      {FilterKind::Envelope, "Haut droite x", "Top right x"},
      {FilterKind::Envelope, "Remettre à zéro", "Reset"},
  };
  for (const Lang lang : {Lang::Fr, Lang::En}) {
    s().lang = lang;
    const bool en = lang == Lang::En;
    for (const Caption& c : captions) {
      SCOPED_TRACE(std::string(filter_kind_name(c.kind)) + (en ? " en" : " fr"));
      open_filter_dialog(s(), c.kind);
      frame([&] { ui::filters_dialog(s()); });
      EXPECT_TRUE(shows(en ? c.en : c.fr));
      // "Position (%)" reads the same in both languages, so its absence cannot be asked for. The
      // std::string makes this a comparison of text and not of two pointers.
      if (std::string(c.fr) != c.en) { EXPECT_FALSE(shows(en ? c.fr : c.en)); }
      EXPECT_TRUE(shows(filter_help(c.kind, lang_of(en))));
      EXPECT_TRUE(shows(en ? "Preview on the edited glyph" : "Aperçu sur le glyphe édité"));
      EXPECT_FALSE(shows(en ? "Annuler" : "Cancel"));
    }
  }
  // The loop ended in English, so "Apply" is the right caption to look for once the dialog is
  // closed.
  cancel_filter_dialog(s());
  frame([&] { ui::filters_dialog(s()); });
  EXPECT_FALSE(shows("Apply"));  // closed: nothing drawn
}

TEST_F(FilterWindows, TracingWithoutABackgroundImageSaysSoAndOffersNoApply) {
  make_active_document(s(), drawn_font(3), std::nullopt);
  s().filters.job.runner = synchronous_runner();
  struct Case {
    std::set<size_t> selection;
    const char *fr, *en;
  };
  // The wording depends on how many glyphs are selected: a single one gets the menu path for
  // placing an image, several get a plural sentence without it.
  const Case cases[] = {
      {{0},
       "Ce glyphe n’a pas d’image de fond\u00a0: il n’y a rien à vectoriser. Placez-en d’abord une par Glyphe › "
       "Image de fond › Placer une image…",
       "This glyph has no background image: there is nothing to trace. Place one first with Glyph › Background "
       "image › Place an image…"},
      {{0, 1, 2}, "Aucun des glyphes sélectionnés n’a d’image de fond\u00a0: il n’y a rien à vectoriser.",
       "None of the selected glyphs has a background image: there is nothing to trace."},
  };
  for (const Lang lang : {Lang::Fr, Lang::En})
    for (const Case& c : cases) {
      s().lang = lang;
      doc(s()).font_view.selection = c.selection;
      const bool en = lang == Lang::En;
      // Opened anew in each round, because the apply at the end of the round closes the dialog.
      open_filter_dialog(s(), FilterKind::BgVectorize);
      frame([&] { ui::filters_dialog(s()); });
      EXPECT_TRUE(shows(en ? c.en : c.fr));
      EXPECT_FALSE(shows(en ? "Apply" : "Appliquer"));
      // The settings are left out altogether, not greyed, and the remaining button reads "Close"
      // since there is nothing to cancel.
      EXPECT_FALSE(shows(en ? "Gap closing (px)" : "Bouchage des fentes (px)"));
      EXPECT_TRUE(shows(en ? "Close" : "Fermer"));
      // Applied all the same (a script): nothing recorded, the reason shown.
      const auto generation = s().edit_generation;
      apply_filter_dialog(s());
      EXPECT_EQ(s().edit_generation, generation);
      EXPECT_TRUE(doc(s()).undo.empty());
      // The four expected texts all differ, so a status left over from the previous round cannot
      // pass for this one.
      EXPECT_EQ(s().status_text, en ? c.en : c.fr);
      EXPECT_FALSE(s().filters.kind);
    }
  // One selected glyph with an image among three: the filter can run.
  doc(s()).font_view.selection = {0, 1, 2};
  edit_glyph(*doc(s()).font, 1).layers.begin()->second.image = ScanImage{4, 4, {}, 0, 0, 1, std::nullopt};
  open_filter_dialog(s(), FilterKind::BgVectorize);
  EXPECT_EQ(filter_unavailable_text(s()), "");
  cancel_filter_dialog(s());
}

TEST_F(FilterWindows, TheFontBrushWindowFollowsItsDraftAndShowsTheScaledWidths) {
  auto font = drawn_font(2);
  // Opening the font brush needs at least one inked layer in the current master, and returns false
  // without one. The contour is opened as well, so that it is a stroke for the brush to follow.
  for (std::size_t i = 0; i < font->glyphs.size(); ++i) {
    Layer& layer = edit_glyph(*font, i).layers.begin()->second;
    layer.ink = default_brush();
    layer.contours[0].closed = false;
  }
  make_active_document(s(), font, std::nullopt);
  s().font_brush.sample_job.runner = synchronous_runner();
  s().font_brush.sample = "ab";
  ASSERT_TRUE(open_font_brush(s()));
  // Setting the scale changes only the draft; the font is rewritten when the window is next drawn,
  // which is why the checks come after the frame.
  s().font_brush.scale = 0.3;
  frame([&] { ui::font_brush_window(s()); }, ImVec2(1360, 860));
  EXPECT_TRUE(s().font_brush.applied);
  // The default brush is 8 to 130 wide: 130 × 0.3 = 39, and 8 × 0.3 = 2.4 is rounded to 2, hence
  // the "2–39" label below.
  EXPECT_EQ(doc(s()).font->glyphs[0]->layers.begin()->second.ink->max, 39);
  EXPECT_TRUE(shows("Pinceau d\u2019essai\u00a0: Pinceau"));
  EXPECT_TRUE(shows("2\u201339 unités"));
  // The master is named as the user knows it, never by its identifier.
  EXPECT_TRUE(shows("2\u00a0calques encrés dans le master Regular"));
  // Searches inside each label, unlike shows(), so the identifier is also caught in the middle of
  // a sentence.
  for (const std::string& label : labels()) EXPECT_EQ(label.find("m01"), std::string::npos) << label;
  ASSERT_TRUE(s().font_brush.picture);
  EXPECT_EQ(s().font_brush.picture->fills.size(), 2u);
  // The one step comes from opening the window; rewriting the layers from the draft adds none.
  EXPECT_EQ(doc(s()).undo.size(), 1u);
  s().font_brush.sample = "xyz";
  frame([&] { ui::font_brush_window(s()); }, ImVec2(1360, 860));
  EXPECT_TRUE(shows("Aucun glyphe dessiné dans le texte d'essai"));
}

}  // namespace
}  // namespace quillora
