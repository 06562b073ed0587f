/*
 * Drives the batch command language by feeding text lines to `execute_batch_line` on small
 * in-memory fonts and checking the report or error text, the font and the `BatchState`. The state
 * carries the selected glyph names and the current master from one line to the next, while the
 * message language is an argument of the call. Table tests give each line its own copy of the
 * font; the scenario tests run several lines on one font, so their order matters. A failing line
 * is expected to leave both font and state as they were, which is checked by comparing the
 * project's JSON text before and after. Further tests exercise word splitting, number parsing and
 * number formatting directly.
 */
#include "core/batch/batch.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "core/glyphdata/demo.h"
#include "core/model/glyph_set.h"
#include "core/model/outline.h"
#include "core/model/path.h"
#include "core/project/project_file.h"

namespace quillora {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A font that cannot be written yields its error in parentheses, so a before/after comparison
// still has two strings to compare instead of dereferencing a failed result.
std::string project_text(const Font& font) {
  auto text = project_to_json(font);
  return text ? *text : "(" + text.error() + ")";
}

// The points are taken in the order given and the first is not repeated at the end: the `closed`
// flag supplies the last side.
Contour closed_polygon(std::initializer_list<Point> points) {
  Contour c;
  c.closed = true;
  for (auto p : points) c.nodes.push_back({p.x, p.y, NodeKind::Line});
  return c;
}

// One master "m01", the glyphs named, each a 100 × 700 rectangle.
Font rectangles(std::initializer_list<const char*> names) {
  // The layer key "m01" has to match the id of the master a new `Font` starts with; the lines run
  // on these fonts without choosing a master rely on it.
  Font font;
  for (const char* name : names) {
    Glyph g = new_glyph(name);
    Layer layer;
    // An advance of 200 over an outline from x = 0 to 100 leaves sides of 0 and 100, so respacing
    // shows in the width.
    layer.width = 200;
    layer.contours.push_back(closed_polygon({{0, 0}, {100, 0}, {100, 700}, {0, 700}}));
    g.layers["m01"] = layer;
    font.glyphs.push_back(std::move(g));
  }
  // Runs after the last glyph is added, so that the index covers the whole list.
  reindex_glyphs(font);
  return font;
}

// One row of a table: `ok` says which side of the result is expected, and `text` is compared with
// that side in full.
struct LineCase {
  const char* line;
  bool ok;
  const char* text;  // the report, or the message
};

// Runs each line on a fresh copy; a failing line must leave the project text
// and the state exactly as they were.
void expect_lines(const Font& start, std::initializer_list<LineCase> cases, Lang language = Lang::Fr) {
  // Taken once from the untouched start font; as the rows work on copies, it serves as the
  // reference for the whole table.
  const std::string before = project_text(start);
  for (const auto& c : cases) {
    // A copy per row keeps a line that succeeds, such as one creating a master, from changing what
    // the next row sees.
    Font font = start;
    // "H" is a glyph of the demo font and "zz" is not, so a line working on the selection reports
    // one layer: the unknown name is passed over without an error.
    BatchState state{{"H", "zz"}, std::string("m01")};
    const BatchState state_before = state;
    auto r = execute_batch_line(font, state, c.line, language);
    // A wrong outcome leaves this helper at once, since the text of the other side would say
    // nothing useful. It does not end the calling test, which goes on after the call.
    ASSERT_EQ(r.ok(), c.ok) << c.line << " → " << (r ? *r : r.error());
    EXPECT_EQ(r ? *r : r.error(), c.text) << c.line;
    if (!r) {
      EXPECT_EQ(project_text(font), before) << c.line;
      EXPECT_EQ(state, state_before) << c.line;
    }
  }
}

// Covers what the line reader accepts before a command does any work. Blank lines and lines
// starting with `#` succeed with an empty report, but a `#` further on is an ordinary argument, as
// `fit #` shows. Command words are case-sensitive, while the `keep` of `fit` is not.
TEST(BatchLine, GrammarNumbersAndBoundsInFrench) {
  const Font demo = build_demo_project();
  // Bounds come in two forms. The closed form accepts its ends; the strict form excludes them and
  // words its message differently. A value beyond the ends of a strict range still gets the closed
  // wording: for `weightaxis`, 0 is "strictement entre 0 et 1" but -1 is "0 à 1". A value too
  // large for a double, such as 1e400, is reported as not finite, not as malformed.
  expect_lines(
      demo,
      {
          {"", true, ""},
          {" \t \r", true, ""},
          {"#x", true, ""},
          {"# fit 200", true, ""},
          {"#", true, ""},
          {"fit #", false, "fit pct : « # » n'est pas un nombre"},
          {"Fit", false, "commande inconnue : Fit"},
          {"FIT", false, "commande inconnue : FIT"},
          {"fit keep", true, "1 calque ajusté"},
          {"fit KEEP", true, "1 calque ajusté"},
          {"fit inf", false, "fit pct : « inf » n'est pas un nombre fini"},
          {"fit -NaN", false, "fit pct : « -NaN » n'est pas un nombre fini"},
          {"fit 1e2", true, "1 calque ajusté"},
          {"fit .5", true, "1 calque ajusté"},
          {"fit +5.", true, "1 calque ajusté"},
          {"fit 100.5", false, "fit pct : 100.5 hors bornes (0 à 100)"},
          {"fit 1e400", false, "fit pct : « 1e400 » n'est pas un nombre fini"},
          {"fit 0x10", false, "fit pct : « 0x10 » n'est pas un nombre"},
          {"fit 1,5", false, "fit pct : « 1,5 » n'est pas un nombre"},
          {"fit 1e", false, "fit pct : « 1e » n'est pas un nombre"},
          {"fit\u00A057\u3000", true, "1 calque ajusté"},
          {"round 1001", false, "round rayon : 1001 hors bornes (0 à 1000)"},
          {"weightaxis 0", false, "weightaxis light : 0 hors bornes (strictement entre 0 et 1)"},
          {"weightaxis -1", false, "weightaxis light : -1 hors bornes (0 à 1)"},
          {"weightaxis 0.5 1", false, "weightaxis bold : 1 hors bornes (strictement entre 1 et 10)"},
          {"italic Oblique 60", false, "italic degrés : 60 hors bornes (strictement entre -60 et 60)"},
          {"italic Oblique -12", true, "master « Oblique » créé"},
          {"width Narrow 0", false, "width pct : 0 hors bornes (1 à 1000)"},
          {"redraw 1000", false, "redraw tolérance : 1000 hors bornes (strictement entre 0 et 1000)"},
          {"transform scale 0", false, "transform scale pct : 0 hors bornes (1 à 10000)"},
          {"transform slant 60", false, "transform slant degrés : 60 hors bornes (strictement entre -60 et 60)"},
          {"transform", false, "transform rotate|scale|slant valeur"},
          {"transform Rotate 90", false, "transform rotate|scale|slant valeur"},
          {"offset 10 10 keep grid", false, "offset : keep et grid s'excluent"},
          {"offset 10 10 grid", true, "1 calque décalé, grille gardée"},
          {"autokern 150", false, "autokern force : 150 hors bornes (0 à 100)"},
          {"kerngroups", false, "kerngroups propose [seuil]|compress [seuil]"},
          {"kerngroups merge", false, "kerngroups propose [seuil]|compress [seuil]"},
          {"kerngroups propose 2", false, "kerngroups propose seuil : 2 hors bornes (0 à 1)"},
          {"skeletonize inf", false, "skeletonize hauteur : « inf » n'est pas un nombre fini"},
          {"skeletonize nan", false, "skeletonize hauteur : « nan » n'est pas un nombre fini"},
          {"skeletonize 0", false, "rien à squelettiser (dessins vides, composites ou déjà encrés)"},
          {"anchors 5000", false, "anchors hauteur : 5000 hors bornes (-1000 à 1000)"},
          {"components", false, "components : align [off] ou resolve attendu, pas «  »"},
          {"language add", false, "langue inconnue : «  » (ex. polish, pl, polonais)"},
          {"language frob", false, "language list|add nom"},
          {"autofeatures no", true, "features automatiques activées"},
          {"autofeatures off", true, "features automatiques désactivées"},
          {"master zz", false, "master « zz » inconnu"},
          {"master", false, "master «  » inconnu"},
          {"master Bold", true, "master Bold"},
          {"kern-clean -1", false, "kern-clean seuil : -1 hors bornes (0 à 1000)"},
      });
}

// The same refusals and reports as in French, worded by the `Lang` argument alone. `weight`
// without arguments falls back on weight 700, which the demo's Bold master already occupies, hence
// the refusal; `weight Black 900` finds its place free.
TEST(BatchLine, EnglishMessagesForTheLineOnly) {
  const Font demo = build_demo_project();
  expect_lines(demo,
               {
                   {"fit #", false, "fit pct: \"#\" is not a number"},
                   {"Fit", false, "unknown command: Fit"},
                   {"fit inf", false, "fit pct: \"inf\" is not a finite number"},
                   {"round 2000", false, "round radius: 2000 out of range (0 to 1000)"},
                   {"italic x 60", false, "italic degrees: 60 out of range (strictly between -60 and 60)"},
                   {"weight", false, "a master already exists at wght 700: \"Bold\""},
                   {"weight Black 900", true, "master \"Black\" created"},
                   {"master zz", false, "unknown master \"zz\""},
                   {"select", true, "8 glyphs targeted"},
                   {"fit", true, "1 layer fitted"},
               },
               Lang::En);
  // The next line, given French, is worded in French.
  Font font = demo;
  BatchState state;
  EXPECT_EQ(execute_batch_line(font, state, "Fit", Lang::Fr).error(), "commande inconnue : Fit");
}

// A new master's name that is not UTF-8 would make the project unsavable: the
// line refuses it and the font still saves.
TEST(BatchLine, AMasterNameThatIsNotUnicodeIsRefused) {
  const Font demo = build_demo_project();
  // Four ways of breaking UTF-8: the bytes FF and FE, which the encoding never uses; a lead byte
  // C3 with no continuation; E9 followed by a plain letter, as in Latin-1 text; and a continuation
  // byte 80 with no lead.
  for (const char* line : {"weight \xFF\xFE", "weight \xC3 700", "italic Ob\xE9lique 10", "width \x80x 80"}) {
    Font font = demo;
    BatchState state;
    const auto result = execute_batch_line(font, state, line, Lang::En);
    ASSERT_FALSE(result) << line;
    EXPECT_EQ(result.error(), "master name refused: it is not valid Unicode (UTF-8)");
    // The unchanged count shows that the name was refused without leaving a new master behind.
    EXPECT_EQ(font.masters.size(), demo.masters.size());
    EXPECT_TRUE(project_to_json(font)) << line;
  }
  Font font = demo;
  BatchState state;
  // The French text has the curly apostrophe ’ where the number messages have the straight one;
  // the comparison is exact, so the two are not interchangeable.
  EXPECT_EQ(execute_batch_line(font, state, "weight \xFF", Lang::Fr).error(),
            "nom de master refusé : ce n’est pas de l’Unicode valide (UTF-8)");
}

// With no selection, the whole font is targeted. The message gives the true number of damaged
// glyphs but lists at most eight names, then an ellipsis, so 8 and 9 are the two sides of that
// limit.
TEST(BatchLine, DamagedDrawingsStopEveryLineButTheExemptOnes) {
  for (const std::size_t damaged : {8u, 9u}) {
    Font font = rectangles({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"});
    // A NaN advance is enough to count as damage, even though the contours are intact.
    for (std::size_t i = 0; i < damaged; ++i) edit_glyph(font, i).layers["m01"].width = kNaN;
    BatchState state;
    const std::string names = damaged == 9 ? "a b c d e f g h \u2026" : "a b c d e f g h";
    const std::string before = project_text(font);
    // An unknown word gets the damage message too, not "commande inconnue": the drawings are
    // checked before the command is looked up.
    for (const char* word : {"fit", "nonsense"}) {
      auto r = execute_batch_line(font, state, word, Lang::Fr);
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error(), std::to_string(damaged) + " glyphes à coordonnées non finies (NaN) dans le master Regular (" +
                               names + ") : le dessin doit être réparé avant « " + word +
                               " » (rouvrir le fichier le répare)");
    }
    EXPECT_EQ(project_text(font), before);
    // These lines choose targets or settings and do not work on the outlines, so damage does not
    // hold them back.
    for (const char* line : {"select", "master m01", "language", "autofeatures off"}) {
      EXPECT_TRUE(execute_batch_line(font, state, line, Lang::Fr)) << line;
    }
  }
  // Damage elsewhere does not count: another master, or a glyph not targeted.
  Font font = rectangles({"a", "b"});
  // Glyph a keeps a sound "m01" layer and gets an infinite coordinate under "m02" only; glyph b is
  // damaged in "m01", through an anchor alone.
  Layer other = font.glyphs[0]->layers.at("m01");
  other.contours[0].nodes[1].x = kInf;
  edit_glyph(font, 0).layers["m02"] = other;
  edit_glyph(font, 1).layers["m01"].anchors.push_back({"top", kNaN, 0});
  BatchState state{{"a"}, {}};
  EXPECT_EQ(*execute_batch_line(font, state, "fit", Lang::Fr), "1 calque ajusté");
  // Targeting b brings its NaN anchor into the check, and the line that has just succeeded on a is
  // refused: anchors count as well as advances.
  state.selection = {"b"};
  EXPECT_FALSE(execute_batch_line(font, state, "fit", Lang::Fr));
}

// One font and one state go through the whole test, so each expectation depends on the lines
// before it.
TEST(BatchLine, SelectionAndCurrentMaster) {
  Font font = build_demo_project();
  BatchState state;
  // The report counts the names found in the font, 2 of 3, while the state keeps the list as
  // typed, "zz" included.
  EXPECT_EQ(*execute_batch_line(font, state, "select H o zz", Lang::Fr), "2 glyphes visés");
  EXPECT_EQ(state.selection, (std::vector<std::string>{"H", "o", "zz"}));
  EXPECT_EQ(*execute_batch_line(font, state, "select", Lang::Fr), "8 glyphes visés");
  // `upper` is read as a filter and stored as the glyph names it matched; the `x` after it adds
  // nothing.
  EXPECT_EQ(*execute_batch_line(font, state, "select upper x", Lang::Fr), "2 glyphes visés");
  EXPECT_EQ(state.selection, (std::vector<std::string>{"H", "O"}));
  EXPECT_EQ(*execute_batch_line(font, state, "select all", Lang::Fr), "8 glyphes visés");
  // Duplicates are kept: H named twice counts as two glyphs here and as two layers in the `smooth`
  // line that follows.
  EXPECT_EQ(*execute_batch_line(font, state, "select H H", Lang::Fr), "2 glyphes visés");
  EXPECT_EQ(*execute_batch_line(font, state, "smooth", Lang::Fr), "2 calques lissés");
  // A failed line keeps the selection and master of the lines before it.
  EXPECT_EQ(*execute_batch_line(font, state, "master Bold", Lang::Fr), "master Bold");
  // 900 is above the limit of 100 for `fit`, so the line fails after `master Bold` has already
  // taken effect.
  EXPECT_FALSE(execute_batch_line(font, state, "fit 900", Lang::Fr));
  EXPECT_EQ(state, (BatchState{{"H", "H"}, std::string("m02")}));
  // A selection of glyphs without a layer in the master counts no layer.
  edit_glyph(font, *glyph_index(font, "H")).layers.erase("m02");
  // A missing layer is not an error: the line succeeds and reports zero, which French words in the
  // singular.
  EXPECT_EQ(*execute_batch_line(font, state, "fit", Lang::Fr), "0 calque ajusté");
  // The master removed by other means: the first master serves, the state keeps m02.
  delete_master(font, "m02");
  // The work falls back on "m01", where H still has its layer, and counts it twice because the
  // selection still names it twice.
  EXPECT_EQ(*execute_batch_line(font, state, "fit", Lang::Fr), "2 calques ajustés");
  EXPECT_EQ(state.master, "m02");
}

// `select`, `master` and `autofeatures` pass the check for damaged drawings but still need a
// master; only `language` does without one.
TEST(BatchLine, AFontWithoutMasterRefusesEveryLineButLanguage) {
  Font font = rectangles({"a"});
  font.masters.clear();
  BatchState state;
  for (const char* line : {"fit", "select", "master m01", "autofeatures"}) {
    auto r = execute_batch_line(font, state, line, Lang::Fr);
    ASSERT_FALSE(r) << line;
    EXPECT_EQ(r.error(), "la fonte n'a pas de master");
  }
  EXPECT_TRUE(execute_batch_line(font, state, "language", Lang::Fr));
  EXPECT_TRUE(execute_batch_line(font, state, "language add pl", Lang::Fr));
}

TEST(BatchLine, TransformTurnsAboutTheCentreOfTheOutline) {
  Font font;
  Glyph g = new_glyph("d");
  Layer layer;
  // The fractional advance and anchor position are there to make the rounding visible: 250.4
  // becomes 250.
  layer.width = 250.4;
  layer.contours.push_back(closed_polygon({{200, 100}, {100, 200}, {0, 100}, {100, 0}}));
  layer.anchors.push_back({"top", 100.4, 300});
  g.layers["m01"] = layer;
  font.glyphs.push_back(g);
  BatchState state;
  EXPECT_EQ(*execute_batch_line(font, state, "transform rotate 90", Lang::Fr), "1 calque transformé");
  const Layer& turned = font.glyphs[0]->layers.at("m01");
  // 100 right of the centre (100, 100) ends 100 above it; values are rounded.
  EXPECT_EQ(turned.contours[0].nodes[0].x, 100);
  EXPECT_EQ(turned.contours[0].nodes[0].y, 200);
  // The anchor turns about the outline's centre too. It starts 0.4 right of and 200 above (100,
  // 100), so a quarter turn puts it 200 left and 0.4 above: (-100, 100.4), rounded to (-100, 100).
  EXPECT_EQ(turned.anchors[0].x, -100);
  EXPECT_EQ(turned.anchors[0].y, 100);
  EXPECT_EQ(turned.width, 250);
  // Slant leans the tops to the right.
  ASSERT_TRUE(execute_batch_line(font, state, "transform slant 45", Lang::Fr));
  // The slant also works about the centre. The node stands at (100, 200), 100 above it, and moves
  // by 100 × tan 45° = 100 to x = 200; measured from the baseline it would have reached 300.
  EXPECT_EQ(font.glyphs[0]->layers.at("m01").contours[0].nodes[0].x, 200);
}

// Default lengths follow the em: `offset` grows by 10 at 1000 units and by 20 at 2000, and `round`
// goes from 20 to 40.
TEST(BatchLine, LengthsLeftOutAreThoseOfAThousandUnitEmScaled) {
  const struct {
    std::uint16_t upm;
    double grown;
    const char* rounded;
  } cases[] = {{1000, 10, "1 calque, coins arrondis à 20"}, {2000, 20, "1 calque, coins arrondis à 40"}};
  for (const auto& c : cases) {
    BatchState state;
    Font font = rectangles({"a"});
    font.info.upm = c.upm;
    ASSERT_TRUE(execute_batch_line(font, state, "offset", Lang::Fr));
    const auto box = path_bounds(layer_outline_path(font.glyphs[0]->layers.at("m01")));
    EXPECT_EQ(box->x_max, 100 + c.grown) << c.upm;
    EXPECT_EQ(box->y_max, 700 + c.grown) << c.upm;
    // Starts again from an untouched rectangle so that the rounding does not depend on the offset
    // above.
    font = rectangles({"a"});
    font.info.upm = c.upm;
    EXPECT_EQ(*execute_batch_line(font, state, "round", Lang::Fr), c.rounded);
  }
}

TEST(BatchLine, OffsetKeepScalesBackToTheFormerTop) {
  Font font = rectangles({"a"});
  font.glyphs.push_back(new_glyph("space"));
  // An advance and no contours: the space still counts as a shifted layer, hence 2 in the report,
  // and must come out with no contour.
  edit_glyph(font, 1).layers["m01"].width = 250;
  reindex_glyphs(font);
  BatchState state;
  EXPECT_EQ(*execute_batch_line(font, state, "offset 10 10 keep", Lang::Fr), "2 calques décalés");
  const auto box = path_bounds(layer_outline_path(font.glyphs[0]->layers.at("m01")));
  ASSERT_TRUE(box);
  // 710 high after the offset, scaled by 700/710 about the baseline and rounded.
  EXPECT_EQ(box->y_max, 700);
  // -10 × 700 / 710 is about -9.86, which rounds back to -10: the scaling shows at the top but not
  // at the bottom.
  EXPECT_EQ(box->y_min, std::round(-10 * 700.0 / 710));
  // Only heights are scaled back; the width keeps its full growth of 10 on the right.
  EXPECT_EQ(box->x_max, 110);
  for (const auto& node : font.glyphs[0]->layers.at("m01").contours[0].nodes) {
    EXPECT_EQ(node.y, std::round(node.y));
  }
  EXPECT_EQ(font.glyphs[1]->layers.at("m01").contours.size(), 0u);
  // Without keep the top grows.
  Font plain = rectangles({"a"});
  // The single number sets the horizontal growth only. The vertical one keeps its default of 10 at
  // this em, hence 120 across but 710 high.
  ASSERT_TRUE(execute_batch_line(plain, state, "offset 20", Lang::Fr));
  const auto grown = path_bounds(layer_outline_path(plain.glyphs[0]->layers.at("m01")));
  EXPECT_EQ(grown->y_max, 710);
  EXPECT_EQ(grown->x_max, 120);
}

TEST(BatchLine, KernCleanReportsEachReasonByName) {
  Font font = rectangles({"H", "O", "o", "e"});
  font.groups["public.kern1.H"] = {"H"};
  font.groups["public.kern2.O"] = {"O"};
  // A reference into the master, so the pairs written below land in the font that the line will
  // clean.
  auto& kerning = font.masters[0].kerning;
  // The pair of groups is the one to survive: -20 is well past the threshold, and it makes the
  // glyph pair H O with the same value superfluous.
  kerning["public.kern1.H"]["public.kern2.O"] = -20;
  kerning["H"]["O"] = -20;  // redundant with its groups
  kerning["O"]["o"] = 0;    // zero
  kerning["zz"]["o"] = 5;   // no such glyph
  kerning["o"]["e"] = 2;    // below 3
  kerning["e"]["o"] = -1;   // below 3
  BatchState state;
  // The threshold applies to the size of the value whatever its sign, so 2 and -1 both fall under
  // 3. Each pair is counted under one reason, and the four counts add up to 5.
  EXPECT_EQ(*execute_batch_line(font, state, "kern-clean 3", Lang::Fr),
            "5 paires retirées (1 à zéro, 1 sans glyphe, 1 redondante, 2 sous le seuil)");
  // `size()` counts left-hand entries, so 1 also shows that an entry whose last pair is removed
  // goes with it.
  ASSERT_EQ(font.masters[0].kerning.size(), 1u);
  EXPECT_EQ(*execute_batch_line(font, state, "kern-clean", Lang::Fr),
            "0 paire retirée (0 à zéro, 0 sans glyphe, 0 redondante, 0 sous le seuil)");
}

// A chain of lines on one font: the glyphs made by one line are those the next finds already
// there.
TEST(BatchLine, SpacingAndGeneratedGlyphSets) {
  // The rectangles are 100 wide: spacing gives each 60 on both sides.
  Font font = rectangles({"H", "O", "period", "one", "two"});
  edit_glyph(font, 0).unicodes = {'H'};
  edit_glyph(font, 1).unicodes = {'O'};
  edit_glyph(font, 2).unicodes = {'.'};
  edit_glyph(font, 3).unicodes = {'1'};
  edit_glyph(font, 4).unicodes = {'2'};
  font.masters.push_back(Master{});
  BatchState state;
  ASSERT_TRUE(execute_batch_line(font, state, "select H", Lang::Fr));
  EXPECT_EQ(*execute_batch_line(font, state, "autospace", Lang::Fr), "1 glyphe espacé");
  // 60 + 100 + 60 = 220 for H, the only glyph selected; O keeps its 200.
  EXPECT_EQ(glyph_by_name(font, "H")->layers.at("m01").width, 220);
  EXPECT_EQ(glyph_by_name(font, "O")->layers.at("m01").width, 200);
  ASSERT_TRUE(execute_batch_line(font, state, "select", Lang::Fr));
  EXPECT_EQ(*execute_batch_line(font, state, "autospace 50", Lang::Fr), "4 glyphes espacés");  // the period keeps its sides
  EXPECT_EQ(glyph_by_name(font, "period")->layers.at("m01").width, 200);

  // The set name must match exactly: `fractions` is not an error but creates nothing, whereas
  // `frac` creates the fraction forms.
  EXPECT_EQ(*execute_batch_line(font, state, "smallforms fractions", Lang::Fr), "0 glyphe créé");
  EXPECT_EQ(*execute_batch_line(font, state, "smallforms frac", Lang::Fr), "5 glyphes créés");  // 2 figures × 2, the bar
  EXPECT_TRUE(glyph_by_name(font, "two.dnom") && glyph_by_name(font, "fraction"));
  EXPECT_FALSE(glyph_by_name(font, "one.sups"));
  // With no set named, only what is missing is made: two figures in two remaining forms give 4, as
  // the fraction forms exist already.
  EXPECT_EQ(*execute_batch_line(font, state, "smallforms", Lang::Fr), "4 glyphes créés");  // the sups and subs left
  EXPECT_EQ(*execute_batch_line(font, state, "smallcaps 80", Lang::Fr), "2 petites capitales");
  EXPECT_EQ(glyph_by_name(font, "o.sc")->layers.at("m01").width, 160);  // 200 × 0.8
  // No `autofeatures` line was run here: creating the glyph sets switched the automatic features
  // on.
  EXPECT_TRUE(font.auto_features);
  auto no_ink = execute_batch_line(font, state, "weightaxis", Lang::Fr);
  ASSERT_FALSE(no_ink);
  EXPECT_EQ(no_ink.error(),
            "aucun calque encré dans ce master : squelettisez d'abord le dessin (Tracé › Squelettiser le dessin)");
  // Without any kerning the line still succeeds, with zeros throughout its report.
  EXPECT_EQ(*execute_batch_line(font, state, "kerngroups compress", Lang::Fr),
            "0 paire → 0 paire de groupes + 0 exception, 0 retirée, 0 après");
  EXPECT_EQ(*execute_batch_line(font, state, "anchors off", Lang::Fr), "0 glyphe sans ancres de liaison");
}

TEST(BatchLine, LanguageAndComponents) {
  Font by_name = build_demo_project();
  // Copied before either line runs, so that both fonts start equal and the texts compared at the
  // end can differ only through the two spellings.
  Font by_tag = by_name;
  BatchState state;
  auto a = execute_batch_line(by_name, state, "language add Polish", Lang::Fr);
  auto b = execute_batch_line(by_tag, state, "language add pl", Lang::Fr);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
  // `rfind` at position 0 tests the beginning only: the report opens with the French name, then
  // the English one in brackets, however the language was asked for.
  EXPECT_EQ(a->rfind("polonais (polish) : ", 0), 0u);
  EXPECT_EQ(project_text(by_name), project_text(by_tag));
  // The listing has one line per language.
  auto list = execute_batch_line(by_name, state, "language list", Lang::Fr);
  ASSERT_TRUE(list);
  // Counts line breaks, so a change in the number of languages listed changes this figure.
  EXPECT_EQ(std::count(list->begin(), list->end(), '\n'), 29);

  // Two components of eacute in each of the two masters.
  Font font = build_demo_project();
  EXPECT_EQ(*execute_batch_line(font, state, "components align off", Lang::Fr),
            "4 composants désalignés dans 1 glyphe");
  // `off` is case-sensitive here: `OFF` is not refused, it leaves the plain `align`, which aligns
  // the four components again.
  EXPECT_EQ(*execute_batch_line(font, state, "components align OFF", Lang::Fr),
            "4 composants alignés dans 1 glyphe");
  EXPECT_TRUE(execute_batch_line(font, state, "components resolve", Lang::Fr));
}

TEST(BatchLine, UpkeepRegeneratesFeaturesOnlyAfterSuccessWithAutomaticFeatures) {
  // Static so that the lambda below can reach it without a capture; reset by hand because it keeps
  // its value if the test is run again in the same process.
  static int calls;
  calls = 0;
  set_feature_regenerator([](Font& font) {
    ++calls;
    font.features = "# generated";
  });
  Font font = rectangles({"a"});
  BatchState state;
  ASSERT_TRUE(execute_batch_line(font, state, "fit", Lang::Fr));
  // Automatic features start switched off in this font, so a successful `fit` regenerates nothing.
  EXPECT_EQ(calls, 0);
  ASSERT_TRUE(execute_batch_line(font, state, "autofeatures", Lang::Fr));
  // Switching them on regenerates at once, without waiting for the next line.
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(execute_batch_line(font, state, "fit 200", Lang::Fr));
  // The out-of-range `fit 200` fails, and a failed line does not reach the regeneration.
  EXPECT_EQ(calls, 1);
  ASSERT_TRUE(execute_batch_line(font, state, "tidy", Lang::Fr));
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(font.features, "# generated");
  // The regenerator is shared by the whole process, not held by the font; null removes the
  // counting one, and the check below needs the default in its place.
  set_feature_regenerator(nullptr);
  // The feature-code assembly regenerates by default.
  Font named = rectangles({"a", "a.sc"});
  ASSERT_TRUE(execute_batch_line(named, state, "autofeatures", Lang::Fr));
  EXPECT_NE(named.features.find("    sub a by a.sc;"), std::string::npos) << named.features;
}

TEST(BatchLine, ACancelledLineChangesNothing) {
  Font font = build_demo_project();
  const std::string before = project_text(font);
  // Raised before the call, so the line is stopped whatever its speed, with no second thread and
  // no timing to depend on.
  std::atomic<bool> stop{true};
  BatchState state;
  auto r = execute_batch_line(font, state, "round 30", Lang::Fr, &stop);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "commande interrompue");
  EXPECT_EQ(project_text(font), before);
  // The same line on the same font then succeeds, which shows that the flag alone had stopped it.
  stop = false;
  EXPECT_TRUE(execute_batch_line(font, state, "round 30", Lang::Fr, &stop));
}

TEST(BatchWords, WhiteSpaceAndNumbers) {
  // No-break, em and ideographic spaces and the paragraph separator divide words just as a plain
  // space does; a `#` inside a word stays in it.
  EXPECT_EQ(split_batch_words("\u2003fit\u00A0 57\u3000a#b\u2029"), (std::vector<std::string>{"fit", "57", "a#b"}));
  EXPECT_EQ(split_batch_words(" \t\v\f\u0085 "), std::vector<std::string>{});

  struct Case { double value; const char* text; };
  // Naming `Case` in the first element lets the compiler deduce the type of the list. Large and
  // tiny values are written without an exponent, and negative zero loses its sign. Negative
  // infinity takes the typographic minus U+2212, whereas -200 has the ASCII hyphen.
  for (const auto& c : {Case{12.0, "12"}, {0.6, "0.6"}, {-200, "-200"}, {1e20, "100000000000000000000"},
                        {0.1, "0.1"}, {2.5, "2.5"}, {1.25, "1.25"}, {1.5e-7, "0.00000015"}, {-0.0, "0"},
                        {kInf, "∞"}, {-kInf, "\u2212∞"}, {kNaN, "NaN"}}) {
    EXPECT_EQ(format_number(c.value), c.text) << c.text;
  }
  EXPECT_EQ(format_optional_number(std::nullopt), "\u2013");
  EXPECT_EQ(format_optional_number(3.5), "3.5");

  // Infinity and NaN parse successfully: refusing them is left to the argument check, which can
  // then say "not finite" rather than "not a number".
  for (const char* word : {"5.", ".5", "+1E3", "Infinity", "-nan", "1e-400"}) {
    EXPECT_TRUE(parse_optional_number(word)) << word;
  }
  // The whole word has to be a number, so a valid beginning as in `1,5` or `inf5` is not enough,
  // and neither hexadecimal nor a leading space is allowed.
  for (const char* word : {"", ".", "e5", "1e", "1e+", "0x1p3", "1,5", "1_000", "nan(1)", "++1", "inf5", " 1"}) {
    EXPECT_FALSE(parse_optional_number(word)) << word;
  }
  // Too small for a double, the value becomes 0 instead of failing; the opposite overflow, 1e400,
  // ends up as not finite.
  EXPECT_EQ(*parse_optional_number("1e-400"), 0);
  EXPECT_EQ(*parse_optional_number("-2.5e1"), -25);
}

// The text after some words, as typed: the arguments that are paths.
TEST(BatchWords, RestOfTheLineKeepsInnerWhiteSpace) {
  // `skipped` is the number of words passed over before the rest begins. White space at both ends
  // of the rest is dropped, that between its words is kept as typed, and a line with too few words
  // gives an empty rest.
  struct Case { const char* line; std::size_t skipped; const char* rest; };
  const Case cases[] = {
      {"save My Fonts/x.quillora", 1, "My Fonts/x.quillora"},
      {"  save \t My  Fonts/x y.ttf \u2003 ", 1, "My  Fonts/x y.ttf"},
      {"export\u00A0ttf a b", 2, "a b"},
      {"export ttf", 2, ""},
      {"save", 1, ""},
      {"save   ", 1, ""},
      {"", 0, ""},
      {" a b ", 0, "a b"},
      {"save \xFF\xFE name", 1, "\xFF\xFE name"},  // bytes that are not UTF-8 are no separators
  };
  for (const Case& c : cases) EXPECT_EQ(batch_line_rest(c.line, c.skipped), c.rest) << c.line;
}

TEST(BatchNumbers, StrictFormChecksItsDefault) {
  // Only the command word is there, so argument 1 is missing and the default is what gets returned
  // or checked.
  const std::vector<std::string> words{"cmd"};
  EXPECT_EQ(*parse_number_arg(words, 1, 5000, "n", 0, 1, Lang::Fr), 5000);  // the closed form does not check a default
  // The default 0 is an excluded end of the range, so it is refused with the same message as a
  // typed 0.
  auto strict = parse_number_arg_strict(words, 1, 0, "n", 0, 1, Lang::Fr);
  ASSERT_FALSE(strict);
  EXPECT_EQ(strict.error(), "n : 0 hors bornes (strictement entre 0 et 1)");
  EXPECT_EQ(parse_number_arg_strict(words, 1, 0, "n", 0, 1, Lang::En).error(),
            "n: 0 out of range (strictly between 0 and 1)");
}

}  // namespace
}  // namespace quillora

