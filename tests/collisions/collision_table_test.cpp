/*
 * Checks the collisions table from its pure helpers up to its effect on an open document. The
 * first tests build a CollisionsState or a few rows by hand and compare what filters, selection
 * repair, column texts, geometry and summaries return. The tests on the AppFixture class open a
 * drawn font and let real pair scans run, calling start_pair_scan again and again as frames would.
 * They then answer pairs and compare the scan counter, the undo list and the font's glyphs. The
 * revision of the results and the edit generation decide what counts as stale, so the order of
 * edits, answers and scans matters there.
 */
#include <chrono>
#include <cmath>
#include <thread>

#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "app/collide/collision_table.h"
#include "app/shell/undo.h"
#include "core/model/glyph_set.h"
#include "core/features/feature_assembly.h"
#include "core/spacing/collision_fixes.h"
#include <fmt/format.h>
#include <fmt/ranges.h>

namespace quillora {
namespace {

// The contact zone is left at its defaults; a test that needs one sets zone_bottom and zone_top
// afterwards.
Collision pair_of(std::string first, std::string second, double overlap = 10, double kern = 0) {
  Collision c;
  c.first = std::move(first);
  c.second = std::move(second);
  c.overlap = overlap;
  c.kern_value = kern;
  return c;
}

TEST(CollisionTable, FilterKeepsRowsByTheirAnswer) {
  // One flag per row, in row order. The filter gives back row indexes, not rows: flags 0 1 0 1 1
  // leave 0 and 2 to do.
  const std::vector<uint8_t> settled = {0, 1, 0, 1, 1};
  const std::vector<std::pair<CollisionFilter, std::vector<std::size_t>>> cases = {
      {CollisionFilter::All, {0, 1, 2, 3, 4}},
      {CollisionFilter::ToDo, {0, 2}},
      {CollisionFilter::Settled, {1, 3, 4}},
  };
  for (const auto& [filter, kept] : cases) EXPECT_EQ(filter_collision_rows(settled, filter), kept) << int(filter);
  EXPECT_TRUE(filter_collision_rows({0, 0}, CollisionFilter::Settled).empty());
}

TEST(CollisionTable, SettledRowsFollowTheResultsAndTheAnswers) {
  CollisionsState c;
  c.results = std::make_shared<ScanResults>();
  c.results->rows = {pair_of("r", "n"), pair_of("f", "i"), pair_of("T", "o")};
  // Only f·i of the three pairs has an answer, so one row is settled and rows 0 and 2 remain.
  std::vector<Fix> fixes = {{"f", "i", FixKind::Ligature}};
  EXPECT_EQ(settled_rows(c, fixes).settled_count, 1u);
  EXPECT_EQ(kept_collision_rows(c, fixes, CollisionFilter::ToDo), (std::vector<std::size_t>{0, 2}));
  // A new answer is seen without a new scan; new rows are seen once the results say so.
  fixes.push_back({"T", "o", FixKind::Alternate});
  EXPECT_EQ(kept_collision_rows(c, fixes, CollisionFilter::ToDo), (std::vector<std::size_t>{0}));
  // The row is added in place behind the same pointer, so the raised revision is what announces
  // it. With f·i and T·o answered, rows 0 and 3 are left.
  c.results->rows.push_back(pair_of("V", "A"));
  ++c.revision;
  EXPECT_EQ(kept_collision_rows(c, fixes, CollisionFilter::ToDo), (std::vector<std::size_t>{0, 3}));
  // The order of the pair counts: V·A is row 3, while A·V is not found.
  EXPECT_EQ(find_collision_row(c, "V", "A"), std::optional<std::size_t>(3));
  EXPECT_FALSE(find_collision_row(c, "A", "V"));
}

TEST(CollisionTable, SelectionStaysOnAPairTheRowsHold) {
  CollisionsState c;
  // Repair has to work before there are any results, and selects nothing then.
  repair_collision_selection(c);
  EXPECT_FALSE(c.selected);
  c.results = std::make_shared<ScanResults>();
  c.results->rows = {pair_of("r", "n", 30), pair_of("f", "i", 20)};
  ++c.revision;
  c.selected = std::pair{std::string("f"), std::string("i")};
  repair_collision_selection(c);
  EXPECT_EQ(c.selected->first, "f");
  // A pair the rows don't hold gives way to the first row, r·n, whereas f·i above was kept
  // although it is not first.
  c.selected = std::pair{std::string("x"), std::string("y")};
  repair_collision_selection(c);
  EXPECT_EQ(*c.selected, (std::pair<std::string, std::string>{"r", "n"}));
  // With no row left there is nothing to fall back on, so the selection is cleared.
  c.results->rows.clear();
  ++c.revision;
  repair_collision_selection(c);
  EXPECT_FALSE(c.selected);
}

TEST(CollisionTable, ColumnTexts) {
  const std::vector<std::pair<double, std::string>> kerns = {{0, "0"}, {-40, "-40"}, {12, "+12"}};
  for (const auto& [kern, text] : kerns) EXPECT_EQ(collision_kern_text(kern), text);
  EXPECT_EQ(collision_units_text(12.4), "12 u");
  // Unlike the kern column, which shows a bare 0, this label has a sign even at zero. The sign
  // comes from the value before rounding: -0.4 reads -0 and 0.4 reads +0.
  const std::vector<std::pair<double, std::string>> kerned = {
      {-80.4, "A·V (-80)"}, {12, "A·V (+12)"}, {0, "A·V (+0)"}, {-0.4, "A·V (-0)"}, {0.4, "A·V (+0)"}};
  for (const auto& [kern, text] : kerned) EXPECT_EQ(kerned_pair_label(pair_of("A", "V", 1, kern)), text);
}

TEST(CollisionTable, Geometry) {
  // The largest overlap fills 70 and the others are in proportion: 5 of 50 gives 7. A tiny overlap
  // would give nearly nothing, so the bar stops shrinking at 2 and stays visible.
  EXPECT_FLOAT_EQ(overlap_bar_width(50, 50), 70);
  EXPECT_FLOAT_EQ(overlap_bar_width(5, 50), 7);
  EXPECT_FLOAT_EQ(overlap_bar_width(0.001, 50), 2);
  // Columns of a wide table, of the central area at the smallest window, of a narrower one.
  EXPECT_FLOAT_EQ(answer_column_x(1200), 970);
  // The answer column starts 230 before the right edge, 1200 - 230 = 970, but not before 580,
  // which is what a width of 600 gets. The state column is 370 before it when the contact column
  // is shown, and 170 before it at 816, where that column is hidden.
  EXPECT_FLOAT_EQ(state_column_x(1200), 600);
  EXPECT_TRUE(contact_column_shown(1200));
  EXPECT_FLOAT_EQ(answer_column_x(816), 586);
  EXPECT_FLOAT_EQ(state_column_x(816), 416);
  EXPECT_FLOAT_EQ(answer_column_x(600), 580);
  for (const float width : {816.0f, 600.0f}) {
    EXPECT_FALSE(contact_column_shown(width)) << width;
    EXPECT_GE(state_column_x(width), 330 + 80) << width;  // after the Kern column
  }
  // The result is at least 1, both without rows and when the largest overlap is 0.2.
  EXPECT_DOUBLE_EQ(largest_overlap({}), 1);
  EXPECT_DOUBLE_EQ(largest_overlap({pair_of("a", "b", 0.2)}), 1);
  // The available 30 is divided by the height from descender to ascender: 30 / 1000 = 0.03.
  EXPECT_FLOAT_EQ(collision_glyph_scale(800, -200, 30), 0.03f);
  // Equal or crossed metrics: a finite, upright scale.
  for (const auto& [asc, desc] : {std::pair{500.0, 500.0}, {0.0, 300.0}, {NAN, 0.0}}) {
    // Plain division would give infinity for 500 and 500, a negative scale for 0 and 300, and NaN
    // for the last pair.
    const float scale = collision_glyph_scale(asc, desc, 30);
    EXPECT_TRUE(std::isfinite(scale) && scale > 0) << asc << " " << desc;
  }
}

TEST(CollisionTable, ContactZones) {
  Font font = new_font();
  font.masters[0].x_height = 500;
  const std::string m = font.masters[0].id;
  struct Case {
    double bottom, top;
    const char* english;
  };
  // The limits have some slack: -1 to 501 still counts as within an x-height of 500, while -20 to
  // 300 crosses the baseline by too much.
  const Case cases[] = {{510, 560, "above the x-height"},
                        {-10, 0, "below the baseline"},
                        {-1, 501, "within the x-height"},
                        {-20, 300, "across several zones"}};
  for (const Case& k : cases) {
    Collision c = pair_of("a", "b");
    c.zone_bottom = k.bottom;
    c.zone_top = k.top;
    EXPECT_STREQ(contact_zone_text(collision_zone(font, m, c), Lang::En), k.english) << k.bottom;
    // Without a known master there is no x-height to compare with, so all four contacts fall into
    // the mixed zone.
    EXPECT_STREQ(contact_zone_text(collision_zone(font, "nobody", c), Lang::En), "across several zones");
  }
  EXPECT_STREQ(contact_zone_text(0, Lang::Fr), "au-dessus de la hauteur d'x");
  const CollisionMetrics none = collision_metrics(font, "nobody");
  // An unknown master still yields usable heights, so a caller must read `found` to tell them from
  // measured ones.
  EXPECT_FALSE(none.found);
  EXPECT_EQ(none.ascender, 800);
  EXPECT_EQ(none.descender, -200);
}

TEST(CollisionTable, SummaryAndEmptyTexts) {
  std::vector<Collision> cleared;
  // Six cleared pairs are one or more too many to list: the label counts all six, names four and
  // ends with an ellipsis.
  for (int i = 0; i < 6; ++i) cleared.push_back(pair_of("A", std::string(1, char('a' + i)), 0, -10));
  auto labels = collision_summary_labels(10, 3, cleared, Lang::En);
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[0], "7 to do");
  EXPECT_EQ(labels[1], "3\u00a0settled");
  EXPECT_EQ(labels[2],
            "6 pairs clear thanks to kerning: A·a (-10), A·b (-10), A·c (-10), A·d (-10)…");
  // Exactly four pairs fit, so the text ends with the bracket of the last kern value and has no
  // ellipsis.
  cleared.resize(4);
  EXPECT_EQ(collision_summary_labels(1, 0, cleared, Lang::Fr)[2].back(), ')');
  // The third label is left out when kerning cleared nothing, so index 2 exists only with cleared
  // pairs.
  EXPECT_EQ(collision_summary_labels(1, 0, {}, Lang::Fr).size(), 2u);
  // Counts read right in both languages, large ones grouped, no French word in English.
  struct Case { std::size_t rows, settled, cleared; Lang lang; const char* to_do; const char* done; const char* pairs; };
  // The number to do is rows minus settled, 2468 - 1234 = 1234, which needs a thousands separator:
  // a comma in English, a no-break space in French.
  const Case cases[] = {
      {2, 1, 1, Lang::En, "1 to do", "1\u00a0settled", "1 pair clears thanks to kerning: "},
      {4, 2, 2, Lang::En, "2 to do", "2\u00a0settled", "2 pairs clear thanks to kerning: "},
      {2468, 1234, 2, Lang::En, "1,234 to do", "1,234\u00a0settled", "2 pairs clear thanks to kerning: "},
      {2, 1, 1, Lang::Fr, "1 à traiter", "1\u00a0réglée", "1 paire passe grâce au crénage\u00a0: "},
      {2468, 1234, 2, Lang::Fr, "1\u00a0234 à traiter", "1\u00a0234\u00a0réglées",
       "2 paires passent grâce au crénage\u00a0: "},
  };
  for (const Case& c : cases) {
    std::vector<Collision> clear(c.cleared, pair_of("A", "v", 0, -10));
    const auto got = collision_summary_labels(c.rows, c.settled, clear, c.lang);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], c.to_do);
    EXPECT_EQ(got[1], c.done);
    // Only the start is compared, since the names of the pairs follow it.
    EXPECT_EQ(got[2].rfind(c.pairs, 0), 0u) << got[2];
    if (c.lang == Lang::En) {
      for (const std::string& label : got)
        for (const char* french : {"paire", "réglée", "traiter", "crénage", " à ", " : "})
          EXPECT_EQ(label.find(french), std::string::npos) << label;
    }
  }
  // A list cut to the pairs that overlap most says so, with both counts.
  EXPECT_FALSE(collision_listed_note(40, 40, Lang::En));
  EXPECT_EQ(collision_listed_note(262144, 47638283, Lang::En), "the 262,144 that overlap most of 47,638,283 pairs");
  EXPECT_EQ(collision_listed_note(262144, 47638283, Lang::Fr),
            "les 262\u00a0144 qui chevauchent le plus sur 47\u00a0638\u00a0283 paires");
  // The count tells the two reasons for an empty table apart: 0 means nothing is drawn, 4 means
  // the drawn glyphs don't touch.
  EXPECT_EQ(collision_empty_text(0, Lang::En), "No glyph drawn in this master.");
  EXPECT_EQ(collision_empty_text(4, Lang::Fr), "Aucune paire ne se touche à cette tolérance.");
}

