// The result lines of the batch commands that check letters and zones and
// redraw, snap or offset outlines, in both languages.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "core/batch/batch.h"
#include "ink_fixtures.h"
#include "core/rules/letter_rules.h"

namespace quillora {
namespace {

using namespace ink_shapes;

// Runs batch commands on small drawn fonts and compares the whole result line in English and in
// French, including plural forms and the French spaces before punctuation. A table of cases goes
// through one helper, which runs each command once per language, so a row is independent of the
// rows before it.
struct LineCase {
  std::string line;
  std::string english;
  std::string french;
};

void expect_lines(const Font& font, const std::vector<LineCase>& cases) {
  for (const LineCase& c : cases) {
    for (const auto& [language, expected] : {std::pair{Lang::En, c.english}, std::pair{Lang::Fr, c.french}}) {
      // Some commands change the outlines, so each run starts from a fresh copy and a new state.
      // Otherwise the French run would see a font that the English run had already corrected.
      Font copy = font;
      BatchState state;
      const auto r = execute_batch_line(copy, state, c.line, language);
      ASSERT_TRUE(r.ok()) << c.line << " " << (language == Lang::En ? "en" : "fr") << ": " << r.error();
      EXPECT_EQ(*r, expected) << c.line << " " << (language == Lang::En ? "en" : "fr");
    }
  }
}

TEST(BatchLines, LetterRules) {
  const Font font = font_with({drawn("i", {rect(100, 0, 180, 500)}), drawn("l", {rect(100, 0, 182, 500)}),
                               drawn("r", {rect(100, 0, 190, 500)}), drawn("b", b_shape()),
                               drawn("d", {circle(250, 250, 250)})});
  const RuleReport report = check_letter_rules(font, "m01", 4, 0.93);
  ASSERT_EQ(report.shapes.size(), 1u);
  // The percentage depends on the curve comparison, so it is taken from the report and not written
  // out by hand. The assertion before it makes sure that d is the one shape reported.
  const std::string d = fmt::format("d {:.1f} %", report.shapes[0].agreement * 100);
  // The stems of i, l and r are 80, 82 and 90 wide, and the rule is 82. By default r is off by 8,
  // while a tolerance of 10 accepts it. With a limit of 5, rule-stems moves i by 2 but leaves r.
  expect_lines(font, {
      {"rules", "lowercase stem 82, capital stem –; 1 stem off rule: r +8; bowls and arches to review: " + d,
       "fût des minuscules 82, des capitales – ; 1 fût hors règle : r +8 ; panses et arches à revoir : " + d},
      {"rules 10", "lowercase stem 82, capital stem –; 0 stems off rule: ; bowls and arches to review: " + d,
       "fût des minuscules 82, des capitales – ; 0 fût hors règle :  ; panses et arches à revoir : " + d},
      {"rule-stems", "2 stems brought to the rule, 1 already right, 0 left",
       "2 fûts ramenés à la règle, 1 déjà juste, 0 laissé"},
      {"rule-stems 5", "1 stem brought to the rule, 1 already right, 1 left",
       "1 fût ramené à la règle, 1 déjà juste, 1 laissé"},
  });
}

TEST(BatchLines, ZonesRedrawAndSnapping) {
  // Three glyphs set the zones at 0 and 500, and n misses them by 7 and 6. A tolerance of 6 still
  // lists the 7 but no longer the 6, and align-zones with a limit of 5 moves neither edge.
  Font font = font_with({drawn("x", slab(50, 0, 452, 500)), drawn("z", slab(50, 0, 452, 500)),
                         drawn("v", slab(50, 0, 452, 500)), drawn("n", slab(50, 7, 452, 506))});
  Contour open = rect(0, 0, 100, 100);
  // An open contour cannot be redrawn, which accounts for the one skipped in the redraw line.
  open.closed = false;
  font.glyphs[3].edit().layers["m01"].contours.push_back(open);
  expect_lines(font, {
      {"zones", "zones (flat/round): baseline 0/-8 · x 500/508; 2 edges off zone: n 7 n 6",
       "zones (plat/rond) : baseline 0/-8 · x 500/508 ; 2 bords hors zone : n 7 n 6"},
      {"zones 6", "zones (flat/round): baseline 0/-8 · x 500/508; 1 edge off zone: n 7",
       "zones (plat/rond) : baseline 0/-8 · x 500/508 ; 1 bord hors zone : n 7"},
      {"redraw", "4 layers: 0 contours redrawn, 8 left (no gain), 1 skipped, 36 → 36 points (n)",
       "4 calques : 0 contour refait, 8 laissés sans gain, 1 sauté, 36 → 36 points (n)"},
      {"align-zones", "4 layers, 4 nodes aligned to the zones", "4 calques, 4 nœuds calés sur les zones"},
      {"align-zones 5", "4 layers, 0 nodes aligned to the zones", "4 calques, 0 nœud calé sur les zones"},
  });
  // With no letter to set a zone the list is empty. Zero takes the plural in English but the
  // singular in French.
  expect_lines(font_with({drawn("quotesingle", {rect(0, 0, 10, 10)})}),
               {{"zones", "zones (flat/round): ; 0 edges off zone: ", "zones (plat/rond) :  ; 0 bord hors zone : "}});
}

TEST(BatchLines, OffsetKeepingTheGrid) {
  Font font = font_with({drawn("H", {rect(100, 0, 180, 700), rect(420, 0, 500, 700), rect(180, 320, 420, 380)})});
  font.glyphs[0].edit().unicodes = {'H'};
  expect_lines(font, {{"offset 20 20 grid", "1 layer offset, grid kept", "1 calque décalé, grille gardée"}});
  BatchState state;
  // The two options conflict, so the command returns an error.
  const auto both = execute_batch_line(font, state, "offset 20 20 keep grid", Lang::En);
  ASSERT_FALSE(both.ok());
  EXPECT_EQ(both.error(), "offset: keep and grid are mutually exclusive");
  const auto r = execute_batch_line(font, state, "offset 20 20 grid", Lang::En);
  ASSERT_TRUE(r.ok());
  const auto box = path_bounds(contours_path(font.glyphs[0]->layers.at("m01")));
  // Although an offset was applied, the outline still stands on 0 and reaches 700.
  EXPECT_EQ(box->y_min, 0);
  EXPECT_EQ(box->y_max, 700);
}

}  // namespace
}  // namespace quillora