namespace quillora {
namespace {

// Lines drawn from every command word and typical arguments: none may crash,
// and every failing one leaves the project text and the state as they were.
TEST(BatchLine, RandomLinesFailCleanly) {
  const char* words[] = {"select", "master", "offset", "fit", "simplify", "redraw", "round", "smooth", "tidy",
                         "balance", "curvetoline", "harmonize", "extremes", "overlap", "correct", "transform",
                         "align-zones", "skeletonize", "metrics-update", "kern-clean", "autospace", "autokern",
                         "kerngroups", "space-classes", "rules", "rule-stems", "zones", "weight", "italic", "width",
                         "weightaxis", "smallcaps", "tabular", "smallforms", "forms", "anchors", "components",
                         "language", "autofeatures"};
  // Valid values, out-of-range and non-finite numbers, and keywords belonging to other commands
  // are mixed so that many lines are wrong in different ways.
  const char* args[] = {"-5", "0", "1", "12", "57", "100", "1000", "1e9", "inf", "nan", ".5", "keep", "grid",
                        "round", "contract", "stroke", "curves", "rotate", "scale", "slant", "align", "off",
                        "resolve", "add", "pl", "H", "o", "eacute", "Bold", "m02", "upper", "nodes", "handles",
                        "propose", "compress", "list", "#"};
  // A fixed seed, with plain remainders instead of the library's distributions, whose results vary
  // between implementations, draws the same 1000 lines on each platform.
  std::mt19937 random(21);
  // Font and state are carried over from line to line, so later lines run on whatever the
  // successful ones have built up.
  Font font = build_demo_project();
  BatchState state;
  for (int i = 0; i < 1000; ++i) {
    std::string line = words[random() % std::size(words)];
    // `n` is drawn once, before the loop, giving from zero to three arguments.
    for (unsigned n = random() % 4; n > 0; --n) line += std::string(" ") + args[random() % std::size(args)];
    // Taken again for each line, because any successful line may have changed the font since the
    // last one.
    const std::string before = project_text(font);
    const BatchState state_before = state;
    auto r = execute_batch_line(font, state, line, Lang::Fr);
    // For a line that succeeds, returning without a crash is enough; only failures are compared
    // with the snapshot.
    if (!r) {
      EXPECT_EQ(project_text(font), before) << line;
      EXPECT_EQ(state, state_before) << line;
    }
  }
}

}  // namespace
}  // namespace quillora