TEST(CollisionTable, LigaturesWithAnIAreKeptOutOfDotlessILanguages) {
  // The i is also found as a part of a ligature name, as in f_i. Names are not matched by their
  // beginning, so idotless doesn't count, and neither does a j alone.
  EXPECT_TRUE(ligature_meets_dotted_i("i", "j"));
  EXPECT_TRUE(ligature_meets_dotted_i("f_i", "l"));
  EXPECT_FALSE(ligature_meets_dotted_i("idotless", "j"));
  EXPECT_FALSE(ligature_meets_dotted_i("f", "l"));
}

// Squares 100 wide on 500-unit advances: every pair collides within 450 units.
constexpr double kEveryPair = -450;

// Runs real scans on the application state; the pairs come from the drawn font, not from rows
// written by hand.
class CollisionAnswers : public AppFixture {
 protected:
  // The repeated start_pair_scan call is also what collects a finished task, so waiting without it
  // would not end the loop. The deadline turns a stuck scan into a failure. The assertion leaves
  // only this function, and the calling test goes on.
  void scan_to_the_end() {
    start_pair_scan(s());
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (s().collisions.task && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      start_pair_scan(s());
    }
    ASSERT_FALSE(s().collisions.task);
  }
  // The tolerance is set before the scan starts, because the rows depend on it.
  void open(size_t glyphs) {
    make_active_document(s(), drawn_font(glyphs), std::nullopt);
    s().collisions.tolerance = kEveryPair;
    scan_to_the_end();
  }
};

TEST_F(CollisionAnswers, AnAnswerIsOneStepAndStartsNoScan) {
  open(3);
  CollisionsState& c = s().collisions;
  // Pairs are ordered and include a glyph with itself: 3 × 3 = 9.
  ASSERT_EQ(c.results->rows.size(), 9u);
  const uint64_t scans = c.scans_started;
  const std::size_t steps = doc(s()).undo.size();
  // The answer adds the glyph g0_g1 to the font, yet the finished scan must stay valid: the next
  // start_pair_scan finds nothing to do.
  answer_collision_pair(s(), "g0", "g1", FixKind::Ligature);
  EXPECT_EQ(*c.selected, (std::pair<std::string, std::string>{"g0", "g1"}));
  EXPECT_EQ(doc(s()).undo.size(), steps + 1);
  EXPECT_EQ(doc(s()).undo.back().label, s().lang == Lang::En ? "Collision answer" : "Réponse aux collisions");
  EXPECT_TRUE(glyph_by_name(*doc(s()).font, "g0_g1"));
  start_pair_scan(s());
  EXPECT_FALSE(c.task);
  EXPECT_EQ(c.scans_started, scans);
  EXPECT_EQ(collision_scan_summary(s()).settled, 1u);
  const std::string report = fmt::format("{}", fmt::join(collision_report_lines(s()), "\n"));
  EXPECT_NE(report.find("collisions : 9 paires balayées · 9 collisions · 1 réglées · filtre toutes · "
                        "sélection g0·g1 · balayages 1"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("réponse g0 · g1 ligature g0_g1 à dessiner"), std::string::npos) << report;
  // Taking the answer back removes the untouched ligature.
  answer_collision_pair(s(), "g0", "g1", std::nullopt);
  EXPECT_FALSE(glyph_by_name(*doc(s()).font, "g0_g1"));
  EXPECT_EQ(collision_scan_summary(s()).settled, 0u);
  // An edit of an outline does start a scan.
  touch(s());
  start_pair_scan(s());
  // Compared with the count from before the answer, so neither giving nor withdrawing it started a
  // scan.
  EXPECT_EQ(c.scans_started, scans + 1);
}

TEST_F(CollisionAnswers, AnAnswerDuringAScanLetsTheNextFrameRescan) {
  make_active_document(s(), drawn_font(3), std::nullopt);
  CollisionsState& c = s().collisions;
  c.tolerance = kEveryPair;
  start_pair_scan(s());
  // The answer below must arrive while the scan is still pending, or the test would repeat the
  // case of a finished one.
  ASSERT_TRUE(c.task);
  const uint64_t scans = c.scans_started;
  answer_collision_pair(s(), "g0", "g1", FixKind::Alternate);
  // The running scan keeps the generation it began with, and the answer has moved the font past
  // it. That mismatch makes a later frame scan again.
  EXPECT_NE(c.scan_generation, s().edit_generation);
  scan_to_the_end();
  EXPECT_GT(c.scans_started, scans);
}

TEST_F(CollisionAnswers, OpeningAPairListsItsAnswerGlyphs) {
  make_active_document(s(), drawn_font(3), std::nullopt);
  Font& font = *doc(s()).font;
  // An unanswered pair opens its own two glyphs, and a name the font lacks is dropped.
  EXPECT_EQ(pair_open_names(font, "g0", "g1"), (std::vector<std::string>{"g0", "g1"}));
  EXPECT_EQ(pair_open_names(font, "g0", "absent"), (std::vector<std::string>{"g0"}));
  set_collision_fix(font, "g0", "g1", FixKind::Alternate);
  // The alternate takes the first glyph's place beside g1, and the original g0 comes last. A
  // ligature is instead added after both glyphs.
  EXPECT_EQ(pair_open_names(font, "g0", "g1"), (std::vector<std::string>{"g0.short", "g1", "g0"}));
  set_collision_fix(font, "g2", "g1", FixKind::Ligature);
  EXPECT_EQ(pair_open_names(font, "g2", "g1"), (std::vector<std::string>{"g2", "g1", "g2_g1"}));
  open_pair_in_edit(s(), "g2", "g1");
  EXPECT_EQ(doc(s()).view, View::Edit);
  EXPECT_EQ(doc(s()).editor.tabs, (std::vector<std::string>{"g2", "g1", "g2_g1"}));
  // Nothing the font has: the view stays.
  doc(s()).view = View::Collisions;
  open_pair_in_edit(s(), "x", "y");
  EXPECT_EQ(doc(s()).view, View::Collisions);
}

}  // namespace
}  // namespace quillora
